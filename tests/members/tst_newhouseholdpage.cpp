/*
 * Tests the new-household page: an IC number is typed, and when the clerk enters the name field it
 * is checked against members, heirs and the death register. An accepted number unlocks the detail
 * fields and fills the age, town, postcode and state. Saving writes a head, an account, a ledger
 * entry and the updated counters, or writes none of them, then returns the page to its entry
 * state. Each test builds a Desk seeded with one head and his child, types with real key and mouse
 * events so focus changes drive the page, and checks widget states, recorded messages and table
 * contents.
 */
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/popupcombobox.h"
#include "core/datetext.h"
#include "core/money.h"
#include "members/heirpage.h"
#include "members/newhouseholdpage.h"
#include "registertestdata.h"
#include "support/pagedesk.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <QMainWindow>
#include <QScopeGuard>
#include <QStatusBar>

using namespace registertest;

namespace {
// A free number whose first two digits, 85, give an age of 39 in 2024.
const QString NewIc = QStringLiteral("850101-10-5011");
const QString HeadIc = QStringLiteral("700101-10-5000");
const QString HeirIc = QStringLiteral("150505-10-5022");

// One desk: a database with one household (a head and his child), both pages wired as the main
// window wires them, and the new-household page shown and active so focus moves for real.
struct Desk : PageDesk<NewHouseholdPage> {
    // Month is a parameter because the fee year recorded at save depends on the month of the
    // clerk's session; the day is always the 15th.
    explicit Desk(const QString &backend, int month = 3)
        : PageDesk(backend, QDateTime({2024, month, 15}, {11, 0}))
    {
        context.session = clerkIn(2024, month);
        context.settings.societyTown = QStringLiteral("KAJANG");
        context.settings.societyPostcode = QStringLiteral("43000");
        const QString sql =
            QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                           "values (?,?,?,?,?)");
        // The head's icketua is his own IC, and both seeded rows belong to account 1; no account
        // row is seeded, so account counts start at 0.
        t.db().exec(sql, {HeadIc, 1, "HJ OSMAN", "KETUA", HeadIc});
        t.db().exec(sql, {HeirIc, 1, "SITI", "ANAK", HeadIc});
        // The heir page is built on the same context; tests set its relationship list to show that
        // it does not change the age worked out here.
        heirs = std::make_unique<HeirPage>(context);
        showPage();
    }

    // Types the IC number and moves on into the name field with Tab, as the clerk does.
    void enterIc(const QString &ic) const
    {
        // Focus is set before typing, so the Tab that follows is a real focus move into the name
        // field, which is what runs the IC check.
        w("e_ic")->setFocus();
        w("e_ic")->clear();
        QTest::keyClicks(w("e_ic"), ic);
        QTest::keyClick(w("e_ic"), Qt::Key_Tab);
    }

    // Detail state with a head's particulars typed in.
    void fillNewHead(const QString &nama = QStringLiteral("mat o'neil")) const
    {
        enterIc(NewIc);
        QTest::keyClicks(w("e_nama"), nama);
        QTest::keyClicks(w("e_phone"), QStringLiteral("0123456789"));
        QTest::keyClicks(w("e_alamat"), QStringLiteral("lot 12 kg bukit tambirah"));
        QTest::keyClicks(w("e_catatan"), QStringLiteral("Bayar tunai"));
    }

    void closeStateList(int index) const
    {
        auto *combo = w<PopupComboBox>("ComboBox3");
        combo->showPopup();
        combo->setCurrentIndex(index);
        combo->hidePopup();
        QCoreApplication::processEvents(); // the close is told once the choice is taken
    }

    std::unique_ptr<HeirPage> heirs;
};

// The fields that an accepted IC unlocks and a refused one locks again; the note is among them,
// but the entry state checks it separately.
const char *const detailFields[] = {"e_phone",   "e_alamat", "e_bandar",  "e_poskod",
                                    "ComboBox3", "e_umur",   "e_catatan", "ck_bank"};

// The note is left out of the disabled loop because after a cancel it stays enabled; callers check
// it themselves.
void verifyEntryState(const Desk &d)
{
    QVERIFY(d.enabled("e_ic"));
    QVERIFY(d.enabled("e_nama"));
    QVERIFY(d.w("e_ic")->text().isEmpty());
    QVERIFY(d.w("e_nama")->text().isEmpty());
    for (const char *name : {"e_phone", "e_alamat", "e_bandar", "e_poskod", "ComboBox3", "e_umur", "ck_bank"})
        QVERIFY2(!d.enabled(name), name);
    QVERIFY(!d.enabled("bt_saveahli"));
    QVERIFY(!d.enabled("bt_cancelahli"));
    QVERIFY(d.w("e_phone")->text().isEmpty());
    QVERIFY(d.w("e_alamat")->text().isEmpty());
    QVERIFY(d.w("e_umur")->text().isEmpty());
    QVERIFY(d.w("e_catatan")->text().isEmpty());
    QVERIFY(!d.w<QCheckBox>("ck_bank")->isChecked());
    // Focus must be back on the IC field, ready for the next number.
    QCOMPARE(d.page->focusWidget(), d.w("e_ic"));
}
} // namespace

class TestNewHouseholdPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void startsInEntryState();
    void icCheck_data();
    void icCheck();
    void focusComingBackIsNoEntering();
    void ageFromIcAlone_data();
    void ageFromIcAlone();
    void refusedIcLocksThePage_data();
    void refusedIcLocksThePage();
    void nameOfAnotherNumberIsNotKept();
    void numberStoredWithoutHyphensIsTaken();
    void personInDeathRegister_data();
    void personInDeathRegister();
    void saveEnabling_data();
    void saveEnabling();
    void saveWritesHouseholdAndResets_data();
    void saveWritesHouseholdAndResets();
    void saveRepeatsIcCheck_data();
    void saveRepeatsIcCheck();
    void failedSaveKeepsInputs();
    void cancelReturnsToEntryState();
    void buttonsByKeyboardLeaveSaveDisabled_data();
    void buttonsByKeyboardLeaveSaveDisabled();
    void nameRequiredAtSave_data();
    void nameRequiredAtSave();
    void stateChosenByKeyboard();
    void memberNumberToldInStatusBar();
};

void TestNewHouseholdPage::startsInEntryState()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_ahlibaru"));
    QCOMPARE(d.w<QLabel>("tc_ahlibaru_heading")->text(), QStringLiteral("KEMASUKKAN AHLI BARU"));
    d.w("e_ic")->setFocus();
    verifyEntryState(d);
    QVERIFY(!d.enabled("e_catatan"));
    QCOMPARE(d.w("e_poskod")->text(), QStringLiteral("43000"));
    QVERIFY(d.w("e_bandar")->text().isEmpty());
    QCOMPARE(d.w<QPushButton>("bt_saveahli")->text(), QStringLiteral("Simpan"));
    QCOMPARE(d.w<QPushButton>("bt_cancelahli")->text(), QStringLiteral("Batal"));

    // Maximum lengths: the IC is 14 characters, which is 12 digits and two hyphens.
    const QList<std::pair<const char *, int>> lengths = {{"e_ic", 14},     {"e_nama", 40},   {"e_phone", 11},
                                                         {"e_alamat", 60}, {"e_bandar", 40}, {"e_poskod", 5},
                                                         {"e_umur", 3},    {"e_catatan", 50}};
    for (const auto &[name, length] : lengths)
        QCOMPARE(d.w(name)->maxLength(), length);

    auto *states = d.w<PopupComboBox>("ComboBox3");
    QStringList items;
    for (int i = 0; i < states->count(); ++i)
        items << states->itemText(i);
    QCOMPARE(items, QStringList({"KELANTAN", "TERENGGANU", "PAHANG", "JOHOR", "MELAKA", "N.SEMBILAN",
                                 "SELANGOR", "W.PERSEKUTUAN", "PERAK", "P.PINANG", "KEDAH", "PERLIS",
                                 "SARAWAK", "LABUAN", "SABAH"}));
    // No state is chosen at start; index -1 shows an empty list.
    QCOMPARE(states->currentIndex(), -1);

    // Tab order, with every field enabled as in the detail state.
    for (const char *name : detailFields)
        d.w<QWidget>(name)->setEnabled(true);
    d.w<QWidget>("bt_saveahli")->setEnabled(true);
    d.w<QWidget>("bt_cancelahli")->setEnabled(true);
    QStringList order;
    QWidget *at = d.w("e_ic");
    // Walks the focus chain from the IC field and records the next 12 widgets that take Tab focus,
    // skipping any that do not, such as labels.
    for (int i = 0; i < 12; ++i, at = at->nextInFocusChain()) {
        // Moves past widgets without Tab focus; the inner walk relies on a Tab-focusable widget
        // turning up further along the chain.
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, QStringList({"e_ic", "e_nama", "e_phone", "e_alamat", "e_bandar", "e_poskod", "e_umur",
                                 "e_catatan", "bt_saveahli", "bt_cancelahli", "ComboBox3", "ck_bank"}));

    // Typing is forced to upper case, except in the note.
    QTest::keyClicks(d.w("e_bandar"), QStringLiteral("kg baru"));
    QCOMPARE(d.w("e_bandar")->text(), QStringLiteral("KG BARU"));
    QTest::keyClicks(d.w("e_catatan"), QStringLiteral("Tunai"));
    QCOMPARE(d.w("e_catatan")->text(), QStringLiteral("Tunai"));
}

