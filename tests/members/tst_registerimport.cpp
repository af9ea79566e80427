/*
 * Tests the register import from end to end. CSV and xlsx files are read into a
 * RegisterImport::Table, headings are mapped to fields by guess or by a mapping file, check lists
 * problems by file row, and run writes households, heirs, counters and trail lines all together or
 * not at all. The central test registers 1,000 generated households through NewHouseholdPage and
 * HeirPage, then imports the same persons as CSV into a second database and compares the two row
 * by row. The helpers generate persons, render them as CSV, seed a small set of books and take
 * count snapshots, so that a refused import can be shown to have written nothing. Tests that
 * depend on today's date fix it with TestClock, and each test builds its own TestDatabase.
 */
#include "core/datetext.h"
#include "core/icnumber.h"
#include "db/audittrail.h"
#include "members/headliststore.h"
#include "members/heirpage.h"
#include "members/newhouseholdpage.h"
#include "members/registerimport.h"
#include "members/registerstore.h"
#include "registertestdata.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"
#include "ui/popupcombobox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <xlsxwriter.h>

using namespace registertest;

namespace {
// These ICs are the ones seedBooks writes: the head of household 1, his child, and an entry in the
// death register. The refusal rows reuse them.
const QString BooksHeadIc = QStringLiteral("700101-10-5000");
const QString BooksHeirIc = QStringLiteral("150505-10-5022");
const QString DeadIc = QStringLiteral("400404-10-5055");
// Thirteen headings that guess maps to fields. csvOf and every refusal row write exactly thirteen
// fields per line to match them.
const QString Header =
    QStringLiteral("No KP,Nama,Pertalian,No KP Ketua,Alamat,Bandar,Poskod,Negeri,No Telefon,"
                   "No Ahli,Tahun Yuran,Status,Tarikh Daftar\n");

// The persons of one generated household: the head, then one or two heirs.
struct GeneratedPerson {
    QString ic;
    QString nama;
    QString pertalian; // "KETUA" or the heir's
    // For an heir, the index into RegisterStore::relationships(); the heir page picks its combo
    // entry with it. It is -1 for a head.
    int relationshipIndex = -1;
    // The head's IC for an heir, and empty for a head.
    QString icKetua;
    // Only heads carry an address, and csvOf writes it only for them.
    QString alamat;
    QString bandar; // empty: the society's town
    // The index into RegisterStore::states(). For heirs, 6 is only a filler that csvOf never
    // writes.
    int stateIndex = 6;
    // The phone number is set for heads only; heirs leave it empty.
    QString telefon;
};

// For example, i = 13 gives head "630214-10-1013" (50 + 13, month 1 + 13 % 12, day 1 + 13 % 28,
// 1000 + 13) and two heirs, "100013-10-5013" and "750013-10-5013". The 1000 + i and 5000 + i tails
// keep every IC unique for up to 1,000 households.
QList<GeneratedPerson> generated(int households)
{
    QList<GeneratedPerson> persons;
    for (int i = 0; i < households; ++i) {
        const QString head = QStringLiteral("%1%2%3-10-%4")
                                 .arg(50 + i % 40)
                                 .arg(1 + i % 12, 2, 10, QChar(u'0'))
                                 .arg(1 + i % 28, 2, 10, QChar(u'0'))
                                 .arg(1000 + i);
        // States cycle with i, so every state is used many times over.
        const int state = i % RegisterStore::states().size();
        // Every third household (i % 3 == 0) leaves the town empty, so that both registration
        // paths fill in the default.
        persons << GeneratedPerson{head,
                                   QStringLiteral("KETUA NOMBOR %1").arg(i),
                                   QStringLiteral("KETUA"),
                                   -1,
                                   QString(),
                                   QStringLiteral("LOT %1 KAMPUNG BUKIT").arg(i),
                                   i % 3 == 0 ? QString() : QStringLiteral("BANDAR %1").arg(i % 7),
                                   state,
                                   QStringLiteral("01%1").arg(20000000 + i)};
        // Even i gets one heir and odd i gets two. So 1,000 households give 500 + 1,000 = 1,500
        // heirs and 2,500 persons, the totals importsWhatThePagesRegister checks.
        const int heirs = 1 + i % 2;
        for (int k = 0; k < heirs; ++k) {
            // The relationship cycles with i + k, so the two heirs of one household differ.
            const int rel = (i + k) % RegisterStore::relationships().size();
            // The 10 or 75 prefix keeps a household's two heirs apart. The apostrophe in the name
            // has to pass through both the pages and the import unchanged.
            persons << GeneratedPerson{QStringLiteral("%1%2-10-%3")
                                           .arg(k == 0 ? 10 : 75)
                                           .arg(i % 10000, 4, 10, QChar(u'0'))
                                           .arg(5000 + i),
                                       QStringLiteral("WARIS %1 O'NEIL %2").arg(i).arg(k),
                                       RegisterStore::relationships().at(rel),
                                       rel,
                                       head,
                                       QString(),
                                       QString(),
                                       6,
                                       QString()};
        }
    }
    return persons;
}

// Renders persons as lines under Header. Only the name is quoted, so the other generated texts
// must hold no commas. Postcode, member number, fee year, status and date are left empty, so the
// import must number and date households as registration does.
QString csvOf(const QList<GeneratedPerson> &persons)
{
    QString csv = Header;
    for (const GeneratedPerson &p : persons) {
        const bool head = p.pertalian == QLatin1String("KETUA");
        // Multi-argument arg fills all placeholders in one pass, so a '%' inside a substituted
        // text is not read as a placeholder. The state is written only for heads.
        csv += QStringLiteral("%1,\"%2\",%3,%4,%5,%6,,%7,%8,,,,\n")
                   .arg(p.ic, p.nama, p.pertalian, p.icKetua, head ? p.alamat : QString(), p.bandar,
                        head ? RegisterStore::states().at(p.stateIndex) : QString(), p.telefon);
    }
    return csv;
}

// Every row of a table with every column but the ones named, ordered: for comparing two books.
QList<QVariantMap> rowsOf(const Database &db, const QString &table, const QString &order,
                          const QStringList &without = {})
{
    QList<QVariantMap> rows;
    // Table and order are pasted into the SQL text, so they must be plain table and column names.
    QSqlQuery q = db.exec(QStringLiteral("select * from %1 order by %2").arg(table, order));
    while (q.next()) {
        QVariantMap map;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            if (!without.contains(r.fieldName(i)))
                map.insert(r.fieldName(i), q.value(i).toString());
        rows << map;
    }
    return rows;
}

QString paramsText(const Database &db)
{
    QStringList values;
    // row() returns a QVariantMap, so the values join in column-name order. A change to any
    // counter therefore changes the text.
    for (const QVariant &v : row(db, QStringLiteral("select * from params")))
        values << v.toString();
    return values.join(u'|');
}

RegisterImport::Table tableOf(const QString &csv)
{
    // CSV text goes in as UTF-8 bytes, as the import reads a file.
    return RegisterImport::readCsv(csv.toUtf8());
}

// Books with one household (a head and his child), one death and member number K0000001 used.
void seedBooks(const Database &db)
{
    // The counters say household 1 and member number 1 are used. Imported households are therefore
    // numbered from 2 and K0000002 onward, as memberNumbersFromTheFile shows.
    setCounters(db, 1, 1, 0);
    // The head's icketua is his own IC.
    db.exec(QStringLiteral(
                "insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) values (?,?,?,?,?)"),
            {BooksHeadIc, 1, QStringLiteral("HJ OSMAN"), QStringLiteral("KETUA"), BooksHeadIc});
    db.exec(QStringLiteral(
                "insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) values (?,?,?,?,?)"),
            {BooksHeirIc, 1, QStringLiteral("SITI"), QStringLiteral("ANAK"), BooksHeadIc});
    db.exec(QStringLiteral("insert into akaun (id, iclink, noahli, statuskeahlianid) values (?,?,?,?)"),
            {1, BooksHeadIc, QStringLiteral("K0000001"), QStringLiteral("AKTIF")});
    // With this row, DeadIc is refused by the death-register check.
    db.exec(QStringLiteral("insert into kematian (icmati, nama) values (?,?)"),
            {DeadIc, QStringLiteral("ARWAH")});
}

// A snapshot of the row counts of ahli, akaun, transaksi and jejak plus the params text. Two equal
// snapshots around a refused import show that nothing was written, counters included.
struct Counts {
    int ahli, akaun, transaksi, jejak;
    QString params;
    bool operator==(const Counts &o) const
    {
        return ahli == o.ahli && akaun == o.akaun && transaksi == o.transaksi && jejak == o.jejak &&
               params == o.params;
    }
};
Counts countsOf(const Database &db)
{
    return {count(db, QStringLiteral("ahli")), count(db, QStringLiteral("akaun")),
            count(db, QStringLiteral("transaksi")), count(db, QStringLiteral("jejak")), paramsText(db)};
}

RegisterImport::Defaults kajang()
{
    // The town and postcode run uses when a head's row leaves them empty, matching the settings
    // the typed pages get.
    return {QStringLiteral("KAJANG"), QStringLiteral("43000")};
}
} // namespace

