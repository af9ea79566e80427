/*
 * Builds the three grouped SQL statements behind the summary charts and turns their rows into
 * results of a fixed shape. Each query function returns a Statement of SQL text and positional
 * values. run binds those values in order and executes the statement. The reading functions fill
 * in every expected entry with zero first, so a group the database does not return counts as zero.
 * Money is cast per database by money and moneySum and read back by moneyValue, which must follow
 * the same isMysql branch.
 */
#include "summarystore.h"

#include <QSqlQuery>

namespace {
const QString active = QStringLiteral("AKTIF");
const QString inactive = QStringLiteral("TIDAK AKTIF");
} // namespace

QString SummaryStore::money(const QString &column) const
{
    // SQLite keeps money as exact decimal text and would sum it as floating point: the sum is
    // taken in whole ten-thousandths instead, which is exact.
    return m_db.isMysql() ? QStringLiteral("CAST(%1 AS DECIMAL(19,4))").arg(column)
                          : QStringLiteral("CAST(ROUND(%1 * 10000) AS INTEGER)").arg(column);
}

QString SummaryStore::moneySum(const QString &column) const
{
    return QStringLiteral("SUM(%1)").arg(money(column));
}

Money SummaryStore::moneyValue(const QVariant &v) const
{
    // A SUM over no rows is NULL and reads as zero.
    if (v.isNull())
        return Money();
    // MySQL returns the DECIMAL cast. SQLite returns the integer count of ten-thousandths built by
    // money().
    return m_db.isMysql() ? Money::fromDb(v) : Money::fromUnits(v.toLongLong());
}

QSqlQuery SummaryStore::run(const Statement &s) const
{
    QSqlQuery q = m_db.prepare(s.sql);
    // Values are bound in the order of the placeholders in the SQL text.
    for (const QVariant &v : s.values)
        q.addBindValue(v);
    Database::execPrepared(q, s.sql);
    return q;
}

SummaryStore::Statement SummaryStore::statusStatement(int workingYear) const
{
    // The values fill the placeholders in order: the working year for the paid test, then the two
    // counted statuses.
    return {QStringLiteral("SELECT statuskeahlianid, COUNT(*), SUM(CASE WHEN %1 >= ? THEN 1 ELSE 0 END) "
                           "FROM akaun WHERE statuskeahlianid IN (?, ?) GROUP BY statuskeahlianid")
                .arg(m_db.intCast(QStringLiteral("tahunyuran"))),
            {workingYear, active, inactive}};
}

QList<SummaryStore::StatusCount> SummaryStore::statuses(int workingYear) const
{
    // Both statuses start at zero and keep this order whatever the database returns. A status
    // missing from the result stays at zero.
    QList<StatusCount> out = {{active, 0, 0}, {inactive, 0, 0}};
    QSqlQuery q = run(statusStatement(workingYear));
    while (q.next()) {
        const QString status = q.value(0).toString();
        for (StatusCount &c : out)
            if (c.status == status) {
                c.households = q.value(1).toInt();
                c.paid = q.value(2).toInt();
            }
    }
    return out;
}

SummaryStore::Statement SummaryStore::perYearStatement(int lastYear) const
{
    // Registration dates are ISO text: a year is its first four characters, and a range of
    // years a range of texts. Years of death are four-digit texts.
    const int first = lastYear - Years + 1;
    // The first column tags each row as a registration (1) or a death (2), which keeps them apart
    // after UNION ALL. For example, lastYear 2024 counts registrations from '2015-01-01' up to but
    // not including '2025-01-01', and deaths from '2015' to '2024', compared as text.
    return {QStringLiteral("SELECT 1, substr(tarikhdaftar, 1, 4), COUNT(*) FROM akaun "
                           "WHERE tarikhdaftar >= ? AND tarikhdaftar < ? GROUP BY substr(tarikhdaftar, 1, 4) "
                           "UNION ALL "
                           "SELECT 2, tahunmati, COUNT(*) FROM kematian "
                           "WHERE tahunmati >= ? AND tahunmati <= ? GROUP BY tahunmati"),
            {QStringLiteral("%1-01-01").arg(first), QStringLiteral("%1-01-01").arg(lastYear + 1),
             QString::number(first), QString::number(lastYear)}};
}

QList<SummaryStore::YearCount> SummaryStore::perYear(int lastYear) const
{
    const int first = lastYear - Years + 1;
    QList<YearCount> out;
    for (int y = first; y <= lastYear; ++y)
        out.append({y, 0, 0});
    QSqlQuery q = run(perYearStatement(lastYear));
    while (q.next()) {
        bool ok = false;
        // Years that are not numeric or fall outside the ten-year window are skipped.
        const int year = q.value(1).toString().trimmed().toInt(&ok);
        if (!ok || year < first || year > lastYear)
            continue;
        // For example, with first 2015, the year 2017 goes to index 2.
        YearCount &c = out[year - first];
        (q.value(0).toInt() == 1 ? c.households : c.deaths) += q.value(2).toInt();
    }
    return out;
}

SummaryStore::Statement SummaryStore::monthsStatement(int year) const
{
    // Posting dates are ISO text: the month is characters 6 and 7.
    const QString next = QStringLiteral("%1-01-01").arg(year + 1);
    // Kind 1 holds the monthly sums within the year. Kind 2 holds a single total of everything
    // dated on or after 1 January of the next year. Kind 3 holds the current balance from params.
    // The values are the start of the year, then the start of the next year, twice.
    return {QStringLiteral("SELECT 1, substr(tarikh, 6, 2), %1, %2 FROM transaksi "
                           "WHERE tarikh >= ? AND tarikh < ? GROUP BY substr(tarikh, 6, 2) "
                           "UNION ALL "
                           "SELECT 2, '', %1, %2 FROM transaksi WHERE tarikh >= ? "
                           "UNION ALL "
                           "SELECT 3, '', %3, NULL FROM params")
                .arg(moneySum(QStringLiteral("masuk")), moneySum(QStringLiteral("keluar")),
                     money(QStringLiteral("bakisemasa"))),
            {QStringLiteral("%1-01-01").arg(year), next, next}};
}

SummaryStore::YearFlows SummaryStore::months(int year) const
{
    YearFlows f;
    f.year = year;
    QSqlQuery q = run(monthsStatement(year));
    while (q.next()) {
        const Money in = moneyValue(q.value(2));
        const Money out = moneyValue(q.value(3));
        switch (q.value(0).toInt()) {
        case 1: {
            // For example, the text "05" gives 5. Anything outside 1 to 12 is ignored.
            const int month = q.value(1).toString().toInt();
            if (month >= 1 && month <= 12) {
                f.received[month - 1] += in;
                f.paid[month - 1] += out;
            }
            break;
        }
        case 2:
            f.receivedAfter = in;
            f.paidAfter = out;
            break;
        case 3:
            f.balance = in;
            break;
        }
    }
    return f;
}

std::array<Money, 12> SummaryStore::YearFlows::monthEndBalances() const
{
    std::array<Money, 12> end{};
    // Works backward from the current balance. For example, balance 1000, with 200 received and 50
    // paid after the year, gives a December end of 850. November's end is then 850 - received[11]
    // + paid[11].
    Money b = balance - receivedAfter + paidAfter;
    for (int m = 11; m >= 0; --m) {
        end[m] = b;
        b = b - received[m] + paid[m];
    }
    return end;
}
