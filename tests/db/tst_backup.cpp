/*
 * Checks that the cashbook's backups carry every table whole between SQLite and MariaDB, and that
 * restores refuse anything incomplete or unsound without changing the books or the backup file. It
 * also covers the integrity check and the menu entries that reach these features. Helpers at the
 * top build a register whose ledger, totals and heads of household agree, dump every table as
 * sorted text, and hash files so that books and backups can be compared before and after. Each
 * test makes its own TestDatabase and temporary folder, and often a TestClock so that backup file
 * names are known. Backups are written through Backup, DataCommand::run, the built executable or
 * MainWindow actions, and copies are damaged with the sqlite3 shell or by truncation before a
 * restore is tried.
 */
#include "app/datacommand.h"
#include "app/mainwindow.h"
#include "cashbook/cashbook.h"
#include "core/money.h"
#include "db/backup.h"
#include "db/integritycheck.h"
#include "db/schema.h"
#include "db/transactionguard.h"
#include "support/otherdesk.h"
#include "support/recordingmessageservice.h"
#include "support/smalldisk.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Money columns compare by value: MariaDB hands "60.0000" back for the "60.00" SQLite kept.
const QSet<QString> moneyColumns = {"jum_khairat", "bakiawal",     "masuk",      "keluar",       "bakiakhir",
                                    "jumlahmasuk", "jumlahkeluar", "bakisemasa", "bakiawaltahun"};

// Every row of a table as text, in a fixed order, money as its exact value.
QStringList dump(const Database &db, const QString &table)
{
    // SELECT * reads columns in table order, and each cell carries its column name, so a renamed
    // or missing column also makes two dumps differ.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM `%1`").arg(table));
    QStringList rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QString name = r.fieldName(i);
            const QVariant v = q.value(i);
            // The "<NULL>" marker keeps a NULL apart from any text value, so a NULL turned into
            // text on the way is caught.
            QString cell = v.isNull() ? QStringLiteral("<NULL>") : v.toString();
            // Only non-NULL values in the listed money columns pass through Money. All other
            // columns compare as the driver's text.
            if (!v.isNull() && moneyColumns.contains(name))
                cell = Money::fromDb(v).toDb();
            cells << name + QLatin1Char('=') + cell;
        }
        rows << cells.join(u'|');
    }
    // Sorting makes the result independent of the order in which each backend returns rows.
    rows.sort();
    return rows;
}

// The table list comes from Backup::tables(), so the comparison covers exactly the tables a backup
// carries.
QMap<QString, QStringList> dumpAll(const Database &db)
{
    QMap<QString, QStringList> all;
    for (const QString &table : Backup::tables())
        all.insert(table, dump(db, table));
    return all;
}