void TestNewHouseholdPage::icCheck_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<bool>("batal");
    QTest::addColumn<QString>("focus");
    const QString check = QStringLiteral("Sila Semak No Kad Pengenalan.");
    // One character short of 14 gives the same message as an empty field; focus still moves into
    // the name field.
    QTest::newRow("thirteen characters") << "850101-10-501" << check << "" << false << "e_nama";
    QTest::newRow("empty") << "" << check << "" << false << "e_nama";
    // A registered head: his name is shown, Batal is enabled and focus goes back to the IC field.
    QTest::newRow("registered head") << HeadIc
                                     << "Rekod Ahli Ini Telah Ada..Sila Ke Menu Lain Untuk Selenggara."
                                     << "HJ OSMAN" << true << "e_ic";
    // A registered heir: her name is shown, but Batal stays off and focus goes back to the IC
    // field.
    QTest::newRow("registered heir") << HeirIc << "Penama ini adalah waris ahli dalam sistem!"
                                     << "SITI" << false << "e_ic";
    // A free number gives no message; Batal is enabled and focus stays in the name field.
    QTest::newRow("new person") << NewIc << ""
                                << "" << true << "e_nama";
}

void TestNewHouseholdPage::icCheck()
{
    QFETCH(QString, ic);
    QFETCH(QString, message);
    QFETCH(QString, nama);
    QFETCH(bool, batal);
    QFETCH(QString, focus);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.enterIc(ic);

    // A case with no message expects no message at all, not an empty one.
    QCOMPARE(d.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(d.w("e_nama")->text(), nama);
    QCOMPARE(d.enabled("bt_cancelahli"), batal);
    QCOMPARE(d.page->focusWidget()->objectName(), focus);
    QVERIFY(!d.enabled("bt_saveahli"));
    // Detail fields are unlocked exactly when the number raised no message.
    const bool detail = message.isEmpty();
    for (const char *name : detailFields)
        QVERIFY2(d.enabled(name) == detail, name);
    if (detail) {
        // An accepted number fills the town, which starts empty, and the postcode from settings;
        // the age is 2024 minus 1985.
        QCOMPARE(d.w("e_bandar")->text(), QStringLiteral("KAJANG"));
        QCOMPARE(d.w("e_poskod")->text(), QStringLiteral("43000"));
        QCOMPARE(d.w("e_umur")->text(), QStringLiteral("39"));
        // The state list, empty at start, is set to SELANGOR once a number is accepted.
        QCOMPARE(d.w<PopupComboBox>("ComboBox3")->currentText(), QStringLiteral("SELANGOR"));
    }
}

void TestNewHouseholdPage::focusComingBackIsNoEntering()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // Six characters fail the check, which raises the first message.
    d.enterIc(QStringLiteral("850101"));
    QCOMPARE(d.messages.texts().size(), 1);
    // Closing the message box gives the focus back to the name field with the window; that is
    // not the clerk entering it, or the message would come back for ever.
    QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    // A focus-in with the window-activation reason must not run the check again.
    QApplication::sendEvent(d.w("e_nama"), &back);
    QCOMPARE(d.messages.texts().size(), 1);
    QFocusEvent click(QEvent::FocusIn, Qt::MouseFocusReason);
    // A mouse click into the name field counts as entering it, so the check runs again and a
    // second message is recorded.
    QApplication::sendEvent(d.w("e_nama"), &click);
    QCOMPARE(d.messages.texts().size(), 2);
}

void TestNewHouseholdPage::ageFromIcAlone_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<int>("relationship"); // left chosen on the heir page; -1 for none
    QTest::addColumn<QString>("umur");
    // 85 reads as 1985, so the age in 2024 is 39.
    QTest::newRow("85") << "850101-10-5011" << -1 << "39";
    // 05 reads as 2005, giving 19.
    QTest::newRow("05 is 19") << "050101-10-5011" << -1 << "19";
    QTest::newRow("05, ANAK on the heir page") << "050101-10-5011" << 1 << "19";
    QTest::newRow("05, LAIN-LAIN on the heir page") << "050101-10-5011" << 6 << "19";
    // 06 reads as 2006, giving exactly 18.
    QTest::newRow("06 just 18") << "060101-10-5011" << -1 << "18";
    // 10 as 2010 would give 14, under the 18 allowed for a head, so it reads as 1910 and gives
    // 114; a relationship chosen on the heir page does not change this.
    QTest::newRow("10 would be 14: 1910") << "100101-10-5011" << 1 << "114";
    QTest::newRow("85, ANAK on the heir page") << "850101-10-5011" << 1 << "39";
}

