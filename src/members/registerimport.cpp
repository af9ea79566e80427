/*
 * Imports a register from a spreadsheet file into the akaun and ahli tables. readFile and readCsv
 * turn an .xlsx sheet or a CSV file into a Table of headings and non-empty rows with their row
 * numbers, and guess and readMapping map columns to fields. analyse checks every row against
 * itself, the rest of the file and the books loaded by readBooks, and builds the households and
 * heirs. check returns only analyse's problems. run repeats analyse inside a transaction after
 * locking the cash-book counters, then numbers the households, writes them and their heirs,
 * advances the counters and appends audit-trail lines built on a second thread.
 */
#include "registerimport.h"

#include "cashbook/cashbook.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "core/icnumber.h"
#include "core/xlsxreader.h"
#include "db/audittrail.h"
#include "db/transactionguard.h"
#include "members/registerstore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <future>

namespace {
// Indexed by RegisterImport::Field. guess matches a heading to key and label in its first pass and
// to headings in its second.
struct FieldInfo {
    const char *key;
    const char *label;
    QStringList headings; // normalised headings that name the field
};

const QList<FieldInfo> &fieldInfos()
{
    // The order must follow RegisterImport::Field, because key, label and guess index this list by
    // the field's number.
    static const QList<FieldInfo> infos = {
        {"nokadpengenalan",
         "NO KAD PENGENALAN",
         {"NOKADPENGENALAN", "KADPENGENALAN", "NOKP", "KP", "IC", "NOIC", "MYKAD", "NOMYKAD", "NOKPBARU"}},
        {"nama", "NAMA", {"NAMA", "NAMAPENUH", "NAME"}},
        {"pertalianid", "PERTALIAN", {"PERTALIAN", "PERTALIANID", "HUBUNGAN", "RELATIONSHIP"}},
        {"icketua",
         "NO KP KETUA",
         {"ICKETUA", "NOKPKETUA", "KPKETUA", "NOKADPENGENALANKETUA", "ICLINK", "KETUA", "KETUARUMAH"}},
        {"alamatrumah", "ALAMAT", {"ALAMAT", "ALAMATRUMAH", "ADDRESS"}},
        {"bandar", "BANDAR", {"BANDAR", "TOWN", "CITY"}},
        {"poskod", "POSKOD", {"POSKOD", "POSTCODE"}},
        {"negeriid", "NEGERI", {"NEGERI", "NEGERIID", "STATE"}},
        {"notelefon",
         "NO TALIPON",
         {"NOTELEFON", "NOTALIPON", "TELEFON", "TALIPON", "NOTEL", "TEL", "PHONE", "NOHP", "HP"}},
        {"noahli", "NO AHLI", {"NOAHLI", "NOMBORAHLI", "MEMBERNO"}},
        {"tahunyuran", "TAHUN YURAN", {"TAHUNYURAN", "YURAN", "TAHUNBAYAR"}},
        {"statuskeahlianid", "STATUS", {"STATUS", "STATUSKEAHLIAN", "STATUSKEAHLIANID", "STATUSAHLI"}},
        {"tarikhdaftar", "TARIKH DAFTAR", {"TARIKHDAFTAR", "TARIKHDAFTARAHLI", "TARIKH", "DAFTAR"}},
    };
    return infos;
}

// Upper-cases and keeps only letters and digits, so "No. K/P" becomes "NOKP" and spacing or
// punctuation in a heading does not matter.
QString normalised(const QString &heading)
{
    QString n;
    for (const QChar c : heading.toUpper())
        if (c.isLetterOrNumber())
            n += c;
    return n;
}

const QString ketua = QStringLiteral("KETUA");

// Excel keeps a date as the days since 30 December 1899.
std::optional<QDate> dateOf(const QString &text)
{
    // Text that parses as a number is taken as a serial day, and a serial outside 1 to 2958465
    // gives no date. For example 45000.7 counts 45000 days, because the cast drops the fraction.
    bool isNumber = false;
    const double serial = text.toDouble(&isNumber);
    if (isNumber) {
        if (serial < 1 || serial > 2958465)
            return std::nullopt;
        return QDate(1899, 12, 30).addDays(qint64(serial));
    }
    // Text dates are tried in this order and the first valid one wins, so "03/04/2024" is read by
    // d/M/yyyy as 3 April before the short date format is tried.
    for (const QString &format :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yyyy"), QStringLiteral("d-M-yyyy"),
          QStringLiteral("d.M.yyyy"), DateText::shortDateFormat()}) {
        const QDate d = QDate::fromString(text, format);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

// Numbers a spreadsheet keeps as numbers may come back as "2026.0".
QString wholeNumber(const QString &text)
{
    // For example "2026.0" becomes "2026" and "43000.00" becomes "43000", while "2026.5" and
    // "2026" come back unchanged.
    static const QRegularExpression trailing(QStringLiteral("^(\\d+)\\.0*$"));
    const QRegularExpressionMatch m = trailing.match(text);
    return m.hasMatch() ? m.captured(1) : text;
}

// What the checks found, ready to be written.
struct Household {
    RegisterStore::NewHousehold head;
    RegisterStore::HouseholdRow row; // akaunid and, unless the file has it, noahli still to come
    QList<RegisterStore::Heir> heirs;
};

struct Analysis {
    QList<RegisterImport::Problem> problems;
    QList<Household> households;
    QList<RegisterStore::Heir> heirsOfBooks; // heirs of households already in the books
    // Numeric parts of the member numbers the file itself gives; run skips these when numbering
    // the households that have none.
    QSet<qint64> memberNumbersUsed;
    // Counted for every heir that names a head; when there are no problems, each of these heirs is
    // in some household's heirs or in heirsOfBooks.
    int heirCount = 0;
};

struct Books {
    QSet<QString> persons;                             // bare IC numbers
    QHash<QString, QPair<qint64, QString>> households; // bare IC number of the head: id, iclink
    QSet<QString> memberNumbers;
    QSet<QString> dead; // bare IC numbers of the death register
};

// Loads the whole register once, so analyse checks each row against sets in memory instead of
// running a query per row. IC numbers are keyed by their IcNumber::bare form, as the file's
// numbers are.
Books readBooks(const Database &db)
{
    Books b;
    const auto rows = [&db](const QString &sql) {
        QSqlQuery q = db.prepare(sql);
        Database::execPrepared(q, sql);
        return q;
    };
    QSqlQuery persons = rows(QStringLiteral("select nokadpengenalan from ahli"));
    while (persons.next())
        b.persons.insert(IcNumber::bare(persons.value(0).toString()));
    QSqlQuery households = rows(QStringLiteral("select id, iclink, noahli from akaun"));
    while (households.next()) {
        const QString iclink = households.value(1).toString();
        b.households.insert(IcNumber::bare(iclink), {households.value(0).toLongLong(), iclink});
        // Trimmed and upper-cased so they compare with the file's upper-cased member numbers.
        b.memberNumbers.insert(households.value(2).toString().trimmed().toUpper());
    }
    QSqlQuery dead = rows(QStringLiteral("select icmati from kematian"));
    while (dead.next())
        b.dead.insert(IcNumber::bare(dead.value(0).toString()));
    return b;
}

qint64 memberNumberValue(const QString &noahli)
{
    // Drops the first character, the K of the form analyse accepts, so "K0001234" gives 1234.
    return noahli.mid(1).toLongLong();
}

// The trail's line for an heir joining a household of the books: the line heir registration
// writes.
TrailLine heirLine(const Session &session, const RegisterStore::Heir &heir, const QString &dateCreated)
{
    // akaunid and icketua come from the book household that pass 2 found for this heir.
    TrailLine line;
    line.tindakan = QStringLiteral("DAFTAR WARIS");
    line.jadual = QStringLiteral("ahli");
    line.kunci = heir.ic;
    line.icahli = heir.ic;
    line.icpengguna = session.userIc;
    line.selepas = {{QStringLiteral("nokadpengenalan"), heir.ic},
                    {QStringLiteral("akaunid"), heir.akaunid},
                    {QStringLiteral("nama"), heir.nama},
                    {QStringLiteral("umur"), heir.umur},
                    {QStringLiteral("pertalianid"), heir.pertalianid},
                    {QStringLiteral("date_created"), dateCreated},
                    {QStringLiteral("icketua"), heir.icketua},
                    {QStringLiteral("sumber"), QStringLiteral("IMPORT")}};
    return line;
}

Analysis analyse(const Database &db, const RegisterImport::Table &table,
                 const RegisterImport::Mapping &mapping, const Session &session,
                 const RegisterImport::Defaults &defaults)
{
    using F = RegisterImport::Field;
    Analysis a;
    // A problem names the heading of the field's mapped column; a field of -1, or an unmapped
    // field, gives an empty column.
    const auto problem = [&](int row, int field, const QString &message) {
        const int column = field >= 0 ? mapping.value(field, -1) : -1;
        a.problems << RegisterImport::Problem{row, column >= 0 ? table.headings.value(column) : QString(),
                                              message};
    };
    // An empty file, or required fields left unmapped, stops the analysis here before the books
    // are read.
    if (table.rows.isEmpty()) {
        problem(1, -1, QStringLiteral("Fail tiada baris data."));
        return a;
    }
    // IC, name and address must be mapped, and each missing one is reported as its own problem on
    // row 1.
    for (const F required : {F::Ic, F::Nama, F::Alamat})
        if (mapping.value(required, -1) < 0)
            problem(1, -1,
                    QStringLiteral("Lajur bagi %1 belum dipilih.").arg(RegisterImport::label(required)));
    if (!a.problems.isEmpty())
        return a;

    const Books books = readBooks(db);
    const RegisterStore::Lengths lengths = RegisterStore::lengths();
    const int thisYear = Clock::today().year();
    const QDate today = Clock::today();
    // Most rows are registered today, or on a day an earlier row had: each date is written once.
    const QString todayShort = DateText::shortDate(today);
    QHash<QDate, QPair<QString, QString>> dateTexts{{today, {DateText::iso(today), todayShort}}};

    // Pass 1: every row's own checks; heads become households.
    struct Person {
        int index;
        bool head;
        QString ic;
        QString icKetua;
        QString pertalian;
    };
    QList<Person> persons;
    QStringList names;                    // by row index
    QHash<QString, int> firstRowOfIc;     // bare IC number: row number in the file
    QHash<QString, int> householdOfHead;  // bare IC number: index in a.households
    QHash<QString, int> firstRowOfNumber; // member number: row number
    QHash<QString, bool> fileHeads;       // bare IC number: whether its first row is a head's
    const qsizetype rowCount = table.rows.size();
    persons.reserve(rowCount);
    names.reserve(rowCount);
    firstRowOfIc.reserve(rowCount);
    householdOfHead.reserve(rowCount);
    fileHeads.reserve(rowCount);
    a.households.reserve(rowCount);
    for (int i = 0; i < table.rows.size(); ++i) {
        const QStringList &cells = table.rows.at(i);
        // The file's own row number, so a problem points at the line the clerk sees; i + 2 is the
        // fallback when rowNumbers has no entry.
        const int row = table.rowNumbers.value(i, i + 2);
        // The pages' fields hold one line: a line break inside a cell becomes a blank.
        const auto value = [&](F f) {
            const int column = mapping.value(f, -1);
            if (column < 0)
                return QString();
            QString v = cells.value(column);
            if (v.contains(u'\n') || v.contains(u'\r')) {
                v.replace(QLatin1String("\r\n"), QLatin1String(" "));
                v.replace(u'\n', u' ').replace(u'\r', u' ');
            }
            return v.trimmed();
        };
        const auto upper = [&](F f) { return value(f).toUpper(); };
        // IC, head's IC and relationship are all compared in upper case.
        Person p{i, false, upper(F::Ic), upper(F::IcKetua), upper(F::Pertalian)};
        const QString bare = IcNumber::bare(p.ic);
        // A row is a head when its relationship is KETUA, or when the relationship is empty and
        // the head's IC is empty or equal to its own; every other row is an heir, and its
        // relationship is checked against relationships() below.
        p.head = p.pertalian == ketua ||
                 (p.pertalian.isEmpty() && (p.icKetua.isEmpty() || IcNumber::bare(p.icKetua) == bare));

        // The count of problems before this row, so the household index below is recorded only for
        // a row that added none.
        const int before = int(a.problems.size());
        if (p.ic.isEmpty()) {
            problem(row, F::Ic, QStringLiteral("No KP kosong."));
        } else if (!IcNumber::isAcceptedPerson(p.ic, p.head) || p.ic.size() > lengths.ic) {
            problem(row, F::Ic,
                    p.head ? QStringLiteral("No KP ketua %1 mesti 14 aksara (dengan dua sengkang), dua "
                                            "aksara pertama nombor.")
                                 .arg(p.ic)
                           : QStringLiteral("No KP %1: dua aksara pertama mesti nombor dan tidak melebihi "
                                            "14 aksara.")
                                 .arg(p.ic));
        } else if (firstRowOfIc.contains(bare)) {
            problem(
                row, F::Ic,
                QStringLiteral("No KP %1 sudah ada di baris %2.").arg(p.ic).arg(firstRowOfIc.value(bare)));
        } else if (books.persons.contains(bare)) {
            problem(row, F::Ic, QStringLiteral("No Kad Pengenalan %1 telah didaftarkan").arg(p.ic));
        } else if (books.dead.contains(bare)) {
            problem(row, F::Ic, QStringLiteral("No KP %1 tercatat dalam rekod kematian.").arg(p.ic));
        }
        // Only the first row with a number is remembered, so a third copy also points back to the
        // first row.
        if (!p.ic.isEmpty() && !firstRowOfIc.contains(bare))
            firstRowOfIc.insert(bare, row);

        const QString nama = upper(F::Nama);
        // Names are kept by row index for pass 2's heirs, whose names are checked here in the same
        // way as a head's.
        names << nama;
        if (nama.isEmpty())
            problem(row, F::Nama, QStringLiteral("Nama kosong."));
        else if (nama.size() > lengths.nama)
            problem(row, F::Nama, QStringLiteral("Nama melebihi %1 aksara.").arg(lengths.nama));

        if (!p.head && !RegisterStore::relationships().contains(p.pertalian))
            problem(row, F::Pertalian,
                    p.pertalian.isEmpty()
                        ? QStringLiteral("Pertalian kosong bagi waris.")
                        : QStringLiteral("Pertalian '%1' tidak dikenali: %2 atau KETUA.")
                              .arg(p.pertalian, RegisterStore::relationships().join(QStringLiteral(", "))));
        if (p.head && !p.icKetua.isEmpty() && IcNumber::bare(p.icKetua) != bare)
            problem(row, F::IcKetua,
                    QStringLiteral("Ketua tidak boleh bernaung di bawah ketua lain (%1).").arg(p.icKetua));
        if (!p.head && p.icKetua.isEmpty())
            problem(row, F::IcKetua, QStringLiteral("No KP ketua kosong bagi waris."));

        // Heirs wait for pass 2. fileHeads records only whether a number's first row is a head's,
        // so a later duplicate row does not change it.
        if (!p.head) {
            persons << p;
            if (!fileHeads.contains(bare))
                fileHeads.insert(bare, false);
            continue;
        }

        // An age that cannot be worked out leaves umur empty.
        const std::optional<int> age = IcNumber::age(p.ic, thisYear, true);
        Household h;
        h.head.ic = p.ic;
        h.head.nama = nama;
        h.head.umur = age ? QString::number(*age) : QString();
        h.head.notelefon = upper(F::Telefon);
        h.head.alamatrumah = upper(F::Alamat);
        // An empty town or postcode takes the defaults the caller passes, and an empty state
        // becomes SELANGOR; a postcode stored as a number, such as 43000.0, is made whole.
        h.head.bandar = value(F::Bandar).isEmpty() ? defaults.bandar : upper(F::Bandar);
        h.head.poskod = value(F::Poskod).isEmpty() ? defaults.poskod : wholeNumber(upper(F::Poskod));
        h.head.negeriid = value(F::Negeri).isEmpty() ? QStringLiteral("SELANGOR") : upper(F::Negeri);
        h.head.catat = QString(QLatin1String(""));
        if (h.head.alamatrumah.size() <= lengths.shortestAddress)
            problem(row, F::Alamat,
                    QStringLiteral("Alamat mesti lebih daripada %1 aksara.").arg(lengths.shortestAddress));
        else if (h.head.alamatrumah.size() > lengths.alamatrumah)
            problem(row, F::Alamat, QStringLiteral("Alamat melebihi %1 aksara.").arg(lengths.alamatrumah));
        if (h.head.notelefon.size() > lengths.notelefon)
            problem(row, F::Telefon, QStringLiteral("No talipon melebihi %1 aksara.").arg(lengths.notelefon));
        if (h.head.bandar.size() > lengths.bandar)
            problem(row, F::Bandar, QStringLiteral("Bandar melebihi %1 aksara.").arg(lengths.bandar));
        if (h.head.poskod.size() > lengths.poskod)
            problem(row, F::Poskod, QStringLiteral("Poskod melebihi %1 aksara.").arg(lengths.poskod));
        if (!RegisterStore::states().contains(h.head.negeriid))
            problem(row, F::Negeri, QStringLiteral("Negeri '%1' tidak dikenali.").arg(h.head.negeriid));

        const QString noahli = upper(F::NoAhli);
        // A member number from the file must match this form, must not repeat an earlier head's
        // number and must not be in the register; only a number that passes all three is reserved
        // in memberNumbersUsed.
        static const QRegularExpression memberForm(QStringLiteral("^K\\d{7,9}$"));
        if (!noahli.isEmpty()) {
            if (!memberForm.match(noahli).hasMatch())
                problem(row, F::NoAhli,
                        QStringLiteral("No ahli '%1' mesti huruf K diikuti tujuh digit.").arg(noahli));
            else if (firstRowOfNumber.contains(noahli))
                problem(row, F::NoAhli,
                        QStringLiteral("No ahli %1 sudah ada di baris %2.")
                            .arg(noahli)
                            .arg(firstRowOfNumber.value(noahli)));
            else if (books.memberNumbers.contains(noahli))
                problem(row, F::NoAhli, QStringLiteral("No ahli %1 telah digunakan.").arg(noahli));
            else
                a.memberNumbersUsed.insert(memberNumberValue(noahli));
            // Recorded even when it is malformed or taken, so a later repeat of it points back to
            // this row.
            firstRowOfNumber.insert(noahli, row);
        }
        h.row.noahli = noahli;

        // With no fee year in the file, RegisterStore::feeYear(session) is used. A given year must
        // be four digits from 1900 to five years past the session's year: with tahunsemasa 2024,
        // 2029 passes and 2030 is refused.
        const QString year = wholeNumber(value(F::TahunYuran));
        if (year.isEmpty()) {
            h.row.tahunyuran = QString::number(RegisterStore::feeYear(session));
        } else {
            bool isNumber = false;
            const int y = year.toInt(&isNumber);
            if (!isNumber || year.size() != 4 || y < 1900 || y > session.tahunsemasa + 5)
                problem(row, F::TahunYuran, QStringLiteral("Tahun yuran '%1' tidak sah.").arg(year));
            h.row.tahunyuran = year;
        }

        // An empty status means AKTIF; any text other than the two statuses is a problem and
        // leaves the field unset.
        const QString status = upper(F::Status);
        if (status.isEmpty())
            h.row.statuskeahlianid = QStringLiteral("AKTIF");
        else if (status == QLatin1String("AKTIF") || status == QLatin1String("TIDAK AKTIF"))
            h.row.statuskeahlianid = status;
        else
            problem(row, F::Status, QStringLiteral("Status '%1' mesti AKTIF atau TIDAK AKTIF.").arg(status));

        const QString dateText = value(F::TarikhDaftar);
        // The registration date defaults to today; an unreadable date or one after today is
        // reported as a problem instead.
        QDate registered = today;
        if (!dateText.isEmpty()) {
            const std::optional<QDate> d = dateOf(dateText);
            if (!d)
                problem(row, F::TarikhDaftar, QStringLiteral("Tarikh daftar '%1' tidak sah.").arg(dateText));
            else if (*d > today)
                problem(row, F::TarikhDaftar,
                        QStringLiteral("Tarikh daftar %1 selepas hari ini.").arg(DateText::shortDate(*d)));
            else
                registered = *d;
        }
        // The date's ISO text goes to tarikhdaftar and its short text to lastyuran, each worked
        // out once per distinct date.
        auto texts = dateTexts.constFind(registered);
        if (texts == dateTexts.cend())
            texts =
                dateTexts.insert(registered, {DateText::iso(registered), DateText::shortDate(registered)});
        h.row.tarikhdaftar = texts->first;
        h.row.lastyuran = texts->second;
        h.row.dateCreated = todayShort;

        persons << p;
        if (!fileHeads.contains(bare))
            fileHeads.insert(bare, true);
        // A head with problems, or a repeat of a head already placed, is still listed but gets no
        // entry in householdOfHead, so no heir is attached to it.
        if (before == a.problems.size() && !householdOfHead.contains(bare))
            householdOfHead.insert(bare, int(a.households.size()));
        a.households << h;
    }

    // Pass 2: every heir's head is a head in the file or heads a household in the books.
    for (const Person &p : std::as_const(persons)) {
        // Heirs with an empty head IC were already reported in pass 1.
        if (p.head || p.icKetua.isEmpty())
            continue;
        const int row = table.rowNumbers.value(p.index, p.index + 2);
        const QString headBare = IcNumber::bare(p.icKetua);
        const QString nama = names.at(p.index);
        const std::optional<int> age = IcNumber::age(p.ic, thisYear, false);
        // The heir's akaunid and icketua stay empty until a household is found for it below.
        RegisterStore::Heir heir{p.ic,        QString(), nama, age ? QString::number(*age) : QString(),
                                 p.pertalian, QString()};
        ++a.heirCount;
        // The head is looked for first among the file's accepted heads, then among the households
        // in the books, and only after that among file rows and register persons, which serve just
        // to word the problem.
        if (householdOfHead.contains(headBare)) {
            Household &h = a.households[householdOfHead.value(headBare)];
            heir.icketua = h.head.ic;
            h.heirs << heir;
        } else if (books.households.contains(headBare)) {
            const auto &[id, iclink] = books.households.value(headBare);
            heir.akaunid = QString::number(id);
            // icketua takes the register's own iclink text, not the way the file spells that
            // number.
            heir.icketua = iclink;
            a.heirsOfBooks << heir;
        } else if (fileHeads.contains(headBare)) {
            // A head row of the file with problems of its own is reported there.
            if (!fileHeads.value(headBare))
                problem(row, F::IcKetua, QStringLiteral("%1 ialah waris, bukan ketua.").arg(p.icKetua));
        } else if (books.persons.contains(headBare)) {
            problem(row, F::IcKetua, QStringLiteral("%1 ialah waris, bukan ketua.").arg(p.icKetua));
        } else {
            problem(row, F::IcKetua,
                    QStringLiteral("Ketua %1 tiada dalam fail atau dalam rekod.").arg(p.icKetua));
        }
    }
    // The clerk fixes the file from top to bottom: the second pass's problems take their rows' places.
    std::stable_sort(
        a.problems.begin(), a.problems.end(),
        [](const RegisterImport::Problem &x, const RegisterImport::Problem &y) { return x.row < y.row; });
    return a;
}
} // namespace

QString RegisterImport::key(Field field)
{
    // at() uses the field's number as the index into fieldInfos, so field must be below
    // FieldCount.
    return QString::fromLatin1(fieldInfos().at(field).key);
}

QString RegisterImport::label(Field field)
{
    return QString::fromLatin1(fieldInfos().at(field).label);
}

int RegisterImport::fieldOf(const QString &name)
{
    // Keys are compared after trimming and lower-casing, so " Nama " finds nama, but a label such
    // as "NO AHLI" does not match noahli.
    const QString wanted = name.trimmed().toLower();
    for (int f = 0; f < FieldCount; ++f)
        if (key(Field(f)) == wanted)
            return f;
    return -1;
}

RegisterImport::Table RegisterImport::readCsv(const QByteArray &raw)
{
    Table table;
    QByteArray bytes = raw;
    // A leading UTF-8 byte-order mark is dropped so that it does not become part of the first
    // heading.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Not UTF-8: an older spreadsheet program's own code page.
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);

