/*
 * Tests the fee-payment page of the main window, once for each database backend listed by
 * `TestDatabase::addBackendRows`. Each test builds its own Desk: a treasurer's window on a
 * register of three households and one head without a household row. The test then chooses a head,
 * a fee kind, an amount and a year, and saves by mouse or keyboard. Messages go to a recorder
 * whose texts, kinds and scripted answers the tests read, except in one test that swaps in real
 * dialogs. The checks cover what the page shows and proposes, what it refuses, the question about
 * a year already paid, the rows a save writes to transaksi, akaun and params, and that a failed
 * save writes none of them.
 */
#include "app/dialogmessageservice.h"
#include "app/mainwindow.h"
#include "core/datetext.h"
#include "core/icnumber.h"
#include "core/log.h"
#include "core/money.h"
#include "members/headliststore.h"
#include "members/registertestdata.h"
#include "support/pagedesk.h"
#include "ui/appcontext.h"
#include "ui/popupcombobox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <QStatusBar>

using namespace registertest;

namespace {
// These four heads are the ones the Desk constructor registers. `chooseHead` finds them by their
// IcRole data, so the text of a list entry does not matter for picking one.
const QString ActiveIc = QStringLiteral("800101-10-1234");   // household 1, "AKTIF"
const QString InactiveIc = QStringLiteral("750505-10-5555"); // household 2, "TIDAK AKTIF"
const QString ShortIc = QStringLiteral("6001011234");        // household 3, an IC of ten characters
const QString LoneIc = QStringLiteral("660606-10-6666");     // a head without household row

// These controls are enabled once a household is shown and disabled on an empty page.
// `bt_saveyuran` is kept out of the list because it stays disabled after a head is chosen and is
// enabled only once a fee kind is picked.
const char *const detailControls[] = {"c_jenisyuran", "e_nilaiyuran", "e_tahunyuran", "ck_bnk",
                                      "bt_batalyuran"};
// The labels filled from the household row, in this order: noahli, alamatrumah, statuskeahlianid,
// notelefon, lastyuran. For household 1 they read "K0000001", "LOT 1 KG BARU", "AKTIF", "012-1",
// "01/02/2024".
const char *const householdLabels[] = {"Label88", "Label91", "Label92", "Label93", "Label94"};

// The main window of a treasurer on a register of four heads, the fee page opened from its menu
// entry (which fills the head list), shown and active.
struct Desk : PageDesk<> {
    // The fixed clock of 3 June 2024 sets the ledger's tarikh, bulan and tahun and the new
    // lastyuran. The fee years accepted in `feeYearIsChecked` run from 2014 to 2029, which is ten
    // years back and five years on from this 2024.
    explicit Desk(const QString &backend) : PageDesk(backend, QDateTime({2024, 6, 3}, {10, 0}))
    {
        addHousehold(1, ActiveIc, QStringLiteral("ABU BIN AHMAD"), QStringLiteral("K0000001"),
                     QStringLiteral("AKTIF"), QStringLiteral("2024"));
        // The apostrophe in this name goes in through bound parameters and must come back
        // unchanged in the ledger's ahli column in `savePostsFeeAndActivates`.
        addHousehold(2, InactiveIc, QStringLiteral("BAKAR O'NEIL"), QStringLiteral("K0000002"),
                     QStringLiteral("TIDAK AKTIF"), QStringLiteral("2022"));
        addHousehold(3, ShortIc, QStringLiteral("CHE MAT"), QStringLiteral("K0000003"),
                     QStringLiteral("AKTIF"), QStringLiteral("2024"));
        // This head points at akaunid 9, but no akaun row with id 9 is inserted. Choosing him
        // therefore finds no household and gives "Tiada rekod".
        t.db().exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                                   "values (?,?,?,?,?)"),
                    {LoneIc, 9, QStringLiteral("DOL"), QStringLiteral("KETUA"), LoneIc});
        // These counters make the next receipt number 000042, which the posting tests expect;
        // after one posting last_seqno reads 42.
        setCounters(t.db(), 3, 3, 41);
        // The opening balance of 1000 and the income total of 5000 are the bases the posting
        // checks add the fee to. A fee of 50 gives bakiakhir 1050 and jumlahmasuk 5050.
        setMoney(t.db(), QStringLiteral("1000"), QStringLiteral("5000"));

        context.session = clerkIn(2024, 6);
        showWindow(QStringLiteral("2"));
        open("MenuItem17");
    }

    // A household is an akaun row plus its head's ahli row, linked by akaunid, with icketua equal
    // to the head's own IC. The phone, address and paid date are built from id and tahun, so
    // household 2 reads "012-2", "LOT 2 KG BARU" and "01/02/2022".
    void addHousehold(int id, const QString &ic, const QString &nama, const QString &noahli,
                      const QString &status, const QString &tahun) const
    {
        t.db().exec(
            QStringLiteral("insert into akaun (id, iclink, noahli, notelefon, alamatrumah, lastyuran, "
                           "tahunyuran, statuskeahlianid) values (?,?,?,?,?,?,?,?)"),
            {id, ic, noahli, QStringLiteral("012-%1").arg(id), QStringLiteral("LOT %1 KG BARU").arg(id),
             QStringLiteral("01/02/%1").arg(tahun), tahun, status});
        t.db().exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                                   "values (?,?,?,?,?)"),
                    {ic, id, nama, QStringLiteral("KETUA"), ic});
    }

    // Picks the list entry whose IcRole data matches, through `pick`, as a clerk would. `qFatal`
    // ends the whole run, so a head missing from the list stops every test rather than failing
    // just this one.
    void chooseHead(const QString &ic) const
    {
        auto *box = w<PopupComboBox>("c_icketua");
        for (int i = 0; i < box->count(); ++i)
            if (box->itemData(i, HeadListStore::IcRole).toString() == ic)
                return pick("c_icketua", i);
        qFatal("no head %s", qPrintable(ic));
    }
};

