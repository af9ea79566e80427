/*
 * Runs the built program as its own process with --config pointing at a settings file for the test
 * database and --import pointing at a semicolon-separated register, with or without a --map file.
 * Each run is checked on its exit code, its exact standard output and error, and the ahli row
 * count it leaves. The rows cover a clean import, rows failing validation, a mapping naming an
 * absent column and an unknown field, columns guessed with no name column, and --map given without
 * a value. No run may write to transaksi.
 */
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {
// Writes content to path, truncating any old file, and returns the path, or an empty string when
// the file cannot be opened. Empty content still leaves an empty file.
QString writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(content);
    return path;
}

// The program's settings file pointing at the test database.
QString writeIni(const QString &folder, const AppSettings &s)
{
    // The password is not written to the file; the test passes it through KHAIRAT_DB_PASSWORD in
    // the environment instead.
    QByteArray text;
    QTextStream out(&text);
    out << "[database]\ndriver=" << s.driver << "\npath=" << s.path << "\nhost=" << s.host
        << "\nport=" << s.port << "\nname=" << s.name << "\nuser=" << s.user
        << "\n[society]\ntown=KAJANG\npostcode=43000\n"
        << "[probe]\nenabled=false\n";
    // Flushed so all of the stream's text is in the byte array before it is written.
    out.flush();
    return writeFile(QDir(folder).filePath(QStringLiteral("khairat.ini")), text);
}

// Row count of table, or -1 when the query yields no row.
int count(const Database &db, const QString &table)
{
    QSqlQuery q = db.exec(QStringLiteral("select count(*) from %1").arg(table));
    return q.next() ? q.value(0).toInt() : -1;
}

// Columns named in the register's own words, in another order than the fields.
const QByteArray file = "Bil;Nama Ahli;Kad Pengenalan;Hubungan;Ketua Rumah;Alamat Rumah\n"
                        "1;ALI BIN ABU;850101-10-5011;KETUA;;LOT 5 KG BARU\n"
                        "2;SITI;100101-10-5011;ANAK;850101-10-5011;\n"
                        "3;ABU;860101-10-5011;KETUA;;LOT 6 KG BARU\n";
// Fields are mapped to headers by name, except nama, which is given as "#2". The first two lines
// show that a line starting with # is skipped and that spaces around = are allowed.
const QByteArray mapping = "# the register of 2020\n"
                           "nokadpengenalan = Kad Pengenalan\n"
                           "nama=#2\n"
                           "pertalianid=Hubungan\n"
                           "icketua=Ketua Rumah\n"
                           "alamatrumah=Alamat Rumah\n";
} // namespace

// `khairat --import FILE --map MAPPING` run as the program, without a display.
class TestImportCommand : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void importsFromTheCommandLine_data();
    void importsFromTheCommandLine();
};

void TestImportCommand::importsFromTheCommandLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("mappingFile"); // empty: no --map
    QTest::addColumn<QStringList>("extra");      // the arguments after --config F --import FILE
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<int>("persons"); // in the books after the run

    // Two KETUA rows make two households and the ANAK row one heir: three persons in all.
    QTest::newRow("imported") << file << mapping << QStringList{"--map", "MAP"} << 0
                              << "Import siap: 2 isi rumah dan 1 waris daripada FILE\n"
                              << "" << 3;
    QTest::newRow("problems listed, nothing written")
        << QByteArray(file).replace("SITI", "").replace("LOT 6 KG BARU", "LOT 6") << mapping
        << QStringList{"--map", "MAP"} << 1 << ""
        << "khairat: 2 masalah dalam FILE; tiada rekod disimpan.\n"
           "baris 3 [Nama Ahli]: Nama kosong.\n"
           "baris 4 [Alamat Rumah]: Alamat mesti lebih daripada 5 aksara.\n"
        << 0;
    // Both mapping faults are reported, each with its line in the mapping file.
    QTest::newRow("mapping names a column the file lacks")
        << file << QByteArray("nama=Nama Penuh\numur=Bil\n") << QStringList{"--map", "MAP"} << 1 << ""
        << "khairat: Baris 1 fail padanan: tiada lajur 'Nama Penuh' dalam fail.\n"
           "khairat: Baris 2 fail padanan: 'umur' bukan medan yang dikenali (medan: nokadpengenalan, nama, "
           "pertalianid, icketua, alamatrumah, bandar, poskod, negeriid, notelefon, noahli, tahunyuran, "
           "statuskeahlianid, tarikhdaftar).\n"
        << 0;
    // Without --map the columns are taken from the headers alone, and no header is taken for the
    // name.
    QTest::newRow("guessed without a mapping: no name column")
        << file << QByteArray() << QStringList() << 1 << ""
        << "khairat: 1 masalah dalam FILE; tiada rekod disimpan.\n"
           "baris 1: Lajur bagi NAMA belum dipilih.\n"
        << 0;
    // --map as the last argument has no value, so the usage line goes to standard error with exit
    // code 64.
    QTest::newRow("map without its file") << file << QByteArray() << QStringList{"--map"} << 64 << ""
                                          << "khairat: guna --import FAIL [--map FAIL_PADANAN]\n"
                                          << 0;
}

void TestImportCommand::importsFromTheCommandLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, mappingFile);
    QFETCH(QStringList, extra);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(int, persons);
    TestDatabase t(KHAIRAT_BACKEND());
    QTemporaryDir dir;
    const QString data = writeFile(dir.filePath(QStringLiteral("daftar.csv")), content);
    const QString map = writeFile(dir.filePath(QStringLiteral("padanan.txt")), mappingFile);
    // The MAP placeholder becomes the mapping file's path; the file is written even for rows that
    // give no --map.
    extra.replaceInStrings(QStringLiteral("MAP"), map);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no DISPLAY and a platform plugin that does not exist, a run passes only if the import
    // never opens a window.
    env.remove("DISPLAY");
    env.insert("QT_QPA_PLATFORM", "minimal-not-there"); // a window would fail to start
    env.insert("KHAIRAT_DB_PASSWORD", t.settings().password);
    // HOME inside the temporary folder, so the run reads and writes no per-user files in the real
    // home.
    env.insert("HOME", dir.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KHAIRAT_EXECUTABLE),
                  QStringList{"--config", writeIni(dir.path(), t.settings()), "--import", data} + extra);
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QString errText = QString::fromUtf8(program.readAllStandardError());
    // FILE in the expected text stands for the data path, written with native separators.
    QCOMPARE(errText, QString(err).replace(QStringLiteral("FILE"), QDir::toNativeSeparators(data)));
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()),
             QString(out).replace(QStringLiteral("FILE"), QDir::toNativeSeparators(data)));
    QCOMPARE(program.exitCode(), code);
    // Failing rows expect 0 persons, so a failure must leave no partial write.
    QCOMPARE(count(t.db(), QStringLiteral("ahli")), persons);
    QCOMPARE(count(t.db(), QStringLiteral("transaksi")), 0);
}

QTEST_GUILESS_MAIN(TestImportCommand)
#include "tst_importcommand.moc"
