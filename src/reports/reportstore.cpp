/*
 * Reads the report rows from the database as ReportData: column names plus every value as text.
 * Most reports pass one SQL statement and its bound values to read, which runs it and hands the
 * query to readAll; feeReceipts builds its list of placeholders and binds them itself before using
 * readAll. Text columns that hold numbers are wrapped in the database's intCast wherever they are
 * ordered or compared, so they sort as numbers. eachRegisterPerson instead streams rows to a
 * callback and can stop early, and registerCount, balanceBefore and towns return single values or
 * lists instead of ReportData.
 */
#include "reportstore.h"

#include "core/datetext.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Values are bound to the statement's placeholders in order, so their number and order must match
// the question marks.
ReportData ReportStore::read(const QString &sql, std::initializer_list<QVariant> values) const
{
    QSqlQuery q = m_db.exec(sql, values);
    return readAll(q);
}

// The column names come from the query's record; every row is appended to one flat list, n values
// per row, with SQL NULL stored as an empty string.
ReportData ReportStore::readAll(QSqlQuery &q)
{
    ReportData data;
    const QSqlRecord record = q.record();
    const int n = record.count();
    data.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        data.columns.append(record.fieldName(i));
    while (q.next())
        for (int i = 0; i < n; ++i)
            data.values.append(q.isNull(i) ? QString() : q.value(i).toString());
    return data;
}

// Every household head with an account, joined on the head's identity card number; only people
// whose number is an account's iclink appear.
ReportData ReportStore::allHeads() const
{
    return read(
        QStringLiteral("select  ahli.nokadpengenalan, ahli.nama, akaun.lastyuran, akaun.noahli,"
                       " akaun.notelefon, akaun.tarikhdaftar, akaun.tahunyuran, akaun.statuskeahlianid "
                       "from ahli INNER JOIN akaun"
                       " ON ahli.nokadpengenalan = akaun.iclink"));
}

// The status is bound rather than spliced into the SQL; rows come sorted by name.
ReportData ReportStore::headsWithStatus(const QString &status) const
{
    return read(QStringLiteral("select  ahli.nokadpengenalan, ahli.nama, akaun.lastyuran, akaun.noahli, "
                               "akaun.tahunyuran, akaun.statuskeahlianid from ahli INNER JOIN akaun  ON "
                               "ahli.nokadpengenalan = akaun.iclink where akaun.statuskeahlianid = ? "
                               "order by ahli.nama"),
                {status});
}

// Households with exactly one person recorded, so heads without heirs, sorted by member number.
ReportData ReportStore::headsWithoutHeirs() const
{
    // The household's columns are named, not "*": the count column has no portable name.
    return read(
        QStringLiteral("select test.nokadpengenalan, test.nama, akaun.noahli, akaun.notelefon, "
                       "akaun.tarikhdaftar, akaun.lastyuran, akaun.tahunyuran, akaun.statuskeahlianid "
                       "from (SELECT ahli.nokadpengenalan, ahli.nama, ahli.akaunid, count(*) as n "
                       "from ahli Group by ahli.akaunid HAVING COUNT(*) = 1 ) as test "
                       "INNER JOIN akaun ON test.nokadpengenalan = akaun.iclink order by akaun.noahli"));
}

// An empty year lists deaths of every year; otherwise only that year, each ordered by month.
ReportData ReportStore::deaths(const QString &year) const
{
    // The month is stored as text ("1" to "12"): ordered as a number, December comes last.
    const QString month = m_db.intCast(QStringLiteral("bulan"));
    // With text months a plain sort would put "10" before "2"; the cast makes them sort 1 to 12.
    if (year.isEmpty())
        return read(QStringLiteral("select  * from kematian order by %1").arg(month));
    return read(QStringLiteral("select  * from kematian where tahunmati = ? order by %1").arg(month), {year});
}

// BETWEEN includes both dates; only rows with a receipt amount are listed, sorted by sequence
// number as a number.
ReportData ReportStore::receipts(const QDate &from, const QDate &to) const
{
    return read(QStringLiteral("select seqno, tarikh, keterangan,  masuk, bank from transaksi where tarikh "
                               "BETWEEN ? AND ? And (masuk is not null ) order by %1 ASC")
                    .arg(m_db.intCast(QStringLiteral("seqno"))),
                {DateText::iso(from), DateText::iso(to)});
}