// A small register with a valid ledger: three households, heirs, a death, two users, and
// values that tend to get lost on the way (quotes, Malay and non-Latin text, NULLs, four
// decimals).
void seed(const Database &db, int households = 3)
{
    // Clears whatever users the table held first, so every seeded database has exactly the two
    // users below.
    db.exec(QStringLiteral("DELETE FROM `user`"));
    // The first user has a NULL phone, written as a typed null QString, an apostrophe in the name,
    // and level "2".
    db.exec(QStringLiteral("INSERT INTO `user` (ic, password, nama, jawatan, level, notel, email, lastlogin) "
                           "VALUES (?,?,?,?,?,?,?,?)"),
            {"800101101234", "$argon2id$v=19$m=65536,t=2,p=1$abc$def", "SITI O'NEIL", "BENDAHARI", "2",
             QVariant(QMetaType::fromType<QString>()), "siti@contoh.my", "01/02/2024 10:00:00"});
    // ADMIN is the only level "1" user, which the "no level 1 user" row of restoreRefuses relies
    // on.
    db.exec(QStringLiteral("INSERT INTO `user` (ic, password, nama, jawatan, level) VALUES (?,?,?,?,?)"),
            {"ADMIN", "$argon2id$v=19$m=65536,t=2,p=1$xyz$uvw", "ADMIN", "SETIAUSAHA", "1"});
    // balance follows the running ledger balance, seq numbers the postings, and in and out sum
    // what went in and out, for the params row at the end.
    Money balance;
    int seq = 0;
    const QString ledger = QStringLiteral("INSERT INTO transaksi (seqno, tarikh, kod, keterangan, bakiawal, "
                                          "masuk, keluar, bakiakhir, usr, masa, "
                                          "bulan, tahun, ahli, bank) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Money in, out;
    // Head IC for households below 100 is "7001", two digits of h and "-10-5000": h = 2 gives
    // "700102-10-5000". From 100 it is "71" and four digits: h = 123 gives "710123-10-5000".
    for (int h = 1; h <= households; ++h) {
        // Fourteen characters, as the new-household page takes them, however many households.
        const QString headIc = h < 100 ? QStringLiteral("7001%1-10-5000").arg(h, 2, 10, QChar(u'0'))
                                       : QStringLiteral("71%1-10-5000").arg(h, 4, 10, QChar(u'0'));
        // Household 2's head gets quotes, an ampersand, angle brackets and non-Latin letters, to
        // be carried through both backends.
        const QString nama = h == 2 ? QStringLiteral("ŞİTİ & <ANAK> 'AMAN' 王") : QStringLiteral("ALI BIN ABU %1").arg(h);
        // Household ids are h * 10 (10, 20, 30 for three), and noahli pads that to seven digits
        // after "K": h = 1 gives "K0000010". Household 1 has a NULL note.
        db.exec(QStringLiteral("INSERT INTO akaun (id, iclink, noahli, notelefon, alamatrumah, bandar, negeriid, "
                               "poskod, lastyuran, tahunyuran, statuskeahlianid, tarikhdaftar, catat) "
                               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {h * 10, headIc, QStringLiteral("K%1").arg(h * 10, 7, 10, QChar(u'0')), "0123", "LOT 1", "KAJANG",
                 "SELANGOR", "43000", "2024-01-05", "2024", "AKTIF", "2023-01-05",
                 h == 1 ? QVariant(QMetaType::fromType<QString>()) : QVariant("Nota 'penting'")});
        // The head row. Its generasi is 2 for household 3 and NULL for the others.
        db.exec(QStringLiteral("INSERT INTO ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, date_created, "
                               "generasi, icketua) VALUES (?,?,?,?,?,?,?,?)"),
                {headIc, h * 10, nama, "54", "KETUA", "05/01/2023", h == 3 ? QVariant(2) : QVariant(), headIc});
        // One child per household, with IC "1501", two digits of h and "-10-5022": h = 3 gives
        // "150103-10-5022". Two people per household makes six for three households.
        db.exec(QStringLiteral("INSERT INTO ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, icketua) "
                               "VALUES (?,?,?,?,?,?)"),
                {QStringLiteral("1501%1-10-5022").arg(h, 2, 10, QChar(u'0')), h * 10, "NUR", "9", "ANAK", headIc});
        // Household 2 pays 60.1234 and the others 60, so three households bring in 180.1234, four
        // decimals included.
        const Money fee = Money::parse(h == 2 ? QStringLiteral("60.1234") : QStringLiteral("60"));
        in += fee;
        // Each posting opens on the running balance and closes on balance plus fee, so the chain
        // links: 0→60, 60→120.1234, 120.1234→180.1234. Only household 1's row has a bank mark.
        db.exec(ledger,
                {QStringLiteral("%1").arg(++seq, 6, 10, QChar(u'0')), "2024-01-05", "YRNB", "YURAN",
                 balance.toDb(), fee.toDb(), QVariant(QMetaType::fromType<QString>()), (balance + fee).toDb(),
                 "ADMIN", "05/01/2024 10:00:00", "1", "2024", nama, h == 1 ? "B" : ""});
        balance += fee;
    }
    // The fourth posting pays out 50: 180.1234 − 50 leaves 130.1234, the last balance that
    // roundTripAndMoves expects.
    const Money payout = Money::fromWhole(50);
    out += payout;
    db.exec(ledger, {QStringLiteral("%1").arg(++seq, 6, 10, QChar(u'0')), "2024-02-01", "SKRT",
                     "SUMBANGAN KHAIRAT KEMATIAN", balance.toDb(), QVariant(QMetaType::fromType<QString>()),
                     payout.toDb(), (balance - payout).toDb(), "ADMIN", "01/02/2024 09:00:00", "2", "2024",
                     QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>())});
    balance -= payout;
    // "050.00" keeps a leading zero, and dump compares it through Money.
    db.exec(QStringLiteral(
                "INSERT INTO kematian (icmati, akaunid, nama, lotkubor, perkuburan, tahunmati, tarikhmati, "
                "generasi, bulan, jum_khairat) VALUES (?,?,?,?,?,?,?,?,?,?)"),
            {"400101-10-5000", 10, "HAJI D'ALI", "A12", "TANAH PERKUBURAN ISLAM", "2024", "2024-02-01", 1,
             "2", "050.00"});
    // The totals match the ledger: in 180.1234, out 50, current 130.1234, last_seqno 4, last
    // household id households * 10.
    db.exec(
        QStringLiteral("UPDATE params SET jumlahmasuk = ?, jumlahkeluar = ?, bakisemasa = ?, last_seqno = ?, "
                       "akaunid_last = ?, noahlilast = ?"),
        {in.toDb(), out.toDb(), balance.toDb(), seq, households * 10, "0000030"});
    // Books kept before the audit trail began: their postings have no lines.
    db.exec(QStringLiteral("UPDATE jejak_akhir SET seqnomula = ?"), {seq});
}

Database openFile(const QString &file)
{
    // A counter gives each opened file its own connection name ("backup-test-1", "backup-test-2",
    // …), so files opened one after another never share a connection.
    static int n = 0;
    return Database::openSqlite(file, QStringLiteral("backup-test-%1").arg(++n));
}

// Changes a backup file with the sqlite3 shell, as a hand or another program would.
void shell(const QString &file, const QString &sql)
{
    QProcess p;
    // The file and the SQL go to sqlite3 as two arguments, so one call may hold several statements
    // separated by semicolons.
    p.start(QStringLiteral("sqlite3"), {file, sql});
    // A QVERIFY failure here marks the calling test failed and leaves this helper early.
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

QByteArray checksum(const QString &file)
{
    QFile f(file);
    // A missing or unreadable file hashes to an empty array, so two states without a -wal file
    // compare equal.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// What a database is, to the byte where it is a file: its rows, and on SQLite its files.
struct Books {
    QMap<QString, QStringList> rows;
    QByteArray main, wal;
    // On MariaDB main and wal stay empty, so equality rests on the rows alone.
    bool operator==(const Books &o) const { return rows == o.rows && main == o.main && wal == o.wal; }
};

Books books(const TestDatabase &t)
{
    Books b;
    b.rows = dumpAll(t.db());
    if (!t.isMysql()) {
        // On SQLite the bytes of the database file and of its -wal are part of the state, so a
        // restore that only read the books still leaves them equal.
        b.main = checksum(t.settings().path);
        b.wal = checksum(t.settings().path + "-wal");
    }
    return b;
}

// Runs DataCommand as the command line would, with "khairat" as the program name, and returns its
// exit code. Standard output is thrown away.
int runCommand(const QStringList &args, const AppSettings &settings, QString *errText = nullptr)
{
    QString outText, err;
    QTextStream out(&outText), errStream(&err);
    const int rc = DataCommand::run(QStringList{"khairat"} + args, settings, out, errStream);
    // Flushing moves the stream's buffered text into err before it is copied out.
    errStream.flush();
    if (errText)
        *errText = err;
    return rc;
}

// The whole ledger of `postings` rows, made fast in one transaction.
void bigLedger(const Database &db, int postings)
{
    // All inserts run in one transaction committed at the end; 20000 separate commits would be far
    // slower.
    TransactionGuard guard(db);
    // The statement is prepared once and rebound for each row.
    QSqlQuery q =
        db.prepare(QStringLiteral("INSERT INTO transaksi (seqno, tarikh, kod, keterangan, bakiawal, masuk, "
                                  "keluar, bakiakhir, usr, masa, "
                                  "bulan, tahun, ahli, bank) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 1; i <= postings; ++i) {
        // Each posting adds 1: row i opens on i − 1 and closes on i (i = 3 goes 2→3), so the chain
        // holds and the totals below equal postings.
        const QVariant values[] = {QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')),
                                   "2024-01-05",
                                   "DRMA",
                                   "DERMA",
                                   QString::number(i - 1),
                                   "1",
                                   QVariant(QMetaType::fromType<QString>()),
                                   QString::number(i),
                                   "ADMIN",
                                   "05/01/2024 10:00:00",
                                   "1",
                                   "2024",
                                   QVariant(QMetaType::fromType<QString>()),
                                   QVariant(QMetaType::fromType<QString>())};
        // Fourteen values for the fourteen placeholders, bound by position.
        for (int c = 0; c < 14; ++c)
            q.bindValue(c, values[c]);
        Database::execPrepared(q);
    }
    // jumlahmasuk and bakisemasa both equal postings because each posting brought in 1 and nothing
    // went out.
    db.exec(QStringLiteral(
                "UPDATE params SET jumlahmasuk = ?, jumlahkeluar = '0', bakisemasa = ?, last_seqno = ?"),
            {QString::number(postings), QString::number(postings), postings});
    // seqnomula moves to the last posting, as in seed, so the postings need no audit lines.
    db.exec(QStringLiteral("UPDATE jejak_akhir SET seqnomula = ?"), {postings});
    guard.commit();
}
} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // As global data, these rows make every test function below run once for each backend row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void roundTripAndMoves_data();
    void roundTripAndMoves();
    void largeTablesComeBackWhole_data();
    void largeTablesComeBackWhole();
    void refusesToOverwriteAndCleansUp();
    void failedRestoreChangesNothing();
    void backupWhileAnotherDeskPosts();
    void commandLine();
    void integrityCheck_data();
    void integrityCheck();
    void menuEntries_data();
    void menuEntries();
    void backupAndRestoreFromTheMenu();
    void restoreRefuses_data();
    void restoreRefuses();
    void restoreNeverWritesTheBackup();
    void backupKilledPartWay();
    void namesWithinOneSecond();
    void backupOntoAFullDisk();
    void restoreFromTheMenuAsksOnFindings();
};

void TestBackup::roundTripAndMoves_data()
{
    // "to" names the backend the backup is restored into; the source is always the backend of the
    // global row.
    QTest::addColumn<QString>("to");
    QTest::newRow("into SQLite") << "sqlite";
    QTest::newRow("into MariaDB") << "mysql";
}

// Backed up from one backend and restored into a database of either kind, every row of every
// table comes back with the same values, money exact.
void TestBackup::roundTripAndMoves()
{
    QFETCH(QString, to);
    // The fixed clock fixes both the file name and the time recorded as taken.
    TestClock clock(2024, 3, 4, 10, 30);
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    const QMap<QString, QStringList> before = dumpAll(source.db());
    QTemporaryDir dir;
    const QString file = dir.filePath(Backup::fileName(QDateTime::currentDateTime()));
    const Backup::Summary written = Backup::write(source.db(), file);
    // Three households of two people each give six ahli rows, and three fees plus one payout give
    // four postings.
    QCOMPARE(written.rows.value("ahli"), 6);
    QCOMPARE(written.rows.value("transaksi"), 4);
    QCOMPARE(written.lastBalance, QStringLiteral("130.1234"));

    // Inspecting reads the file alone and must report the same counts that writing returned.
    const Backup::Summary inspected = Backup::inspect(file);
    QCOMPARE(inspected.rows, written.rows);
    QCOMPARE(inspected.taken, QDateTime(QDate(2024, 3, 4), QTime(10, 30)));
    // No -wal file is left beside the backup, so the single file holds all of it.
    QVERIFY(!QFile::exists(file + "-wal"));
    {
        // The file has the books' indexes, built after its rows, as new books on SQLite have them.
        QTemporaryDir fresh;
        // Lists each named index with its SQL. Indexes SQLite makes on its own have NULL sql and
        // are left out.
        const auto indexesOf = [](const QString &path, bool make) {
            Database d = openFile(path);
            // With make set, the schema is built into an empty file, giving the indexes new books
            // get.
            if (make)
                Schema::ensure(d, Schema::Options{});
            QSqlQuery q = d.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' "
                                                "AND sql IS NOT NULL ORDER BY name"));
            QStringList found;
            while (q.next())
                found << q.value(0).toString() + u' ' + q.value(1).toString();
            // The query is finished and the connection closed before returning, so the file is
            // released.
            q.finish();
            d.close();
            return found;
        };
        const QStringList expected = indexesOf(fresh.filePath(QStringLiteral("baru.sqlite")), true);
        // Guards against an empty expected list passing the comparison below.
        QVERIFY(expected.size() > 10);
        // The indexes are read from a copy, so opening it leaves the backup file itself untouched.
        const QString copy = dir.filePath(QStringLiteral("salinan.sqlite"));
        QVERIFY(QFile::copy(file, copy));
        QCOMPARE(indexesOf(copy, false), expected);
    }

    // The target had other books: they are replaced whole.
    TestDatabase target(to);
    // Five households make the target differ from the source's three, so a restore that merged
    // instead of replacing would show.
    seed(target.db(), 5);
    const Backup::Summary restored = Backup::restore(target.db(), file);
    QCOMPARE(restored.rows, written.rows);
    QCOMPARE(dumpAll(target.db()), before);
    QVERIFY(IntegrityCheck::run(target.db()).isEmpty());
    // Autocommit is back on: the restore left no transaction open.
    QVERIFY(target.autoCommitOn());
}