    // The separator is the one the first line has more of, outside quotes.
    int commas = 0, semicolons = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
    }
    // A tie, including a first line with neither character, chooses the comma.
    const QChar separator = semicolons > commas ? u';' : u',';

    QList<QStringList> records;
    QStringList record;
    QString field;
    quoted = false;
    // any marks a record that has started even while its field is still empty, so a line holding
    // only "" or one separator is kept.
    bool any = false;
    // Runs of plain characters are taken whole: a register has hundreds of thousands of fields.
    const QStringView all(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QChar c = all.at(i);
        if (quoted) {
            // Inside quotes, everything up to the next quote is taken at once, line breaks
            // included; a doubled quote adds one quote and the field stays quoted.
            const qsizetype quote = all.indexOf(u'"', i);
            // An unclosed quote takes the rest of the text into the field.
            if (quote < 0) {
                field += all.mid(i);
                break;
            }
            field += all.mid(i, quote - i);
            i = quote;
            if (i + 1 < all.size() && all.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == separator) {
            record << field;
            field.clear();
            any = true;
        } else if (c == u'\r' || c == u'\n') {
            // CR followed by LF counts as one line end, and a lone CR or LF also ends a line.
            if (c == u'\r' && i + 1 < all.size() && all.at(i + 1) == u'\n')
                ++i;
            record << field;
            records << record;
            record.clear();
            field.clear();
            any = false;
        } else {
            qsizetype end = i + 1;
            while (end < all.size() && all.at(end) != separator && all.at(end) != u'"' &&
                   all.at(end) != u'\r' && all.at(end) != u'\n')
                ++end;
            field += all.mid(i, end - i);
            i = end - 1;
            any = true;
        }
    }
    // The last line is kept when the file has no final line break; after a final line break,
    // nothing more is added.
    if (any || !field.isEmpty() || !record.isEmpty()) {
        record << field;
        records << record;
    }
    if (records.isEmpty()) {
        table.error = QStringLiteral("Fail kosong.");
        return table;
    }
    // The first record holds the headings. The remaining records are numbered from 2 in order, and
    // blank ones are skipped but still counted.
    table.headings = records.takeFirst();
    for (int i = 0; i < records.size(); ++i) {
        const QStringList &r = records.at(i);
        // A row with nothing in it (the end of a sheet) is no person.
        if (std::all_of(r.begin(), r.end(), [](const QString &s) { return s.trimmed().isEmpty(); }))
            continue;
        table.rows << r;
        table.rowNumbers << i + 2;
    }
    return table;
}