// The state the page returns to after opening, cancelling, a successful save and a failed save.
// The head list is enabled with nothing chosen but keeps its four entries; every detail control
// and the save button are disabled and cleared, and the household labels are empty.
void verifyEmpty(const Desk &d)
{
    QVERIFY(d.enabled("c_icketua"));
    QCOMPARE(d.w<QComboBox>("c_icketua")->currentIndex(), -1);
    QCOMPARE(d.w<QComboBox>("c_icketua")->count(), 4); // its entries stay
    for (const char *name : detailControls)
        QVERIFY2(!d.enabled(name), name);
    QVERIFY(!d.enabled("bt_saveyuran"));
    QCOMPARE(d.w<QComboBox>("c_jenisyuran")->currentIndex(), -1);
    QVERIFY(d.w("e_nilaiyuran")->text().isEmpty());
    QVERIFY(d.w("e_tahunyuran")->text().isEmpty());
    QVERIFY(!d.w<QCheckBox>("ck_bnk")->isChecked());
    for (const char *name : householdLabels)
        QVERIFY2(d.label(name).isEmpty(), name);
}

// Tests read tahunyuran, statuskeahlianid and lastyuran from this row to see what a save changed
// in akaun.
QVariantMap household(const Desk &d, const QString &ic)
{
    return row(d.t.db(), QStringLiteral("select * from akaun where iclink = ?"), {ic});
}
} // namespace

class TestFeePaymentPage : public QObject {
    Q_OBJECT
private slots:
    // Adds one data row per backend, so every test below runs once for each backend.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void startsEmpty();
    void choosingHeadShowsHousehold_data();
    void choosingHeadShowsHousehold();
    void kindProposesAmountAndYear_data();
    void kindProposesAmountAndYear();
    void feesComeFromTheSettings();
    void incompleteOrBadAmountIsRefused_data();
    void incompleteOrBadAmountIsRefused();
    void savePostsFeeAndActivates_data();
    void savePostsFeeAndActivates();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void cancelAndPageChanges();
    void amountIsReadStrictlyAndAboveZero_data();
    void amountIsReadStrictlyAndAboveZero();
    void feeYearIsChecked_data();
    void feeYearIsChecked();
    void paidYearAsks_data();
    void paidYearAsks();
    void paidYearQuestionDefaultsToNo();
    void headHeldOnlyAfterLookUp_data();
    void headHeldOnlyAfterLookUp();
};

// Checks the page's name, heading, fee kinds, button captions and field limits, then its Tab order
// and its caption labels.
void TestFeePaymentPage::startsEmpty()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_bayaryuran"));
    QCOMPARE(d.w<QLabel>("tc_bayaryuran_heading")->text(), QStringLiteral("PEMBAYARAN YURAN OLEH AHLI"));
    verifyEmpty(d);
    auto *list = d.w<QComboBox>("c_icketua");
    // The list text of an entry is the IC number and name joined by " / ".
    QCOMPARE(list->itemText(0), ActiveIc + QStringLiteral(" / ABU BIN AHMAD"));
    auto *kinds = d.w<QComboBox>("c_jenisyuran");
    QCOMPARE(kinds->count(), 2);
    QCOMPARE(kinds->itemText(0), QStringLiteral("YURAN SAMBUNGAN"));
    QCOMPARE(kinds->itemText(1), QStringLiteral("YURAN SAMBUNGAN DAN AKTIFKAN"));
    QCOMPARE(d.w("e_tahunyuran")->maxLength(), 4);
    QVERIFY(d.w("e_nilaiyuran")->alignment() & Qt::AlignRight);
    QCOMPARE(d.w<QPushButton>("bt_saveyuran")->text(), QStringLiteral("Simpan"));
    QCOMPARE(d.w<QPushButton>("bt_batalyuran")->text(), QStringLiteral("Batal"));
    // Tab order, with every control enabled as once a household is shown.
    for (const char *name : detailControls)
        d.w<QWidget>(name)->setEnabled(true);
    d.w<QWidget>("bt_saveyuran")->setEnabled(true);
    QStringList order;
    QWidget *at = d.w<QWidget>("c_icketua");
    // The inner loop skips widgets that take no Tab focus or have no object name, such as labels.
    // Only the seven named controls are collected, in the order Tab visits them.
    for (int i = 0; i < 7; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus) || at->objectName().isEmpty())
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, QStringList({"c_icketua", "c_jenisyuran", "e_nilaiyuran", "e_tahunyuran", "ck_bnk",
                                 "bt_saveyuran", "bt_batalyuran"}));
    QStringList captions;
    // These caption labels are read in layout order, one for the head list, one for each of the
    // five household labels and one for each fee control.
    for (const char *name : {"lb_icketua", "lb_Label88", "lb_Label91", "lb_Label92", "lb_Label93",
                             "lb_Label94", "lb_jenisyuran", "lb_nilaiyuran", "lb_tahunyuran", "lb_bnk"})
        captions << d.w<QLabel>(name)->text();
    QCOMPARE(captions, QStringList({"NO KP/NAMA AHLI", "NO AHLI", "ALAMAT", "STATUS KEAHLIAN", "NO TALIPON",
                                    "BAYARAN AKHIR", "JENIS YURAN(BIASA/AKTIF SEMULA)", "JUMLAH BAYARAN",
                                    "YURAN UNTUK TAHUN", "BAYAR MELALUI BANK?"}));
}