void TestBackup::largeTablesComeBackWhole_data()
{
    // Same target backends as roundTripAndMoves.
    roundTripAndMoves_data();
}

// Rows go many to a statement into MariaDB: tables of more rows than one statement takes, and
// not a multiple of it, come back row for row.
void TestBackup::largeTablesComeBackWhole()
{
    QFETCH(QString, to);
    TestClock clock(2024, 3, 4, 10, 30);
    TestDatabase source(KHAIRAT_BACKEND());
    // 123 households give 246 ahli rows, and households 100 to 123 use the second IC form, so the
    // ICs stay fourteen characters and distinct.
    seed(source.db(), 123);
    const QMap<QString, QStringList> before = dumpAll(source.db());
    QVERIFY(before.value(QStringLiteral("ahli")).size() > 200);
    QTemporaryDir dir;
    const QString file = dir.filePath(Backup::fileName(QDateTime::currentDateTime()));
    Backup::write(source.db(), file);
    TestDatabase target(to);
    seed(target.db(), 5);
    Backup::restore(target.db(), file);
    QCOMPARE(dumpAll(target.db()), before);
    QVERIFY(IntegrityCheck::run(target.db()).isEmpty());
}

void TestBackup::refusesToOverwriteAndCleansUp()
{
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    QTemporaryDir dir;
    // A foreign file already holds the backup name: writing must throw and leave its contents as
    // they were.
    const QString file = dir.filePath("khairat-backup-20240101-000000.sqlite");
    QFile other(file);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not ours");
    other.close();
    QVERIFY_THROWS_EXCEPTION(DbError, Backup::write(source.db(), file));
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("not ours"));
    // Not a backup: refused before anything is read from it.
    QVERIFY_THROWS_EXCEPTION(DbError, Backup::inspect(dir.filePath("missing.sqlite")));

    // A source that cannot be read leaves no half-written file.
    source.db().exec(QStringLiteral("ALTER TABLE kematian RENAME TO kematian_lain"));
    // With kematian renamed away, the backup cannot read that table, so writing throws.
    const QString failed = dir.filePath("khairat-backup-20240101-000001.sqlite");
    QVERIFY_THROWS_EXCEPTION(DbError, Backup::write(source.db(), failed));
    QVERIFY(!QFile::exists(failed));
    // Listing hidden files too shows that no temporary file of the failed write was left beside
    // the foreign file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});

    // On SQLite the file is written through the books' own connection: after a backup that
    // failed and one that worked, the connection holds the books alone and no transaction.
    QVERIFY(source.autoCommitOn());
    // Renaming the table back lets the next backup succeed on the same connection.
    source.db().exec(QStringLiteral("ALTER TABLE kematian_lain RENAME TO kematian"));
    const QString good = dir.filePath("khairat-backup-20240101-000002.sqlite");
    Backup::write(source.db(), good);
    QCOMPARE(Backup::inspect(good).rows.value("ahli"), 6);
    QVERIFY(source.autoCommitOn());
    if (!source.db().isMysql()) {
        QSqlQuery list = source.db().exec(QStringLiteral("PRAGMA database_list"));
        QStringList names;
        while (list.next())
            if (list.value(1).toString() != QLatin1String("temp"))
                names << list.value(1).toString();
        QCOMPARE(names, QStringList{QStringLiteral("main")});
    }
}

