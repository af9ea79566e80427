// The register's maintenance: household and heir update, heir deletion, status correction and
// household notes.
#include "registerstore.h"

#include "db/audittrail.h"
#include "db/transactionguard.h"

namespace {
// A null QString is bound as NULL; an empty field is stored as the empty text.
QString text(const QString &s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

const QString Head = QStringLiteral("KETUA");

// Inside a write's transaction: the row the clerk chose is still there, and stays so until the
// commit (locked on MariaDB; SQLite's transaction holds the write lock already). When another desk
// changed or removed it, the write stops with nothing done.
void requireRow(const Database &db, const QString &table, const QString &key, const QVariant &value)
{
    const QString sql = QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, key) +
                        (db.isMysql() ? QStringLiteral(" for update") : QString());
    QSqlQuery q = db.exec(sql, {value});
    if (!q.next() || q.value(0).toLongLong() == 0)
        throw DbError(QStringLiteral("Baris %1 (%2) tiada lagi").arg(table, value.toString()),
                      DbError::Kind::RecordGone);
}

// The trail's line of a change to the household whose head has this IC number.
TrailLine householdLine(const Database &db, const QString &tindakan, const QString &iclink)
{
    TrailLine line;
    line.tindakan = tindakan;
    line.jadual = QStringLiteral("akaun");
    line.icahli = iclink;
    QSqlQuery q = db.exec(QStringLiteral("select id from akaun where iclink = ? order by id"), {iclink});
    if (q.next())
        line.kunci = q.value(0).toString();
    return line;
}

// The household's contact columns and its heirs' names, numbers and relationships.
QVariantMap householdValues(const Database &db, const QString &iclink,
                            const QList<RegisterStore::HeirRow> &heirs)
{
    QVariantMap values = AuditTrail::rowValues(
        db,
        QStringLiteral(
            "select notelefon, alamatrumah, bandar, poskod, catat from akaun where iclink = ? order by id"),
        {iclink});
    for (const RegisterStore::HeirRow &heir : heirs) {
        const QVariantMap row = AuditTrail::rowValues(
            db, QStringLiteral("select nokadpengenalan, nama, pertalianid from ahli where id = ?"),
            {heir.id});
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            values.insert(QStringLiteral("ahli.%1.%2").arg(heir.id).arg(it.key()), it.value());
    }
    return values;
}
} // namespace

std::optional<RegisterStore::Contact> RegisterStore::contactOf(const QString &iclink) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select notelefon, alamatrumah, bandar, poskod, catat from akaun "
                                           "where iclink = ? order by id"),
                            {text(iclink)});
    if (!q.next())
        return std::nullopt;
    return Contact{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString()};
}

QList<RegisterStore::HeirRow> RegisterStore::heirsOf(const QString &icketua) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select id, nokadpengenalan, nama, pertalianid from ahli "
                                           "where pertalianid <> ? and icketua = ? order by id"),
                            {Head, text(icketua)});
    QList<HeirRow> rows;
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

void RegisterStore::updateHousehold(const QString &iclink, const Contact &c, const QList<HeirRow> &heirs) const
{
    TransactionGuard guard(m_db);
    requireRow(m_db, QStringLiteral("akaun"), QStringLiteral("iclink"), text(iclink));
    for (const HeirRow &heir : heirs)
        requireRow(m_db, QStringLiteral("ahli"), QStringLiteral("id"), heir.id);
    TrailLine line = householdLine(m_db, QStringLiteral("UBAH AHLI"), text(iclink));
    line.sebelum = householdValues(m_db, text(iclink), heirs);
    for (const HeirRow &heir : heirs)
        m_db.exec(
            QStringLiteral("update ahli set nama = ?, nokadpengenalan = ?, pertalianid = ? where id = ?"),
            {text(heir.nama), text(heir.ic), text(heir.pertalianid), heir.id});
    m_db.exec(
        QStringLiteral("update akaun set notelefon = ?, alamatrumah = ?, bandar = ?, poskod = ?, catat = ? "
                       "where iclink = ?"),
        {text(c.notelefon), text(c.alamatrumah), text(c.bandar), text(c.poskod), text(c.catat),
         text(iclink)});
    line.selepas = householdValues(m_db, text(iclink), heirs);
    AuditTrail::append(m_db, line);
    guard.commit();
}