void TestNewHouseholdPage::ageFromIcAlone()
{
    QFETCH(QString, ic);
    QFETCH(int, relationship);
    QFETCH(QString, umur);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.heirs->findChild<PopupComboBox *>(QStringLiteral("cb_hubungan"))->setCurrentIndex(relationship);
    d.enterIc(ic);

    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(d.w("e_umur")->text(), umur);
    // The public age method gives the same text as the field, so the field is filled from it.
    QCOMPARE(d.page->getumur(ic), std::optional<QString>(umur));
}

void TestNewHouseholdPage::refusedIcLocksThePage_data()
{
    QTest::addColumn<QString>("first"); // looked up first, "" for none
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("message");
    const QString year =
        QStringLiteral("'AB' bukan tahun lahir yang sah: dua aksara pertama No Kad Pengenalan "
                       "mesti nombor.");
    QTest::newRow("letters for the year") << ""
                                          << "AB0312-10-5123" << year;
    // After a registered head's name was shown, a number with letters for the year must still
    // leave the name field empty.
    QTest::newRow("letters after a registered head") << HeadIc << "AB0312-10-5123" << year;
    // The first number unlocked the page and the typed details enabled Simpan; the refused second
    // number must undo both.
    QTest::newRow("registered head after a free number")
        << NewIc << HeadIc << "Rekod Ahli Ini Telah Ada..Sila Ke Menu Lain Untuk Selenggara.";
    QTest::newRow("registered heir after a free number")
        << NewIc << HeirIc << "Penama ini adalah waris ahli dalam sistem!";
    QTest::newRow("too short after a free number") << NewIc << "150505105022"
                                                   << "Sila Semak No Kad Pengenalan.";
}

// Whatever was unlocked or filled before, a refused number leaves only the IC number and the
// name open and nothing to save.
void TestNewHouseholdPage::refusedIcLocksThePage()
{
    QFETCH(QString, first);
    QFETCH(QString, ic);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    if (!first.isEmpty()) {
        d.enterIc(first);
        if (first == NewIc) {
            QTest::keyClicks(d.w("e_nama"), QStringLiteral("mat"));
            QTest::keyClicks(d.w("e_phone"), QStringLiteral("0123456789"));
            QTest::keyClicks(d.w("e_alamat"), QStringLiteral("lot 12 kg bukit tambirah"));
            QVERIFY(d.enabled("bt_saveahli"));
        }
        // Messages from the first look-up are dropped, so only the message about the second number
        // is compared.
        d.messages.clear();
    }
    d.enterIc(ic);

    QCOMPARE(d.messages.texts(), QStringList{message});
    QVERIFY(d.enabled("e_ic"));
    QVERIFY(d.enabled("e_nama"));
    QCOMPARE(d.w("e_ic")->text(), ic);
    for (const char *name : detailFields)
        QVERIFY2(!d.enabled(name), name);
    for (const char *name : {"e_phone", "e_alamat", "e_bandar", "e_poskod", "e_umur", "e_catatan"})
        QVERIFY2(d.w(name)->text().isEmpty(), name);
    QVERIFY(!d.enabled("bt_saveahli"));
    // The other head's name found by the first look-up is not kept for this number.
    if (ic.startsWith(QLatin1String("AB")))
        QVERIFY(d.w("e_nama")->text().isEmpty());

    // Nothing can be saved: the button is off, and a click is refused the same way.
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);
    // The click on the disabled button saves nothing: no account and no ledger entry.
    QCOMPARE(count(d.t.db(), "akaun"), 0);
    QCOMPARE(count(d.t.db(), "transaksi"), 0);
}

void TestNewHouseholdPage::nameOfAnotherNumberIsNotKept()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.enterIc(HeadIc);
    QCOMPARE(d.w("e_nama")->text(), QStringLiteral("HJ OSMAN"));
    d.enterIc(NewIc);
    QVERIFY(d.enabled("e_alamat"));
    QVERIFY(d.w("e_nama")->text().isEmpty());
}

// One person, one number: a number kept without its hyphens is the same person.
void TestNewHouseholdPage::numberStoredWithoutHyphensIsTaken()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // The heir's number is stored with no hyphens.
    d.t.db().exec(
        QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                       "values (?,?,?,?,?)"),
        {QStringLiteral("700101105001"), 1, QStringLiteral("AMINAH"), QStringLiteral("ISTERI"), HeadIc});
    d.enterIc(QStringLiteral("700101-10-5001"));
    QCOMPARE(d.messages.texts(), QStringList{"Penama ini adalah waris ahli dalam sistem!"});
    // The heir's stored name is shown, and the page stays locked as for any registered heir.
    QCOMPARE(d.w("e_nama")->text(), QStringLiteral("AMINAH"));
    QVERIFY(!d.enabled("e_alamat"));
}