class TestRegisterImport : public QObject {
    Q_OBJECT
private slots:
    // Makes every test below run once per backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void importsWhatThePagesRegister();
    void refusesEachProblemWithItsRow_data();
    void refusesEachProblemWithItsRow();
    void failureMidImportLeavesNothing();
    void heirsJoinHouseholdsInTheBooks();
    void memberNumbersFromTheFile();
    void semicolonFileWithByteOrderMark();
    void csvFieldsAsWritten_data();
    void csvFieldsAsWritten();
    void workbookAsSpreadsheetProgramsWrite_data();
    void workbookAsSpreadsheetProgramsWrite();
    void workbookSavedByLibreOffice();
    void workbookDateCells_data();
    void workbookDateCells();
    void mappingFromHeadingsAndFile_data();
    void mappingFromHeadingsAndFile();
    void problemsSavedAsCsv();
    void problemsInTheFilesOrder();
    void fieldsMatchThePages();
};

// 1,000 households with their heirs: once through the two registration pages, once imported;
// the households and persons come out the same, field by field. The import posts no fee.
void TestRegisterImport::importsWhatThePagesRegister()
{
    const QString backend = KHAIRAT_BACKEND();
    // With the date fixed, both paths stamp the same registration date and fee year.
    const TestClock clock(2024, 6, 3, 10, 0);
    const QList<GeneratedPerson> persons = generated(1000);

    TestDatabase typed(backend);
    // Both databases start from the same counters, so the numbers handed out must agree. The first
    // household becomes 57 and K0000057, as the trail checks at the end show.
    setCounters(typed.db(), 56, 56, 1203);
    {
        RecordingMessageService messages;
        AppContext context;
        context.db = typed.db();
        context.messages = &messages;
        context.session = clerkIn(2024, 6);
        // The society's town and postcode here match kajang(), which the import receives.
        context.settings.societyTown = QStringLiteral("KAJANG");
        context.settings.societyPostcode = QStringLiteral("43000");
        // The two pages as the main window shows them, each active in turn so focus moves for real.
        NewHouseholdPage page(context);
        page.resize(900, 600);
        page.show();
        QApplication::setActiveWindow(&page);
        QVERIFY(QTest::qWaitForWindowActive(&page));
        // qFatal stops the run at once if a page has no widget of that name.
        const auto edit = [](QWidget *p, const char *name) {
            auto *w = p->findChild<QLineEdit *>(QString::fromLatin1(name));
            if (!w)
                qFatal("no widget %s", name);
            return w;
        };
        for (const GeneratedPerson &p : persons) {
            if (p.pertalian != QLatin1String("KETUA"))
                continue;
            edit(&page, "e_ic")->setFocus();
            edit(&page, "e_ic")->setText(p.ic);
            edit(&page, "e_nama")->setFocus(); // the IC check unlocks the form
            edit(&page, "e_nama")->setText(p.nama);
            edit(&page, "e_phone")->setText(p.telefon);
            if (!p.bandar.isEmpty())
                edit(&page, "e_bandar")->setText(p.bandar);
            page.findChild<QComboBox *>(QStringLiteral("ComboBox3"))->setCurrentIndex(p.stateIndex);
            // setText enters all but the last character and keyClicks types the last one, so the
            // address edit also receives a real key event.
            edit(&page, "e_alamat")->setText(p.alamat.chopped(1));
            QTest::keyClicks(edit(&page, "e_alamat"), p.alamat.right(1));
            QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("bt_saveahli")), Qt::LeftButton);
            // Each save must report success before the next household is typed.
            QCOMPARE(messages.texts().constLast(), QStringLiteral("Rekod Ahli Baru Selamat Di Simpan..."));
        }

        page.hide();
        HeirPage heirPage(context);
        heirPage.resize(900, 600);
        heirPage.show();
        QApplication::setActiveWindow(&heirPage);
        QVERIFY(QTest::qWaitForWindowActive(&heirPage));
        // The head list in the long form the main window fills it with.
        auto *heads = heirPage.findChild<QComboBox *>(QStringLiteral("cb_ketua"));
        QHash<QString, int> entryOf;
        // Fills the head list from the typed database, ordered by name, with the IC and akaun id
        // held in item roles.
        QSqlQuery q = typed.db().exec(QStringLiteral("select a.iclink, p.nama, a.id from akaun a join ahli p "
                                                     "on p.nokadpengenalan = a.iclink order by p.nama"));
        while (q.next()) {
            const HeadListStore::Head h{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
            // entryOf maps a head's IC to its combo index, so each heir's head can be chosen
            // directly.
            entryOf.insert(h.ic, heads->count());
            heads->addItem(HeadListStore::longEntry(h));
            heads->setItemData(heads->count() - 1, h.ic, HeadListStore::IcRole);
            heads->setItemData(heads->count() - 1, h.akaunid, HeadListStore::AkaunIdRole);
        }
        // At -1 no head is chosen, as when the page starts.
        heads->setCurrentIndex(-1);
        // There is one entry per household. A repeated head IC would have made the count smaller.
        QCOMPARE(entryOf.size(), 1000);
        QWidget *page2 = &heirPage;
        auto *relationship = page2->findChild<PopupComboBox *>(QStringLiteral("cb_hubungan"));
        for (const GeneratedPerson &p : persons) {
            if (p.pertalian == QLatin1String("KETUA"))
                continue;
            heads->setCurrentIndex(entryOf.value(p.icKetua));
            edit(page2, "ic_waris")->setFocus();
            edit(page2, "ic_waris")->setText(p.ic);
            edit(page2, "nama_waris")->setFocus(); // the duplicate check
            edit(page2, "nama_waris")->setText(p.nama);
            // Picked in the open list, which then closes.
            relationship->showPopup();
            relationship->setCurrentIndex(p.relationshipIndex);
            relationship->hidePopup();
            // Lets the events of the closing popup be handled before the save click.
            QCoreApplication::processEvents();
            QTest::mouseClick(page2->findChild<QPushButton *>(QStringLiteral("bt_sav_waris")),
                              Qt::LeftButton);
            QCOMPARE(messages.texts().constLast(), QStringLiteral("Rekod Waris Berjaya Disimpan.."));
        }
    }

    TestDatabase imported(backend);
    setCounters(imported.db(), 56, 56, 1203);
    const RegisterImport::Table table = tableOf(csvOf(persons));
    QVERIFY(table.ok());
    Session importer = clerkIn(2024, 6);
    // A different user IC from the clerk's, so the icpengguna checked below shows who ran the
    // import.
    importer.userIc = QStringLiteral("ADMIN");
    qint64 lastDone = 0, lastTotal = 0;
    const RegisterImport::Result result =
        RegisterImport::run(imported.db(), table, RegisterImport::guess(table.headings), importer, kajang(),
                            [&](qint64 done, qint64 total) {
                                QVERIFY(done >= lastDone);
                                lastDone = done;
                                lastTotal = total;
                            });
    // value(0) gives an empty Problem when the list is empty, so the failure text is built without
    // going out of range.
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.value(0).message));
    QCOMPARE(result.households, 1000);
    QCOMPARE(result.heirs, 1500);
    QCOMPARE(lastDone, qint64(2500));
    QCOMPARE(lastTotal, qint64(2500));

    // Persons are compared by IC without their ids. Households are compared with every column, ids
    // included.
    const QList<QVariantMap> typedPersons =
        rowsOf(typed.db(), QStringLiteral("ahli"), QStringLiteral("nokadpengenalan"), {QStringLiteral("id")});
    const QList<QVariantMap> importedPersons = rowsOf(
        imported.db(), QStringLiteral("ahli"), QStringLiteral("nokadpengenalan"), {QStringLiteral("id")});
    QCOMPARE(typedPersons.size(), 2500);
    QCOMPARE(importedPersons.size(), 2500);
    // Comparing element by element makes a failure name the first row that differs.
    for (int i = 0; i < typedPersons.size(); ++i)
        QCOMPARE(importedPersons.value(i), typedPersons.at(i));
    const QList<QVariantMap> typedHouseholds =
        rowsOf(typed.db(), QStringLiteral("akaun"), QStringLiteral("id"));
    const QList<QVariantMap> importedHouseholds =
        rowsOf(imported.db(), QStringLiteral("akaun"), QStringLiteral("id"));
    QCOMPARE(typedHouseholds.size(), 1000);
    QCOMPARE(importedHouseholds.size(), 1000);
    for (int i = 0; i < typedHouseholds.size(); ++i)
        QCOMPARE(importedHouseholds.value(i), typedHouseholds.at(i));

    // The counters run on from where the pages left them; no fee is in the ledger.
    const QString counters = QStringLiteral("select akaunid_last, noahlilast from params");
    // Both paths must leave the household and member counters at the same values.
    QCOMPARE(row(imported.db(), counters), row(typed.db(), counters));
    // No fee is posted: transaksi stays empty and last_seqno keeps its starting 1203.
    QCOMPARE(count(imported.db(), QStringLiteral("transaksi")), 0);
    QCOMPARE(
        row(imported.db(), QStringLiteral("select last_seqno from params")).value("last_seqno").toString(),
        QStringLiteral("1203"));
    QVERIFY(imported.autoCommitOn());

    // One trail line per household, as registration writes its own, in an unbroken chain.
    QSqlQuery lines =
        imported.db().exec(QStringLiteral("select tindakan, count(*) from jejak group by tindakan"));
    // Exactly one tindakan group may exist, holding 1,000 lines, one per household.
    QVERIFY(lines.next());
    QCOMPARE(lines.value(0).toString(), QStringLiteral("DAFTAR AHLI"));
    QCOMPARE(lines.value(1).toInt(), 1000);
    QVERIFY(!lines.next());
    // brokenAt of 0 means the chain has no break, and all 1,000 lines were checked.
    const AuditTrail::Verdict verdict = AuditTrail::verify(imported.db());
    QCOMPARE(verdict.brokenAt, qint64(0));
    QCOMPARE(verdict.lines, qint64(1000));
    // The first trail line belongs to household 57. Its selepas text holds the first heir's IC and
    // the member number, so a household line records its heirs as well.
    const QVariantMap first = row(
        imported.db(), QStringLiteral("select kunci, icahli, icpengguna, selepas from jejak order by id"));
    QCOMPARE(first.value("kunci").toString(), QStringLiteral("57"));
    QCOMPARE(first.value("icahli").toString(), persons.at(0).ic);
    QCOMPARE(first.value("icpengguna").toString(), QStringLiteral("ADMIN"));
    QVERIFY2(first.value("selepas").toString().contains(persons.at(1).ic),
             qPrintable(first.value("selepas").toString()));
    QVERIFY(first.value("selepas").toString().contains(QLatin1String("K0000057")));
}

