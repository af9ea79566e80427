/*
 * Grows a freshly created register to a chosen size so there is data to measure against. grow
 * counts what the tables already hold and reads the ledger state from params, all inside one
 * transaction. It then builds households in order, each from a random generator seeded by its own
 * index, collecting the akaun, ahli and transaksi rows in memory. Those rows are written as
 * chunked multi-row inserts. Last, params and jejak_akhir are brought up to date and everything is
 * committed together, so a second call carries on from where the first stopped.
 */
#include "seeder.h"

#include "cashbook/cashbook.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "db/transactionguard.h"

#include <QRandomGenerator>

namespace {
// Ten letters at each of the first three places: 1,000 prefixes, evenly drawn.
const char prefixLetters[] = "ABDHIKMNRS";
// Twenty entries, drawn with bounded(20); adding or removing one changes every seeded name.
const char *const syllables[] = {"AH",  "MAD", "LI", "NA",  "RI",  "SU",  "FA", "ZA",  "KAR", "DIN",
                                 "YAH", "MI",  "RA", "HIM", "SAL", "WAN", "TI", "NUR", "JA",  "LAH"};
// Heir k takes entry k. There are at most five heirs, so each entry is used at most once per
// household.
const char *const heirRelations[] = {"ISTERI", "ANAK", "ANAK", "ANAK", "IBU"};
// Rows per insert statement. With the thirteen transaksi columns, a full chunk binds 2,600 values.
constexpr int ChunkRows = 200;

// Three prefix letters drawn from ten, then one to three syllables, then " BIN " or " BINTI ",
// then more syllables. Every name starts with one of 1,000 equally likely prefixes.
QString personName(QRandomGenerator &random)
{
    QString name;
    for (int i = 0; i < 3; ++i)
        name += QLatin1Char(prefixLetters[random.bounded(10)]);
    const int parts = 1 + random.bounded(3);
    for (int i = 0; i < parts; ++i)
        name += QLatin1String(syllables[random.bounded(20)]);
    name += random.bounded(2) ? QStringLiteral(" BIN ") : QStringLiteral(" BINTI ");
    for (int i = 0; i < 2 + random.bounded(2); ++i)
        name += QLatin1String(syllables[random.bounded(20)]);
    return name;
}

// Typed as the pages take them, with their two hyphens.
QString personIc(int person)
{
    // Adds seven per person to a 12-digit base and pads with zeros. For example, person 1 gives
    // 600101000007, shown as "600101-00-0007".
    const QString digits = QStringLiteral("%1").arg(600101000000LL + person * 7LL, 12, 10, QChar(u'0'));
    return digits.left(6) + u'-' + digits.mid(6, 2) + u'-' + digits.mid(8);
}
} // namespace

QString Seeder::headIc(int household)
{
    // The head of household h is person h*6 and the heirs are h*6+1 to h*6+5. With at most five
    // heirs, no two households share an IC.
    return personIc(household * 6);
}

void Seeder::insertRows(const QString &table, const QStringList &columns,
                        const QList<QVariantList> &rows) const
{
    // One "(?,?,…)" group with one placeholder per column. For example, three columns give
    // "(?,?,?)".
    const QString one =
        QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')');
    for (qsizetype start = 0; start < rows.size(); start += ChunkRows) {
        // The last chunk may be short. For example, 450 rows go in as 200, 200 and 50.
        const qsizetype n = std::min<qsizetype>(ChunkRows, rows.size() - start);
        // The statement is prepared per chunk because the number of groups depends on n.
        QSqlQuery q = m_db.prepare(QStringLiteral("insert into `%1` (%2) values %3")
                                       .arg(table, columns.join(u','), QStringList(n, one).join(u',')));
        // Binds row by row, then column by column, matching the placeholder order. Each row must
        // have exactly columns.size() values.
        for (qsizetype r = start; r < start + n; ++r)
            for (const QVariant &v : rows[r])
                q.addBindValue(v);
        Database::execPrepared(q, QStringLiteral("seed ") + table);
    }
}