void TestNewHouseholdPage::personInDeathRegister_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Tidak") << NewIc << false;
    QTest::newRow("Ya") << NewIc << true;
    QTest::newRow("stored without hyphens, Tidak") << "850101105011" << false;
}

void TestNewHouseholdPage::personInDeathRegister()
{
    QFETCH(QString, stored);
    QFETCH(bool, yes);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // A death record for the number being entered, linked to some other account.
    d.t.db().exec(QStringLiteral("insert into kematian (icmati, akaunid, nama, tahunmati) values (?,?,?,?)"),
                  {stored, 9, QStringLiteral("MAT"), QStringLiteral("2020")});
    // The scripted answer to the confirmation is given here, before the check that asks it runs.
    d.messages.scriptAnswers({yes});
    d.enterIc(NewIc);

    QCOMPARE(d.messages.texts(), QStringList{"No KP ini tercatat dalam rekod kematian. Teruskan?"});
    // The death register raises a yes/no question, not an error: answering yes unlocks the details
    // and fills the age, answering no leaves the page locked with no age.
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    for (const char *name : detailFields)
        QVERIFY2(d.enabled(name) == yes, name);
    QCOMPARE(d.w("e_umur")->text(), yes ? QStringLiteral("39") : QString());
}

void TestNewHouseholdPage::saveEnabling_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("clearIc");
    // -1 closes the list with no state chosen; other values choose that state.
    QTest::addColumn<int>("closeListAt"); // -2: the list is not opened
    QTest::addColumn<bool>("enabled");
    // Five characters are too few; Simpan needs an address of at least six.
    QTest::newRow("five characters") << "ABCDE" << false << -2 << false;
    QTest::newRow("six characters") << "ABCDEF" << false << -2 << true;
    // Emptying the IC after the check keeps Simpan off even with an address long enough.
    QTest::newRow("IC emptied") << "ABCDEF" << true << -2 << false;
    // Closing the list on a state enables Simpan even with a two-character address.
    QTest::newRow("short address, state chosen") << "AB" << false << 6 << true;
    // Closing the list with no state leaves Simpan off even with a seven-character address, so
    // closing the list decides anew, whatever the address did before.
    QTest::newRow("long address, list closed without a state") << "ABCDEFG" << false << -1 << false;
}

void TestNewHouseholdPage::saveEnabling()
{
    QFETCH(QString, address);
    QFETCH(bool, clearIc);
    QFETCH(int, closeListAt);
    QFETCH(bool, enabled);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.enterIc(NewIc);
    if (clearIc)
        d.w("e_ic")->clear();
    QTest::keyClicks(d.w("e_alamat"), address);
    if (closeListAt != -2)
        d.closeStateList(closeListAt);
    QCOMPARE(d.enabled("bt_saveahli"), enabled);

    // A sixth character decides again.
    if (address.size() == 5) {
        QTest::keyClicks(d.w("e_alamat"), QStringLiteral("F"));
        QVERIFY(d.enabled("bt_saveahli"));
        QTest::keyClick(d.w("e_alamat"), Qt::Key_Backspace);
        QVERIFY(!d.enabled("bt_saveahli"));
    }
}

void TestNewHouseholdPage::saveWritesHouseholdAndResets_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("bank");
    QTest::addColumn<QString>("tahunyuran");
    QTest::addColumn<QString>("bankFlag");
    QTest::newRow("september, cash") << 9 << false << "2024"
                                     << "";
    // A session in October records the next year, and ticking the bank box marks the ledger entry
    // with B.
    QTest::newRow("october, through the bank") << 10 << true << "2025"
                                               << "B";
}