RegisterImport::Table RegisterImport::readFile(const QString &path)
{
    // Only the .xlsx extension selects the workbook reader; every other path is read as CSV.
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        Table table;
        const XlsxReader book(path);
        if (!book.ok()) {
            table.error = QStringLiteral("Fail %1 bukan buku kerja .xlsx yang boleh dibaca (%2).")
                              .arg(QFileInfo(path).fileName(), book.error());
            return table;
        }
        const QList<QList<XlsxReader::Cell>> &rows = book.rows();
        int columns = 0;
        // Every row is read to the width of the widest row.
        for (const auto &r : rows)
            columns = std::max(columns, int(r.size()));
        if (rows.isEmpty()) {
            table.error = QStringLiteral("Helaian pertama kosong.");
            return table;
        }
        table.headings = book.rowTexts(0, columns);
        for (int i = 1; i < rows.size(); ++i) {
            QStringList r = book.rowTexts(i, columns);
            // A date cell keeps the days since 1899: shown and read as the date it is.
            for (qsizetype c = 0; c < rows[i].size(); ++c) {
                bool isNumber = false;
                const double serial = rows[i][c].text.toDouble(&isNumber);
                // Only cells the sheet marks as dates, with a serial in range, are rewritten as
                // ISO text, which dateOf reads with its first format.
                if (rows[i][c].isDate && isNumber && serial >= 1 && serial <= 2958465)
                    r[c] = QDate(1899, 12, 30).addDays(qint64(serial)).toString(Qt::ISODate);
            }
            if (std::all_of(r.begin(), r.end(), [](const QString &s) { return s.trimmed().isEmpty(); }))
                continue;
            table.rows << r;
            // Sheet rows count from 1 and the heading is at index 0, so index i is row i + 1.
            table.rowNumbers << i + 1;
        }
        return table;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Table table;
        table.error = QStringLiteral("Fail %1 tidak dapat dibuka: %2").arg(path, f.errorString());
        return table;
    }
    return readCsv(f.readAll());
}