void TestRegisterImport::refusesEachProblemWithItsRow_data()
{
    QTest::addColumn<QString>("rows"); // after the headings and one good household
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("message");

    // One valid household sits at file row 2, after the headings in row 1. Each bad row is
    // therefore row 3, or row 4 when the case needs a row in between.
    const QString good = QStringLiteral("850101-10-5011,ALI,KETUA,,LOT 5 KG BARU,,,,,,,,\n");
    // "850101-10-501" has 13 characters, one fewer than the 14 required.
    QTest::newRow("head IC too short") << good + "850101-10-501,ABU,KETUA,,LOT 6 KG BARU,,,,,,,,\n"
                                       << 3 << "No KP"
                                       << "No KP ketua 850101-10-501 mesti 14 aksara";
    QTest::newRow("IC without year digits") << good + "X50101-10-5012,ABU,ANAK,850101-10-5011,,,,,,,,,\n"
                                            << 3 << "No KP"
                                            << "dua aksara pertama";
    QTest::newRow("IC empty") << good + ",ABU,ANAK,850101-10-5011,,,,,,,,,\n"
                              << 3 << "No KP"
                              << "No KP kosong.";
    // Row 4 is row 3's IC without its dashes. It is still caught as a repeat, so ICs compare with
    // dashes ignored.
    QTest::newRow("IC twice in the file")
        << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG "
                  "BARU,,,,,,,,\n860101105011,ABU,ANAK,850101-10-5011,,,,,,,,,\n"
        << 4 << "No KP"
        << "No KP 860101105011 sudah ada di baris 3.";
    // BooksHeirIc without dashes is still found in the books, and the message keeps the form the
    // file used.
    QTest::newRow("IC in the books, other form") << good + "150505105022,ABU,ANAK,850101-10-5011,,,,,,,,,\n"
                                                 << 3 << "No KP"
                                                 << "No Kad Pengenalan 150505105022 telah didaftarkan";
    // DeadIc is in the death register that seedBooks wrote.
    QTest::newRow("IC in the death register") << good + "400404-10-5055,ABU,ANAK,850101-10-5011,,,,,,,,,\n"
                                              << 3 << "No KP"
                                              << "rekod kematian";
    // A name of a single space counts as empty.
    QTest::newRow("name empty") << good + "860101-10-5011, ,KETUA,,LOT 6 KG BARU,,,,,,,,\n"
                                << 3 << "Nama"
                                << "Nama kosong.";
    // 41 characters against a limit of 40.
    QTest::newRow("name too long") << good + "860101-10-5011," + QString(41, u'A') +
                                          ",KETUA,,LOT 6 KG BARU,,,,,,,,\n"
                                   << 3 << "Nama"
                                   << "Nama melebihi 40 aksara.";
    QTest::newRow("relationship unknown") << good + "100101-10-5011,ABU,SEPUPU,850101-10-5011,,,,,,,,,\n"
                                          << 3 << "Pertalian"
                                          << "Pertalian 'SEPUPU' tidak dikenali";
    // An heir's head IC is reported under its own column, No KP Ketua.
    QTest::newRow("heir without head IC") << good + "100101-10-5011,ABU,ANAK,,,,,,,,,,\n"
                                          << 3 << "No KP Ketua"
                                          << "No KP ketua kosong bagi waris.";
    // The head IC is neither a row of the file nor in the books.
    QTest::newRow("head nowhere") << good + "100101-10-5011,ABU,ANAK,990101-10-5011,,,,,,,,,\n"
                                  << 3 << "No KP Ketua"
                                  << "Ketua 990101-10-5011 tiada dalam fail atau dalam rekod.";
    // BooksHeirIc exists in the books but as an heir, so it cannot head a household.
    QTest::newRow("head is an heir in the books")
        << good + "100101-10-5011,ABU,ANAK,150505-10-5022,,,,,,,,,\n"
        << 3 << "No KP Ketua"
        << "150505-10-5022 ialah waris, bukan ketua.";
    // Row 3 is an heir, and row 4 names row 3 as its head.
    QTest::newRow("head is an heir in the file")
        << good + "100101-10-5011,ABU,ANAK,850101-10-5011,,,,,,,,,\n110101-10-5011,ABU,ANAK,100101-10-5011,,,"
                  ",,,,,,\n"
        << 4 << "No KP Ketua"
        << "100101-10-5011 ialah waris, bukan ketua.";
    // "LOT 6" is exactly 5 characters, and more than 5 are needed.
    QTest::newRow("address too short") << good + "860101-10-5011,ABU,KETUA,,LOT 6,,,,,,,,\n"
                                       << 3 << "Alamat"
                                       << "Alamat mesti lebih daripada 5 aksara.";
    QTest::newRow("address too long")
        << good + "860101-10-5011,ABU,KETUA,," + QString(61, u'A') + ",,,,,,,,\n"
        << 3 << "Alamat"
        << "Alamat melebihi 60 aksara.";
    // "012-34567890" is 12 characters against 11. The dash counts.
    QTest::newRow("phone too long") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,012-34567890,,,,\n"
                                    << 3 << "No Telefon"
                                    << "No talipon melebihi 11 aksara.";
    // "430001" is 6 characters against 5.
    QTest::newRow("postcode too long") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,430001,,,,,,\n"
                                       << 3 << "Poskod"
                                       << "Poskod melebihi 5 aksara.";
    QTest::newRow("state unknown") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,SINGAPURA,,,,,\n"
                                   << 3 << "Negeri"
                                   << "Negeri 'SINGAPURA' tidak dikenali.";
    QTest::newRow("member number form") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,A123,,,\n"
                                        << 3 << "No Ahli"
                                        << "No ahli 'A123' mesti huruf K diikuti tujuh digit.";
    // K0000001 is taken by seedBooks' household.
    QTest::newRow("member number in the books")
        << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,K0000001,,,\n"
        << 3 << "No Ahli"
        << "No ahli K0000001 telah digunakan.";
    // The lower-case "k0000009" on row 4 repeats row 3's number, so member numbers compare
    // case-insensitively, and the message shows the upper-case form.
    QTest::newRow("member number twice")
        << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,K0000009,,,\n870101-10-5011,ABU,KETUA,,LOT 6 "
                  "KG BARU,,,,,k0000009,,,\n"
        << 4 << "No Ahli"
        << "No ahli K0000009 sudah ada di baris 3.";
    QTest::newRow("fee year") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,,20x4,,\n"
                              << 3 << "Tahun Yuran"
                              << "Tahun yuran '20x4' tidak sah.";
    // With the clock in 2024, 2099 is refused as a fee year, with the same message as a malformed
    // one.
    QTest::newRow("fee year far ahead") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,,2099,,\n"
                                        << 3 << "Tahun Yuran"
                                        << "Tahun yuran '2099' tidak sah.";
    QTest::newRow("status") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,,,MATI,\n"
                            << 3 << "Status"
                            << "Status 'MATI' mesti AKTIF atau TIDAK AKTIF.";
    // 31/02/2020 has the right form but is no real date.
    QTest::newRow("date") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,,,,31/02/2020\n"
                          << 3 << "Tarikh Daftar"
                          << "Tarikh daftar '31/02/2020' tidak sah.";
    // 2024-07-01 comes after the clock's 2024-06-03.
    QTest::newRow("date ahead") << good + "860101-10-5011,ABU,KETUA,,LOT 6 KG BARU,,,,,,,,2024-07-01\n"
                                << 3 << "Tarikh Daftar"
                                << "selepas hari ini.";
}