void TestNewHouseholdPage::saveWritesHouseholdAndResets()
{
    QFETCH(int, month);
    QFETCH(bool, bank);
    QFETCH(QString, tahunyuran);
    QFETCH(QString, bankFlag);
    Desk d(KHAIRAT_BACKEND(), month);
    QVERIFY(d.active);
    // Counters are set so the new account takes 57 and the ledger sequence 1204, one past each
    // stored value.
    setCounters(d.t.db(), 56, 56, 1203);
    setMoney(d.t.db(), QStringLiteral("100"), QStringLiteral("900"));
    d.fillNewHead();
    d.closeStateList(3); // JOHOR
    if (bank)
        QTest::mouseClick(d.w<QCheckBox>("ck_bank"), Qt::LeftButton);
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);

    QCOMPARE(d.messages.texts(), QStringList{"Rekod Ahli Baru Selamat Di Simpan..."});
    const QVariantMap head =
        row(d.t.db(), QStringLiteral("select * from ahli where nokadpengenalan = ?"), {NewIc});
    // The name is stored in upper case, apostrophe included, though it was typed in lower case.
    QCOMPARE(head["nama"].toString(), QStringLiteral("MAT O'NEIL"));
    QCOMPARE(head["akaunid"].toLongLong(), 57);
    QCOMPARE(head["umur"].toString(), QStringLiteral("39"));
    QCOMPARE(head["pertalianid"].toString(), QStringLiteral("KETUA"));
    // A head's icketua is his own IC, as for the seeded head.
    QCOMPARE(head["icketua"].toString(), NewIc);
    const QVariantMap akaun = row(d.t.db(), QStringLiteral("select * from akaun"));
    QCOMPARE(akaun["id"].toLongLong(), 57);
    // The member number is K followed by the account id padded to seven digits: 57 becomes
    // K0000057.
    QCOMPARE(akaun["noahli"].toString(), QStringLiteral("K0000057"));
    QCOMPARE(akaun["notelefon"].toString(), QStringLiteral("0123456789"));
    QCOMPARE(akaun["alamatrumah"].toString(), QStringLiteral("LOT 12 KG BUKIT TAMBIRAH"));
    QCOMPARE(akaun["bandar"].toString(), QStringLiteral("KAJANG"));
    QCOMPARE(akaun["poskod"].toString(), QStringLiteral("43000"));
    QCOMPARE(akaun["negeriid"].toString(), QStringLiteral("JOHOR"));
    QCOMPARE(akaun["tahunyuran"].toString(), tahunyuran);
    // The note keeps the case it was typed in.
    QCOMPARE(akaun["catat"].toString(), QStringLiteral("Bayar tunai"));
    // The registration date is the session day, stored in ISO form.
    QCOMPARE(akaun["tarikhdaftar"].toString(), DateText::iso(QDate(2024, month, 15)));
    const QVariantMap ledger = row(d.t.db(), QStringLiteral("select * from transaksi"));
    // The ledger sequence number is padded to six digits: 1204 becomes 001204.
    QCOMPARE(ledger["seqno"].toString(), QStringLiteral("001204"));
    QCOMPARE(ledger["ahli"].toString(), QStringLiteral("MAT O'NEIL"));
    QCOMPARE(ledger["bank"].toString(), bankFlag);
    QCOMPARE(Money::fromDb(ledger["bakiakhir"]).toDb(), QStringLiteral("160"));
    const QVariantMap p = row(d.t.db(), QStringLiteral("select * from params"));
    QCOMPARE(p["akaunid_last"].toLongLong(), 57);
    QCOMPARE(p["noahlilast"].toString(), QStringLiteral("0000057"));
    // The params row now holds the numbers just used, so the next save takes 58 and 1205.
    QCOMPARE(p["last_seqno"].toLongLong(), 1204);

    // After a successful save the page is back in its entry state, ready for another household.
    verifyEntryState(d);
    QVERIFY(!d.enabled("e_catatan"));
    QCOMPARE(d.w("e_bandar")->text(), QStringLiteral("KAJANG"));
    QCOMPARE(d.w("e_poskod")->text(), QStringLiteral("43000"));
    // The chosen state is kept for the next household, as are the town and postcode.
    QCOMPARE(d.w<PopupComboBox>("ComboBox3")->currentText(), QStringLiteral("JOHOR"));
}

void TestNewHouseholdPage::saveRepeatsIcCheck_data()
{
    QTest::addColumn<QString>("ic");
    QTest::addColumn<QString>("message");
    QTest::newRow("shortened") << "850101-10-501"
                               << "Sila Semak No Kad Pengenalan.";
    QTest::newRow("a registered head")
        << HeadIc << "Rekod Ahli Ini Telah Ada..Sila Ke Menu Lain Untuk Selenggara.";
    QTest::newRow("a registered heir") << HeirIc << "Penama ini adalah waris ahli dalam sistem!";
    QTest::newRow("letters for the year")
        << "AB0312-10-5123"
        << "'AB' bukan tahun lahir yang sah: dua aksara pertama No Kad Pengenalan mesti nombor.";
}

void TestNewHouseholdPage::saveRepeatsIcCheck()
{
    QFETCH(QString, ic);
    QFETCH(QString, message);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    const QVariantMap before = row(d.t.db(), QStringLiteral("select * from params"));
    d.fillNewHead();
    QVERIFY(d.enabled("bt_saveahli"));
    // The IC field stays editable after the name field checked it.
    d.w("e_ic")->setText(ic);
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);

    QCOMPARE(d.messages.texts(), QStringList{message});
    // The two seeded members remain and no new head is added.
    QCOMPARE(count(d.t.db(), "ahli"), 2);
    QCOMPARE(count(d.t.db(), "akaun"), 0);
    QCOMPARE(count(d.t.db(), "transaksi"), 0);
    // The whole params row is unchanged, so a refused save takes no account or sequence number.
    QCOMPARE(row(d.t.db(), QStringLiteral("select * from params")), before);
    // Back to the locked entry state: what was typed for the other number is gone.
    QCOMPARE(d.w("e_ic")->text(), ic);
    QVERIFY(d.w("e_alamat")->text().isEmpty());
    for (const char *name : detailFields)
        QVERIFY2(!d.enabled(name), name);
    QVERIFY(!d.enabled("bt_saveahli"));
}