// A file made invalid half way (a person twice) fails on the last table but one: nothing of
// the target changes.
void TestBackup::failedRestoreChangesNothing()
{
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    QTemporaryDir dir;
    const QString file = dir.filePath("khairat-backup-20240101-000000.sqlite");
    Backup::write(source.db(), file);
    {
        Database f = openFile(file);
        // The unique index on the IC is dropped so that the file can hold one person twice.
        f.exec(QStringLiteral("DROP INDEX ux_ahli_nokadpengenalan"));
        // LIMIT 1 copies a single person, so exactly one IC appears twice.
        f.exec(QStringLiteral("INSERT INTO ahli (nokadpengenalan, akaunid, nama, pertalianid) "
                              "SELECT nokadpengenalan, akaunid, nama, pertalianid FROM ahli LIMIT 1"));
        f.close();
    }
    TestDatabase target(KHAIRAT_BACKEND());
    seed(target.db(), 5);
    const QMap<QString, QStringList> before = dumpAll(target.db());
    // The restore throws, and the target's rows are still the five-household register seeded into
    // it.
    QVERIFY_THROWS_EXCEPTION(DbError, Backup::restore(target.db(), file));
    QCOMPARE(dumpAll(target.db()), before);
    QVERIFY(target.autoCommitOn());
}

// Postings from another desk while the backup reads: the file is one moment of the books.
void TestBackup::backupWhileAnotherDeskPosts()
{
    TestDatabase source(KHAIRAT_BACKEND());
    // 200 households give the backup enough rows to read while the other desk posts.
    seed(source.db(), 200);
    QTemporaryDir dir;
    OtherDesk poster(source, 150);
    poster.start();
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        // Each backup gets its own name: i = 0 gives "khairat-backup-20240100-000000.sqlite".
        files << dir.filePath(QStringLiteral("khairat-backup-2024010%1-000000.sqlite").arg(i));
        Backup::write(source.db(), files.last());
    }
    // The other desk must have finished within two minutes and posted at least once.
    QVERIFY(poster.wait(120000));
    QVERIFY(poster.posted > 0);
    for (const QString &file : files) {
        Database f = openFile(file);
        // Each file must pass the integrity check in full: a ledger cut between two postings would
        // break the chain or the totals.
        const QString report = IntegrityCheck::report(IntegrityCheck::run(f));
        f.close();
        QCOMPARE(report, QStringLiteral("Tiada masalah ditemui."));
    }
}

void TestBackup::commandLine()
{
    TestClock clock(2024, 3, 4, 10, 30);
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    const QMap<QString, QStringList> before = dumpAll(source.db());
    QTemporaryDir dir;
    AppSettings settings = source.settings();
    // The restore keeps its safety copy of the replaced books in this folder.
    settings.backupFolder = dir.filePath("sebelum");

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // The name comes from the fixed clock: 10:30 on 4 March 2024 gives
    // "khairat-backup-20240304-103000.sqlite".
    QCOMPARE(DataCommand::run({"khairat", "--backup", dir.path()}, settings, out, err), int(DataCommand::Ok));
    const QString file = dir.filePath("khairat-backup-20240304-103000.sqlite");
    QVERIFY2(QFile::exists(file), qPrintable(outText));
    QVERIFY(errText.isEmpty());

    // Removing the people gives the restore something visible to bring back.
    source.db().exec(QStringLiteral("DELETE FROM ahli"));
    // The clock moves to 11:00, so the safety copy gets a different name from the backup.
    clock.set(QDateTime(QDate(2024, 3, 4), QTime(11, 0)));
    QCOMPARE(DataCommand::run({"khairat", "--restore", file}, settings, out, err), int(DataCommand::Ok));
    QCOMPARE(dumpAll(source.db()), before);
    // What the restore replaced was kept first.
    const QString safety = dir.filePath("sebelum/khairat-backup-20240304-110000.sqlite");
    // The safety copy holds the books as they were when replaced, with no people.
    QCOMPARE(Backup::inspect(safety).rows.value("ahli"), 0);

    // A missing file fails, and the error text names it.
    QCOMPARE(DataCommand::run({"khairat", "--restore", dir.filePath("tiada.sqlite")}, settings, out, err),
             int(DataCommand::Failed));
    QVERIFY(errText.contains(QLatin1String("tiada.sqlite")));
    // --backup without a folder is a usage error even with a backup folder in the settings.
    QCOMPARE(DataCommand::run({"khairat", "--backup"}, settings, out, err), int(DataCommand::Usage));
    QCOMPARE(DataCommand::run({"khairat"}, settings, out, err), int(DataCommand::NotACommand));
    // None of the failed or refused commands changed the books.
    QCOMPARE(dumpAll(source.db()), before);

    // The program itself, as a scheduled task runs it: no display, exit codes.
    QFile ini(dir.filePath("khairat.ini"));
    // The ini carries every database setting except the password, which goes through
    // KHAIRAT_DB_PASSWORD.
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QTextStream iniText(&ini);
    iniText << "[database]\ndriver=" << settings.driver << "\npath=" << settings.path
            << "\nhost=" << settings.host << "\nport=" << settings.port << "\nname=" << settings.name
            << "\nuser=" << settings.user << "\n";
    iniText.flush();
    ini.close();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY and with a platform plugin that does not exist, any attempt to open a window
    // would fail, so these commands must run without one.
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "minimal-not-there"); // a window would fail to start
    env.insert("KHAIRAT_DB_PASSWORD", settings.password);
    program.setProcessEnvironment(env);
    const QString exe = QStringLiteral(KHAIRAT_EXECUTABLE);
    const QString second = dir.filePath("kedua.sqlite");
    // A backup into a file path exits 0 and creates that file.
    program.start(exe, {"--config", ini.fileName(), "--backup", second});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QFile::exists(second));
    // A restore from a missing file exits 1 and writes its cause to standard error.
    program.start(exe, {"--config", ini.fileName(), "--restore", dir.filePath("tiada.sqlite")});
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 1);
    QVERIFY(!program.readAllStandardError().isEmpty());
}

