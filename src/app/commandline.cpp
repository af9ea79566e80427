/*
 * Handles the command-line answers that need no window. It strips the options Qt's application
 * classes consume, so that those are not reported as unknown. It then answers --help or --version,
 * or refuses the first unknown option with exit status 64. The help text lists the options in
 * their declared order, with names padded to one column and descriptions wrapped at 80 characters
 * under that column.
 */
#include "commandline.h"

#include "app/appversion.h"

#include <QCommandLineParser>

namespace {
// Long names used with isSet to test for -h and -v as well.
const QString helpName = QStringLiteral("help");
const QString versionName = QStringLiteral("version");

// The options QGuiApplication and QApplication take for themselves, with one or two dashes;
// those of the first list take a value (the next argument, or after '=').
const QStringList qtValueOptions = {QStringLiteral("platform"),
                                    QStringLiteral("platformpluginpath"),
                                    QStringLiteral("platformtheme"),
                                    QStringLiteral("plugin"),
                                    QStringLiteral("qwindowgeometry"),
                                    QStringLiteral("qwindowicon"),
                                    QStringLiteral("qwindowtitle"),
                                    QStringLiteral("session"),
                                    QStringLiteral("display"),
                                    QStringLiteral("geometry"),
                                    QStringLiteral("style"),
                                    QStringLiteral("stylesheet"),
                                    QStringLiteral("name"),
                                    QStringLiteral("title"),
                                    QStringLiteral("qmljsdebugger")};
// Options without a value; each is dropped on its own.
const QStringList qtFlagOptions = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync")};

// Keeps the program name, every non-option and everything from "--" on. For example,
// ["khairat","-platform","offscreen","--backup","x"] becomes ["khairat","--backup","x"].
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // The "--" itself is kept together with what follows it.
        if (a == QLatin1String("--")) { // the rest are no options
            kept << arguments.mid(i);
            break;
        }
        if (i == 0 || !a.startsWith(u'-')) {
            kept << a;
            continue;
        }
        // Strips one or two dashes and anything from '='. For example, "--style=fusion" yields
        // "style".
        const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(u'=', 0, 0);
        if (qtFlagOptions.contains(name))
            continue;
        if (qtValueOptions.contains(name)) {
            // Without '=', the value is the next argument and is skipped with it. As the last
            // argument, this just ends the loop.
            if (!a.contains(u'='))
                ++i; // its value
            continue;
        }
        kept << a;
    }
    return kept;
}

// One-letter names get a single dash. For example, help gives "-h, --help" and config gives
// "--config FAIL".
QString optionNames(const QCommandLineOption &option)
{
    QStringList names;
    for (const QString &name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        text += u' ' + option.valueName();
    return text;
}

// Breaks `text` into lines of at most `width` characters, every line after the first indented.
QString wrapped(const QString &text, int indent, int width)
{
    QString result;
    int column = indent;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // Breaks before a word only when the line already holds one. A word longer than the width
        // stays whole on its own line.
        if (column > indent && column + 1 + word.size() > width) {
            // Continuation lines start at the description column, aligned under the first line's
            // text.
            result += u'\n' + QString(indent, u' ');
            column = indent;
        } else if (column > indent) {
            result += u' ';
            ++column;
        }
        result += word;
        column += int(word.size());
    }
    return result;
}
} // namespace

