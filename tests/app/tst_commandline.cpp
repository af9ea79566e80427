/*
 * Checks how the program answers --help, --version and unknown options, both by calling
 * CommandLine::answer with string streams and by running the built executable. Each data row gives
 * the arguments, the expected return code and the exact stdout and stderr. Rows that expect
 * CommandLine::Continue print nothing and leave the program to go on starting. The last test runs
 * the program with no display and a platform that does not exist, so any answer that needed a
 * window would fail.
 */
#include "app/commandline.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// --help, --version and wrong options: answered in Malay, without a display.
class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void answer_data();
    void answer();
    void helpListsEveryOptionInMalay();
    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();
};

void TestCommandLine::answer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // Continue is the code for arguments that need no answer; every row that expects it also
    // expects empty output on both streams.
    const int go = CommandLine::Continue;
    const QString help = CommandLine::helpText();
    const QString version = QStringLiteral("khairat " KHAIRAT_EXPECTED_VERSION "\n");
    const QString unknown = QStringLiteral("khairat: pilihan tidak dikenali: %1\n"
                                           "Cuba 'khairat --help' untuk senarai pilihan.\n");
    QTest::newRow("no options") << QStringList() << go << ""
                                << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << help << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << help << "";
    // --help still wins when an unknown option such as --bakup comes before it: the exit code is 0
    // and nothing goes to stderr.
    QTest::newRow("help after other options")
        << QStringList{"--config", "k.ini", "--bakup", "--help"} << 0 << help << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << version << "";
    QTest::newRow("-v") << QStringList{"-v"} << 0 << version << "";
    QTest::newRow("config") << QStringList{"--config", "k.ini"} << go << ""
                            << "";
    QTest::newRow("config=") << QStringList{"--config=k.ini"} << go << ""
                             << "";
    QTest::newRow("backup") << QStringList{"--config", "k.ini", "--backup", "/tmp"} << go << ""
                            << "";
    QTest::newRow("restore") << QStringList{"--restore", "b.sqlite"} << go << ""
                             << "";
    // A missing value is left to the backup's own usage message.
    QTest::newRow("backup without value") << QStringList{"--backup"} << go << ""
                                          << "";
    // Options that Qt itself handles are let through and not reported as unknown.
    QTest::newRow("Qt's options") << QStringList{"-platform",      "offscreen", "--style=Fusion", "-reverse",
                                                 "--qwindowtitle", "x",         "--config",       "k.ini"}
                                  << go << ""
                                  << "";
    QTest::newRow("mistyped backup") << QStringList{"--bakup", "/tmp"} << 64 << "" << unknown.arg("--bakup");
    QTest::newRow("unknown short") << QStringList{"-x"} << 64 << "" << unknown.arg("-x");
    // The error names "-c", not "-config": with one dash, the word is reported by its first
    // letter.
    QTest::newRow("single dash long") << QStringList{"-config", "k.ini"} << 64 << "" << unknown.arg("-c");
    // Anything after "--" is not read as an option, so the misspelling is not reported.
    QTest::newRow("after --") << QStringList{"--", "--bakup"} << go << ""
                              << "";
}

void TestCommandLine::answer()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QString outText;
    QString errText;
    QTextStream outStream(&outText);
    QTextStream errStream(&errText);
    // The program name is put in front of the arguments, as it is in argv.
    QCOMPARE(CommandLine::answer(QStringList{"khairat"} + arguments, outStream, errStream), code);
    outStream.flush();
    errStream.flush();
    QCOMPARE(outText, out);
    QCOMPARE(errText, err);
}

void TestCommandLine::helpListsEveryOptionInMalay()
{
    const QString help = CommandLine::helpText();
    QVERIFY(help.startsWith(QLatin1String("Penggunaan: khairat [PILIHAN]\n")));
    QVERIFY(help.contains(QLatin1String("\nPilihan:\n")));
    // Builds each option's heading as the help should show it: two spaces, one-letter names with
    // one dash and longer names with two, joined by ", ", then the value name if there is one.
    for (const QCommandLineOption &option : CommandLine::options()) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? "-" : "--") + name;
        const QString heading = QStringLiteral("  ") + names.join(", ") +
                                (option.valueName().isEmpty() ? "" : " " + option.valueName());
        // The heading must start a line and be followed by a blank, so a name that is only part of
        // a longer one does not count.
        QVERIFY2(help.contains(QLatin1Char('\n') + heading + QLatin1Char(' ')), qPrintable(heading));
        // The description, however it is wrapped.
        QVERIFY2(help.simplified().contains(option.description().simplified()),
                 qPrintable(option.description()));
    }
    // Qt's own English texts must not slip in.
    for (const char *english :
         {"Usage", "Options", "Displays", "Display", "help information", "version information"})
        QVERIFY2(!help.contains(QLatin1String(english)), english);
    // No line of the help may be longer than 80 characters.
    for (const QString &line : help.split(u'\n'))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

void TestCommandLine::programAnswersWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("errStart");
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "khairat " KHAIRAT_EXPECTED_VERSION "\n"
                               << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << CommandLine::helpText() << "";
    QTest::newRow("mistyped backup") << QStringList{"--config", "tiada.ini", "--bakup", "/tmp"} << 64 << ""
                                     << "khairat: pilihan tidak dikenali: --bakup\n";
}

void TestCommandLine::programAnswersWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, errStart);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // With DISPLAY and WAYLAND_DISPLAY removed and a platform name that does not exist, these
    // answers pass only if they are given before any window is made.
    env.insert("QT_QPA_PLATFORM", "minimal-not-there"); // a window would fail to start
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KHAIRAT_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), code);
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // Only the start of stderr is compared, and the emptiness check makes sure an expected empty
    // stderr really is empty.
    QCOMPARE(err.left(errStart.size()), errStart);
    QCOMPARE(err.isEmpty(), errStart.isEmpty());
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
