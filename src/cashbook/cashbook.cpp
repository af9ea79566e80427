/*
 * Posts receipts and payments to the cash book and reads its running figures from the single
 * params row. post reads the totals under lock and inserts the transaksi row. It runs the caller's
 * hooks at fixed points, then passes the new totals to the audit trail, which writes them with its
 * line before the commit. lockedTotals and setCounters let other writers allocate numbers from the
 * same row inside their own transaction. readTotals and readPosition read the row without any
 * lock.
 */
#include "cashbook.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "db/transactionguard.h"

#include <QStringList>

const QList<CashBook::Code> &CashBook::codes()
{
    // Built once, on the first call, and shared by every caller after that; each code keeps the
    // directions it may be posted in.
    static const QList<Code> list = {
        {"YRNB", "YURAN AHLI BARU", Flow::Receipt},
        {"YRNT", "YURAN KHAIRAT TAHUNAN", Flow::Receipt},
        {"DRMA", "SUMBANGAN DERMA", Flow::Receipt},
        {"JBRG", "JUALAN BARANGAN", Flow::Receipt},
        {"KBNK", "KEUNTUNGAN SIMPANAN BANK", Flow::Receipt},
        {"LAIN", "LAIN-LAIN", Flow::Both},
        {"BBRG", "PEMBELIAN BARANGAN", Flow::Payment},
        {"UPAH", "BAYARAN UPAH / BIL", Flow::Payment},
        {"SUMB", "DERMA / SUMBANGAN", Flow::Payment},
        {"SKRT", "SUMBANGAN KHAIRAT KEMATIAN", Flow::Payment},
    };
    return list;
}

QString CashBook::trailAction(const QString &kod, Direction direction)
{
    // The fee and payout codes name their own action whatever the direction. Every other code gets
    // TERIMA WANG for a receipt and KELUAR WANG for a payment.
    if (kod == QLatin1String("YRNT"))
        return QStringLiteral("BAYAR YURAN");
    if (kod == QLatin1String("YRNB"))
        return QStringLiteral("DAFTAR AHLI");
    if (kod == QLatin1String("SKRT"))
        return QStringLiteral("DAFTAR KEMATIAN");
    return direction == Direction::Receipt ? QStringLiteral("TERIMA WANG") : QStringLiteral("KELUAR WANG");
}

QString CashBook::seqnoText(qint64 seqno)
{
    // Padded with zeros to six digits: 42 gives 000042, and 1234567 keeps all seven.
    return QStringLiteral("%1").arg(seqno, 6, 10, QChar(u'0'));
}

namespace {
CashBook::Totals totalsFrom(QSqlQuery &q)
{
    // Only the first row is read. A params table with no row is an error that the callers must
    // handle.
    if (!q.next())
        throw DbError(QStringLiteral("Baris params tiada"));
    CashBook::Totals t;
    // In the order of totalsColumns: by position, since on MariaDB a look-up by name builds the
    // whole record again each time.
    t.bakisemasa = Money::fromDb(q.value(0));
    t.jumlahmasuk = Money::fromDb(q.value(1));
    t.jumlahkeluar = Money::fromDb(q.value(2));
    t.lastSeqno = q.value(3).toLongLong();
    t.akaunidLast = q.value(4).toLongLong();
    t.noahliLast = q.value(5).toLongLong();
    return t;
}

// Keeps the column order that totalsFrom reads by position, so a column added here must be read
// there at the same place.
const QString totalsColumns =
    QStringLiteral("select bakisemasa, jumlahmasuk, jumlahkeluar, last_seqno, akaunid_last, noahlilast from params");
} // namespace

CashBook::Totals CashBook::readTotals() const
{
    QSqlQuery q = m_db.exec(totalsColumns);
    return totalsFrom(q);
}

CashBook::Totals CashBook::lockedTotals(const Database &db)
{
    // On MariaDB, FOR UPDATE holds the row until the caller's transaction ends. On SQLite the
    // plain select relies on the lock that the caller's transaction already holds, as in post.
    QSqlQuery q = db.exec(db.isMysql() ? totalsColumns + QStringLiteral(" FOR UPDATE") : totalsColumns);
    return totalsFrom(q);
}