// This order is the order of the help listing.
QList<QCommandLineOption> CommandLine::options()
{
    return {
        QCommandLineOption({QStringLiteral("h"), helpName}, QStringLiteral("Papar bantuan ini dan keluar.")),
        QCommandLineOption({QStringLiteral("v"), versionName},
                           QStringLiteral("Papar versi program dan keluar.")),
        QCommandLineOption(QStringLiteral("config"),
                           QStringLiteral("Baca tetapan daripada FAIL (fail INI) dan bukan daripada fail "
                                          "tetapan biasa."),
                           QStringLiteral("FAIL")),
        QCommandLineOption(QStringLiteral("backup"),
                           QStringLiteral("Tulis sandaran seluruh pangkalan data ke dalam satu fail SQLite, "
                                          "lalu semak fail itu. Jika FAIL_ATAU_FOLDER ialah folder, fail itu "
                                          "dinamakan khairat-backup-YYYYMMDD-HHMMSS.sqlite."),
                           QStringLiteral("FAIL_ATAU_FOLDER")),
        QCommandLineOption(
            QStringLiteral("restore"),
            QStringLiteral("Gantikan semua rekod enam jadual dengan rekod sandaran FAIL dalam "
                           "satu transaksi. Sandaran data yang diganti ditulis dahulu ke folder "
                           "backup/folder."),
            QStringLiteral("FAIL")),
        QCommandLineOption(
            QStringLiteral("import"),
            QStringLiteral("Import daftar ahli daripada FAIL (CSV UTF-8 dipisah koma atau koma bertitik, "
                           "atau buku kerja .xlsx, helaian pertama; baris pertama tajuk lajur, satu baris "
                           "bagi setiap orang). Setiap baris disemak dahulu; jika ada masalah, semuanya "
                           "disenaraikan dengan nombor baris dan tiada rekod disimpan. Yuran tidak "
                           "dicatat."),
            QStringLiteral("FAIL")),
        QCommandLineOption(
            QStringLiteral("map"),
            QStringLiteral("Bersama --import: padanan lajur dalam FAIL_PADANAN, satu baris medan=lajur "
                           "(lajur ialah tajuknya atau #nombor dari 1; baris bermula # diabaikan). "
                           "Medan: nokadpengenalan, nama, pertalianid, icketua, alamatrumah, bandar, "
                           "poskod, negeriid, notelefon, noahli, tahunyuran, statuskeahlianid, "
                           "tarikhdaftar. Medan yang tidak disebut diteka daripada tajuk lajur."),
            QStringLiteral("FAIL_PADANAN")),
        QCommandLineOption(QStringLiteral("force"),
                           QStringLiteral("Bersama --restore: pulihkan juga sandaran yang mempunyai masalah "
                                          "integriti. Sandaran tanpa rekod params atau tanpa pengguna tahap 1 "
                                          "tetap ditolak.")),
    };
}

QString CommandLine::helpText()
{
    const QList<QCommandLineOption> all = options();
    // The widest names text is "--backup FAIL_ATAU_FOLDER", at 25 characters, which puts the
    // description column at 29.
    int column = 0;
    for (const QCommandLineOption &option : all)
        column = std::max(column, int(optionNames(option).size()));
    column += 4; // two blanks before the names, two after the longest

    QString text = QStringLiteral("Penggunaan: khairat [PILIHAN]\n"
                                  "Buku tabung khairat kematian kampung. Tanpa --backup, --restore atau\n"
                                  "--import, program dibuka dalam tetingkap.\n\nPilihan:\n");
    for (const QCommandLineOption &option : all) {
        const QString names = QStringLiteral("  ") + optionNames(option);
        // Pads the names to the column. Because the descriptions wrap with that same indent, every
        // description line starts at the same column.
        text += names.leftJustified(column) + wrapped(option.description(), column, 80) + u'\n';
    }
    // These statuses are the Code values returned here and by the data command.
    text += QStringLiteral("\nStatus keluar: 0 berjaya, 1 gagal, 64 pilihan salah.\n"
                           "Lihat juga: man khairat\n");
    return text;
}

QString CommandLine::versionText()
{
    return QStringLiteral("khairat %1\n").arg(QLatin1String(KHAIRAT_VERSION));
}

int CommandLine::answer(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    // "-hv" is read as -h and -v rather than as an unknown option "hv".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.addOptions(options());
    // The parse result is ignored; only the set and unknown names are consulted afterwards.
    parser.parse(withoutQtOptions(arguments)); // a missing value is the data command's to report
    // Help wins over version, and both win over unknown options. For example, "--help --bogus"
    // prints help and returns Ok.
    if (parser.isSet(helpName)) {
        out << helpText();
        return Ok;
    }
    if (parser.isSet(versionName)) {
        out << versionText();
        return Ok;
    }
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return Continue;
    // Only the first unknown name is reported, with one dash if it is a single letter.
    const QString &name = unknown.constFirst();
    err << "khairat: pilihan tidak dikenali: " << (name.size() == 1 ? "-" : "--") << name << "\n"
        << "Cuba 'khairat --help' untuk senarai pilihan.\n";
    return Usage;
}
