#include "registerstore.h"

#include "db/audittrail.h"
#include "db/transactionguard.h"

#include <QSqlRecord>

namespace {
const QString Ketua = QStringLiteral("KETUA");

// The household id as the column holds it: a number, or the text of a database kept before.
QVariant householdId(const QString &akaunid)
{
    bool isNumber = false;
    const qint64 id = akaunid.trimmed().toLongLong(&isNumber);
    return isNumber ? QVariant(id) : QVariant(akaunid.trimmed());
}

// Columns are looked up by name once per result: on MariaDB each look-up by name builds the
// whole record again, for every value of every row.
QList<RegisterStore::Relative> relatives(QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    const int ic = r.indexOf(QStringLiteral("nokadpengenalan"));
    const int nama = r.indexOf(QStringLiteral("nama"));
    const int pertalian = r.indexOf(QStringLiteral("pertalianid"));
    QList<RegisterStore::Relative> list;
    while (q.next())
        list.append({q.value(ic).toString(), q.value(nama).toString(), q.value(pertalian).toString()});
    return list;
}

QList<RegisterStore::NameMatch> matches(QSqlQuery &q)
{
    const QSqlRecord r = q.record();
    int at[7];
    const char *const columns[] = {"nokadpengenalan", "nama",         "alamatrumah", "noahli",
                                   "statuskeahlianid", "tarikhdaftar", "icketua"};
    for (int i = 0; i < 7; ++i)
        at[i] = r.indexOf(QLatin1String(columns[i]));
    const auto text = [&q, &at](int i) { return q.value(at[i]).toString(); };
    QList<RegisterStore::NameMatch> list;
    while (q.next())
        list.append({text(0), text(1), text(2), text(3), text(4), text(5), text(6)});
    return list;
}

// The searches and the lists under them run again and again as the clerk looks: their statements
// are kept prepared (execKept).

// The clerk's letters begin the name; their own "%" and "_" stay wildcards. A bound value, so
// a quote is an ordinary character. A prefix pattern lets the index on ahli.nama serve it.
// LIKE on MariaDB takes a backslash as its escape character; a name with a backslash must find
// itself there as on SQLite. "|" escapes nothing in a name, so it is doubled to stand for itself.
QString likeEscape(const Database &db)
{
    return db.isMysql() ? QStringLiteral(" escape '|'") : QString();
}

QString prefixPattern(const Database &db, const QString &letters)
{
    QString pattern = letters;
    if (db.isMysql())
        pattern.replace(QLatin1Char('|'), QStringLiteral("||"));
    return pattern + QLatin1Char('%');
}
} // namespace

QList<RegisterStore::Relative> RegisterStore::relativesOfHead(const QString &icKetua) const
{
    Database::Kept q = m_db.execKept(QStringLiteral("select nokadpengenalan, nama, pertalianid from ahli "
                                                    "where icketua = ? and pertalianid <> ?"),
                                     {icKetua, Ketua});
    return relatives(q.query());
}

QList<RegisterStore::Relative> RegisterStore::relativesOfHeir(const QString &icKetua,
                                                              const QString &heirIc) const
{
    Database::Kept q = m_db.execKept(QStringLiteral("select nokadpengenalan, nama, pertalianid from ahli "
                                                    "where icketua = ? and nokadpengenalan <> ?"),
                                     {icKetua, heirIc});
    return relatives(q.query());
}

QString RegisterStore::headSearchSql(const Database &db)
{
    return QStringLiteral(
               "select nokadpengenalan, nama, pertalianid, icketua, alamatrumah, noahli, iclink, "
               "statuskeahlianid, tarikhdaftar from ahli INNER JOIN akaun ON ahli.nokadpengenalan = "
               "akaun.iclink where nama like ?") +
           likeEscape(db) + QStringLiteral(" and pertalianid = ?");
}

QString RegisterStore::heirSearchSql(const Database &db)
{
    // On SQLite the order follows LIKE's case-blind collation (as MariaDB's does), so the name
    // index that serves the prefix serves the order as well.
    return QStringLiteral(
               "select nokadpengenalan, nama, pertalianid, icketua, alamatrumah, noahli, iclink, "
               "statuskeahlianid, tarikhdaftar from ahli INNER JOIN akaun ON ahli.icketua = akaun.iclink "
               "where nama like ?") +
           likeEscape(db) + QStringLiteral(" and pertalianid <> ? order by nama") +
           (db.isMysql() ? QString() : QStringLiteral(" COLLATE NOCASE"));
}

QList<RegisterStore::NameMatch> RegisterStore::findHeadsByPrefix(const QString &letters) const
{
    Database::Kept q = m_db.execKept(headSearchSql(m_db), {prefixPattern(m_db, letters), Ketua});
    return matches(q.query());
}

QList<RegisterStore::NameMatch> RegisterStore::findHeirsByPrefix(const QString &letters) const
{
    Database::Kept q = m_db.execKept(heirSearchSql(m_db), {prefixPattern(m_db, letters), Ketua});
    return matches(q.query());
}

bool RegisterStore::changeHead(const QString &akaunid, const QString &formerIc, const QString &newIc) const
{
    const QVariant id = householdId(akaunid);
    TransactionGuard guard(m_db);
    // Another desk may have moved or removed the heir, or changed the head, since the clerk
    // chose: the heir must still belong to this household under this head. The row stays
    // locked until the change ends.
    QSqlQuery heir = m_db.exec(QStringLiteral("select akaunid, icketua, pertalianid from ahli "
                                              "where nokadpengenalan = ?") +
                                   (m_db.isMysql() ? QStringLiteral(" for update") : QString()),
                               {newIc});
    if (!heir.next() || heir.value(0).toString().trimmed() != id.toString() ||
        heir.value(1).toString().trimmed() != formerIc.trimmed() || heir.value(2).toString() == Ketua ||
        newIc == formerIc)
        return false; // the guard rolls back
    heir.finish();

    TrailLine line;
    line.tindakan = QStringLiteral("TUKAR KETUA");
    line.jadual = QStringLiteral("akaun");
    line.kunci = id.toString();
    line.icahli = newIc;
    const QString person = QStringLiteral("select nama, pertalianid from ahli where nokadpengenalan = ?");
    const QVariantMap former = AuditTrail::rowValues(m_db, person, {formerIc});
    const QVariantMap before = AuditTrail::rowValues(m_db, person, {newIc});
    line.sebelum = {{QStringLiteral("iclink"), formerIc},
                    {QStringLiteral("ketua.nama"), former.value(QStringLiteral("nama"))},
                    {QStringLiteral("waris.nama"), before.value(QStringLiteral("nama"))},
                    {QStringLiteral("waris.pertalianid"), before.value(QStringLiteral("pertalianid"))}};

    m_db.exec(QStringLiteral("update ahli set icketua = ? where akaunid = ?"), {newIc, id});
    m_db.exec(QStringLiteral("update ahli set pertalianid = ? where nokadpengenalan = ?"), {Ketua, newIc});
    m_db.exec(QStringLiteral("update akaun set iclink = ? where id = ?"), {newIc, id});
    m_db.exec(QStringLiteral("delete from ahli where nokadpengenalan = ?"), {formerIc});
    line.selepas = {{QStringLiteral("iclink"), newIc},
                    {QStringLiteral("ketua.nama"), before.value(QStringLiteral("nama"))},
                    {QStringLiteral("waris.pertalianid"), Ketua}};
    AuditTrail::append(m_db, line);
    guard.commit();
    return true;
}