// Each row is a head and the five label texts expected for it. An empty list marks the head
// without a household row.
void TestFeePaymentPage::choosingHeadShowsHousehold_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("active") << ActiveIc
                            << QStringList{"K0000001", "LOT 1 KG BARU", "AKTIF", "012-1", "01/02/2024"};
    QTest::newRow("inactive") << InactiveIc
                              << QStringList{"K0000002", "LOT 2 KG BARU", "TIDAK AKTIF", "012-2",
                                             "01/02/2022"};
    QTest::newRow("IC of ten characters")
        << ShortIc << QStringList{"K0000003", "LOT 3 KG BARU", "AKTIF", "012-3", "01/02/2024"};
    QTest::newRow("no household row") << LoneIc << QStringList();
}

void TestFeePaymentPage::choosingHeadShowsHousehold()
{
    QFETCH(QString, ic);
    QFETCH(QStringList, shown);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(ic);
    if (shown.isEmpty()) {
        // Nothing on the page changes; the list goes back to the head whose household is shown
        // (none here), so that what is on show is what "Simpan" would book.
        QCOMPARE(d.messages.texts(), QStringList{"Tiada rekod"});
        QCOMPARE(d.w<QComboBox>("c_icketua")->currentIndex(), -1);
        for (const char *name : householdLabels)
            QVERIFY2(d.label(name).isEmpty(), name);
        for (const char *name : detailControls)
            QVERIFY2(!d.enabled(name), name);
        QVERIFY(!d.enabled("bt_saveyuran"));
        return;
    }
    QVERIFY(d.messages.texts().isEmpty());
    QStringList labels;
    for (const char *name : householdLabels)
        labels << d.label(name);
    QCOMPARE(labels, shown);
    for (const char *name : detailControls)
        QVERIFY2(d.enabled(name), name);
    QVERIFY(!d.enabled("bt_saveyuran"));

    // The name booked with the fee is the head's whole name, whatever the IC number's length.
    d.pick("c_jenisyuran", 1);
    d.retype("e_tahunyuran", QStringLiteral("2025"));
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod yuran berjaya dikemaskini"});
    const QString nama =
        row(d.t.db(), QStringLiteral("select nama from ahli where nokadpengenalan = ?"), {ic})
            .value(QStringLiteral("nama"))
            .toString();
    // The booked name is compared with the one stored in ahli, not with a literal, so the same
    // check holds for every row.
    QCOMPARE(row(d.t.db(), QStringLiteral("select ahli from transaksi"))["ahli"].toString(), nama);
    QCOMPARE(household(d, ic)["tahunyuran"].toString(), QStringLiteral("2025"));
}

// Renewal proposes 50.00 and reactivation 60.00. A year is proposed only on renewal for an active
// household: 2025, one past its paid 2024. Picking reactivation after renewal keeps that 2025,
// while picking reactivation first leaves the year empty.
void TestFeePaymentPage::kindProposesAmountAndYear_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QList<int>>("kinds"); // picked in this order
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("year");
    QTest::newRow("active, renewal") << ActiveIc << QList<int>{0} << "50.00"
                                     << "2025";
    QTest::newRow("inactive, renewal") << InactiveIc << QList<int>{0} << "50.00"
                                       << "";
    QTest::newRow("active, renewal then reactivation") << ActiveIc << QList<int>{0, 1} << "60.00"
                                                       << "2025";
    QTest::newRow("active, reactivation") << ActiveIc << QList<int>{1} << "60.00"
                                          << "";
    QTest::newRow("inactive, reactivation") << InactiveIc << QList<int>{1} << "60.00"
                                            << "";
}