std::optional<RegisterStore::Found> RegisterStore::findForDeletion(const QString &ic) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select nokadpengenalan, nama, pertalianid, icketua from ahli "
                                           "where nokadpengenalan = ?"),
                            {text(ic)});
    if (!q.next())
        return std::nullopt;
    return Found{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

int RegisterStore::deleteHeir(const QString &ic) const
{
    TransactionGuard guard(m_db);
    TrailLine line;
    line.tindakan = QStringLiteral("PADAM WARIS");
    line.jadual = QStringLiteral("ahli");
    line.kunci = text(ic);
    line.icahli = text(ic);
    line.sebelum =
        AuditTrail::rowValues(m_db,
                              QStringLiteral("select nokadpengenalan, akaunid, nama, umur, pertalianid, "
                                             "date_created, icketua from ahli where nokadpengenalan = ?"),
                              {text(ic)});
    // The head check is repeated here: another desk may have made this person a head since the
    // search. A person without a relationship is no head, as the search sees it.
    QSqlQuery q = m_db.exec(QStringLiteral("delete from ahli where nokadpengenalan = ? "
                                           "and (pertalianid is null or pertalianid <> ?)"),
                            {text(ic), Head});
    const int deleted = q.numRowsAffected();
    if (deleted == 0)
        throw DbError(QStringLiteral("Waris %1 tiada lagi").arg(ic), DbError::Kind::RecordGone);
    AuditTrail::append(m_db, line);
    guard.commit();
    return deleted;
}

std::optional<RegisterStore::FeeStatus> RegisterStore::feeStatusOf(const QString &iclink) const
{
    QSqlQuery q = m_db.exec(
        QStringLiteral("select lastyuran, tahunyuran, statuskeahlianid from akaun where iclink = ? order by id"),
        {text(iclink)});
    if (!q.next())
        return std::nullopt;
    return FeeStatus{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

void RegisterStore::setFeeStatus(const QString &iclink, const FeeStatus &s) const
{
    TransactionGuard guard(m_db);
    requireRow(m_db, QStringLiteral("akaun"), QStringLiteral("iclink"), text(iclink));
    const QString statusColumns = QStringLiteral(
        "select lastyuran, tahunyuran, statuskeahlianid from akaun where iclink = ? order by id");
    TrailLine line = householdLine(m_db, QStringLiteral("UBAH STATUS"), text(iclink));
    line.sebelum = AuditTrail::rowValues(m_db, statusColumns, {text(iclink)});
    m_db.exec(QStringLiteral("update akaun set lastyuran = ?, tahunyuran = ?, statuskeahlianid = ? "
                             "where iclink = ?"),
              {text(s.lastyuran), text(s.tahunyuran), text(s.statuskeahlianid), text(iclink)});
    line.selepas = AuditTrail::rowValues(m_db, statusColumns, {text(iclink)});
    AuditTrail::append(m_db, line);
    guard.commit();
}

QList<RegisterStore::Note> RegisterStore::notes() const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT akaun.iclink, akaun.noahli, akaun.catat, ahli.nama FROM akaun "
                                           "INNER JOIN ahli ON akaun.iclink = ahli.nokadpengenalan "
                                           "where akaun.catat <> ? order by akaun.id"),
                            {QString(QLatin1String(""))});
    QList<Note> list;
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString(), q.value(3).toString(), q.value(2).toString()});
    return list;
}

void RegisterStore::clearNote(const QString &iclink) const
{
    TransactionGuard guard(m_db);
    requireRow(m_db, QStringLiteral("akaun"), QStringLiteral("iclink"), text(iclink));
    const QString note = QStringLiteral("select catat from akaun where iclink = ? order by id");
    TrailLine line = householdLine(m_db, QStringLiteral("PADAM CATATAN"), text(iclink));
    line.sebelum = AuditTrail::rowValues(m_db, note, {text(iclink)});
    m_db.exec(QStringLiteral("update akaun set catat = ? where iclink = ?"),
              {QString(QLatin1String("")), text(iclink)});
    line.selepas = AuditTrail::rowValues(m_db, note, {text(iclink)});
    AuditTrail::append(m_db, line);
    guard.commit();
}