Seeder::Counts Seeder::grow(int households, int persons) const
{
    // The three receipt years are this year and the two before it.
    const int year = Clock::today().year();
    const QString today = DateText::shortDate(Clock::today());
    const QString registered = DateText::iso(Clock::today());
    const QStringList yearsBack = {QString::number(year - 2), QString::number(year - 1),
                                   QString::number(year)};
    // Returns 0 when the query yields no row.
    const auto count = [this](const QString &table) {
        QSqlQuery q = m_db.exec(QStringLiteral("select count(*) from ") + table);
        return q.next() ? q.value(0).toInt() : 0;
    };

    // The counts, the params read, every insert and both updates run under this guard. Nothing is
    // committed until the commit line at the end.
    TransactionGuard guard(m_db);
    Counts counts{count(QStringLiteral("akaun")), count(QStringLiteral("ahli")),
                  count(QStringLiteral("transaksi"))};
    // The ledger goes on from where the fee payments timed before left it.
    QSqlQuery params = m_db.exec(QStringLiteral("select bakisemasa, jumlahmasuk, last_seqno from params"));
    // Reads the first params row. The ledger continues from its balance, income total and last
    // sequence number.
    params.next();
    Money balance = Money::fromDb(params.value(0));
    Money income = Money::fromDb(params.value(1));
    qint64 seqno = params.value(2).toLongLong();
    // Releases the params query before the inserts and the update run on the same connection.
    params.finish();

    QList<QVariantList> akaun, ahli, transaksi;
    const Money fee = Money::parse(QStringLiteral("50.00"));
    // A persons target above 0 takes precedence; otherwise the household target decides when to
    // stop.
    const auto more = [&] { return persons > 0 ? counts.persons < persons : counts.households < households; };
    for (int h = counts.households; more(); ++h) {
        // Seeded by household index, so household h gets the same draws whichever call adds it.
        QRandomGenerator random(20261213u + quint32(h));
        const QString head = headIc(h);
        const int id = h + 1;
        akaun.append({id, head, QStringLiteral("K%1").arg(id, 7, 10, QChar(u'0')),
                      QStringLiteral("0123456789"), QStringLiteral("NO %1 KAMPUNG BARU").arg(id),
                      QStringLiteral("TAMBI"), QStringLiteral("SEL"), QStringLiteral("45000"), today,
                      QString::number(year), QStringLiteral("AKTIF"), registered, QString()});
        // The first households' heads and first heirs are found by the probe prefix at any size.
        const auto name = [&](bool probe) {
            const QString n = personName(random);
            // For the first ProbeHouseholds households only, the drawn prefix is replaced. For
            // example, "ABDMADLI…" becomes "ZULMADLI…".
            return probe && h < ProbeHouseholds ? QLatin1String(ProbePrefix) + n.mid(3) : n;
        };
        // The draw order (head name, age, heir count, then each heir's name and age) fixes every
        // value. Reordering these calls changes all seeded data.
        const QString headName = name(true);
        ahli.append({head, id, headName, QString::number(30 + random.bounded(50)), QStringLiteral("KETUA"),
                     today, QStringLiteral("0"), head});
        int heirs = random.bounded(6);
        if (persons > 0)
            heirs = std::min(heirs, persons - counts.persons - 1);
        for (int k = 0; k < heirs; ++k)
            ahli.append({personIc(h * 6 + 1 + k), id, name(k == 0), QString::number(1 + random.bounded(70)),
                         QLatin1String(heirRelations[k % 5]), today, QVariant(), head});
        counts.persons += 1 + heirs;
        ++counts.households;
        // Three receipts of 50.00 per household, each chained to the balance before it. A balance
        // of 100.00 gives rows 100→150, 150→200 and 200→250.
        for (const QString &y : yearsBack) {
            const Money before = balance;
            balance = balance + fee;
            income = income + fee;
            // Pre-increment, so numbering continues right after the stored last_seqno.
            transaksi.append({CashBook::seqnoText(++seqno), y + QStringLiteral("-01-15"),
                              QStringLiteral("YRNT"), QStringLiteral("YURAN KHAIRAT TAHUNAN (SAMB)"),
                              before.toDb(), fee.toDb(), balance.toDb(), QStringLiteral("ADMIN"), today,
                              QStringLiteral("1"), y, headName, QString()});
        }
    }
    // Starts from the existing transaksi count, so the result is the ledger's whole size.
    counts.ledgerRows += int(transaksi.size());

    // The column list must follow the order of the values appended to akaun above; the same holds
    // for the two lists below.
    insertRows(QStringLiteral("akaun"),
               {"id", "iclink", "noahli", "notelefon", "alamatrumah", "bandar", "negeriid", "poskod",
                "lastyuran", "tahunyuran", "statuskeahlianid", "tarikhdaftar", "catat"},
               akaun);
    insertRows(
        QStringLiteral("ahli"),
        {"nokadpengenalan", "akaunid", "nama", "umur", "pertalianid", "date_created", "generasi", "icketua"},
        ahli);
    insertRows(QStringLiteral("transaksi"),
               {"seqno", "tarikh", "kod", "keterangan", "bakiawal", "masuk", "bakiakhir", "usr", "masa",
                "bulan", "tahun", "ahli", "bank"},
               transaksi);
    // Stores the final balance, income and sequence number. The seven-digit member number matches
    // the noahli format: 1,234 households gives "0001234".
    m_db.exec(
        QStringLiteral("update params set jumlahmasuk = ?, bakisemasa = ?, last_seqno = ?, akaunid_last = ?, "
                       "noahlilast = ?"),
        {income.toDb(), balance.toDb(), seqno, counts.households,
         QStringLiteral("%1").arg(counts.households, 7, 10, QChar(u'0'))});
    // The seeded rows stand for books kept before the audit trail began (an older program's):
    // they have no trail lines, which the integrity check would otherwise report one by one.
    m_db.exec(QStringLiteral("UPDATE jejak_akhir SET seqnomula = ? WHERE kunci = 1"), {seqno});
    // Commits only once the rows and both updates have all succeeded.
    guard.commit();
    return counts;
}