void TestFeePaymentPage::kindProposesAmountAndYear()
{
    QFETCH(QString, ic);
    QFETCH(QList<int>, kinds);
    QFETCH(QString, amount);
    QFETCH(QString, year);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(ic);
    for (int kind : kinds)
        d.pick("c_jenisyuran", kind);
    QCOMPARE(d.w("e_nilaiyuran")->text(), amount);
    QCOMPARE(d.w("e_tahunyuran")->text(), year);
    QVERIFY(d.enabled("bt_saveyuran"));

    // Another head keeps kind, amount and year as they are.
    d.chooseHead(ic == ActiveIc ? InactiveIc : ActiveIc);
    // The kind that stays is the last one picked, so in a row picked as {0, 1} it is 1.
    QCOMPARE(d.w<QComboBox>("c_jenisyuran")->currentIndex(), kinds.last());
    QCOMPARE(d.w("e_nilaiyuran")->text(), amount);
    QCOMPARE(d.w("e_tahunyuran")->text(), year);
}

// A society that asks other fees sets them once: the page proposes those.
void TestFeePaymentPage::feesComeFromTheSettings()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // The settings are changed after the Desk is built but before a kind is picked. That the page
    // still proposes them shows the amount is read from the settings at the moment of picking, and
    // "45.5" is shown with two decimals as "45.50".
    d.context.settings.feeRenewal = Money::parse(QStringLiteral("45.5"));
    d.context.settings.feeActivation = Money::parse(QStringLiteral("75"));
    d.chooseHead(ActiveIc);
    d.pick("c_jenisyuran", 0);
    QCOMPARE(d.w("e_nilaiyuran")->text(), QStringLiteral("45.50"));
    d.pick("c_jenisyuran", 1);
    QCOMPARE(d.w("e_nilaiyuran")->text(), QStringLiteral("75.00"));
}

// Whatever the desk's number format, "12,50" is refused: never read as 1250.
void TestFeePaymentPage::amountIsReadStrictlyAndAboveZero_data()
{
    // Each row sets the default locale before the Desk is built, so the page is created and reads
    // its input under that locale.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message"); // empty: posted as the proposal reads
    const QString notNumber = QStringLiteral("Nilai yuran tidak lengkap.");
    const QString notAbove = QStringLiteral("Jumlah RM mesti lebih daripada 0.");
    QTest::newRow("decimal comma") << "en_US"
                                   << "12,50" << notNumber;
    QTest::newRow("decimal comma on a comma desk") << "de_DE"
                                                   << "50,00" << notNumber;
    QTest::newRow("grouping comma") << "en_US"
                                    << "1,050.00" << notNumber;
    QTest::newRow("zero") << "en_US"
                          << "0" << notAbove;
    QTest::newRow("zero with decimals") << "en_US"
                                        << "0.00" << notAbove;
    QTest::newRow("negative") << "en_US"
                              << "-50" << notAbove;
    // No amount is typed here: the proposal "50.00" is posted as it stands, even under a locale
    // whose decimal mark is a comma.
    QTest::newRow("proposal on a comma desk") << "de_DE"
                                              << ""
                                              << "";
}

void TestFeePaymentPage::amountIsReadStrictlyAndAboveZero()
{
    QFETCH(QString, locale);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QLocale::setDefault(QLocale(locale));
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(ActiveIc);
    d.pick("c_jenisyuran", 0);
    // The proposal is written with a decimal point whatever the default locale.
    QCOMPARE(d.w("e_nilaiyuran")->text(), QStringLiteral("50.00"));
    if (!amount.isEmpty())
        d.retype("e_nilaiyuran", amount);
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);
    // The locale is reset before any check below, because a failing QCOMPARE returns from the test
    // at once and would otherwise leave the locale set for the tests after it.
    QLocale::setDefault(QLocale::c());

    if (message.isEmpty()) {
        QCOMPARE(d.messages.texts(), QStringList{"Rekod yuran berjaya dikemaskini"});
        QCOMPARE(Money::fromDb(row(d.t.db(), QStringLiteral("select masuk from transaksi"))["masuk"]),
                 Money::fromWhole(50));
        return;
    }
    QCOMPARE(d.messages.texts(), QStringList{message});
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
    QCOMPARE(household(d, ActiveIc)["tahunyuran"].toString(), QStringLiteral("2024"));
    // A refused amount stays in the field as typed, so the clerk can correct it.
    QCOMPARE(d.w("e_nilaiyuran")->text(), amount);
}

// Letter O in place of zero, a word, an emoji, three digits and Arabic-Indic digits are all
// refused. The range checks sit on both sides of each edge: 2013 against 2014, and 2029 against
// 2030.
void TestFeePaymentPage::feeYearIsChecked_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("letter O") << "2O28" << false;
    QTest::newRow("word") << "O'NE" << false;
    QTest::newRow("emoji") << QString::fromUtf8("\U0001F600") << false;
    QTest::newRow("three digits") << "202" << false;
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("\u0662\u0660\u0662\u0665") << false;
    QTest::newRow("eleven years back") << "2013" << false;
    QTest::newRow("ten years back") << "2014" << true;
    QTest::newRow("five years on") << "2029" << true;
    QTest::newRow("six years on") << "2030" << false;
}