RegisterImport::Mapping RegisterImport::guess(const QStringList &headings)
{
    // -1 marks an unmapped field, and taken makes sure each column goes to at most one field.
    Mapping mapping(FieldCount, -1);
    QList<bool> taken(headings.size(), false);
    // The closest names first: a field's own key and label, then the other headings it goes by.
    for (int pass = 0; pass < 2; ++pass)
        for (int f = 0; f < FieldCount; ++f) {
            if (mapping[f] >= 0)
                continue;
            const FieldInfo &info = fieldInfos().at(f);
            const QStringList names = pass == 0 ? QStringList{normalised(QString::fromLatin1(info.key)),
                                                              normalised(QString::fromLatin1(info.label))}
                                                : info.headings;
            // Fields are tried in Field order and columns from left to right, so when two fields
            // can claim one heading the earlier field takes it, and the first pass settles every
            // key and label before any other heading is tried.
            for (int c = 0; c < headings.size() && mapping[f] < 0; ++c)
                if (!taken[c] && names.contains(normalised(headings.at(c)))) {
                    mapping[f] = c;
                    taken[c] = true;
                }
        }
    return mapping;
}

RegisterImport::Mapping RegisterImport::readMapping(const QString &text, const QStringList &headings,
                                                    QStringList &problems)
{
    // Starts from the guess, so the mapping text needs to name only the fields it changes.
    Mapping mapping = guess(headings);
    QList<bool> named(FieldCount, false);
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        const QString line = lines.at(n).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        // A line needs a name before its '='; a line such as "=x", or one with no '=', is reported
        // together with the list of known keys.
        const int f = eq > 0 ? fieldOf(line.left(eq)) : -1;
        if (f < 0) {
            problems << QStringLiteral("Baris %1 fail padanan: '%2' bukan medan yang dikenali (medan: %3).")
                            .arg(n + 1)
                            .arg(line.left(eq > 0 ? eq : line.size()).trimmed())
                            .arg([] {
                                QStringList keys;
                                for (int i = 0; i < FieldCount; ++i)
                                    keys << key(Field(i));
                                return keys.join(QStringLiteral(", "));
                            }());
            continue;
        }
        const QString column = line.mid(eq + 1).trimmed();
        named[f] = true;
        // An empty right-hand side unmaps the field on purpose.
        if (column.isEmpty()) {
            mapping[f] = -1;
            continue;
        }
        int found = -1;
        // "#3" names the third column by position, counting from 1; anything else must equal a
        // heading with case ignored. In a 10-column file, #0 and #99 are both reported.
        if (column.startsWith(u'#')) {
            bool isNumber = false;
            const int number = column.mid(1).toInt(&isNumber);
            if (isNumber && number >= 1 && number <= headings.size())
                found = number - 1;
        } else {
            for (int c = 0; c < headings.size() && found < 0; ++c)
                if (headings.at(c).trimmed().compare(column, Qt::CaseInsensitive) == 0)
                    found = c;
        }
        if (found < 0)
            problems << QStringLiteral("Baris %1 fail padanan: tiada lajur '%2' dalam fail.")
                            .arg(n + 1)
                            .arg(column);
        // A column that cannot be found unmaps the field as well as being reported.
        mapping[f] = found;
    }
    // A column the file names for one field is not also guessed for another.
    for (int f = 0; f < FieldCount; ++f)
        if (!named[f] && mapping[f] >= 0)
            for (int g = 0; g < FieldCount; ++g)
                if (g != f && named[g] && mapping[g] == mapping[f])
                    mapping[f] = -1;
    return mapping;
}