// Each kind of problem is refused with its row number in the file, and nothing of the file is
// written, not even its good rows.
void TestRegisterImport::refusesEachProblemWithItsRow()
{
    QFETCH(QString, rows);
    QFETCH(int, row);
    QFETCH(QString, column);
    QFETCH(QString, message);
    // The clock fixes "today" for the fee-year and date checks.
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    seedBooks(t.db());
    const Counts before = countsOf(t.db());

    const RegisterImport::Table table = tableOf(Header + rows);
    const RegisterImport::Mapping mapping = RegisterImport::guess(table.headings);
    const QList<RegisterImport::Problem> checked =
        RegisterImport::check(t.db(), table, mapping, clerkIn(2024, 6));
    const RegisterImport::Result result = RegisterImport::run(t.db(), table, mapping, clerkIn(2024, 6));
    // check and run must both report the same single problem: the same row, the same column, and a
    // message that holds the expected text.
    for (const QList<RegisterImport::Problem> &problems : {checked, result.problems}) {
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems.at(0).row, row);
        QCOMPARE(problems.at(0).column, column);
        QVERIFY2(problems.at(0).message.contains(message), qPrintable(problems.at(0).message));
    }
    QCOMPARE(result.households, 0);
    // The good household on row 2 is not written either.
    QVERIFY(countsOf(t.db()) == before);
    QVERIFY(t.autoCommitOn());
}