// Same as receipts but for rows that carry a payment amount, and without the bank column.
ReportData ReportStore::payments(const QDate &from, const QDate &to) const
{
    return read(QStringLiteral("select seqno, tarikh, keterangan,  keluar from transaksi where tarikh "
                               "BETWEEN ? AND ? And (keluar is not null ) order by %1 ASC")
                    .arg(m_db.intCast(QStringLiteral("seqno"))),
                {DateText::iso(from), DateText::iso(to)});
}

qint64 ReportStore::registerCount() const
{
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT COUNT(*) FROM ahli"));
    // An empty result counts as 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Streams the whole register, one person per call, ordered by household and then by person id; a
// callback returning false stops the reading at once.
void ReportStore::eachRegisterPerson(const std::function<bool(const RegisterRow &)> &person) const
{
    // Household ids may be kept as text in an older database: they sort as numbers.
    const QString householdId = m_db.isMysql() ? QStringLiteral("CAST(ahli.akaunid AS UNSIGNED)")
                                               : QStringLiteral("CAST(ahli.akaunid AS INTEGER)");
    // LEFT OUTER JOIN keeps people who are not the head of an account; their account columns come
    // back NULL.
    QSqlQuery q = m_db.prepare(
        QStringLiteral(
            "SELECT ahli.nokadpengenalan, ahli.akaunid, ahli.pertalianid, ahli.nama, akaun.noahli, "
            "akaun.alamatrumah, akaun.notelefon, akaun.lastyuran, akaun.tahunyuran, "
            "akaun.statuskeahlianid FROM ahli LEFT OUTER JOIN akaun "
            "ON ahli.nokadpengenalan = akaun.iclink ORDER BY %1, ahli.id")
            .arg(householdId));
    Database::execPrepared(q);
    // One row buffer is reused for every person, so a callback that keeps a row must copy it.
    RegisterRow row;
    while (q.next()) {
        for (int i = 0; i < RegisterColumns; ++i)
            row[i] = q.value(i);
        if (!person(row))
            return;
    }
    // An error met while stepping through rows ends the loop like the last row would; it is
    // checked here and thrown, but only when the callback did not stop early.
    if (q.lastError().isValid())
        throw DbError(QStringLiteral("SELECT ... FROM ahli LEFT OUTER JOIN akaun"), q.lastError());
}

// The filters are tried in turn: a sequence number wins, then a name, then the date range.
ReportData ReportStore::receiptRows(const ReceiptFilter &f) const
{
    const QString columns = QStringLiteral(
        "select seqno, tarikh, case when ahli is null or ahli = '' then keterangan else ahli end as diterima, "
        "keterangan, masuk, bank, usr from transaksi where masuk is not null and ");
    const QString order = QStringLiteral(" order by %1").arg(m_db.intCast(QStringLiteral("seqno")));
    // The number is trimmed and bound as an integer: " 42 " matches sequence 42, and text that is
    // not a number binds 0.
    if (!f.seqno.trimmed().isEmpty())
        return read(columns + m_db.intCast(QStringLiteral("seqno")) + QStringLiteral(" = ?") + order,
                    {f.seqno.trimmed().toLongLong()});
    // The name matches as a prefix: "Ali" is bound as "Ali%", checked against the member name or,
    // when that is empty, the description.
    if (!f.name.trimmed().isEmpty())
        return read(columns + QStringLiteral("(case when ahli is null or ahli = '' then keterangan else ahli end) "
                                             "like ?") + order,
                    {f.name.trimmed() + QLatin1Char('%')});
    // Both ends of the date range are included.
    return read(columns + QStringLiteral("tarikh >= ? and tarikh <= ?") + order,
                {DateText::iso(f.from), DateText::iso(f.to)});
}

// All postings of one year, with opening and closing balances, in sequence order.
ReportData ReportStore::yearPostings(int year) const
{
    return read(QStringLiteral("select seqno, kod, bakiawal, masuk, keluar, bakiakhir from transaksi "
                               "where %1 = ? order by %2")
                    .arg(m_db.intCast(QStringLiteral("tahun")), m_db.intCast(QStringLiteral("seqno"))),
                {year});
}

// The closing balance of the posting with the highest sequence number among all years before year;
// an empty string when there is none.
QString ReportStore::balanceBefore(int year) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select bakiakhir from transaksi where %1 < ? order by %2 desc limit 1")
                                .arg(m_db.intCast(QStringLiteral("tahun")), m_db.intCast(QStringLiteral("seqno"))),
                            {year});
    return q.next() ? q.value(0).toString() : QString();
}