void TestFeePaymentPage::feeYearIsChecked()
{
    QFETCH(QString, year);
    QFETCH(bool, accepted);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // This household is paid up to 2022, so the accepted 2014 triggers the paid-year question. The
    // scripted yes below lets that save go through, and the success text is then read with
    // `last()` because the question comes before it.
    d.chooseHead(InactiveIc); // paid up to 2022
    d.pick("c_jenisyuran", 1);
    d.w("e_tahunyuran")->setFocus();
    // Characters beyond ASCII arrive as a paste would bring them.
    if (year.at(0).unicode() < 128)
        QTest::keyClicks(d.w("e_tahunyuran"), year);
    else
        d.w("e_tahunyuran")->insert(year);
    QCOMPARE(d.w("e_tahunyuran")->text(), year);
    d.messages.scriptAnswers({true});
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);

    if (!accepted) {
        QCOMPARE(d.messages.texts(), QStringList{"Tahun yuran tidak sah."});
        QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
        QCOMPARE(household(d, InactiveIc)["tahunyuran"].toString(), QStringLiteral("2022"));
        QCOMPARE(d.w("e_tahunyuran")->text(), year);
        return;
    }
    QCOMPARE(d.messages.last(), QStringLiteral("Rekod yuran berjaya dikemaskini"));
    QCOMPARE(household(d, InactiveIc)["tahunyuran"].toString(), year);
}

// The active household is paid up to 2024. Its paid year and any earlier year are asked about,
// while 2025 is not asked and is posted.
void TestFeePaymentPage::paidYearAsks_data()
{
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("yes");
    QTest::newRow("paid year, Tidak") << "2024" << true << false;
    QTest::newRow("earlier year, Tidak") << "2023" << true << false;
    QTest::newRow("paid year, Ya") << "2024" << true << true;
    QTest::newRow("next year") << "2025" << false << true;
}

// A household paid up to 2024 (registered late in 2023, say) is not charged for 2024 again
// without a question.
void TestFeePaymentPage::paidYearAsks()
{
    QFETCH(QString, year);
    QFETCH(bool, asked);
    QFETCH(bool, yes);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(ActiveIc);
    // `l_tahunakhir` shows the paid year, 2024, which is the year the question compares against.
    QCOMPARE(d.label("l_tahunakhir"), QStringLiteral("2024"));
    d.pick("c_jenisyuran", 1);
    d.retype("e_tahunyuran", year);
    // The scripted answer is used only if the question is asked. For the 2025 row it is true, so
    // that row posts without any question.
    d.messages.scriptAnswers({yes});
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);

    const QString question = QStringLiteral("Yuran bagi tahun %1 telah dibayar. Teruskan?").arg(year);
    QCOMPARE(d.messages.texts().contains(question), asked);
    if (asked)
        QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    // One transaksi row exists only when the answer was yes; otherwise the year stays at 2024.
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), yes ? 1 : 0);
    QCOMPARE(household(d, ActiveIc)["tahunyuran"].toString(), yes ? year : QStringLiteral("2024"));
    if (!yes) {
        // "Tidak" posts nothing and leaves the page as it was.
        QCOMPARE(d.messages.texts(), QStringList{question});
        QCOMPARE(d.w("e_tahunyuran")->text(), year);
        QCOMPARE(d.label("Label88"), QStringLiteral("K0000001"));
        QVERIFY(d.enabled("bt_saveyuran"));
    }
}

// Enter on the question, as a clerk in a hurry presses it, answers "Tidak".
void TestFeePaymentPage::paidYearQuestionDefaultsToNo()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // Real dialogs parented to the main window replace the recorder for this test, so the true
    // default button of the question box can be checked.
    DialogMessageService dialogs(d.window.get());
    d.context.messages = &dialogs;
    d.chooseHead(ActiveIc);
    d.pick("c_jenisyuran", 1);
    d.retype("e_tahunyuran", QStringLiteral("2024"));
    d.w<QPushButton>("bt_saveyuran")->setFocus();
    QTest::keyClick(d.w<QPushButton>("bt_saveyuran"), Qt::Key_Return);

    QMessageBox *box = nullptr;
    // QTRY_VERIFY keeps processing events until the question box appears as a child of the window.
    QTRY_VERIFY((box = d.window->findChild<QMessageBox *>()) != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->text(), QStringLiteral("Yuran bagi tahun 2024 telah dibayar. Teruskan?"));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Tidak"));
    // The box is activated so the Return key reaches it and presses its default button, "Tidak".
    box->activateWindow();
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_VERIFY(!box->isVisible());
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
    QCOMPARE(household(d, ActiveIc)["tahunyuran"].toString(), QStringLiteral("2024"));
    // The recorder is put back before `dialogs` goes out of scope, so the context does not keep
    // pointing at a destroyed service.
    d.context.messages = &d.messages;
}

// "none" chooses the head without a household row. "error" makes the household look-up itself
// fail.
void TestFeePaymentPage::headHeldOnlyAfterLookUp_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no household row") << "none";
    QTest::newRow("look-up fails") << "error";
}