// A database failure half-way (household 500 of 1,000) leaves nothing of the import.
void TestRegisterImport::failureMidImportLeavesNothing()
{
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    seedBooks(t.db());
    const QList<GeneratedPerson> persons = generated(1000);
    // Finds the IC of household 500 so the trigger can refuse exactly that insert.
    QString failing;
    for (const GeneratedPerson &p : persons)
        if (p.nama == QLatin1String("KETUA NOMBOR 500"))
            failing = p.ic;
    // MySQL raises the error with SIGNAL and SQLite with RAISE(ABORT). Either one makes the akaun
    // insert of that one household fail.
    if (t.isMysql())
        t.db().exec(
            QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON akaun FOR EACH ROW "
                           "IF NEW.iclink = '%1' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'; "
                           "END IF")
                .arg(failing));
    else
        t.db().exec(QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON akaun WHEN NEW.iclink = '%1' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(failing));
    // The snapshot is taken after the trigger is created, which adds no rows.
    const Counts before = countsOf(t.db());
    const RegisterImport::Table table = tableOf(csvOf(persons));
    qint64 reached = 0;
    // A database failure reaches the caller as a DbError, not as a listed problem.
    QVERIFY_THROWS_EXCEPTION(
        DbError, RegisterImport::run(t.db(), table, RegisterImport::guess(table.headings), clerkIn(2024, 6),
                                     kajang(), [&](qint64 done, qint64) { reached = done; }));
    QVERIFY(reached >= 500); // it failed in the middle, not before writing
    // Households 1 to 499, written before the failure, must be gone too.
    QVERIFY(countsOf(t.db()) == before);
    QVERIFY(t.autoCommitOn());
}

// Heirs whose head heads a household in the books join that household.
void TestRegisterImport::heirsJoinHouseholdsInTheBooks()
{
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    seedBooks(t.db());
    // The head IC is given without dashes, and the name and relationship in lower case.
    const RegisterImport::Table table =
        tableOf(Header + "100101-10-5011,adik,adikberadik,700101105000,,,,,,,,,\n");
    const RegisterImport::Result r =
        RegisterImport::run(t.db(), table, RegisterImport::guess(table.headings), clerkIn(2024, 6));
    QVERIFY(r.problems.isEmpty());
    QCOMPARE(r.households, 0);
    QCOMPARE(r.heirs, 1);
    const QVariantMap heir = row(t.db(),
                                 QStringLiteral("select akaunid, nama, pertalianid, icketua, umur from ahli "
                                                "where nokadpengenalan = ?"),
                                 {QStringLiteral("100101-10-5011")});
    QCOMPARE(heir.value("akaunid").toString(), QStringLiteral("1"));
    // Names and relationships are stored in upper case.
    QCOMPARE(heir.value("nama").toString(), QStringLiteral("ADIK"));
    QCOMPARE(heir.value("pertalianid").toString(), QStringLiteral("ADIKBERADIK"));
    QCOMPARE(heir.value("icketua").toString(), BooksHeadIc); // as the books keep the head's number
    // The age comes from the IC's date part, 100101: born 2010-01-01, the heir is 14 on the
    // clock's 2024-06-03.
    QCOMPARE(heir.value("umur").toString(), QStringLiteral("14"));
    // The line heir registration writes for an heir.
    QCOMPARE(row(t.db(), QStringLiteral("select tindakan, kunci from jejak")),
             (QVariantMap{{"tindakan", QStringLiteral("DAFTAR WARIS")},
                          {"kunci", QStringLiteral("100101-10-5011")}}));
    // No household was added, so the member-number counter stays at seedBooks' value.
    QCOMPARE(row(t.db(), QStringLiteral("select akaunid_last, noahlilast from params"))
                 .value("noahlilast")
                 .toString(),
             QStringLiteral("0000001"));
}

// A member number in the file is kept; the others are numbered on as registration numbers
// them, past every number taken; the counter ends at the highest.
void TestRegisterImport::memberNumbersFromTheFile()
{
    const TestClock clock(2024, 11, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    seedBooks(t.db());
    // An empty Pertalian makes a row a head. The AHMAD row carries the fee year in
    // spreadsheet-number form ("2025.0"), the status in lower case and the date as a day number.
    const RegisterImport::Table table = tableOf(
        Header +
        "850101-10-5011,ALI,,,LOT 5 KG BARU,,,,,K0000002,,,\n"
        "860101-10-5011,ABU,,,LOT 6 KG BARU,,,,,,2023,TIDAK AKTIF,15/03/2001\n"
        "870101-10-5011,AHMAD,,,LOT 7 KG BARU,SEMENYIH,43500,JOHOR,0123,K0000040,2025.0,aktif,36526\n");
    const RegisterImport::Result r =
        RegisterImport::run(t.db(), table, RegisterImport::guess(table.headings), clerkIn(2024, 11));
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.value(0).message));
    const QString sql =
        QStringLiteral("select id, noahli, tahunyuran, statuskeahlianid, tarikhdaftar, lastyuran, "
                       "bandar, poskod, negeriid from akaun where iclink = ?");
    const QVariantMap ali = row(t.db(), sql, {QStringLiteral("850101-10-5011")});
    // The household counter stood at 1, so the first imported household gets id 2.
    QCOMPARE(ali.value("id").toString(), QStringLiteral("2"));
    QCOMPARE(ali.value("noahli").toString(), QStringLiteral("K0000002"));
    QCOMPARE(ali.value("tahunyuran").toString(), QStringLiteral("2025")); // registered in November
    QCOMPARE(ali.value("statuskeahlianid").toString(), QStringLiteral("AKTIF"));
    QCOMPARE(ali.value("tarikhdaftar").toString(), QStringLiteral("2024-11-03"));
    // An empty state takes SELANGOR.
    QCOMPARE(ali.value("negeriid").toString(), QStringLiteral("SELANGOR"));
    const QVariantMap abu = row(t.db(), sql, {QStringLiteral("860101-10-5011")});
    QCOMPARE(abu.value("noahli").toString(), QStringLiteral("K0000003")); // 2 is the file's
    QCOMPARE(abu.value("tahunyuran").toString(), QStringLiteral("2023"));
    QCOMPARE(abu.value("statuskeahlianid").toString(), QStringLiteral("TIDAK AKTIF"));
    QCOMPARE(abu.value("tarikhdaftar").toString(), QStringLiteral("2001-03-15"));
    // When the file gives a registration date, lastyuran is set from that date.
    QCOMPARE(abu.value("lastyuran").toString(), DateText::shortDate(QDate(2001, 3, 15)));
    const QVariantMap ahmad = row(t.db(), sql, {QStringLiteral("870101-10-5011")});
    QCOMPARE(ahmad.value("noahli").toString(), QStringLiteral("K0000040"));
    QCOMPARE(ahmad.value("tahunyuran").toString(), QStringLiteral("2025"));
    QCOMPARE(ahmad.value("tarikhdaftar").toString(),
             QStringLiteral("2000-01-01")); // a spreadsheet's day number
    QCOMPARE(ahmad.value("bandar").toString(), QStringLiteral("SEMENYIH"));
    QCOMPARE(ahmad.value("negeriid").toString(), QStringLiteral("JOHOR"));
    // Three households take ids 2, 3 and 4.
    QCOMPARE(row(t.db(), QStringLiteral("select akaunid_last from params")).value("akaunid_last").toString(),
             QStringLiteral("4"));
    // The counter ends at 40, the highest member number used, not the last one handed out.
    QCOMPARE(row(t.db(), QStringLiteral("select noahlilast from params")).value("noahlilast").toString(),
             QStringLiteral("0000040"));
    // The next registration at the page numbers on from there.
    RegisterStore::NewHousehold next;
    next.ic = QStringLiteral("880101-10-5011");
    next.nama = QStringLiteral("BARU");
    // A household registered at the page afterwards continues from both counters: K0000041 and id
    // 5.
    const RegisterStore::Saved saved = RegisterStore(t.db()).registerHousehold(next, clerkIn(2024, 11));
    QVERIFY(saved.committed);
    QCOMPARE(saved.noahli, QStringLiteral("K0000041"));
    QCOMPARE(saved.akaunid, qint64(5));
}

