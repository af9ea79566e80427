#include "seeder.h"

#include "cashbook/cashbook.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "db/transactionguard.h"

#include <QRandomGenerator>

namespace {
// Ten letters at each of the first three places: 1,000 prefixes, evenly drawn.
const char prefixLetters[] = "ABDHIKMNRS";
const char *const syllables[] = {"AH", "MAD", "LI", "NA", "RI", "SU", "FA", "ZA", "KAR", "DIN", "YAH", "MI",
                                 "RA", "HIM", "SAL", "WAN", "TI", "NUR", "JA", "LAH"};
const char *const heirRelations[] = {"ISTERI", "ANAK", "ANAK", "ANAK", "IBU"};
constexpr int ChunkRows = 200;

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

QString personIc(int person) { return QStringLiteral("%1").arg(600101000000LL + person * 7LL, 12, 10, QChar(u'0')); }
} // namespace

QString Seeder::headIc(int household) { return personIc(household * 6); }

void Seeder::insertRows(const QString &table, const QStringList &columns, const QList<QVariantList> &rows) const
{
    const QString one = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(u',') + QLatin1Char(')');
    for (qsizetype start = 0; start < rows.size(); start += ChunkRows) {
        const qsizetype n = std::min<qsizetype>(ChunkRows, rows.size() - start);
        QSqlQuery q = m_db.prepare(QStringLiteral("insert into `%1` (%2) values %3")
                                       .arg(table, columns.join(u','), QStringList(n, one).join(u',')));
        for (qsizetype r = start; r < start + n; ++r)
            for (const QVariant &v : rows[r])
                q.addBindValue(v);
        Database::execPrepared(q, QStringLiteral("seed ") + table);
    }
}

Seeder::Counts Seeder::seed(int households) const
{
    QRandomGenerator random(20261213); // the same register on every run
    const int year = Clock::today().year();
    const QString today = DateText::shortDate(Clock::today());
    const QString registered = DateText::iso(Clock::today());
    const QStringList yearsBack = {QString::number(year - 2), QString::number(year - 1), QString::number(year)};

    QList<QVariantList> akaun, ahli, transaksi;
    Counts counts;
    Money balance;
    qint64 seqno = 0;
    const Money fee = Money::parse(QStringLiteral("50.00"));
    for (int h = 0; h < households; ++h) {
        const QString head = headIc(h);
        const int id = h + 1;
        akaun.append({id, head, QStringLiteral("K%1").arg(id, 7, 10, QChar(u'0')), QStringLiteral("0123456789"),
                      QStringLiteral("NO %1 KAMPUNG BARU").arg(id), QStringLiteral("TAMBI"), QStringLiteral("SEL"),
                      QStringLiteral("45000"), today, QString::number(year), QStringLiteral("AKTIF"), registered,
                      QString()});
        const QString headName = personName(random);
        ahli.append({head, id, headName, QString::number(30 + random.bounded(50)), QStringLiteral("KETUA"), today,
                     QStringLiteral("0"), head});
        const int heirs = random.bounded(6);
        for (int k = 0; k < heirs; ++k)
            ahli.append({personIc(h * 6 + 1 + k), id, personName(random), QString::number(1 + random.bounded(70)),
                         QLatin1String(heirRelations[k % 5]), today, QVariant(), head});
        counts.persons += 1 + heirs;
        for (const QString &y : yearsBack) {
            const Money before = balance;
            balance = balance + fee;
            transaksi.append({CashBook::seqnoText(++seqno), y + QStringLiteral("-01-15"), QStringLiteral("YRNT"),
                              QStringLiteral("YURAN KHAIRAT TAHUNAN (SAMB)"), before.toDb(), fee.toDb(),
                              balance.toDb(), QStringLiteral("ADMIN"), today, QStringLiteral("1"), y, headName,
                              QString()});
        }
    }
    counts.households = households;
    counts.ledgerRows = int(transaksi.size());

    TransactionGuard guard(m_db);
    insertRows(QStringLiteral("akaun"),
               {"id", "iclink", "noahli", "notelefon", "alamatrumah", "bandar", "negeriid", "poskod", "lastyuran",
                "tahunyuran", "statuskeahlianid", "tarikhdaftar", "catat"},
               akaun);
    insertRows(QStringLiteral("ahli"),
               {"nokadpengenalan", "akaunid", "nama", "umur", "pertalianid", "date_created", "generasi", "icketua"},
               ahli);
    insertRows(QStringLiteral("transaksi"),
               {"seqno", "tarikh", "kod", "keterangan", "bakiawal", "masuk", "bakiakhir", "usr", "masa", "bulan",
                "tahun", "ahli", "bank"},
               transaksi);
    m_db.exec(QStringLiteral("update params set jumlahmasuk = ?, bakisemasa = ?, last_seqno = ?, akaunid_last = ?, "
                             "noahlilast = ?"),
              {balance.toDb(), balance.toDb(), seqno, households, QStringLiteral("%1").arg(households, 7, 10, QChar(u'0'))});
    guard.commit();
    return counts;
}