void CashBook::setCounters(const Database &db, const Columns &counters)
{
    // Each pair becomes one "name = ?" with its value bound in the same order: {("noahlilast",
    // 12)} runs update params set noahlilast = ? with 12. An empty list runs no statement.
    QStringList assignments;
    QList<QVariant> values;
    for (const auto &c : counters) {
        assignments << c.first + QStringLiteral(" = ?");
        values << c.second;
    }
    if (!assignments.isEmpty())
        db.execKept(QStringLiteral("update params set ") + assignments.join(QStringLiteral(", ")), values);
}

CashBook::Result CashBook::post(const Posting &p, const Session &session) const
{
    Result result;
    // Every ledger row names the user who posted it: nothing moves money without a login.
    if (session.userLogin.trimmed().isEmpty()) {
        result.error = QStringLiteral("Tiada pengguna log masuk: transaksi tidak dibenarkan.");
        return result;
    }
    try {
        TransactionGuard guard(m_db);
        // Read under the lock: on MariaDB the row lock, on SQLite the write lock that
        // BEGIN IMMEDIATE took. Another desk's posting waits until this one ends.
        // The statements a posting runs each time are kept prepared for the next one.
        const Totals totals = [&] {
            Database::Kept q =
                m_db.execKept(m_db.isMysql() ? totalsColumns + QStringLiteral(" FOR UPDATE") : totalsColumns);
            return totalsFrom(q.query());
        }();

        const bool receipt = p.direction == Direction::Receipt;
        // Worked example: with bakisemasa 100.00, last_seqno 41 and a receipt of 25.00, the row
        // gets seqno 000042, bakiawal 100.00 and bakiakhir 125.00, and jumlahmasuk rises by 25.00.
        // A payment of 25.00 instead gives 75.00 and raises jumlahkeluar.
        const qint64 seqnumber = totals.lastSeqno + 1;
        const Money bakiAkhir = receipt ? totals.bakisemasa + p.amount : totals.bakisemasa - p.amount;
        const Money jumMasuk = receipt ? totals.jumlahmasuk + p.amount : totals.jumlahmasuk;
        const Money jumKeluar = receipt ? totals.jumlahkeluar : totals.jumlahkeluar + p.amount;

        // The caller's first statements run inside the same transaction, after the lock is held,
        // and are given the same totals as this posting.
        if (p.before)
            p.before(m_db, totals);

        // Only a receipt that carries a head's name writes ahli and bank. A missing bank becomes
        // the empty text.
        const bool feeReceipt = receipt && p.ahli.has_value();
        QString columns = QStringLiteral("seqno, tarikh, kod, keterangan, bakiawal, %1, bakiakhir, usr, masa, "
                                         "bulan, tahun")
                              .arg(receipt ? QStringLiteral("masuk") : QStringLiteral("keluar"));
        // When amountText is given, it is what the ledger row, the default trail line and the
        // commit check all use, so the three match.
        const QString amountText = p.amountText.isEmpty() ? p.amount.toDb() : p.amountText;
        const QString masa = DateText::shortDateTime(Clock::now());
        // Bound in the order of the column list above. The optional columns are appended to both
        // lists together, so the positions stay aligned.
        QList<QVariant> values = {seqnoText(seqnumber),
                                  DateText::iso(p.tarikh),
                                  p.kod,
                                  p.keterangan,
                                  totals.bakisemasa.toDb(),
                                  amountText,
                                  bakiAkhir.toDb(),
                                  session.userLogin,
                                  masa,
                                  QString::number(session.bulan),
                                  QString::number(session.tahunsemasa)};
        if (feeReceipt) {
            columns += QStringLiteral(", ahli, bank");
            values << *p.ahli << p.bank.value_or(QString());
        }
        if (p.akaunid) {
            columns += QStringLiteral(", akaunid");
            values << *p.akaunid;
        }
        // One placeholder per bound value: eleven for a plain posting, and up to fourteen with the
        // fee and household columns.
        m_db.execKept(QStringLiteral("insert into transaksi (%1) values (%2)")
                          .arg(columns, QStringList(values.size(), QStringLiteral("?")).join(u',')),
                      values);

        if (p.between)
            p.between(m_db, totals);

        // The caller's extra columns come first, then the direction's running total, bakisemasa,
        // and last_seqno, which rises by one per posting.
        Columns set = p.extraTotals ? p.extraTotals(totals) : Columns();
        if (receipt)
            set << qMakePair(QStringLiteral("jumlahmasuk"), QVariant(jumMasuk.toDb()));
        else
            set << qMakePair(QStringLiteral("jumlahkeluar"), QVariant(jumKeluar.toDb()));
        set << qMakePair(QStringLiteral("bakisemasa"), QVariant(bakiAkhir.toDb()))
            << qMakePair(QStringLiteral("last_seqno"), QVariant(seqnumber));

        TrailLine line;
        // A caller's trail line replaces the default one. Its seqno is still overwritten with this
        // posting's, and an empty icpengguna is filled from the session.
        if (p.trail) {
            line = p.trail();
        } else {
            line.tindakan = trailAction(p.kod, p.direction);
            line.jadual = QStringLiteral("transaksi");
            line.kunci = seqnoText(seqnumber);
            line.selepas = {{QStringLiteral("tarikh"), DateText::iso(p.tarikh)},
                            {QStringLiteral("kod"), p.kod},
                            {QStringLiteral("keterangan"), p.keterangan},
                            {receipt ? QStringLiteral("masuk") : QStringLiteral("keluar"), amountText},
                            {QStringLiteral("bakiawal"), totals.bakisemasa.toDb()},
                            {QStringLiteral("bakiakhir"), bakiAkhir.toDb()}};
        }
        line.seqno = seqnoText(seqnumber);
        if (line.icpengguna.isEmpty())
            line.icpengguna = session.userIc;
        // Last: the trail's lock is taken after every other, and held only to the commit. The
        // totals are written with the line, in the statement that moves the chain's end.
        AuditTrail::append(m_db, line, QStringLiteral("params"), set);

        // The row is the posting's own when all of these match; another desk that took the
        // sequence number after a failed commit wrote its own moment and user.
        guard.commit([&] {
            // Counts rows with this posting's seqno, description, amount text, user and moment;
            // one or more matches counts as committed.
            QSqlQuery found = m_db.exec(
                QStringLiteral("select count(*) from transaksi where seqno = ? and keterangan = ? and %1 = ? "
                               "and usr = ? and masa = ?")
                    .arg(receipt ? QStringLiteral("masuk") : QStringLiteral("keluar")),
                {seqnoText(seqnumber), p.keterangan, amountText, session.userLogin, masa});
            return found.next() && found.value(0).toLongLong() > 0;
        });
        // Reached only when the commit returned, so these fields are set only for a committed
        // posting.
        result.committed = true;
        result.seqno = seqnoText(seqnumber);
        result.balanceAfter = bakiAkhir;
    } catch (const DbError &e) {
        result.committed = false;
        result.error = e.message();
        result.kind = e.kind();
    } catch (const std::exception &e) {
        result.committed = false;
        result.error = QString::fromStdString(e.what());
    }
    return result;
}

CashBook::Position CashBook::readPosition() const
{
    // Unlike post, a missing params row is thrown to the caller here rather than returned in a
    // result.
    QSqlQuery q =
        m_db.exec(QStringLiteral("select bakiawaltahun, jumlahmasuk, jumlahkeluar, bakisemasa from params"));
    if (!q.next())
        throw DbError(QStringLiteral("Baris params tiada"));
    return {Money::fromDb(q.value(0)), Money::fromDb(q.value(1)), Money::fromDb(q.value(2)),
            Money::fromDb(q.value(3))};
}