// A file as a spreadsheet program saves it with semicolons: a byte-order mark, quoted fields
// holding the separator, doubled quotes and a line break, CRLF line ends.
void TestRegisterImport::semicolonFileWithByteOrderMark()
{
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    // These are the bytes of the UTF-8 byte-order mark.
    QByteArray bytes("\xEF\xBB\xBF");
    // The headings differ from Header's (NAMA, ALAMAT, IC KETUA) and guess must still map them.
    bytes +=
        QStringLiteral("NO KP;NAMA;ALAMAT;PERTALIAN;IC KETUA\r\n"
                       "850101-10-5011;\"MAT \"\"BOJENG\"\" O'NEIL\";\"LOT 5; KG BARU\r\nBUKIT\";KETUA;\r\n"
                       ";;;;\r\n"
                       "100101-10-5011;\"NUR ÉLISA\";;anak;850101-10-5011\r\n")
            .toUtf8();
    const RegisterImport::Table table = RegisterImport::readCsv(bytes);
    QVERIFY(table.ok());
    QCOMPARE(table.headings.first(), QStringLiteral("NO KP")); // no mark left in it
    // Rows are numbered by record, not by physical line. The quoted line break stays inside record
    // 2, and the all-empty record 3 is skipped while still keeping its number, so the heir is
    // record 4.
    QCOMPARE(table.rowNumbers, (QList<int>{2, 4}));
    const RegisterImport::Result r =
        RegisterImport::run(t.db(), table, RegisterImport::guess(table.headings), clerkIn(2024, 6), kajang());
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.value(0).message));
    QCOMPARE(row(t.db(), QStringLiteral("select nama from ahli where pertalianid = 'KETUA'"))
                 .value("nama")
                 .toString(),
             QStringLiteral("MAT \"BOJENG\" O'NEIL"));
    // The line break inside the address is stored as a space. The empty town and postcode come
    // from kajang().
    QCOMPARE(row(t.db(), QStringLiteral("select alamatrumah, bandar, poskod from akaun")),
             (QVariantMap{{"alamatrumah", QStringLiteral("LOT 5; KG BARU BUKIT")},
                          {"bandar", QStringLiteral("KAJANG")},
                          {"poskod", QStringLiteral("43000")}}));
    // "anak" is matched as ANAK, and the heir joins household 1 from the same file.
    QCOMPARE(row(t.db(), QStringLiteral("select nama, akaunid from ahli where pertalianid = 'ANAK'")),
             (QVariantMap{{"nama", QStringLiteral("NUR ÉLISA")}, {"akaunid", 1}}));
}

void TestRegisterImport::csvFieldsAsWritten_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QList<QStringList>>("rows");
    // The last line counts even without a line end.
    QTest::newRow("no line end at the end") << QStringLiteral("A,B\n1,2") << QList<QStringList>{{"1", "2"}};
    QTest::newRow("empty fields") << QStringLiteral("A,B,C\n,,X\n") << QList<QStringList>{{"", "", "X"}};
    QTest::newRow("doubled quote") << QStringLiteral("A,B\n\"X\"\"Y\",Z\n")
                                   << QList<QStringList>{{"X\"Y", "Z"}};
    // Text after a closing quote is appended to the field.
    QTest::newRow("text after the closing quote")
        << QStringLiteral("A,B\n\"Q\"TAIL,2\n") << QList<QStringList>{{"QTAIL", "2"}};
    // An unclosed quote swallows the rest of the input, line ends included, and the table still
    // reads as ok.
    QTest::newRow("quote never closed: the rest is the field")
        << QStringLiteral("A,B\n1,\"OPEN,2\n3,4\n") << QList<QStringList>{{"1", "OPEN,2\n3,4\n"}};
    // The separator here is the semicolon, and a bare CR ends a line.
    QTest::newRow("semicolons, CR line ends")
        << QStringLiteral("A;B\r1;\"2;3\"\r") << QList<QStringList>{{"1", "2;3"}};
}

void TestRegisterImport::csvFieldsAsWritten()
{
    QFETCH(QString, csv);
    QFETCH(QList<QStringList>, rows);
    const RegisterImport::Table table = RegisterImport::readCsv(csv.toUtf8());
    QVERIFY(table.ok());
    // rows holds only the data rows. The headings are kept apart.
    QCOMPARE(table.rows, rows);
}

void TestRegisterImport::workbookAsSpreadsheetProgramsWrite_data()
{
    // With constant_memory, libxlsxwriter writes strings inline in the sheet instead of in a
    // shared-string table, so both ways of storing text are read.
    QTest::addColumn<bool>("constantMemory");
    QTest::newRow("shared strings") << false;
    QTest::newRow("inline strings") << true;
}