// A look-up that shows nothing leaves the page with the household it shows, and the save pays
// for that household.
void TestFeePaymentPage::headHeldOnlyAfterLookUp()
{
    QFETCH(QString, fault);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(ActiveIc);
    d.pick("c_jenisyuran", 0);
    // Renaming akaun makes the look-up query fail, which drives the error path. The table is
    // renamed back right after the choice so the save that follows finds it.
    if (fault == QLatin1String("error"))
        d.t.db().exec(QStringLiteral("alter table akaun rename to akaun_lama"));
    d.chooseHead(fault == QLatin1String("error") ? InactiveIc : LoneIc);
    if (fault == QLatin1String("error")) {
        d.t.db().exec(QStringLiteral("alter table akaun_lama rename to akaun"));
        QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
        QVERIFY(d.messages.last().startsWith(QLatin1String("Ralat!.. rekod ahli tidak dapat dibaca.\n")));
    } else {
        QCOMPARE(d.messages.texts(), QStringList{"Tiada rekod"});
    }
    // After either fault the labels still show household 1 and the list is back on its head, so a
    // save books for household 1.
    QCOMPARE(d.label("Label88"), QStringLiteral("K0000001"));
    auto *heads = d.w<PopupComboBox>("c_icketua");
    QCOMPARE(heads->itemData(heads->currentIndex(), HeadListStore::IcRole).toString(), ActiveIc);

    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);
    QCOMPARE(d.messages.last(), QStringLiteral("Rekod yuran berjaya dikemaskini"));
    QCOMPARE(row(d.t.db(), QStringLiteral("select ahli from transaksi"))["ahli"].toString(),
             QStringLiteral("ABU BIN AHMAD"));
    // The 2025 comes from the renewal proposal for household 1, paid to 2024. Household 2, whose
    // look-up failed, keeps its 2022.
    QCOMPARE(household(d, ActiveIc)["tahunyuran"].toString(), QStringLiteral("2025"));
    QCOMPARE(household(d, InactiveIc)["tahunyuran"].toString(), QStringLiteral("2022"));
}

// Every row uses the inactive head with renewal, which proposes no year. An empty year or an empty
// amount gives the "incomplete" text, while "5O" (with a letter O) and "5.0.0" give the "not a
// number" text.
void TestFeePaymentPage::incompleteOrBadAmountIsRefused_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message");
    const QString incomplete = QStringLiteral("Maklumat pembayaran yuran tidak lengkap.");
    QTest::newRow("inactive, year left empty") << "50.00"
                                               << "" << incomplete;
    QTest::newRow("amount emptied") << ""
                                    << "2025" << incomplete;
    QTest::newRow("amount not a number") << "5O"
                                         << "2025"
                                         << "Nilai yuran tidak lengkap.";
    QTest::newRow("two decimal points") << "5.0.0"
                                        << "2025"
                                        << "Nilai yuran tidak lengkap.";
}

void TestFeePaymentPage::incompleteOrBadAmountIsRefused()
{
    QFETCH(QString, amount);
    QFETCH(QString, year);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(InactiveIc);
    d.pick("c_jenisyuran", 0);
    d.retype("e_nilaiyuran", amount);
    d.retype("e_tahunyuran", year);
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);

    QCOMPARE(d.messages.texts(), QStringList{message});
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
    QCOMPARE(household(d, InactiveIc)["statuskeahlianid"].toString(), QStringLiteral("TIDAK AKTIF"));
    // The page keeps its contents.
    QCOMPARE(d.w("e_nilaiyuran")->text(), amount);
    QCOMPARE(d.w("e_tahunyuran")->text(), year);
    QCOMPARE(d.label("Label88"), QStringLiteral("K0000002"));
    QVERIFY(d.enabled("bt_saveyuran"));

    // Once completed, the same page saves.
    d.retype("e_nilaiyuran", QStringLiteral("50.00"));
    d.retype("e_tahunyuran", QStringLiteral("2024"));
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);
    QCOMPARE(d.messages.last(), QStringLiteral("Rekod yuran berjaya dikemaskini"));
    // A renewal saved for an inactive household still sets it to AKTIF.
    QCOMPARE(household(d, InactiveIc)["statuskeahlianid"].toString(), QStringLiteral("AKTIF"));
}

// The amount is stored with at most four decimals, rounded: "50.123456" becomes "50.1235". masuk
// is written in the form `Money::toDb` gives, so 50 reads "50", not "50.00".
void TestFeePaymentPage::savePostsFeeAndActivates_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("amount"); // typed over the proposal; empty keeps it
    QTest::addColumn<QString>("year");   // typed; empty keeps the proposal
    QTest::addColumn<bool>("bank");
    QTest::addColumn<QString>("masuk");
    QTest::addColumn<QString>("tahunyuran");
    QTest::addColumn<QString>("keterangan");
    const QString samb = QStringLiteral("YURAN KHAIRAT TAHUNAN (SAMB)");
    const QString aktif = QStringLiteral("YURAN KHAIRAT TAHUNAN (AKTIF)");
    QTest::newRow("active, renewal proposed, cash") << ActiveIc << 0 << ""
                                                    << "" << false << "50"
                                                    << "2025" << samb;
    QTest::newRow("inactive, renewal, year typed, bank") << InactiveIc << 0 << ""
                                                         << "2024" << true << "50"
                                                         << "2024" << samb;
    QTest::newRow("inactive, reactivation, bank") << InactiveIc << 1 << ""
                                                  << "2024" << true << "60"
                                                  << "2024" << aktif;
    QTest::newRow("active, reactivation") << ActiveIc << 1 << ""
                                          << "2026" << false << "60"
                                          << "2026" << aktif;
    QTest::newRow("55 typed over the proposal") << ActiveIc << 0 << "55"
                                                << "" << false << "55"
                                                << "2025" << samb;
    QTest::newRow("more than four decimals") << ActiveIc << 0 << "50.123456"
                                             << "" << false << "50.1235"
                                             << "2025" << samb;
}

