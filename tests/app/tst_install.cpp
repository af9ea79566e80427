/*
 * Installs the build once in initTestCase, with the configured cmake into a temporary DESTDIR
 * under prefix /usr, and renders the installed manual page through gzip and groff into one line of
 * plain text. Each test then reads the installed tree: the exact file set and which file is
 * executable, the program's --version, the desktop entry's keys, the metainfo XML, both icons, and
 * the verdicts of the desktop validators. Each option from CommandLine::options becomes a row that
 * the manual page must describe as --help does. Every check reads files under m_root, so all of
 * them depend on initTestCase passing.
 */
#include "app/commandline.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// The install rules, as the package lays them out under /usr: each file, and the desktop's two
// validators on the menu entry and the metainfo.
class TestInstall : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installsExactlyTheProgramsFiles();
    void installedProgramKnowsItsVersion();
    void desktopEntry_data();
    void desktopEntry();
    void metainfo();
    void validators_data();
    void validators();
    void icons_data();
    void icons();
    void manualPageListsEveryOption_data();
    void manualPageListsEveryOption();

private:
    // Maps an absolute install path such as /usr/bin/khairat to its place under the temporary
    // root.
    QString installed(const QString &path) const { return m_root.path() + path; }
    // The DESTDIR; QTemporaryDir deletes it when the test object goes away.
    QTemporaryDir m_root;
    QString m_manualPage; // rendered as plain text, blanks collapsed
};

namespace {
// Application id and expected version come from build definitions.
const QString id = QStringLiteral(KHAIRAT_APP_ID);
const QString version = QStringLiteral(KHAIRAT_EXPECTED_VERSION);

// Outcome of a child process; code stays -1 when the process did not start, timed out or crashed.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Waits up to two minutes. An empty env keeps the inherited environment, and output is read only
// after a normal exit.
Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {})
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Finds a tool on PATH. When it is absent the path is empty and a warning names the package to
// install; callers fail on the empty path.
QString tool(const char *name, const char *package)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        qWarning("%s is missing: install %s (scripts/deps.sh)", name, package);
    return path;
}

// The keys of the [Desktop Entry] group.
QMap<QString, QString> desktopKeys(const QString &file)
{
    QFile f(file);
    QMap<QString, QString> keys;
    // An unreadable file gives an empty map, so every key then compares as empty.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // Only keys under [Desktop Entry] are kept; any other group header stops collection. Keys
        // split at the first '=' only, so a value may itself contain '='.
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}
} // namespace

void TestInstall::initTestCase()
{
    QVERIFY(m_root.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // DESTDIR makes cmake write under the temporary root while the paths inside stay /usr.
    env.insert("DESTDIR", m_root.path());
    const Run r =
        run(QStringLiteral(KHAIRAT_CMAKE), {"--install", KHAIRAT_BINARY_DIR, "--prefix", "/usr"}, env);
    // On failure the message carries cmake's own output.
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));

    const QString groff = tool("groff", "groff-base");
    QVERIFY(!groff.isEmpty());
    QProcess unzip;
    // The page is installed gzip-compressed; -dc writes the plain page to standard output for
    // groff.
    unzip.start(QStringLiteral("gzip"), {"-dc", installed("/usr/share/man/man1/khairat.1.gz")});
    QVERIFY(unzip.waitForFinished(60000));
    QCOMPARE(unzip.exitCode(), 0);
    QProcess render;
    QProcessEnvironment renderEnv = QProcessEnvironment::systemEnvironment();
    // A fixed UTF-8 C locale gives the same output encoding on every machine.
    renderEnv.insert("LC_ALL", "C.UTF-8");
    render.setProcessEnvironment(renderEnv);
    // Plain text, no hyphenation, -ww: every warning
    render.start(groff, {"-man", "-Tutf8", "-P-cbou", "-rHY=0", "-ww"});
    QVERIFY(render.waitForStarted());
    // The whole page is written at once, then the channel is closed so groff sees end of input.
    render.write(unzip.readAllStandardOutput());
    render.closeWriteChannel();
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    // With -ww every warning goes to standard error, so an empty error stream means a page with no
    // warnings.
    QCOMPARE(QString::fromUtf8(render.readAllStandardError()), QString());
    // groff draws a minus sign for \-: the option names are typed with the hyphen-minus.
    m_manualPage =
        QString::fromUtf8(render.readAllStandardOutput()).replace(QChar(0x2212), u'-').simplified();
}