// A workbook written by libxlsxwriter, as spreadsheet programs write one: texts as shared or
// inline strings, the postcode and fee year as numbers, the registration date as a date cell.
void TestRegisterImport::workbookAsSpreadsheetProgramsWrite()
{
    QFETCH(bool, constantMemory);
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("daftar.xlsx"));
    {
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &options);
        // A second, empty sheet follows. The rows must still come from "Ahli Kampung".
        lxw_worksheet *sheet = workbook_add_worksheet(book, "Ahli Kampung");
        workbook_add_worksheet(book, "Lain");
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "dd/mm/yyyy");
        // These headings differ from Header's, and the mapping checks below show how guess places
        // them.
        const char *headings[] = {"No. K/P",      "Nama Penuh", "Hubungan",    "IC Ketua",
                                  "Alamat Rumah", "Poskod",     "Tahun Yuran", "Tarikh Daftar"};
        for (int c = 0; c < 8; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c], nullptr);
        worksheet_write_string(sheet, 1, 0, "850101-10-5011", nullptr);
        worksheet_write_string(sheet, 1, 1, "Ali bin Abu", nullptr);
        worksheet_write_string(sheet, 1, 2, "KETUA", nullptr);
        worksheet_write_string(sheet, 1, 4, "Lot 5 Kg Baru", nullptr);
        // The postcode and fee year are numeric cells. They must read back as "43500" and "2024"
        // without a decimal part.
        worksheet_write_number(sheet, 1, 5, 43500, nullptr);
        worksheet_write_number(sheet, 1, 6, 2024, nullptr);
        lxw_datetime when = {2010, 5, 17, 0, 0, 0};
        // The date goes in as a date cell with a dd/mm/yyyy format and must be stored as
        // 2010-05-17.
        worksheet_write_datetime(sheet, 1, 7, &when, date);
        worksheet_write_string(sheet, 2, 0, "100101-10-5011", nullptr);
        worksheet_write_string(sheet, 2, 1, "Siti binti Ali", nullptr);
        worksheet_write_string(sheet, 2, 2, "Anak", nullptr);
        worksheet_write_string(sheet, 2, 3, "850101-10-5011", nullptr);
        // workbook_close writes the file. Any error here means the reader would get no workbook.
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    }
    const RegisterImport::Table table = RegisterImport::readFile(path);
    QVERIFY2(table.ok(), qPrintable(table.error));
    const RegisterImport::Mapping mapping = RegisterImport::guess(table.headings);
    QCOMPARE(mapping.at(RegisterImport::Ic), 0);
    QCOMPARE(mapping.at(RegisterImport::Pertalian), 2);
    QCOMPARE(mapping.at(RegisterImport::IcKetua), 3);
    QCOMPARE(mapping.at(RegisterImport::TarikhDaftar), 7);
    const RegisterImport::Result r = RegisterImport::run(t.db(), table, mapping, clerkIn(2024, 6), kajang());
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.value(0).message));
    // The mixed-case address is stored in upper case.
    QCOMPARE(row(t.db(), QStringLiteral("select alamatrumah, poskod, tahunyuran, tarikhdaftar from akaun")),
             (QVariantMap{{"alamatrumah", QStringLiteral("LOT 5 KG BARU")},
                          {"poskod", QStringLiteral("43500")},
                          {"tahunyuran", QStringLiteral("2024")},
                          {"tarikhdaftar", QStringLiteral("2010-05-17")}}));
    QCOMPARE(row(t.db(), QStringLiteral("select nama, icketua from ahli where pertalianid = 'ANAK'")),
             (QVariantMap{{"nama", QStringLiteral("SITI BINTI ALI")},
                          {"icketua", QStringLiteral("850101-10-5011")}}));
}

// A workbook LibreOffice Calc saved (converted from a CSV file, so that it typed the cells
// itself): shared strings, the postcode and fee year as numbers, the dates as serial numbers
// in a date style of its own, empty cells left out of their rows.
void TestRegisterImport::workbookSavedByLibreOffice()
{
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    // A workbook saved by a spreadsheet program from a CSV file, kept with the test data.
    const RegisterImport::Table table =
        RegisterImport::readFile(QStringLiteral(KHAIRAT_TEST_DATA "/daftar-libreoffice.xlsx"));
    QVERIFY2(table.ok(), qPrintable(table.error));
    // Three data rows, even though empty cells are left out of their rows in the file.
    QCOMPARE(table.rows.size(), 3);
    QCOMPARE(table.rows.at(0).at(7), QStringLiteral("2010-05-17")); // a date cell read as its date
    QCOMPARE(table.rows.at(0).at(5), QStringLiteral("43500"));
    const RegisterImport::Mapping mapping = RegisterImport::guess(table.headings);
    const RegisterImport::Result r = RegisterImport::run(t.db(), table, mapping, clerkIn(2024, 6), kajang());
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.value(0).message));
    QCOMPARE(r.households, 2);
    QCOMPARE(r.heirs, 1);
    QCOMPARE(row(t.db(), QStringLiteral("select alamatrumah, poskod, tahunyuran, tarikhdaftar from akaun "
                                        "where iclink = '850101-10-5011'")),
             (QVariantMap{{"alamatrumah", QStringLiteral("LOT 5 KG BARU")},
                          {"poskod", QStringLiteral("43500")},
                          {"tahunyuran", QStringLiteral("2024")},
                          {"tarikhdaftar", QStringLiteral("2010-05-17")}}));
    // The second household's address keeps its comma inside one field.
    QCOMPARE(row(t.db(), QStringLiteral("select alamatrumah, poskod, tahunyuran, tarikhdaftar from akaun "
                                        "where iclink = '790202-08-6021'")),
             (QVariantMap{{"alamatrumah", QStringLiteral("NO 12, JALAN MAWAR")},
                          {"poskod", QStringLiteral("43000")},
                          {"tahunyuran", QStringLiteral("2023")},
                          {"tarikhdaftar", QStringLiteral("2019-11-02")}}));
    // The accented letter passes through the shared strings unchanged.
    QCOMPARE(row(t.db(), QStringLiteral("select nama from ahli where nokadpengenalan = '790202-08-6021'")),
             (QVariantMap{{"nama", QStringLiteral("NUR ÉLISA BINTI OMAR")}}));
    QCOMPARE(row(t.db(), QStringLiteral("select nama, icketua from ahli where pertalianid = 'ANAK'")),
             (QVariantMap{{"nama", QStringLiteral("SITI BINTI ALI")},
                          {"icketua", QStringLiteral("850101-10-5011")}}));
}

void TestRegisterImport::workbookDateCells_data()
{
    QTest::addColumn<QString>("format"); // a format code, or "#n" for built-in format n
    QTest::addColumn<QString>("expected");
    // 40315 is the day number that reads as 2010-05-17. Cells whose format is no date keep it as
    // the plain number.
    const QString date = QStringLiteral("2010-05-17"), number = QStringLiteral("40315");
    QTest::newRow("built-in date") << QStringLiteral("#14") << date;
    QTest::newRow("built-in date and time") << QStringLiteral("#22") << date;
    // A time-only format, built-in or the file's own, leaves the number as it is.
    QTest::newRow("built-in time") << QStringLiteral("#20") << number;
    QTest::newRow("built-in number") << QStringLiteral("#2") << number;
    QTest::newRow("own date") << QStringLiteral("dd/mm/yyyy") << date;
    QTest::newRow("own date in a locale") << QStringLiteral("[$-409]d mmm yy") << date;
    QTest::newRow("minutes and seconds") << QStringLiteral("mm:ss") << number;
    // The d inside [Red] is part of a bracketed section, so it does not make the format a date.
    QTest::newRow("colour with a d") << QStringLiteral("[Red]0") << number;
    // A d inside quoted text is literal and does not make the format a date.
    QTest::newRow("quoted day") << QStringLiteral("\"day\" 0") << number;
    // An escaped \d is a literal character and does not make the format a date.
    QTest::newRow("escaped d") << QStringLiteral("0\\d") << number;
}

// Which numbers are dates goes by the cell's number format, as in the spreadsheet program.
void TestRegisterImport::workbookDateCells()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarikh.xlsx"));
    {
        lxw_workbook *book = workbook_new(path.toUtf8().constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *style = workbook_add_format(book);
        // "#n" sets built-in format n by index. Any other text is set as the cell's own format
        // code.
        if (format.startsWith(u'#'))
            format_set_num_format_index(style, uint8_t(format.mid(1).toInt()));
        else
            format_set_num_format(style, format.toUtf8().constData());
        worksheet_write_string(sheet, 0, 0, "Tarikh Daftar", nullptr);
        // The same number goes into every workbook, and only its format decides how it is read.
        worksheet_write_number(sheet, 1, 0, 40315, style);
        QCOMPARE(workbook_close(book), LXW_NO_ERROR);
    }
    const RegisterImport::Table table = RegisterImport::readFile(path);
    QVERIFY2(table.ok(), qPrintable(table.error));
    // value(0).value(0) gives an empty string if no row or cell was read, so the comparison fails
    // instead of going out of range.
    QCOMPARE(table.rows.value(0).value(0), expected);
}