void TestFeePaymentPage::savePostsFeeAndActivates()
{
    QFETCH(QString, ic);
    QFETCH(int, kind);
    QFETCH(QString, amount);
    QFETCH(QString, year);
    QFETCH(bool, bank);
    QFETCH(QString, masuk);
    QFETCH(QString, tahunyuran);
    QFETCH(QString, keterangan);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(ic);
    d.pick("c_jenisyuran", kind);
    if (!amount.isEmpty())
        d.retype("e_nilaiyuran", amount);
    if (!year.isEmpty())
        d.retype("e_tahunyuran", year);
    if (bank)
        QTest::mouseClick(d.w<QCheckBox>("ck_bnk"), Qt::LeftButton);
    // Saved from the keyboard: Tab on to "Simpan", Enter.
    d.w<QCheckBox>("ck_bnk")->setFocus();
    QTest::keyClick(d.w<QCheckBox>("ck_bnk"), Qt::Key_Tab);
    QCOMPARE(d.window->focusWidget(), d.w<QWidget>("bt_saveyuran"));
    QTest::keyClick(d.window->focusWidget(), Qt::Key_Return);

    QCOMPARE(d.messages.texts(), QStringList{"Rekod yuran berjaya dikemaskini"});
    // The receipt made is told in the status bar.
    QCOMPARE(d.window->statusBar()->currentMessage(), QStringLiteral("Resit 000042 direkodkan."));
    const QVariantMap ledger = row(d.t.db(), QStringLiteral("select * from transaksi"));
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 1);
    QCOMPARE(ledger["seqno"].toString(), QStringLiteral("000042"));
    QCOMPARE(ledger["kod"].toString(), QStringLiteral("YRNT"));
    QCOMPARE(ledger["keterangan"].toString(), keterangan);
    QCOMPARE(ledger["tarikh"].toString(), QStringLiteral("2024-06-03"));
    // Comparing toDb strings, not Money values, is what checks the four-decimal rounding of the
    // last row.
    QCOMPARE(Money::fromDb(ledger["masuk"]).toDb(), masuk);
    QVERIFY(ledger["keluar"].isNull());
    QCOMPARE(Money::fromDb(ledger["bakiawal"]).toDb(), QStringLiteral("1000"));
    const Money after = Money::fromWhole(1000) + Money::parse(masuk);
    QCOMPARE(Money::fromDb(ledger["bakiakhir"]), after);
    QCOMPARE(ledger["ahli"].toString(),
             ic == ActiveIc ? QStringLiteral("ABU BIN AHMAD") : QStringLiteral("BAKAR O'NEIL"));
    // A cash payment stores an empty string in bank, not NULL; a bank payment stores "B".
    QVERIFY(!ledger["bank"].isNull());
    QCOMPARE(ledger["bank"].toString(), bank ? QStringLiteral("B") : QString());
    QCOMPARE(ledger["bulan"].toString(), QStringLiteral("6"));
    QCOMPARE(ledger["tahun"].toString(), QStringLiteral("2024"));
    // The receipt names its household for good, whatever becomes of the head.
    QCOMPARE(ledger["akaunid"].toLongLong(), ic == ActiveIc ? 1 : 2);

    const QVariantMap akaun = household(d, ic);
    QCOMPARE(akaun["statuskeahlianid"].toString(), QStringLiteral("AKTIF"));
    QCOMPARE(akaun["tahunyuran"].toString(), tahunyuran);
    // lastyuran becomes the save date written by `DateText::shortDate`, so it is in the same form
    // as the "01/02/2024" values it replaces.
    QCOMPARE(akaun["lastyuran"].toString(), DateText::shortDate(QDate(2024, 6, 3)));
    // Only the chosen household is touched.
    const QString other = ic == ActiveIc ? InactiveIc : ActiveIc;
    QCOMPARE(household(d, other)["lastyuran"].toString(),
             QStringLiteral("01/02/%1").arg(other == ActiveIc ? 2024 : 2022));

    const QVariantMap p = row(d.t.db(), QStringLiteral("select * from params"));
    QCOMPARE(p["last_seqno"].toLongLong(), 42);
    QCOMPARE(Money::fromDb(p["bakisemasa"]), after);
    QCOMPARE(Money::fromDb(p["jumlahmasuk"]), Money::fromWhole(5000) + Money::parse(masuk));
    // jumlahkeluar keeps the value it had before the save, because a fee adds only to income, the
    // balance and the receipt counter.
    QCOMPARE(Money::fromDb(p["jumlahkeluar"]), Money::fromWhole(250));
    // Auto-commit being on again shows the save's transaction was ended.
    QVERIFY(d.t.autoCommitOn());
    verifyEmpty(d);
}