void TestBackup::integrityCheck_data()
{
    // damage is SQL run on the seeded books. fault must appear in a Problem's what and row in the
    // same Problem's rows; an empty fault expects no problems at all.
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("row");
    QTest::newRow("clean") << QStringList() << ""
                           << "";
    // Posting 2 opens on 1 while posting 1 closed on 60. Its close, 1 + 60.1234 = 61.1234, is
    // right, so only the link between rows is broken.
    QTest::newRow("balance chain broken")
        << QStringList{"UPDATE transaksi SET bakiawal = '1', bakiakhir = '61.1234' WHERE seqno = '000002'"}
        << "Rantaian baki terputus"
        << "seqno 000002";
    // Posting 1 now takes in 61, but 0 + 61 differs from its closing balance of 60.
    QTest::newRow("closing balance wrong")
        << QStringList{"UPDATE transaksi SET masuk = '61' WHERE seqno = '000001'"} << "Baki akhir tidak sama"
        << "seqno 000001";
    // Renumbering 000004 to 000007 leaves a gap, and the reported row names 000007.
    QTest::newRow("seqno missing")
        << QStringList{"UPDATE transaksi SET seqno = '000007' WHERE seqno = '000004'"} << "tertinggal"
        << "000007";
    // Two postings now share 000002.
    QTest::newRow("seqno twice")
        << QStringList{"UPDATE transaksi SET seqno = '000002' WHERE seqno = '000003'"} << "berulang"
        << "000002";
    // jumlahmasuk 1000 no longer equals the 180.1234 the ledger brought in.
    QTest::newRow("totals off") << QStringList{"UPDATE params SET jumlahmasuk = '1000'"} << "params"
                                << "jumlahmasuk";
    // No household has id 99.
    QTest::newRow("person without household")
        << QStringList{"UPDATE ahli SET akaunid = 99 WHERE nama = 'NUR'"} << "Ahli tanpa isi rumah"
        << "akaunid 99";
    // Household 2's only head becomes a child, so household 20 has no head.
    QTest::newRow("household without head")
        << QStringList{"UPDATE ahli SET pertalianid = 'ANAK' WHERE nokadpengenalan = '700102-10-5000'"}
        << "Isi rumah tanpa ketua"
        << "akaun 20";
    // Household 3's child now names a head IC that belongs to no one.
    QTest::newRow("head mark differs")
        << QStringList{"UPDATE ahli SET icketua = '000000-00-0000' WHERE nokadpengenalan = '150103-10-5022'"}
        << "IC ketua"
        << "150103-10-5022";
}

void TestBackup::integrityCheck()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, fault);
    QFETCH(QString, row);
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    for (const QString &sql : damage)
        t.db().exec(sql);
    const QList<IntegrityCheck::Problem> problems = IntegrityCheck::run(t.db());
    const QString report = IntegrityCheck::report(problems);
    if (fault.isEmpty()) {
        QCOMPARE(report, QStringLiteral("Tiada masalah ditemui."));
        return;
    }
    bool found = false;
    // A problem counts only if its description and its rows both match, so a different fault with
    // the same row text does not pass.
    for (const IntegrityCheck::Problem &p : problems)
        if (p.what.contains(fault) && p.rows.join(u'\n').contains(row))
            found = true;
    QVERIFY2(found, qPrintable(report));
}

void TestBackup::menuEntries_data()
{
    // levels lists the user levels allowed as one string: "12" allows level 1 and level 2.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("levels");
    QTest::newRow("Sandaran Data") << "MenuItemSandaran"
                                   << "1";
    QTest::newRow("Pulih Data") << "MenuItemPulih"
                                << "1";
    QTest::newRow("Semak Integriti Data") << "MenuItemSemak"
                                          << "12";
}

// Who may use the three entries; the others are told and nothing is asked of them.
void TestBackup::menuEntries()
{
    QFETCH(QString, entry);
    QFETCH(QString, levels);
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    MainWindow window(context);
    bool asked = false;
    // The chooser records that it was asked and returns an empty choice, which cancels the backup
    // or restore with no message.
    window.chooseBackupFolder = [&asked](const QString &) {
        asked = true;
        return QString();
    };
    // The file chooser shares the same recorder.
    window.chooseBackupFile = window.chooseBackupFolder;
    QAction *action = window.findChild<QAction *>(entry);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    // Levels 0 to 3 are tried on the same window; messages and the flag are reset each time.
    for (const QString level : {"0", "1", "2", "3"}) {
        context.session.userLevel = level;
        messages.clear();
        asked = false;
        action->trigger();
        const bool allowed = levels.contains(level);
        if (!allowed) {
            // A refused level gets exactly the refusal message and is never asked for a folder or
            // file.
            QCOMPARE(messages.texts(), QStringList{"Ekses menu tidak dibenarkan"});
            QVERIFY(!asked);
        } else if (entry == QLatin1String("MenuItemSemak")) {
            // The seeded books are sound, so an allowed check reports no problems.
            QCOMPARE(messages.texts(), QStringList{"Tiada masalah ditemui."});
        } else {
            QVERIFY(asked);
            QVERIFY(messages.texts().isEmpty());
        }
    }
}