void TestRegisterImport::mappingFromHeadingsAndFile_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QString>("mappingFile");
    QTest::addColumn<QList<int>>("expected"); // ic, nama, pertalian, icketua, alamat
    QTest::addColumn<int>("problems");

    const QStringList headings = {"Bil", "No. KP", "Nama", "Alamat", "Ketua", "Hubungan"};
    // Guessed: "No. KP" is 1, "Nama" 2, "Hubungan" 5, "Ketua" 4 and "Alamat" 3, while "Bil" is
    // left unmapped.
    QTest::newRow("guessed") << headings << QString() << QList<int>{1, 2, 5, 4, 3} << 0;
    // Lines starting with '#' and blank lines are skipped, and spaces around '=' are allowed. "b"
    // matches heading B in any case. "#n" counts columns from 1, so "#3" is index 2 and "#1" is
    // index 0.
    QTest::newRow("by heading and number")
        << QStringList{"A", "B", "C", "D", "E"}
        << QStringLiteral("# register of 2020\nnokadpengenalan = b\nnama=#3\n\nalamatrumah=E\nicketua=#1\n")
        << QList<int>{1, 2, -1, 0, 4} << 0;
    // An empty value leaves pertalianid unmapped, while the other fields are still guessed.
    QTest::newRow("unmapped on purpose")
        << headings << QStringLiteral("pertalianid=\n") << QList<int>{1, 2, -1, 4, 3} << 0;
    // The Ketua column is taken for the address, so it is no longer guessed for icketua, which
    // stays -1.
    QTest::newRow("a named column is not also guessed")
        << headings << QStringLiteral("alamatrumah=Ketua\n") << QList<int>{1, 2, 5, -1, 4} << 0;
    // umur is no known field and "Nama Penuh" is no heading: that makes two problems, and nama
    // stays -1 instead of being guessed.
    QTest::newRow("unknown field and column")
        << headings << QStringLiteral("umur=Bil\nnama=Nama Penuh\n") << QList<int>{1, -1, 5, 4, 3} << 2;
}

void TestRegisterImport::mappingFromHeadingsAndFile()
{
    QFETCH(QStringList, headings);
    QFETCH(QString, mappingFile);
    QFETCH(QList<int>, expected);
    QFETCH(int, problems);
    QStringList found;
    // A null mappingFile means guess alone. An empty but non-null one would still go through
    // readMapping.
    const RegisterImport::Mapping m = mappingFile.isNull()
                                          ? RegisterImport::guess(headings)
                                          : RegisterImport::readMapping(mappingFile, headings, found);
    QCOMPARE(
        (QList<int>{m.at(RegisterImport::Ic), m.at(RegisterImport::Nama), m.at(RegisterImport::Pertalian),
                    m.at(RegisterImport::IcKetua), m.at(RegisterImport::Alamat)}),
        expected);
    // readMapping reports each line it cannot use into found.
    QCOMPARE(found.size(), problems);
}

void TestRegisterImport::problemsSavedAsCsv()
{
    const QByteArray csv =
        RegisterImport::problemsCsv({{3, QStringLiteral("Nama"), QStringLiteral("Nama kosong.")},
                                     {7, QStringLiteral("No KP"), QStringLiteral("No KP \"X\", salah")}});
    // Read back as the import reads a file: the same rows.
    const RegisterImport::Table back = RegisterImport::readCsv(csv);
    QCOMPARE(back.headings, (QStringList{"BARIS", "LAJUR", "MASALAH"}));
    // Row 1 is the second problem. Its quote and comma survive the round trip through problemsCsv
    // and readCsv.
    QCOMPARE(back.rows.at(1), (QStringList{"7", "No KP", "No KP \"X\", salah"}));
    // The text starts with the UTF-8 byte-order mark, which readCsv strips again, as the headings
    // above show.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
}

// An heir whose head is missing is found in a later pass than a bad row below it: the clerk still
// reads the problems in the file's order.
void TestRegisterImport::problemsInTheFilesOrder()
{
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    // Row 3 is an heir whose head is nowhere, and row 4 has a 13-character IC.
    const RegisterImport::Table table =
        tableOf(Header + QStringLiteral("850101-10-5011,ALI,KETUA,,LOT 5 KG BARU,,,,,,,,\n"
                                        "900101-10-5020,MINAH,ANAK,700101-10-5999,,,,,,,,,\n"
                                        "850101-10-501,ABU,KETUA,,LOT 6 KG BARU,,,,,,,,\n"));
    const QList<RegisterImport::Problem> problems =
        RegisterImport::check(t.db(), table, RegisterImport::guess(table.headings), clerkIn(2024, 6));
    // The later-found head problem on row 3 still comes first: the problems are sorted by row.
    QCOMPARE(problems.size(), 2);
    QCOMPARE(problems.at(0).row, 3);
    QVERIFY2(problems.at(0).message.contains(QStringLiteral("700101-10-5999")),
             qPrintable(problems.at(0).message));
    QCOMPARE(problems.at(1).row, 4);
}

// The lists and lengths the import checks against are those the registration pages offer.
void TestRegisterImport::fieldsMatchThePages()
{
    const TestClock clock(2024, 6, 3, 10, 0);
    TestDatabase t(KHAIRAT_BACKEND());
    RecordingMessageService messages;
    AppContext context;
    context.db = t.db();
    context.messages = &messages;
    context.session = clerkIn(2024, 6);
    NewHouseholdPage householdPage(context);
    HeirPage heirPage(context);
    QWidget *household = &householdPage;
    QWidget *heir = &heirPage;
    // Collects a combo box's texts in order, so they can be compared with the store's lists.
    const auto items = [](QComboBox *c) {
        QStringList texts;
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    };
    // The state combo must offer exactly RegisterStore::states(), in the same order, because the
    // import checks against that list.
    QCOMPARE(items(household->findChild<QComboBox *>(QStringLiteral("ComboBox3"))), RegisterStore::states());
    QCOMPARE(items(heir->findChild<QComboBox *>(QStringLiteral("cb_hubungan"))),
             RegisterStore::relationships());
    const RegisterStore::Lengths l = RegisterStore::lengths();
    // Each household field's maxLength must equal the length the import enforces, so a value the
    // page accepts is never refused on import, and the other way round.
    const QList<QPair<const char *, int>> lengths = {
        {"e_ic", l.ic},         {"e_nama", l.nama},     {"e_phone", l.notelefon}, {"e_alamat", l.alamatrumah},
        {"e_bandar", l.bandar}, {"e_poskod", l.poskod}, {"e_catatan", l.catat}};
    for (const auto &[name, length] : lengths)
        QCOMPARE(household->findChild<QLineEdit *>(QString::fromLatin1(name))->maxLength(), length);
    // The heir page's IC and name fields share the household page's limits.
    QCOMPARE(heir->findChild<QLineEdit *>(QStringLiteral("ic_waris"))->maxLength(), l.ic);
    QCOMPARE(heir->findChild<QLineEdit *>(QStringLiteral("nama_waris"))->maxLength(), l.nama);
}

QTEST_MAIN(TestRegisterImport)
#include "tst_registerimport.moc"