void TestInstall::installsExactlyTheProgramsFiles()
{
    QStringList files;
    QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(m_root.path().size());
    files.sort();
    QStringList expected{
        "/usr/bin/khairat",
        "/usr/share/applications/" + id + ".desktop",
        "/usr/share/icons/hicolor/256x256/apps/" + id + ".png",
        "/usr/share/icons/hicolor/scalable/apps/" + id + ".svg",
        "/usr/share/man/man1/khairat.1.gz",
        "/usr/share/metainfo/" + id + ".metainfo.xml",
    };
    expected.sort();
    // Nothing of the tests, the bench or the build.
    QCOMPARE(files, expected);
    // Only the program may be executable. mid(1) skips it because /usr/bin sorts before
    // /usr/share.
    QVERIFY(QFileInfo(installed("/usr/bin/khairat")).isExecutable());
    for (const QString &file : expected.mid(1))
        QVERIFY2(!QFileInfo(installed(file)).isExecutable(), qPrintable(file));
}

void TestInstall::installedProgramKnowsItsVersion()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No DISPLAY: --version must answer without a graphical session.
    env.remove("DISPLAY");
    const Run r = run(installed("/usr/bin/khairat"), {"--version"}, env);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, "khairat " + version + "\n");
}

void TestInstall::desktopEntry_data()
{
    // Each row checks one key's exact value in the [Desktop Entry] group; an absent key reads as
    // empty and fails.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("Type") << "Type"
                          << "Application";
    QTest::newRow("Name") << "Name"
                          << "Khairat Kematian";
    QTest::newRow("Exec") << "Exec"
                          << "khairat";
    QTest::newRow("Icon") << "Icon" << id;
    QTest::newRow("Categories") << "Categories"
                                << "Office;Finance;Qt;";
    // Qt names the windows' class after the application name, "khairat".
    QTest::newRow("StartupWMClass") << "StartupWMClass"
                                    << "khairat";
    QTest::newRow("Terminal") << "Terminal"
                              << "false";
    QTest::newRow("Comment")
        << "Comment"
        << "Keep the books of a village death-benefit society: members, fees, deaths and the "
           "cash book";
    QTest::newRow("Comment[ms]")
        << "Comment[ms]"
        << "Simpan buku tabung khairat kematian kampung: ahli, yuran, kematian dan buku "
           "tunai";
}

void TestInstall::desktopEntry()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QMap<QString, QString> keys = desktopKeys(installed("/usr/share/applications/" + id + ".desktop"));
    QCOMPARE(keys.value(key), value);
}