void TestBackup::backupAndRestoreFromTheMenu()
{
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    const QMap<QString, QStringList> before = dumpAll(t.db());
    QTemporaryDir dir;
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    // This folder is the one offered to the chooser, and it receives safety copies.
    context.settings.backupFolder = dir.filePath("sandaran");
    context.session.userLevel = QStringLiteral("1");
    MainWindow window(context);
    QString proposed;
    // The chooser takes the offered path but puts the backup in dir itself.
    window.chooseBackupFolder = [&](const QString &p) {
        proposed = p;
        return dir.path();
    };
    window.findChild<QAction *>("MenuItemSandaran")->trigger();
    QCOMPARE(proposed, dir.filePath("sandaran"));
    // One message, the note that the backup was made and checked.
    QCOMPARE(messages.messages().size(), 1);
    QVERIFY2(messages.last().startsWith(QLatin1String("Sandaran data siap dan telah disemak.")),
             qPrintable(messages.last()));
    const QStringList made = QDir(dir.path()).entryList({"khairat-backup-*.sqlite"});
    QCOMPARE(made.size(), 1);
    const QString file = dir.filePath(made.first());
    // The label stays empty after the backup succeeds.
    auto *label = window.findChild<QLabel *>("Label114");
    QVERIFY(label->text().isEmpty());

    // Books changed since; restoring asks first, No leaves them, Yes brings the backup back.
    t.db().exec(QStringLiteral("DELETE FROM kematian"));
    // The restore takes the backup just made.
    window.chooseBackupFile = [&](const QString &) { return file; };
    messages.clear();
    // Answers are used in order: the first confirmation gets No, the second Yes.
    messages.scriptAnswers({false, true});
    window.findChild<QAction *>("MenuItemPulih")->trigger();
    // One confirmation, showing the file's row counts; after No the deleted death record is still
    // missing.
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QVERIFY(messages.last().contains(QLatin1String("ahli: 6")));
    QCOMPARE(dump(t.db(), "kematian").size(), 0);
    window.findChild<QAction *>("MenuItemPulih")->trigger();
    QVERIFY2(messages.last().startsWith(QLatin1String("Data telah dipulihkan.")),
             qPrintable(messages.last()));
    QCOMPARE(dumpAll(t.db()), before);
    // The one safety copy in the settings folder comes from the Yes alone; answering No made none.
    QCOMPARE(QDir(dir.filePath("sandaran")).entryList({"khairat-backup-*.sqlite"}).size(), 1);

    // Damage shows in a list of its own.
    t.db().exec(QStringLiteral("UPDATE params SET jumlahkeluar = '7'"));
    // Out of 50 paid out, the total now says 7, so the check finds a fault and shows it in the
    // report widget.
    window.findChild<QAction *>("MenuItemSemak")->trigger();
    auto *report = window.findChild<QPlainTextEdit *>("integrityReport");
    QVERIFY(report);
    QVERIFY(report->toPlainText().contains(QLatin1String("jumlahkeluar 07.00")));
}

void TestBackup::restoreRefuses_data()
{
    // damage is "truncate", "text" or SQL for the sqlite3 shell. forceRestores says whether
    // --force brings the file back anyway.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("forceRestores");
    const QString incomplete = Backup::incompleteMessage();
    // Halving or overwriting the file must also be reported as an incomplete backup.
    QTest::newRow("truncated") << "truncate" << incomplete << false;
    QTest::newRow("not an SQLite file") << "text" << incomplete << false;
    // Rows of khairat_backup record what the file should hold; removing or changing any of them,
    // or the rows they describe, makes the file incomplete.
    QTest::newRow("marker emptied") << "DELETE FROM khairat_backup;" << incomplete << false;
    QTest::newRow("completion mark gone")
        << "DELETE FROM khairat_backup WHERE kunci = 'lengkap';" << incomplete << false;
    QTest::newRow("rows gone") << "DELETE FROM ahli WHERE pertalianid = 'ANAK';" << incomplete << false;
    QTest::newRow("last balance changed")
        << "UPDATE khairat_backup SET nilai = '999' WHERE kunci = 'baki_akhir';" << incomplete << false;
    // The params row count in the marker is set to 0 to match, so this file is complete but has no
    // params row.
    QTest::newRow("no params row")
        << "DELETE FROM params; UPDATE khairat_backup SET nilai = '0' WHERE kunci = 'baris_params';"
        << Backup::noParamsMessage() << false;
    QTest::newRow("no level 1 user") << "UPDATE user SET level = '2';" << Backup::noLevelOneUserMessage()
                                     << false;
    // These last three break only what the integrity check sees, so --force restores them.
    QTest::newRow("balance chain edited")
        << "UPDATE transaksi SET bakiawal = '1', bakiakhir = '61.1234' WHERE seqno = '000002';"
        << Backup::findingsMessage() << true;
    QTest::newRow("sequence number edited") << "UPDATE transaksi SET seqno = '000009' WHERE seqno = '000004';"
                                            << Backup::findingsMessage() << true;
    QTest::newRow("totals edited") << "UPDATE params SET jumlahmasuk = '1000';" << Backup::findingsMessage()
                                   << true;
}

// A backup that is not complete and sound replaces nothing: not on the command line (exit 1,
// the cause on the error stream), not with --force unless only the integrity check found fault.
void TestBackup::restoreRefuses()
{
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QFETCH(bool, forceRestores);
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    QTemporaryDir dir;
    const QString file = dir.filePath("khairat-backup-20240101-000000.sqlite");
    Backup::write(source.db(), file);
    // Any other damage value is SQL and goes through the shell.
    if (damage == QLatin1String("truncate")) {
        QFile f(file);
        QVERIFY(f.resize(f.size() / 2));
    } else if (damage == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("bukan pangkalan data\n");
    } else {
        shell(file, damage);
    }
    // The hash taken after damaging lets every restore attempt below be shown not to write the
    // file.
    const QByteArray fileSum = checksum(file);

    TestDatabase target(KHAIRAT_BACKEND());
    seed(target.db(), 5);
    AppSettings settings = target.settings();
    settings.backupFolder = dir.filePath("sebelum");
    // The target's rows and, on SQLite, its file bytes must stay as they are.
    const Books before = books(target);
    QString err;
    QCOMPARE(runCommand({"--restore", file}, settings, &err), int(DataCommand::Failed));
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY(books(target) == before);
    QCOMPARE(checksum(file), fileSum);
    // A refused restore makes no safety copy: the folder is either never made or empty.
    QVERIFY(!QFileInfo::exists(dir.filePath("sebelum")) || QDir(dir.filePath("sebelum")).isEmpty());

    const int forced = runCommand({"--restore", file, "--force"}, settings, &err);
    QCOMPARE(checksum(file), fileSum);
    if (!forceRestores) {
        QCOMPARE(forced, int(DataCommand::Failed));
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(books(target) == before);
        // Backup::restore with force set throws DbRefusal for these faults, not only the command.
        QVERIFY_THROWS_EXCEPTION(DbRefusal, Backup::restore(target.db(), file, true));
        return;
    }
    QCOMPARE(forced, int(DataCommand::Ok));
    // The forced restore brings the edited file back faults and all.
    QVERIFY(!IntegrityCheck::run(target.db()).isEmpty()); // brought back as it was, faults and all
    // Users come from the backup, so the same accounts can still sign in.
    QCOMPARE(dumpAll(target.db()).value("user"), dumpAll(source.db()).value("user"));
}