void TestNewHouseholdPage::failedSaveKeepsInputs()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    setCounters(d.t.db(), 56, 56, 1203);
    const QVariantMap before = row(d.t.db(), QStringLiteral("select * from params"));
    // Ledger inserts are made to fail; the ledger entry is written after the member and account
    // rows, so those must be rolled back.
    refuseInserts(d.t.db(), QStringLiteral("transaksi"));
    d.fillNewHead();
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);

    // The page's message, and a plain cause in place of the driver's text.
    QCOMPARE(d.messages.texts(), QStringList{"RALAT!..Gagal simpan rekod ahli baru..Sila hubungi Admin.\n" +
                                             Failure::databaseError()});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(count(d.t.db(), "ahli"), 2);
    QCOMPARE(count(d.t.db(), "akaun"), 0);
    QCOMPARE(count(d.t.db(), "transaksi"), 0);
    // The counters are rolled back with the rows, leaving params exactly as before.
    QCOMPARE(row(d.t.db(), QStringLiteral("select * from params")), before);
    QCOMPARE(d.w("e_ic")->text(), NewIc);
    QCOMPARE(d.w("e_nama")->text(), QStringLiteral("MAT O'NEIL"));
    QCOMPARE(d.w("e_alamat")->text(), QStringLiteral("LOT 12 KG BUKIT TAMBIRAH"));
    // The typed inputs stay, in upper case, and Simpan stays enabled so the clerk can try again.
    QVERIFY(d.enabled("bt_saveahli"));

    // Once the cause is gone the same inputs save, with the numbers the failed save had taken.
    acceptInserts(d.t.db(), QStringLiteral("transaksi"));
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);
    QCOMPARE(d.messages.last(), QStringLiteral("Rekod Ahli Baru Selamat Di Simpan..."));
    // The retry takes account 57 again, because the failed save consumed no number.
    QCOMPARE(row(d.t.db(), QStringLiteral("select id, noahli from akaun"))["id"].toLongLong(), 57);
}

void TestNewHouseholdPage::cancelReturnsToEntryState()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.fillNewHead();
    QTest::mouseClick(d.w<QCheckBox>("ck_bank"), Qt::LeftButton);
    QTest::mouseClick(d.w<QPushButton>("bt_cancelahli"), Qt::LeftButton);
    // A cancel leaves the same entry state as a save, and the ticked bank box is cleared.
    verifyEntryState(d);
    // Town and postcode keep their texts; the note stays enabled, empty.
    QCOMPARE(d.w("e_bandar")->text(), QStringLiteral("KAJANG"));
    QCOMPARE(d.w("e_poskod")->text(), QStringLiteral("43000"));
    QVERIFY(d.enabled("e_catatan"));
    QVERIFY(d.messages.texts().isEmpty());

    // A change of page runs the same handler by its name.
    d.fillNewHead();
    // The handler must be a slot or invokable method under this exact name, or the call returns
    // false and the check fails.
    QVERIFY(QMetaObject::invokeMethod(d.page, "bt_cancelahliClick"));
    verifyEntryState(d);
    QCOMPARE(count(d.t.db(), "akaun"), 0);
}

// Enter on the focused button presses it; afterwards no notice of the emptied state list may
// bring "Simpan" back, or a click would save a household with nothing typed.
void TestNewHouseholdPage::buttonsByKeyboardLeaveSaveDisabled_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("households");
    // Return and the keypad's Enter, which carries the keypad modifier, both press the focused
    // Simpan and save one household.
    QTest::newRow("Simpan by Return") << "bt_saveahli" << int(Qt::Key_Return) << 1;
    QTest::newRow("Simpan by the keypad's Enter") << "bt_saveahli" << int(Qt::Key_Enter) << 1;
    // Return on Batal discards the typed details and saves nothing.
    QTest::newRow("Batal by Return") << "bt_cancelahli" << int(Qt::Key_Return) << 0;
}