void TestInstall::metainfo()
{
    QFile f(installed("/usr/share/metainfo/" + id + ".metainfo.xml"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    // Each element by its path, with [lang] where it has one: its text, or its attributes.
    QMultiMap<QString, QString> seen;
    QStringList path;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // xml:lang becomes a [lang] suffix in the path, so languages stay apart, e.g.
            // component/summary[ms].
            const QString lang = xml.attributes().value("xml:lang").toString();
            path << xml.name().toString() + (lang.isEmpty() ? QString() : "[" + lang + "]");
            for (const QXmlStreamAttribute &a : xml.attributes())
                seen.insert(path.join(u'/') + "@" + a.qualifiedName().toString(), a.value().toString());
        } else if (xml.isEndElement()) {
            // Each end pops the name its start pushed, which keeps path in step with the nesting.
            path.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Whitespace-only text between elements is skipped; other text is stored with blanks
            // collapsed.
            seen.insert(path.join(u'/'), xml.text().toString().simplified());
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // On a multimap, value returns the most recently inserted entry, so single paths are read with
    // value and repeated ones with values.
    QCOMPARE(seen.value("component@type"), "desktop-application");
    QCOMPARE(seen.value("component/id"), id);
    QCOMPARE(seen.value("component/name"), "Khairat Kematian");
    QCOMPARE(seen.value("component/metadata_license"), "CC0-1.0");
    QCOMPARE(seen.value("component/summary"), "Keep the books of a village death-benefit society");
    QCOMPARE(seen.value("component/summary[ms]"), "Simpan buku tabung khairat kematian kampung");
    // Two paragraphs in each language.
    QCOMPARE(seen.values("component/description/p").size(), 2);
    QCOMPARE(seen.values("component/description/p[ms]").size(), 2);
    QCOMPARE(seen.value("component/launchable@type"), "desktop-id");
    QCOMPARE(seen.value("component/launchable"), id + ".desktop");
    QVERIFY(seen.value("component/screenshots/screenshot/image").startsWith("https://"));
    // Exactly one release, carrying the expected version.
    QCOMPARE(seen.values("component/releases/release@version"), QStringList{version});
}

void TestInstall::validators_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // tool runs while the table is built, so an absent validator warns at that point and its row
    // then fails at the empty-path check.
    QTest::newRow("desktop entry") << tool("desktop-file-validate", "desktop-file-utils")
                                   << QStringList{installed("/usr/share/applications/" + id + ".desktop")};
    QTest::newRow("metainfo") << tool("appstreamcli", "appstream")
                              << QStringList{"validate", "--no-net",
                                             installed("/usr/share/metainfo/" + id + ".metainfo.xml")};
}

void TestInstall::validators()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QVERIFY(!program.isEmpty());
    const Run r = run(program, arguments);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    // desktop-file-validate says nothing when all is well; appstreamcli says only that.
    const QStringList said = (r.out + r.err).split(u'\n', Qt::SkipEmptyParts);
    // Each non-empty line must be the success line with no warnings or errors; no output at all
    // passes too.
    for (const QString &line : said)
        QVERIFY2(line.contains(QLatin1String("Validation was successful")) &&
                     !line.contains(QLatin1String("warnings")) && !line.contains(QLatin1String("errors")),
                 qPrintable(line));
}

void TestInstall::icons_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("size");
    // A size of 0 skips the pixel-size check, as for the SVG.
    QTest::newRow("scalable") << "/usr/share/icons/hicolor/scalable/apps/" + id + ".svg"
                              << "svg" << 0;
    QTest::newRow("256 px") << "/usr/share/icons/hicolor/256x256/apps/" + id + ".png"
                            << "png" << 256;
}

void TestInstall::icons()
{
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(int, size);
    QImageReader reader(installed(file));
    // The reader's detected format must match the row, so a file whose content differs from its
    // suffix fails.
    QCOMPARE(QString::fromLatin1(reader.format()), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // Icons must be square.
    QCOMPARE(image.width(), image.height());
    if (size)
        QCOMPARE(image.width(), size);
    // The picture itself, not an empty canvas: its middle is drawn.
    QVERIFY(qAlpha(image.pixel(image.width() / 2, image.height() / 2)) == 255);
}

void TestInstall::manualPageListsEveryOption_data()
{
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("description");
    // Rows come from the program's own option list, so each new option must be added to the manual
    // page too.
    for (const QCommandLineOption &option : CommandLine::options()) {
        QStringList names;
        for (const QString &name : option.names())
            names << (name.size() == 1 ? "-" : "--") + name;
        const QString heading =
            names.join(", ") + (option.valueName().isEmpty() ? "" : " " + option.valueName());
        // The description is simplified to match the page's collapsed text.
        QTest::newRow(qPrintable(heading)) << heading << option.description().simplified();
    }
}

void TestInstall::manualPageListsEveryOption()
{
    QFETCH(QString, heading);
    QFETCH(QString, description);
    // The page says of each option what --help says.
    QVERIFY2(m_manualPage.contains(heading + " " + description), qPrintable(m_manualPage));
    // The page must also carry "khairat " followed by the expected version.
    QVERIFY(m_manualPage.contains("khairat " + version));
}

QTEST_MAIN(TestInstall)
#include "tst_install.moc"