// The backup is read as it lies: a read-only file restores, and not one byte of it changes.
void TestBackup::restoreNeverWritesTheBackup()
{
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    const QMap<QString, QStringList> wanted = dumpAll(source.db());
    QTemporaryDir dir;
    const QString file = dir.filePath("khairat-backup-20240101-000000.sqlite");
    Backup::write(source.db(), file);
    // Read-only for everyone, so a restore that wanted to write the file would fail.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray sum = checksum(file);
    // The modification time is kept to show the restore did not even touch the file.
    const qint64 mtime = QFileInfo(file).lastModified().toMSecsSinceEpoch();

    TestDatabase target(KHAIRAT_BACKEND());
    seed(target.db(), 5);
    AppSettings settings = target.settings();
    settings.backupFolder = dir.filePath("sebelum");
    QString err;
    QCOMPARE(runCommand({"--restore", file}, settings, &err), int(DataCommand::Ok));
    QCOMPARE(dumpAll(target.db()), wanted);
    QCOMPARE(checksum(file), sum);
    QCOMPARE(QFileInfo(file).lastModified().toMSecsSinceEpoch(), mtime);
    // No SQLite journal, -wal or -shm file is created beside the backup.
    for (const char *beside : {"-journal", "-wal", "-shm"})
        QVERIFY(!QFileInfo::exists(file + beside));
    // Only finished backups in the folders: no hidden half-written file stays.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
    // Exactly one safety copy, with no temporary file beside it.
    QCOMPARE(QDir(dir.filePath("sebelum")).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// `khairat --backup` killed at random moments: no file ever carries a backup's name unless it
// is complete, and what a killed one left is refused by a restore.
void TestBackup::backupKilledPartWay()
{
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    // The seeded ledger gives way to 20000 postings, making a backup slow enough to be killed
    // part-way.
    source.db().exec(QStringLiteral("DELETE FROM transaksi"));
    bigLedger(source.db(), 20000);
    const Books before = books(source);
    QTemporaryDir dir;
    AppSettings settings = source.settings();
    QFile ini(dir.filePath("khairat.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QTextStream iniText(&ini);
    iniText << "[database]\ndriver=" << settings.driver << "\npath=" << settings.path
            << "\nhost=" << settings.host << "\nport=" << settings.port << "\nname=" << settings.name
            << "\nuser=" << settings.user << "\n";
    iniText.flush();
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KHAIRAT_DB_PASSWORD", settings.password);
    env.insert("QT_QPA_PLATFORM", "offscreen");

    // One whole run first: how long a backup takes here.
    const QString whole = dir.filePath("utuh");
    QDir().mkpath(whole);
    QElapsedTimer timer;
    timer.start();
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KHAIRAT_EXECUTABLE), {"--config", ini.fileName(), "--backup", whole});
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitCode(), 0);
    // The run's time, at least 50 ms, bounds the kills below: each waits from a quarter to three
    // quarters of it, for example 500 to 1499 ms when took is 2000.
    const qint64 took = qMax<qint64>(timer.elapsed(), 50);
    QCOMPARE(QDir(whole).entryList({"khairat-backup-*.sqlite"}).size(), 1);

    // A fixed seed repeats the same kill times on every run.
    QRandomGenerator random(20000);
    int killedWhileWriting = 0;
    for (int round = 0; round < 4; ++round) {
        const QString folder = dir.filePath(QStringLiteral("k%1").arg(round));
        QDir().mkpath(folder);
        QProcess killed;
        killed.setProcessEnvironment(env);
        killed.start(QStringLiteral(KHAIRAT_EXECUTABLE), {"--config", ini.fileName(), "--backup", folder});
        QVERIFY(killed.waitForStarted());
        QTest::qSleep(int(took / 4 + random.bounded(took / 2)));
        killed.kill();
        killed.waitForFinished();
        const QStringList named = QDir(folder).entryList({"khairat-backup-*"}, QDir::Files);
        // A normal exit means the backup finished before the kill.
        if (killed.exitStatus() == QProcess::NormalExit) {
            QCOMPARE(killed.exitCode(), 0); // it finished first: a complete backup
            QCOMPARE(named.size(), 1);
            Backup::inspect(QDir(folder).filePath(named.first()));
            continue;
        }
        // Killed on its way out, after the rename (a slow exit shows it): a whole backup.
        QVERIFY2(named.size() <= 1, qPrintable(named.join(u' ')));
        for (const QString &name : named)
            Backup::inspect(QDir(folder).filePath(name));
        // Every file left, hidden ones included, except SQLite journals.
        for (const QString &left : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (left.endsWith(QLatin1String("-journal")))
                continue;
            // Killed between its last check and the rename: a whole backup under a hidden name.
            bool whole = true;
            // A leftover that passes inspection is a whole backup that was never renamed.
            try {
                Backup::inspect(QDir(folder).filePath(left));
            } catch (const std::exception &) {
                whole = false;
            }
            if (whole)
                continue;
            // A leftover that fails inspection must be refused by a restore, even with --force, as
            // incomplete.
            ++killedWhileWriting;
            QString err;
            QCOMPARE(runCommand({"--restore", QDir(folder).filePath(left), "--force"}, settings, &err),
                     int(DataCommand::Failed));
            QVERIFY2(err.contains(Backup::incompleteMessage()), qPrintable(err));
        }
    }
    // No killed backup changed the source's rows.
    QCOMPARE(dumpAll(source.db()), before.rows);
    qInfo("backups killed while writing their file: %d of 4", killedWhileWriting);
}

// Backups and the safety copies of restores, several in one second, each a file of its own.
void TestBackup::namesWithinOneSecond()
{
    TestClock clock(2024, 3, 4, 10, 30);
    TestDatabase source(KHAIRAT_BACKEND());
    seed(source.db());
    QTemporaryDir dir;
    QStringList files;
    // Three backups at the same clock second get suffixes -2 and -3 after the first.
    for (int i = 0; i < 3; ++i)
        files << Backup::writeInto(source.db(), dir.path()).file;
    QCOMPARE(files, QStringList({dir.filePath("khairat-backup-20240304-103000.sqlite"),
                                 dir.filePath("khairat-backup-20240304-103000-2.sqlite"),
                                 dir.filePath("khairat-backup-20240304-103000-3.sqlite")}));
    AppSettings settings = source.settings();
    settings.backupFolder = dir.filePath("sebelum");
    QString err;
    // Two restores in the same second each keep a safety copy under its own name, two in all.
    QCOMPARE(runCommand({"--restore", files[0]}, settings, &err), int(DataCommand::Ok));
    QCOMPARE(runCommand({"--restore", files[1]}, settings, &err), int(DataCommand::Ok));
    QCOMPARE(QDir(settings.backupFolder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(runCommand({"--backup", dir.path()}, settings, &err), int(DataCommand::Ok));
    // The three backups and the one made by the command give four files.
    QCOMPARE(QDir(dir.path()).entryList({"khairat-backup-*.sqlite"}).size(), 4);
}

// A backup into a folder whose disk fills up part-way (the rows go through a second thread
// from a server, through the books' own connection from SQLite): refused as a full disk, no
// file or part left, the books' connection as it was; with room again the backup is written.
void TestBackup::backupOntoAFullDisk()
{
    const SmallDisk disk(QStringLiteral("1m"));
    // Without the small disk mounted, the test is skipped with its reason.
    if (!disk.isMounted())
        QSKIP(qPrintable(disk.why()));
    TestClock clock(2024, 3, 4, 10, 30);
    TestDatabase source(KHAIRAT_BACKEND());
    // More rows than the writer keeps in memory, and than the reader may hold ahead of it: the
    // disk fills while rows are written, and the reader learns of it with rows still to hand on.
    seed(source.db());
    // String concatenation differs between the backends: CONCAT on MariaDB, || on SQLite.
    const QString heir = source.db().isMysql() ? QStringLiteral("CONCAT('W', i), CONCAT('WARIS ', i)")
                                               : QStringLiteral("'W' || i, 'WARIS ' || i");
    // n runs from 1 to 250, and its cross join gives 62500 distinct numbers a*1000 + b (a = 2, b =
    // 7 gives 2007). Each becomes an heir with IC "W2007", name "WARIS 2007", in household 10.
    source.db().exec(QStringLiteral("INSERT INTO ahli (nokadpengenalan, nama, akaunid, pertalianid, icketua) "
                                    "SELECT %1, 10, 'ANAK', '700101-10-5000' FROM (WITH RECURSIVE n(i) AS "
                                    "(SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                                    "SELECT a.i * 1000 + b.i AS i FROM n a, n b) x")
                         .arg(heir));
    try {
        Backup::writeInto(source.db(), disk.path());
        QFAIL("a backup larger than its disk was written");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::DiskFull);
        // The failure must be reported as a full disk, and not from building indexes.
        QVERIFY2(!e.message().contains(QStringLiteral("CREATE INDEX")), qPrintable(e.message()));
    }
    // Nothing, not even a hidden part, stays on the disk after the failure.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(source.autoCommitOn());

    // A small register fits: the same connection writes it.
    source.db().exec(QStringLiteral("DELETE FROM ahli WHERE nokadpengenalan LIKE 'W%'"));
    // With the heirs removed the backup fits, and it holds the three seeded households.
    const Backup::Written w = Backup::writeInto(source.db(), disk.path());
    QCOMPARE(Backup::inspect(w.file).rows.value("akaun"), 3);
}

// The window: a bad backup is refused with its cause; one with integrity findings shows them
// and asks, "Tidak" leaving the books as they are.
void TestBackup::restoreFromTheMenuAsksOnFindings()
{
    TestDatabase t(KHAIRAT_BACKEND());
    seed(t.db());
    QTemporaryDir dir;
    const QString good = dir.filePath("khairat-backup-20240101-000000.sqlite");
    Backup::write(t.db(), good);
    const QString edited = dir.filePath("khairat-backup-20240101-000001.sqlite");
    QVERIFY(QFile::copy(good, edited));
    // This copy has a broken balance chain, a fault that only the integrity check sees.
    shell(edited, "UPDATE transaksi SET bakiawal = '1', bakiakhir = '61.1234' WHERE seqno = '000002';");
    const QString cut = dir.filePath("khairat-backup-20240101-000002.sqlite");
    QVERIFY(QFile::copy(good, cut));
    // This copy is cut to a third of its size, so it is incomplete.
    QFile(cut).resize(QFileInfo(cut).size() / 3);

    // The books lose their death record, so a restore shows as that record coming back.
    t.db().exec(QStringLiteral("DELETE FROM kematian"));
    const Books before = books(t);
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    context.settings.backupFolder = dir.filePath("sebelum");
    context.session.userLevel = QStringLiteral("1");
    MainWindow window(context);
    QString chosen;
    window.chooseBackupFile = [&](const QString &) { return chosen; };
    QAction *pulih = window.findChild<QAction *>("MenuItemPulih");

    // The cut file gets one error message, the incomplete text, and the books do not change.
    chosen = cut;
    pulih->trigger();
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(messages.last(), Backup::incompleteMessage());
    QVERIFY(books(t) == before);

    messages.clear();
    chosen = edited;
    // The edited file asks once, showing the finding; No leaves the books and makes no safety
    // copy.
    messages.scriptAnswers({false});
    pulih->trigger();
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QVERIFY2(messages.last().contains(QLatin1String("Rantaian baki terputus")), qPrintable(messages.last()));
    QVERIFY(books(t) == before);
    QVERIFY(!QFileInfo::exists(dir.filePath("sebelum")) || QDir(dir.filePath("sebelum")).isEmpty());

    messages.clear();
    // Yes restores the edited file, bringing the death record back with its fault.
    messages.scriptAnswers({true});
    pulih->trigger();
    QVERIFY2(messages.last().startsWith(QLatin1String("Data telah dipulihkan.")),
             qPrintable(messages.last()));
    QCOMPARE(dump(t.db(), "kematian").size(), 1);
}

// QTEST_MAIN supplies main; the moc include is needed because the test class is declared in this
// .cpp file.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