void TestNewHouseholdPage::buttonsByKeyboardLeaveSaveDisabled()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, households);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.fillNewHead();
    d.closeStateList(3);
    QVERIFY(d.enabled("bt_saveahli"));

    auto *pressed = d.w<QPushButton>(qPrintable(button));
    // Focus arrives by Tab, so the button takes keyboard presses as it would after the clerk
    // tabbed to it.
    pressed->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pressed, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTest::qWait(50); // a queued list notice would arrive now
    QCOMPARE(count(d.t.db(), "akaun"), households);
    QVERIFY(!d.enabled("bt_saveahli"));
    // The state list is disabled again, so none of its notices can re-enable Simpan.
    QVERIFY(!d.enabled("ComboBox3"));

    // Nor does leaving the page and coming back.
    d.page->hide();
    // Hiding and showing the page must not re-enable Simpan either.
    d.page->show();
    QTest::qWait(50);
    QVERIFY(!d.enabled("bt_saveahli"));
    QCOMPARE(count(d.t.db(), "transaksi"), households);
}

void TestNewHouseholdPage::nameRequiredAtSave_data()
{
    QTest::addColumn<QString>("nama");
    QTest::newRow("nothing typed") << "";
    // A name of blanks only counts as no name.
    QTest::newRow("blanks only") << "   ";
}

void TestNewHouseholdPage::nameRequiredAtSave()
{
    QFETCH(QString, nama);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    const QVariantMap before = row(d.t.db(), QStringLiteral("select * from params"));
    d.enterIc(NewIc);
    QTest::keyClicks(d.w("e_nama"), nama);
    QTest::keyClicks(d.w("e_alamat"), QStringLiteral("LOT 12"));
    d.closeStateList(3); // the list's rule enables "Simpan" whatever the name
    QVERIFY(d.enabled("bt_saveahli"));
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);

    // The name is checked at save, after the list has already enabled Simpan: only a message, and
    // nothing is written.
    QCOMPARE(d.messages.texts(), QStringList{"Sila masukkan NAMA."});
    QCOMPARE(count(d.t.db(), "akaun"), 0);
    QCOMPARE(count(d.t.db(), "transaksi"), 0);
    QCOMPARE(row(d.t.db(), QStringLiteral("select * from params")), before);
    // Focus goes to the name field, and the address already typed is kept.
    QCOMPARE(d.page->focusWidget(), d.w("e_nama"));
    QCOMPARE(d.w("e_alamat")->text(), QStringLiteral("LOT 12"));
}

// Choosing a state with the arrow keys on the closed list counts as closing the list once.
void TestNewHouseholdPage::stateChosenByKeyboard()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.enterIc(NewIc);
    QTest::keyClicks(d.w("e_nama"), QStringLiteral("ALI"));
    auto *states = d.w<PopupComboBox>("ComboBox3");
    QVERIFY(!d.enabled("bt_saveahli"));
    states->setFocus(Qt::TabFocusReason);
    QSignalSpy closed(states, &PopupComboBox::popupClosed);
    // Down on the closed list changes its choice and emits one popupClosed, which enables Simpan
    // as a click-chosen state would.
    QTest::keyClick(states, Qt::Key_Down);
    QCOMPARE(closed.count(), 1);
    QVERIFY(d.enabled("bt_saveahli"));
    // A reset that moves the choice itself is no choice of the clerk's.
    states->setCurrentIndex(2);
    states->setEnabled(false);
    // Waits long enough for any queued notice to arrive before counting.
    QTest::qWait(20);
    QCOMPARE(closed.count(), 1);
}

// The main window's status bar says which member number the new household got.
void TestNewHouseholdPage::memberNumberToldInStatusBar()
{
    Desk d(KHAIRAT_BACKEND());
    QMainWindow host;
    // The page becomes the main window's central widget so its status bar can show the message.
    host.setCentralWidget(d.page);
    // Takes the page back before the main window is destroyed; a main window deletes its central
    // widget, and the desk still owns the page.
    const auto giveBack = qScopeGuard([&] { host.takeCentralWidget(); });
    host.show();
    QApplication::setActiveWindow(&host);
    // The host window must be active, so focus moves within it as the typing helpers need.
    QVERIFY(QTest::qWaitForWindowActive(&host));
    d.fillNewHead();
    d.closeStateList(3);
    QTest::mouseClick(d.w<QPushButton>("bt_saveahli"), Qt::LeftButton);
    QCOMPARE(d.messages.texts(), QStringList{"Rekod Ahli Baru Selamat Di Simpan..."});
    const QString noahli = row(d.t.db(), QStringLiteral("select noahli from akaun"))["noahli"].toString();
    // The member number starts with K; the status bar must show the same number the database
    // holds.
    QVERIFY(noahli.startsWith(u'K'));
    QCOMPARE(host.statusBar()->currentMessage(), QStringLiteral("No ahli %1 didaftarkan.").arg(noahli));
}

QTEST_MAIN(TestNewHouseholdPage)
#include "tst_newhouseholdpage.moc"