QList<RegisterImport::Problem> RegisterImport::check(const Database &db, const Table &table,
                                                     const Mapping &mapping, const Session &session,
                                                     const Defaults &defaults)
{
    // This is the same analysis run performs, but without the transaction or the counters' lock,
    // so the books may still change before the import.
    return analyse(db, table, mapping, session, defaults).problems;
}

QByteArray RegisterImport::problemsCsv(const QList<Problem> &problems)
{
    // The column and the message are quoted with inner quotes doubled, as CSV requires; the row
    // number is left bare.
    const auto quoted = [](QString s) { return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"'; };
    // With a byte-order mark, so that a spreadsheet program reads it as UTF-8.
    QString text = QStringLiteral("\xFEFF") + QStringLiteral("BARIS,LAJUR,MASALAH\r\n");
    for (const Problem &p : problems)
        text += QString::number(p.row) + u',' + quoted(p.column) + u',' + quoted(p.message) +
                QStringLiteral("\r\n");
    return text.toUtf8();
}

RegisterImport::Result RegisterImport::run(const Database &db, const Table &table, const Mapping &mapping,
                                           const Session &session, const Defaults &defaults,
                                           const Progress &progress)
{
    Result result;
    TransactionGuard guard(db);
    // The counters are locked first: registrations at other desks wait, and the books the
    // checks see are those the import is written into.
    const CashBook::Totals totals = CashBook::lockedTotals(db);
    // Analysed again inside the transaction, so the rows are checked against the books as they
    // stand now, not as they stood when check ran.
    Analysis a = analyse(db, table, mapping, session, defaults);
    if (!a.problems.isEmpty()) {
        result.problems = a.problems;
        return result; // the guard rolls back: nothing was written
    }

    // Progress counts one step per household and one per heir.
    const qint64 total = qint64(a.households.size()) + a.heirCount;
    qint64 done = 0;
    const auto advance = [&](qint64 n) {
        done += n;
        // Reports each time the count passes a multiple of 500, and once at the end; for example,
        // going from 499 to 502 with n = 3 reports because 502 % 500 = 2 < 3.
        if (progress && (done % 500 < n || done == total))
            progress(done, total);
    };

    // For example, akaunidLast 120, max(akaun.id) 118 and max ahli.akaunid 125 give a first id of
    // 126.
    const qint64 firstId = [&] {
        const auto maxOf = [&](const QString &sql) {
            QSqlQuery q = db.exec(sql);
            return q.next() ? q.value(0).toLongLong() : 0;
        };
        // As a registration numbers it: past whatever either table has used.
        return std::max({totals.akaunidLast, maxOf(QStringLiteral("select max(id) from akaun")),
                         maxOf(QStringLiteral("select max(%1) from ahli")
                                   .arg(db.intCast(QStringLiteral("akaunid"))))}) +
               1;
    }();
    qint64 akaunid = firstId - 1;
    qint64 memberNumber = totals.noahliLast;
    qint64 highestNumber = totals.noahliLast;
    // Households take consecutive ids from firstId in file order, and their heirs carry the same
    // id as text.
    for (Household &h : a.households) {
        h.row.akaunid = ++akaunid;
        if (h.row.noahli.isEmpty()) {
            // A household without a number of its own takes the next number after the counter that
            // the file has not reserved: with the counter at 10 and 11 reserved by the file, it
            // gets 12.
            do
                ++memberNumber;
            while (a.memberNumbersUsed.contains(memberNumber));
            h.row.noahli = RegisterStore::memberNumber(memberNumber);
        }
        // The counter is raised to the highest number now in use, including numbers the file
        // supplied.
        highestNumber = std::max(highestNumber, memberNumberValue(h.row.noahli));
        for (RegisterStore::Heir &heir : h.heirs)
            heir.akaunid = QString::number(h.row.akaunid);
    }
    const QString dateCreated = DateText::shortDate(Clock::today());
    // The trail's lines are made, their values written as text and, on SQLite, hashed, on
    // another thread while the rows are written here; neither changes the households from now
    // on. SQLite's transaction holds the file's write lock from its start, so the chain's end
    // read now is still the end at the commit. On MariaDB the chain's lock is taken only at the
    // end, so that the import does not hold up other desks' lines (a login) for its length.
    const QString chainEnd = db.isMysql() ? QString() : AuditTrail::chainEnd(db);
    // The task only reads a, whose ids and numbers are all set above. The references it captures
    // stay valid because the future is waited on before run returns, and a future from std::async
    // also waits in its destructor.
    std::future<AuditTrail::Batch> lines =
        std::async(std::launch::async, [&a, &session, &dateCreated, &chainEnd] {
            QList<TrailLine> trail;
            trail.reserve(a.households.size() + a.heirsOfBooks.size());
            for (const Household &h : std::as_const(a.households))
                trail << householdLine(session, h.head, h.row, h.heirs);
            for (const RegisterStore::Heir &heir : std::as_const(a.heirsOfBooks))
                trail << heirLine(session, heir, dateCreated);
            return AuditTrail::batch(std::move(trail), chainEnd);
        });

    // Heads and their heirs are written in file order, followed by the heirs who join households
    // already in the books.
    RegisterStore::Inserts inserts(db);
    for (const Household &h : std::as_const(a.households)) {
        inserts.household(h.head, h.row);
        for (const RegisterStore::Heir &heir : h.heirs)
            inserts.heir(heir, h.row.dateCreated);
        advance(1 + h.heirs.size());
    }
    for (const RegisterStore::Heir &heir : std::as_const(a.heirsOfBooks)) {
        inserts.heir(heir, dateCreated);
        advance(1);
    }
    // With no new household, the counters are left as they were.
    if (!a.households.isEmpty())
        CashBook::setCounters(db,
                              {{QStringLiteral("akaunid_last"), QString::number(akaunid)},
                               {QStringLiteral("noahlilast"), RegisterStore::memberDigits(highestNumber)}});
    // The trail's lines last, so that its lock is held only to the commit.
    AuditTrail::append(db, lines.get());
    // The commit's check looks for the person written last: the last heir of a book household if
    // there is one, otherwise the last household's last heir, otherwise that household's head.
    guard.commit([&] {
        // The last person written is there only when the whole import is.
        const QString last = !a.heirsOfBooks.isEmpty()              ? a.heirsOfBooks.last().ic
                             : !a.households.last().heirs.isEmpty() ? a.households.last().heirs.last().ic
                                                                    : a.households.last().head.ic;
        QSqlQuery q = db.exec(QStringLiteral("select count(*) from ahli where nokadpengenalan = ?"), {last});
        return q.next() && q.value(0).toLongLong() > 0;
    });
    // These counts are of the households and heirs written, and problems stays empty.
    result.households = int(a.households.size());
    result.heirs = a.heirCount;
    return result;
}

TrailLine RegisterImport::householdLine(const Session &session, const RegisterStore::NewHousehold &head,
                                        const RegisterStore::HouseholdRow &row,
                                        const QList<RegisterStore::Heir> &heirs)
{
    // The household as registration's line shows it.
    TrailLine line;
    // The keys cover the akaun row and the head; when there are heirs, they are added as "IC
    // relationship" entries joined by "; ".
    line.tindakan = QStringLiteral("DAFTAR AHLI");
    line.jadual = QStringLiteral("akaun");
    line.kunci = QString::number(row.akaunid);
    line.icahli = head.ic;
    line.icpengguna = session.userIc;
    line.selepas = {{QStringLiteral("noahli"), row.noahli},
                    {QStringLiteral("iclink"), head.ic},
                    {QStringLiteral("notelefon"), head.notelefon},
                    {QStringLiteral("alamatrumah"), head.alamatrumah},
                    {QStringLiteral("bandar"), head.bandar},
                    {QStringLiteral("negeriid"), head.negeriid},
                    {QStringLiteral("poskod"), head.poskod},
                    {QStringLiteral("lastyuran"), row.lastyuran},
                    {QStringLiteral("tahunyuran"), row.tahunyuran},
                    {QStringLiteral("statuskeahlianid"), row.statuskeahlianid},
                    {QStringLiteral("tarikhdaftar"), row.tarikhdaftar},
                    {QStringLiteral("catat"), head.catat},
                    {QStringLiteral("nama"), head.nama},
                    {QStringLiteral("umur"), head.umur}};
    if (!heirs.isEmpty()) {
        QStringList named;
        for (const RegisterStore::Heir &heir : heirs)
            named << heir.ic + QStringLiteral(" ") + heir.pertalianid;
        line.selepas.insert(QStringLiteral("waris"), named.join(QStringLiteral("; ")));
    }
    // Marks the line as coming from an import rather than from registration at a desk.
    line.selepas.insert(QStringLiteral("sumber"), QStringLiteral("IMPORT"));
    return line;
}