void TestFeePaymentPage::failedSaveLeavesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("household update refused") << "refuse";
    QTest::newRow("household gone since shown") << "gone";
}

void TestFeePaymentPage::failedSaveLeavesNothing()
{
    QFETCH(QString, fault);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(InactiveIc);
    d.pick("c_jenisyuran", 1);
    d.retype("e_tahunyuran", QStringLiteral("2024"));
    if (fault == QLatin1String("refuse")) {
        // The trigger makes every UPDATE on akaun fail. Its syntax differs between MariaDB and
        // SQLite, but both abort the statement with the message 'update refused'.
        if (d.t.isMysql())
            d.t.db().exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON akaun FOR EACH ROW "
                                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'update refused'"));
        else
            d.t.db().exec(QStringLiteral("CREATE TRIGGER refuse_update BEFORE UPDATE ON akaun BEGIN "
                                         "SELECT RAISE(ABORT, 'update refused'); END"));
    } else {
        // The household shown on the page no longer exists, so the save's update finds no row.
        d.t.db().exec(QStringLiteral("delete from akaun where iclink = ?"), {InactiveIc});
    }
    // The params row is taken just before the click, so a failed save can be shown to leave
    // counters and totals exactly as they were.
    const QVariantMap before = row(d.t.db(), QStringLiteral("select * from params"));
    QTemporaryDir logDir;
    // The log is directed to a temporary file only for the click and closed right after, so the
    // file holds only what the failed save wrote.
    Log::setFile(logDir.filePath(QStringLiteral("khairat.log")));
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);
    Log::setFile(QString());

    // The cause is in the log, without the member's IC number.
    QFile logFile(logDir.filePath(QStringLiteral("khairat.log")));
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(logFile.readAll());
    QVERIFY(log.contains(QStringLiteral("Ralat!.. simpan rekod yuran gagal")));
    QVERIFY2(!log.contains(InactiveIc) && !log.contains(QString(InactiveIc).remove(u'-')), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("BAKAR")), qPrintable(log));
    if (fault == QLatin1String("gone"))
        QVERIFY2(log.contains(IcNumber::masked(InactiveIc)), qPrintable(log));

    // Exactly one message: the error, and no success text after it.
    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QVERIFY2(d.messages.last().startsWith(
                 QLatin1String("Ralat!.. simpan rekod yuran gagal..sila hubungi Admin.\n")),
             qPrintable(d.messages.last()));
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
    QCOMPARE(row(d.t.db(), QStringLiteral("select * from params")), before);
    if (fault == QLatin1String("refuse"))
        QCOMPARE(household(d, InactiveIc)["statuskeahlianid"].toString(), QStringLiteral("TIDAK AKTIF"));
    QVERIFY(d.t.autoCommitOn());
    verifyEmpty(d);

    // The next posting takes the number the failed one did not use.
    if (fault == QLatin1String("refuse"))
        d.t.db().exec(QStringLiteral("DROP TRIGGER refuse_update"));
    d.chooseHead(ActiveIc);
    d.pick("c_jenisyuran", 0);
    QTest::mouseClick(d.w<QPushButton>("bt_saveyuran"), Qt::LeftButton);
    QCOMPARE(d.messages.last(), QStringLiteral("Rekod yuran berjaya dikemaskini"));
    // The counters stood at 41 before the failed save, so the first successful posting after it is
    // still 000042.
    QCOMPARE(row(d.t.db(), QStringLiteral("select seqno from transaksi"))["seqno"].toString(),
             QStringLiteral("000042"));
}

// Checks that the fee page keeps its state across a page switch, that its menu entry clears only
// the head choice, and that "Batal" empties the page without posting.
void TestFeePaymentPage::cancelAndPageChanges()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.chooseHead(ActiveIc);
    d.pick("c_jenisyuran", 0);
    QTest::mouseClick(d.w<QCheckBox>("ck_bnk"), Qt::LeftButton);

    // Another page and back: the fee page keeps what it shows.
    d.window->findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
    d.window->pages()->setCurrentWidget(d.page);
    QCOMPARE(d.label("Label88"), QStringLiteral("K0000001"));
    // The 2025 is the renewal year proposed for household 1, still shown after the switch.
    QCOMPARE(d.w("e_tahunyuran")->text(), QStringLiteral("2025"));
    QVERIFY(d.w<QCheckBox>("ck_bnk")->isChecked());

    // Its menu entry again refills the head list, nothing chosen, and keeps the rest.
    d.window->findChild<QAction *>(QStringLiteral("MenuItem17"))->trigger();
    QCOMPARE(d.w<QComboBox>("c_icketua")->currentIndex(), -1);
    QCOMPARE(d.label("Label88"), QStringLiteral("K0000001"));
    QVERIFY(d.enabled("bt_saveyuran"));

    // "Batal" returns the page to its empty state with no message and no posting.
    QTest::mouseClick(d.w<QPushButton>("bt_batalyuran"), Qt::LeftButton);
    verifyEmpty(d);
    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(count(d.t.db(), QStringLiteral("transaksi")), 0);
}

QTEST_MAIN(TestFeePaymentPage)
#include "tst_feepaymentpage.moc"