// Each filter applies only when given: both, status alone, town alone, or none for every
// household.
ReportData ReportStore::feeHouseholds(const QString &status, const QString &town) const
{
    // A household whose head's row is missing is still listed: its fees are owed all the same.
    const QString columns = QStringLiteral(
        "select akaun.noahli, ahli.nama, akaun.alamatrumah, akaun.bandar, akaun.poskod, akaun.notelefon, "
        "akaun.statuskeahlianid, akaun.tahunyuran, akaun.tarikhdaftar from akaun LEFT OUTER JOIN ahli "
        "ON ahli.nokadpengenalan = akaun.iclink");
    if (!status.isEmpty() && !town.isEmpty())
        return read(columns + QStringLiteral(" where akaun.statuskeahlianid = ? and akaun.bandar = ?"),
                    {status, town});
    if (!status.isEmpty())
        return read(columns + QStringLiteral(" where akaun.statuskeahlianid = ?"), {status});
    if (!town.isEmpty())
        return read(columns + QStringLiteral(" where akaun.bandar = ?"), {town});
    return read(columns);
}

// Distinct non-empty towns in alphabetical order.
QStringList ReportStore::towns() const
{
    QSqlQuery q = m_db.exec(QStringLiteral(
        "select distinct bandar from akaun where bandar is not null and bandar <> '' order by bandar"));
    QStringList towns;
    while (q.next())
        towns << q.value(0).toString();
    return towns;
}

// One account picked by its head's identity card number; the outer join keeps the account even
// without a matching person.
ReportData ReportStore::household(const QString &iclink) const
{
    return read(QStringLiteral("select akaun.id, akaun.noahli, akaun.iclink, ahli.nama, akaun.alamatrumah, "
                               "akaun.bandar, akaun.poskod, akaun.notelefon, akaun.statuskeahlianid, "
                               "akaun.tahunyuran, akaun.lastyuran, akaun.tarikhdaftar, ahli.trkpindahmilik "
                               "from akaun LEFT OUTER JOIN ahli ON ahli.nokadpengenalan = akaun.iclink "
                               "where akaun.iclink = ?"),
                {iclink});
}

// Persons whose head is iclink, the head ("KETUA") first, then the rest by id.
ReportData ReportStore::persons(const QString &iclink) const
{
    return read(QStringLiteral("select nokadpengenalan, nama, pertalianid, date_created from ahli "
                               "where icketua = ? order by case when pertalianid = ? then 0 else 1 end, id"),
                {iclink, QStringLiteral("KETUA")});
}

// Fee receipts of both fee codes for the household, plus unlinked postings under any of the given
// names.
ReportData ReportStore::feeReceipts(qint64 householdId, const QStringList &names) const
{
    QString sql = QStringLiteral("select seqno, tarikh, tahun, kod, masuk, ahli, akaunid from transaksi "
                                 "where kod in (?, ?) and (akaunid = ?");
    // One placeholder per name: two names give "ahli in (?,?)". An empty list adds no clause,
    // since "in ()" is not valid SQL.
    if (!names.isEmpty())
        sql += QStringLiteral(" or (akaunid is null and ahli in (%1))")
                   .arg(QStringList(names.size(), QStringLiteral("?")).join(u','));
    sql += QStringLiteral(") order by %1").arg(m_db.intCast(QStringLiteral("seqno")));
    QSqlQuery q = m_db.prepare(sql);
    // Binds follow placeholder order: the two codes, the household id, then each name.
    q.addBindValue(QStringLiteral("YRNB"));
    q.addBindValue(QStringLiteral("YRNT"));
    q.addBindValue(householdId);
    for (const QString &name : names)
        q.addBindValue(name);
    Database::execPrepared(q);
    return readAll(q);
}

// The household's deaths, ordered by year and then month, both sorted as numbers.
ReportData ReportStore::deathsIn(qint64 householdId) const
{
    return read(QStringLiteral("select icmati, nama, tarikhmati, tahunmati, jum_khairat from kematian "
                               "where akaunid = ? order by %1, %2")
                    .arg(m_db.intCast(QStringLiteral("tahunmati")), m_db.intCast(QStringLiteral("bulan"))),
                {householdId});
}
