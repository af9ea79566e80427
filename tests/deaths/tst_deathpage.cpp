/*
 * Drives the death registration page the way a clerk would and checks what it shows and what it
 * writes, once per backend row from TestDatabase. addHouseholds seeds two households and the cash
 * figures: balance 1000, 1500 in, 500 out and last sequence 41. Desk builds the page on that data
 * at a fixed clock with a clerk logged in, and gives keyboard helpers for search, picking a new
 * head, filling burial details and saving. After each save or refusal the tests read the kematian,
 * transaksi, params, ahli and akaun rows, or compare a snapshot taken before, to prove nothing
 * changed. verifyResetState is the state the page must return to at start, after a save and after
 * cancel.
 */
#include "core/datetext.h"
#include "core/money.h"
#include "deaths/deathpage.h"
#include "deaths/deathstore.h"
#include "members/headliststore.h"
#include "members/registertestdata.h"
#include "support/loggedinwindow.h"
#include "support/pagedesk.h"
#include "ui/appcontext.h"
#include "ui/popupcombobox.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>
#include <memory>

using namespace registertest;

namespace {
// One household of three and a head living alone.
const QString HeadIc = QStringLiteral("700101-10-5000");
// Wife and child of the first head; both are stored with a null generation.
const QString WifeIc = QStringLiteral("720202-10-5002");
const QString ChildIc = QStringLiteral("A1234567"); // an old-style IC number, short enough for blanks
const QString AloneIc = QStringLiteral("600303-10-5003");
// Desk fixes its clock at 11:00 on this day, so a save stores year 2024, month 3 and this date.
const QDate Today(2024, 3, 15);

// headGenerasi sets only the first head's generation; the lone head is fixed at "2" so saves can
// prove his household untouched.
void addHouseholds(const Database &db, const QString &headGenerasi)
{
    const QString akaun =
        QStringLiteral("insert into akaun (id, iclink, noahli, notelefon, alamatrumah, bandar, "
                       "statuskeahlianid) values (?,?,?,?,?,?,?)");
    // Households 7 and 8; household 8 is marked TIDAK AKTIF, which a search for its head shows in
    // lb_m_st.
    db.exec(akaun, {7, HeadIc, "K0000007", "0123456789", "LOT 5 KG BARU", "KAJANG", "AKTIF"});
    db.exec(akaun, {8, AloneIc, "K0000008", "0199999999", "NO 9 JLN SATU", "BANGI", "TIDAK AKTIF"});
    const QString ahli =
        QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, generasi, "
                       "icketua) values (?,?,?,?,?,?)");
    // Each person's icketua points to his head, and the heads point to themselves.
    db.exec(ahli, {HeadIc, 7, "HJ OSMAN", "KETUA", headGenerasi, HeadIc});
    db.exec(ahli, {WifeIc, 7, "SITI AMINAH", "ISTERI", QVariant(), HeadIc});
    db.exec(ahli, {ChildIc, 7, "NUR'AIN", "ANAK", QVariant(), HeadIc});
    db.exec(ahli, {AloneIc, 8, "ALI SEORANG", "KETUA", "2", AloneIc});
    // Balance 1000 equals 1500 in minus 500 out, and last_seqno 41 makes the next ledger row 42; a
    // payout of 50 then gives a balance of 950 and 550 out.
    db.exec(
        QStringLiteral("update params set bakisemasa = ?, jumlahmasuk = ?, jumlahkeluar = ?, last_seqno = ?"),
        {"1000", "1500", "500", 41});
}

// Every row of the tables a registration touches, to tell that nothing changed.
QString snapshot(const Database &db)
{
    // Each row becomes its cells joined by '|' and rows are joined by newlines; ahli and akaun are
    // ordered by key, and the other tables are taken as returned.
    QStringList out;
    for (const char *sql : {"select * from ahli order by nokadpengenalan", "select * from akaun order by id",
                            "select * from kematian", "select * from transaksi", "select * from params"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(u'|');
        }
    }
    return out.join(u'\n');
}

// One desk: the page on a database with the two households, shown and active.
struct Desk : PageDesk<DeathPage> {
    // The households are added and the session set before the page is shown, so the page first
    // appears on complete data.
    explicit Desk(const QString &backend, const QString &headGenerasi = QStringLiteral("0"))
        : PageDesk(backend, QDateTime(Today, {11, 0}))
    {
        addHouseholds(t.db(), headGenerasi);
        context.session = clerkIn(2024, 3);
        showPage({900, 650});
    }

    // The new-head list, filled only when the person found is a head.
    PopupComboBox *heads() const { return w<PopupComboBox>("ComboBox4"); }

    // Types the IC number and presses "Cari" with the keyboard.
    void search(const QString &ic) const
    {
        // Select-all lets the typed IC replace the previous one, and an empty IC deletes it; Tab
        // moves focus off the field before Return is pressed on the focused button, as at a desk.
        w("Edit5")->setFocus();
        w("Edit5")->selectAll();
        if (ic.isEmpty())
            QTest::keyClick(w("Edit5"), Qt::Key_Delete);
        else
            QTest::keyClicks(w("Edit5"), ic);
        QTest::keyClick(w("Edit5"), Qt::Key_Tab);
        QTest::keyClick(w<QPushButton>("Button3"), Qt::Key_Return);
    }

    // Opens the new-head list and closes it on the entry of this IC number.
    void pickNewHead(const QString &ic) const
    {
        // findData matches the IC stored under IcRole, not the shown text; an IC not in the list
        // gives -1, which leaves nothing chosen.
        PopupComboBox *combo = heads();
        combo->showPopup();
        combo->setCurrentIndex(combo->findData(ic, HeadListStore::IcRole));
        combo->hidePopup();
        QCoreApplication::processEvents(); // the close is told once the choice is taken
    }

    void fillBurial(const QString &payout) const
    {
        // Clearing first keeps a second fill from adding to the first; plot and cemetery are typed
        // in lower case and the page stores them upper case.
        for (const char *name : {"Edit6", "Edit7", "Edit11"})
            w(name)->clear();
        QTest::keyClicks(w("Edit6"), QStringLiteral("a12"));
        QTest::keyClicks(w("Edit7"), QStringLiteral("kg baru"));
        QTest::keyClicks(w("Edit11"), payout);
    }

    void save() const { click("bt_sav_mati"); }

    // The item texts in list order, each as name, relationship and IC.
    QStringList entries() const
    {
        QStringList items;
        for (int i = 0; i < heads()->count(); ++i)
            items << heads()->itemText(i);
        return items;
    }
};

void verifyResetState(const Desk &d)
{
    // The labels about the person found must be empty.
    for (const char *name : {"Label50", "lb_m_almt", "lb_m_bdr", "lb_m_noahli", "Label66", "lb_m_st"})
        QVERIFY2(d.label(name).isEmpty(), name);
    for (const char *name : {"Edit6", "Edit7", "Edit11"})
        QVERIFY2(d.w(name)->text().isEmpty(), name);
    // The new-head list is off and empty, and save and cancel are off, until a search finds
    // someone.
    QVERIFY(!d.enabled("ComboBox4"));
    QCOMPARE(d.heads()->count(), 0);
    QVERIFY(!d.enabled("bt_sav_mati"));
    QVERIFY(!d.enabled("bt_btl_mati"));
    QVERIFY(d.enabled("Edit5"));
    // Focus sits in the IC field with its whole text selected, so the next typing replaces the
    // last IC; Label67 is left out here because a save keeps it.
    QCOMPARE(d.page->focusWidget(), d.w("Edit5"));
    QCOMPARE(d.w("Edit5")->selectedText(), d.w("Edit5")->text());
}
} // namespace

class TestDeathPage : public QObject {
    Q_OBJECT
private slots:
    // One row per backend; each test runs once for each, and KHAIRAT_BACKEND() reads the current
    // row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void startsInResetState();
    void search_data();
    void search();
    void searchForgetsThePreviousPerson();
    void saveRegistersDeath_data();
    void saveRegistersDeath();
    void payoutNotANumber_data();
    void payoutNotANumber();
    void payoutAboveZero_data();
    void payoutAboveZero();
    void payoutBeyondBalanceAnsweredNo();
    void failedSaveLeavesNothing_data();
    void failedSaveLeavesNothing();
    void clerkWorksWithTheKeyboard();
    void cancelAndPageChangeReset();
};

void TestDeathPage::startsInResetState()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_mati"));
    QCOMPARE(d.label("tc_mati_heading"), QStringLiteral("DAFTAR KEMATIAN"));
    QCOMPARE(d.w<QPushButton>("Button3")->text(), QStringLiteral("Cari"));
    QCOMPARE(d.w<QPushButton>("bt_btl_mati")->text(), QStringLiteral("BATAL!!!...."));
    QCOMPARE(d.w<QPushButton>("bt_sav_mati")->text(), QStringLiteral("KEMASKINI REKOD"));
    QStringList captions;
    for (QLabel *l : d.page->findChildren<QLabel *>())
        captions << l->text();
    for (const char *caption :
         {"NO KP AHLI/WARIS", "NAMA", "ALAMAT", "BANDAR", "NO AHLI", "STATUS AHLI", "NO TALIPON", "PERTALIAN",
          "LOT KUBUR", "PERKUBURAN", "JUMLAH SUMBANGAN KHAIRAT RM",
          "TUKAR STATUS KETUA RUMAH( Jika ketua rumah mati)", "KETUA RUMAH BARU"})
        QVERIFY2(captions.contains(QString::fromLatin1(caption)), caption);

    // The IC field takes 14 characters, which fits an IC number with its two dashes such as
    // 700101-10-5000; the payout field takes 7.
    const QList<std::pair<const char *, int>> lengths = {
        {"Edit5", 14}, {"Edit6", 7}, {"Edit7", 30}, {"Edit11", 7}};
    for (const auto &[name, length] : lengths)
        QCOMPARE(d.w(name)->maxLength(), length);
    // Only a hint to input methods; payoutNotANumber checks what the page accepts.
    QVERIFY(d.w("Edit11")->inputMethodHints() & Qt::ImhFormattedNumbersOnly);
    for (const char *name : {"Edit5", "Button3", "Edit6", "Edit7", "Edit11"})
        QVERIFY2(d.enabled(name), name);
    d.w("Edit5")->setFocus();
    verifyResetState(d);

    // Upper case for the burial plot and cemetery only.
    QTest::keyClicks(d.w("Edit7"), QStringLiteral("kg baru"));
    // The cemetery field turns typed text upper case; the IC field keeps lower case as typed.
    QCOMPARE(d.w("Edit7")->text(), QStringLiteral("KG BARU"));
    QTest::keyClicks(d.w("Edit5"), QStringLiteral("a1"));
    QCOMPARE(d.w("Edit5")->text(), QStringLiteral("a1"));

    // Tab order with everything enabled.
    for (const char *name : {"ComboBox4", "bt_sav_mati", "bt_btl_mati"})
        d.w<QWidget>(name)->setEnabled(true);
    // Walks the focus chain from the IC field, skipping widgets without tab focus such as labels,
    // and records the first eight names.
    QStringList order;
    QWidget *at = d.w("Edit5");
    for (int i = 0; i < 8; ++i, at = at->nextInFocusChain()) {
        while (!(at->focusPolicy() & Qt::TabFocus))
            at = at->nextInFocusChain();
        order << at->objectName();
    }
    QCOMPARE(order, QStringList({"Edit5", "Button3", "Edit6", "Edit7", "Edit11", "ComboBox4", "bt_sav_mati",
                                 "bt_btl_mati"}));
}

void TestDeathPage::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("nama");
    QTest::addColumn<QString>("pertalian");
    QTest::addColumn<QString>("noahli");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("alamat");
    QTest::addColumn<QStringList>("entries"); // the new-head list, for a head
    QTest::addColumn<bool>("savable");
    // An heir is shown as relationship to the head's name and can be saved at once, with no
    // new-head list.
    QTest::newRow("heir") << ChildIc << "NUR'AIN"
                          << "ANAK KEPADA HJ OSMAN"
                          << "K0000007"
                          << "AKTIF"
                          << "LOT 5 KG BARU" << QStringList() << true;
    // Blanks around the IC are trimmed before the lookup, so the same person is found.
    QTest::newRow("blanks around the IC number") << "  " + ChildIc + "  "
                                                 << "NUR'AIN"
                                                 << "ANAK KEPADA HJ OSMAN"
                                                 << "K0000007"
                                                 << "AKTIF"
                                                 << "LOT 5 KG BARU" << QStringList() << true;
    // Neither the deceased head nor anyone else appears more than once.
    QTest::newRow("head") << HeadIc << "HJ OSMAN"
                          << "KETUA KHAIRAT."
                          << "K0000007"
                          << "AKTIF"
                          << "LOT 5 KG BARU"
                          << QStringList{"SITI AMINAH | ISTERI / " + WifeIc, "NUR'AIN | ANAK / " + ChildIc}
                          << false;
    // A lone head gets the list turned on but empty, so he cannot be saved since nobody can take
    // over.
    QTest::newRow("head alone in his household") << AloneIc << "ALI SEORANG"
                                                 << "KETUA KHAIRAT."
                                                 << "K0000008"
                                                 << "TIDAK AKTIF"
                                                 << "NO 9 JLN SATU" << QStringList() << false;
}

void TestDeathPage::search()
{
    QFETCH(QString, typed);
    QFETCH(QString, nama);
    QFETCH(QString, pertalian);
    QFETCH(QString, noahli);
    QFETCH(QString, status);
    QFETCH(QString, alamat);
    QFETCH(QStringList, entries);
    QFETCH(bool, savable);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.search(typed);

    QVERIFY(d.messages.texts().isEmpty());
    QCOMPARE(d.label("Label50"), nama);
    QCOMPARE(d.label("Label67"), pertalian);
    QCOMPARE(d.label("lb_m_noahli"), noahli);
    QCOMPARE(d.label("lb_m_st"), status);
    // A head is told apart from an heir by the relationship label alone.
    const bool head = pertalian == QLatin1String("KETUA KHAIRAT.");
    QCOMPARE(d.label("lb_m_almt"), alamat);
    QVERIFY(d.enabled("bt_btl_mati"));
    QCOMPARE(d.enabled("bt_sav_mati"), savable);
    QCOMPARE(d.enabled("ComboBox4"), head);
    QCOMPARE(d.entries(), entries);
    // The list is filled, but the page chooses nobody on its own.
    QCOMPARE(d.heads()->currentIndex(), -1);
    // After a find, focus goes to the burial plot field.
    QCOMPARE(d.page->focusWidget(), d.w("Edit6"));

    if (head) {
        // Closing the list without a choice changes nothing; a choice makes the page savable.
        d.heads()->showPopup();
        d.heads()->hidePopup();
        QCoreApplication::processEvents();
        QVERIFY(!d.enabled("bt_sav_mati"));
        // The lone head has no entry to pick, so only heads with someone to take over reach the
        // savable state.
        if (!entries.isEmpty()) {
            d.pickNewHead(WifeIc);
            QVERIFY(d.enabled("bt_sav_mati"));
        }
    }
}

void TestDeathPage::searchForgetsThePreviousPerson()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.search(HeadIc);
    d.pickNewHead(WifeIc);
    // Everything is in place for a save before the next search.
    d.fillBurial(QStringLiteral("50"));
    QVERIFY(d.enabled("bt_sav_mati"));

    // Nobody: the person, the new head and what was shown of them are gone.
    d.search(QStringLiteral("999999-99-9999"));
    // An IC nobody holds shows one message and clears everything about the earlier person.
    QCOMPARE(d.messages.texts(), QStringList{"Tiada Ahli Khairat NO KP Ini..."});
    for (const char *name :
         {"Label50", "lb_m_almt", "lb_m_bdr", "lb_m_noahli", "Label66", "lb_m_st", "Label67"})
        QVERIFY2(d.label(name).isEmpty(), name);
    QVERIFY(!d.enabled("bt_sav_mati"));
    QVERIFY(!d.enabled("ComboBox4"));
    QCOMPARE(d.heads()->count(), 0);
    QCOMPARE(d.page->focusWidget(), d.w("Edit5"));
    // Even pressed by a handler, the save has nobody to act on.
    QVERIFY(QMetaObject::invokeMethod(d.page, "bt_sav_matiClick"));
    // Nothing was registered and all four people are still there.
    QCOMPARE(count(d.t.db(), "kematian"), 0);
    QCOMPARE(count(d.t.db(), "ahli"), 4);

    // The same head again: the new head picked before is forgotten until picked again.
    d.search(HeadIc);
    // The old choice of new head does not come back with the head.
    QVERIFY(!d.enabled("bt_sav_mati"));
    QVERIFY(QMetaObject::invokeMethod(d.page, "bt_sav_matiClick"));
    QCOMPARE(count(d.t.db(), "kematian"), 0);

    // An heir after a head: the head's list is gone.
    d.search(WifeIc);
    QCOMPARE(d.heads()->count(), 0);
    QVERIFY(!d.enabled("ComboBox4"));
    // The wife as heir is savable without any list.
    QVERIFY(d.enabled("bt_sav_mati"));
    QCOMPARE(d.label("Label67"), QStringLiteral("ISTERI KEPADA HJ OSMAN"));
}

void TestDeathPage::saveRegistersDeath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("newHead");
    QTest::addColumn<QString>("headGenerasi");
    QTest::addColumn<QString>("payout");
    QTest::addColumn<QString>("generasi");
    // How kematian stores the payout, padded to three integer digits with two decimals: 50 gives
    // "050.00", 12.5 gives "012.50" and 1234.5 gives "1234.50".
    QTest::addColumn<QString>("jumKhairat");
    QTest::addColumn<QString>("keluar");
    // The cash after the payout, from 1000: 1000 - 50 = 950 and 1000 - 1234.5 = -234.5;
    // jumlahkeluar is 500 plus the payout, such as 550 or 1734.5.
    QTest::addColumn<QString>("bakiakhir");
    QTest::addColumn<QString>("jumlahkeluar");
    QTest::newRow("heir with empty generation, head of generation 3") << ChildIc << ""
                                                                      << "3"
                                                                      << "50"
                                                                      << "1"
                                                                      << "050.00"
                                                                      << "50"
                                                                      << "950"
                                                                      << "550";
    QTest::newRow("heir typed with blanks around") << " " + ChildIc + "  "
                                                   << ""
                                                   << "0"
                                                   << "500"
                                                   << "1"
                                                   << "500.00"
                                                   << "500"
                                                   << "500"
                                                   << "1000";
    // A head of generation 0 succeeded gives generation 1, and one of generation 4 gives 5; the
    // heir rows give 1 with the head at 3 or at 0.
    QTest::newRow("head of generation 0 succeeded by his wife") << HeadIc << WifeIc << "0"
                                                                << "1234.5"
                                                                << "1"
                                                                << "1234.50"
                                                                << "1234.5"
                                                                << "-234.5"
                                                                << "1734.5";
    QTest::newRow("head of generation 4 succeeded by his child") << HeadIc << ChildIc << "4"
                                                                 << "12.5"
                                                                 << "5"
                                                                 << "012.50"
                                                                 << "12.5"
                                                                 << "987.5"
                                                                 << "512.5";
}

void TestDeathPage::saveRegistersDeath()
{
    QFETCH(QString, typed);
    QFETCH(QString, newHead);
    QFETCH(QString, headGenerasi);
    QFETCH(QString, payout);
    QFETCH(QString, generasi);
    QFETCH(QString, jumKhairat);
    QFETCH(QString, keluar);
    QFETCH(QString, bakiakhir);
    QFETCH(QString, jumlahkeluar);
    Desk d(KHAIRAT_BACKEND(), headGenerasi);
    QVERIFY(d.active);
    const Database &db = d.t.db();
    // Rows are keyed by the trimmed IC, whatever blanks were typed.
    const QString deadIc = typed.trimmed();
    // Read before the save, since the save deletes this person's ahli row and the deceased's name
    // is checked against it.
    const QVariantMap deceased =
        row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {deadIc});
    d.search(typed);
    if (!newHead.isEmpty())
        d.pickNewHead(newHead);
    d.fillBurial(payout);
    d.save();

    // A payout beyond the cash asks first (answered Ya here).
    QStringList told{"Rekod Kematian Selamat Dikemaskini..."};
    // A negative result means the confirmation is recorded before the success message.
    if (bakiakhir.startsWith(u'-'))
        told.prepend(QStringLiteral("Baki tunai akan menjadi negatif. Teruskan?"));
    QCOMPARE(d.messages.texts(), told);
    QCOMPARE(count(db, "kematian"), 1);
    const QVariantMap k = row(db, QStringLiteral("select * from kematian"));
    QCOMPARE(k["icmati"].toString(), deadIc);
    // Every deceased in these rows belongs to household 7.
    QCOMPARE(k["akaunid"].toString(), QStringLiteral("7"));
    QCOMPARE(k["nama"].toString(), deceased["nama"].toString());
    QCOMPARE(k["lotkubor"].toString(), QStringLiteral("A12"));
    QCOMPARE(k["perkuburan"].toString(), QStringLiteral("KG BARU"));
    QCOMPARE(k["tahunmati"].toString(), QStringLiteral("2024"));
    QCOMPARE(k["tarikhmati"].toString(), DateText::shortDate(Today));
    QCOMPARE(k["generasi"].toString(), generasi);
    QCOMPARE(k["bulan"].toString(), QStringLiteral("3"));
    QCOMPARE(k["jum_khairat"].toString(), jumKhairat);
    // The deceased is removed from the members.
    QVERIFY(row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {deadIc}).isEmpty());

    const QVariantMap ledger = row(db, QStringLiteral("select * from transaksi"));
    QCOMPARE(count(db, "transaksi"), 1);
    // The ledger stores the sequence as six padded digits: 41 + 1 gives "000042", and
    // params.last_seqno becomes 42.
    QCOMPARE(ledger["seqno"].toString(), QStringLiteral("000042"));
    QCOMPARE(ledger["tarikh"].toString(), QStringLiteral("2024-03-15"));
    QCOMPARE(ledger["kod"].toString(), QStringLiteral("SKRT"));
    QCOMPARE(ledger["keterangan"].toString(), QStringLiteral("SUMBANGAN KHAIRAT KEMATIAN"));
    QCOMPARE(Money::fromDb(ledger["bakiawal"]).toDb(), QStringLiteral("1000"));
    QCOMPARE(Money::fromDb(ledger["keluar"]).toDb(), keluar);
    // A death is money out: keluar holds the payout, masuk stays null, and bakiawal is the balance
    // before it.
    QVERIFY(ledger["masuk"].isNull());
    QCOMPARE(Money::fromDb(ledger["bakiakhir"]).toDb(), bakiakhir);
    QCOMPARE(ledger["usr"].toString(), QStringLiteral("AMINAH SETIAUSAHA"));
    QCOMPARE(ledger["bulan"].toString(), QStringLiteral("3"));
    QCOMPARE(ledger["tahun"].toString(), QStringLiteral("2024"));
    QVERIFY(ledger["ahli"].isNull());
    QVERIFY(ledger["bank"].isNull());
    const QVariantMap p = row(db, QStringLiteral("select * from params"));
    QCOMPARE(Money::fromDb(p["bakisemasa"]).toDb(), bakiakhir);
    QCOMPARE(Money::fromDb(p["jumlahkeluar"]).toDb(), jumlahkeluar);
    // Money in is untouched by a death.
    QCOMPARE(Money::fromDb(p["jumlahmasuk"]).toDb(), QStringLiteral("1500"));
    QCOMPARE(p["last_seqno"].toLongLong(), 42);

    const QVariantMap akaun = row(db, QStringLiteral("select * from akaun where id = 7"));
    // An heir's death leaves the head as head of household 7, and 4 people less the deceased
    // leaves 3.
    if (newHead.isEmpty()) {
        // The head takes the heir's generation number; the household stays his.
        const QVariantMap head =
            row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {HeadIc});
        QCOMPARE(head["generasi"].toString(), generasi);
        QCOMPARE(head["pertalianid"].toString(), QStringLiteral("KETUA"));
        QCOMPARE(akaun["iclink"].toString(), HeadIc);
        QCOMPARE(count(db, "ahli"), 3);
    } else {
        // On a head's death the chosen person becomes KETUA with the new generation and today's
        // transfer date, and the household's account moves to him.
        const QVariantMap heir =
            row(db, QStringLiteral("select * from ahli where nokadpengenalan = ?"), {newHead});
        QCOMPARE(heir["pertalianid"].toString(), QStringLiteral("KETUA"));
        QCOMPARE(heir["generasi"].toString(), generasi);
        QCOMPARE(heir["trkpindahmilik"].toString(), DateText::shortDate(Today));
        QCOMPARE(akaun["iclink"].toString(), newHead);
        // Both people left in household 7, the new head among them, must now point to the new
        // head; 3 less the deceased leaves 2.
        QSqlQuery q = db.exec(QStringLiteral("select icketua from ahli where akaunid = 7"));
        int persons = 0;
        while (q.next()) {
            QCOMPARE(q.value(0).toString(), newHead);
            ++persons;
        }
        QCOMPARE(persons, 2);
        // The other person keeps his relationship.
        const QString other = newHead == WifeIc ? ChildIc : WifeIc;
        QCOMPARE(row(db, QStringLiteral("select pertalianid from ahli where nokadpengenalan = ?"),
                     {other})["pertalianid"]
                     .toString(),
                 other == WifeIc ? QStringLiteral("ISTERI") : QStringLiteral("ANAK"));
    }
    // The other household is untouched.
    QCOMPARE(row(db, QStringLiteral("select * from akaun where id = 8"))["iclink"].toString(), AloneIc);
    QCOMPARE(
        row(db, QStringLiteral("select generasi from ahli where nokadpengenalan = ?"), {AloneIc})["generasi"]
            .toString(),
        QStringLiteral("2"));

    // Back to the reset state: the IC number stays for the next search, the relationship too.
    QCOMPARE(d.w("Edit5")->text(), typed);
    QVERIFY(!d.label("Label67").isEmpty());
    verifyResetState(d);
}

void TestDeathPage::payoutNotANumber_data()
{
    QTest::addColumn<QString>("payout");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "50RM";
    // Only digits with a single decimal point are accepted; commas of either kind are refused.
    QTest::newRow("two decimal points") << "1.2.3";
    QTest::newRow("decimal comma") << "500,00";
    QTest::newRow("grouping comma") << "1,000";
}

void TestDeathPage::payoutNotANumber()
{
    QFETCH(QString, payout);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    // Taken before the search, so the search must write nothing either.
    const QString before = snapshot(d.t.db());
    d.search(ChildIc);
    d.fillBurial(payout);
    d.save();

    QCOMPARE(d.messages.texts(), QStringList{"Masukkan nilai sumbangan dgn betul num 0 hingga 9"});
    QCOMPARE(snapshot(d.t.db()), before);
    // The inputs stay as typed so the clerk can correct them.
    QCOMPARE(d.w("Edit11")->text(), payout);
    QCOMPARE(d.label("Label50"), QStringLiteral("NUR'AIN"));
    QVERIFY(d.enabled("bt_sav_mati"));
}

void TestDeathPage::payoutAboveZero_data()
{
    QTest::addColumn<QString>("payout");
    // These parse as numbers but meet a separate rule.
    QTest::newRow("zero") << "0";
    QTest::newRow("zero with decimals") << "0.00";
    QTest::newRow("negative") << "-50";
}

void TestDeathPage::payoutAboveZero()
{
    QFETCH(QString, payout);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    const QString before = snapshot(d.t.db());
    d.search(ChildIc);
    d.fillBurial(payout);
    d.save();

    QCOMPARE(d.messages.texts(), QStringList{"Jumlah RM mesti lebih daripada 0."});
    QCOMPARE(snapshot(d.t.db()), before);
    QCOMPARE(d.w("Edit11")->text(), payout);
    QVERIFY(d.enabled("bt_sav_mati"));
}

// The cash holds 1000: a payout of 1234.50 asks, and "Tidak" registers nothing.
void TestDeathPage::payoutBeyondBalanceAnsweredNo()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    const QString before = snapshot(d.t.db());
    d.search(ChildIc);
    d.fillBurial(QStringLiteral("1234.5"));
    // The one confirmation is answered No.
    d.messages.scriptAnswers({false});
    d.save();

    QCOMPARE(d.messages.texts(), QStringList{"Baki tunai akan menjadi negatif. Teruskan?"});
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Confirm);
    QCOMPARE(snapshot(d.t.db()), before);
    QCOMPARE(d.label("Label50"), QStringLiteral("NUR'AIN"));
    QVERIFY(d.enabled("bt_sav_mati"));
}

void TestDeathPage::failedSaveLeavesNothing_data()
{
    QTest::addColumn<QString>("deceased");
    QTest::addColumn<QString>("newHead");
    QTest::addColumn<QString>("breakage"); // what goes wrong between the search and the save
    QTest::addColumn<QString>("cause");    // a part of the cause shown under the page's message
    // An empty cause matches any text with contains, so for the ledger rows only the page's fixed
    // opening line is checked.
    QTest::newRow("ledger refuses the row, heir") << ChildIc << ""
                                                  << "ledger"
                                                  << "";
    QTest::newRow("ledger refuses the row, head") << HeadIc << WifeIc << "ledger"
                                                  << "";
    QTest::newRow("registered at another desk meanwhile") << ChildIc << ""
                                                          << "registered"
                                                          << "tiada lagi";
    // The cause must name the new head's IC once she belongs to household 8.
    QTest::newRow("new head moved to another household") << HeadIc << WifeIc << "moved" << WifeIc;
    QTest::newRow("heir made head elsewhere") << WifeIc << ""
                                              << "promoted"
                                              << "berubah";
    QTest::newRow("generation not an integer") << ChildIc << ""
                                               << "generasi"
                                               << "X1";
}

void TestDeathPage::failedSaveLeavesNothing()
{
    QFETCH(QString, deceased);
    QFETCH(QString, newHead);
    QFETCH(QString, breakage);
    QFETCH(QString, cause);
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    const Database &db = d.t.db();
    d.search(deceased);
    if (!newHead.isEmpty())
        d.pickNewHead(newHead);
    d.fillBurial(QStringLiteral("50"));

    // A second connection to the same database stands for another desk; the guard closes it
    // however the test leaves, a failed check included.
    Database other = d.t.openAnother(QStringLiteral("other_desk"));
    const auto closeOther = qScopeGuard([&other] { other.close(); });
    if (breakage == QLatin1String("ledger")) {
        // Only the desk's own connection is made to refuse ledger rows.
        refuseInserts(db, QStringLiteral("transaksi"));
    } else if (breakage == QLatin1String("registered")) {
        // The other desk registers the same death first, through the store and not the page.
        const std::optional<DeathStore::Found> found = DeathStore(other).find(deceased);
        QVERIFY(found);
        DeathStore::Registration r;
        r.deceased = found->person;
        r.payout = Money::fromWhole(50);
        QVERIFY(DeathStore(other).registerDeath(r, clerkIn(2024, 3)).committed);
    } else if (breakage == QLatin1String("moved")) {
        // Moves the chosen new head under the lone head of household 8.
        other.exec(QStringLiteral("update ahli set akaunid = 8, icketua = ? where nokadpengenalan = ?"),
                   {AloneIc, newHead});
    } else if (breakage == QLatin1String("promoted")) {
        other.exec(QStringLiteral("update ahli set pertalianid = 'KETUA' where nokadpengenalan = ?"),
                   {deceased});
    } else if (breakage == QLatin1String("generasi")) {
        // A society's older database may keep the generation as text.
        if (d.t.isMysql())
            other.exec(QStringLiteral("alter table ahli modify generasi varchar(10) null"));
        other.exec(QStringLiteral("update ahli set generasi = 'X1' where nokadpengenalan = ?"), {deceased});
    }
    // Taken after the breakage, so the breakage is part of the baseline and the failed save must
    // add nothing to it.
    const QString before = snapshot(db);
    d.save();

    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    const QString shown = d.messages.last();
    QVERIFY2(shown.startsWith(QLatin1String("RALAT!..gagal kemaskini kematian..sila hubungi Admin..\n")),
             qPrintable(shown));
    QVERIFY2(shown.contains(cause), qPrintable(shown));
    QCOMPARE(snapshot(db), before);
    // The failed save leaves no transaction open on the desk's connection.
    QVERIFY(d.t.autoCommitOn());
    // The page keeps its contents.
    QCOMPARE(d.w("Edit6")->text(), QStringLiteral("A12"));
    QCOMPARE(d.w("Edit11")->text(), QStringLiteral("50"));
    QVERIFY(!d.label("Label50").isEmpty());
    QVERIFY(d.enabled("bt_sav_mati"));

    // A refused ledger row used no sequence number, so the retry still gets 000042.
    if (breakage == QLatin1String("ledger")) {
        // Once the cause is gone the same inputs save.
        acceptInserts(db, QStringLiteral("transaksi"));
        d.messages.clear();
        d.save();
        QCOMPARE(d.messages.texts(), QStringList{"Rekod Kematian Selamat Dikemaskini..."});
        QCOMPARE(count(db, "kematian"), 1);
        QCOMPARE(row(db, QStringLiteral("select seqno from transaksi"))["seqno"].toString(),
                 QStringLiteral("000042"));
    }
}

void TestDeathPage::clerkWorksWithTheKeyboard()
{
    Desk d(KHAIRAT_BACKEND());
    QVERIFY(d.active);
    d.search(HeadIc);
    // From the plot field, Tab goes through cemetery and payout to the new-head list.
    QCOMPARE(d.page->focusWidget(), d.w("Edit6"));
    QTest::keyClicks(d.w("Edit6"), QStringLiteral("b7"));
    QTest::keyClick(d.w("Edit6"), Qt::Key_Tab);
    QTest::keyClicks(d.w("Edit7"), QStringLiteral("tanah perkuburan islam"));
    QTest::keyClick(d.w("Edit7"), Qt::Key_Tab);
    QTest::keyClicks(d.w("Edit11"), QStringLiteral("300"));
    QTest::keyClick(d.w("Edit11"), Qt::Key_Tab);
    QCOMPARE(d.page->focusWidget(), d.heads());
    // The arrow key on the closed list chooses its first entry, the wife.
    QTest::keyClick(d.heads(), Qt::Key_Down);
    QVERIFY(d.enabled("bt_sav_mati"));
    QTest::keyClick(d.heads(), Qt::Key_Tab);
    QCOMPARE(d.page->focusWidget(), d.w<QPushButton>("bt_sav_mati"));
    // Return on the focused save button saves, as a click would.
    QTest::keyClick(d.w<QPushButton>("bt_sav_mati"), Qt::Key_Return);

    QCOMPARE(d.messages.texts(), QStringList{"Rekod Kematian Selamat Dikemaskini..."});
    const QVariantMap k = row(d.t.db(), QStringLiteral("select * from kematian"));
    QCOMPARE(k["lotkubor"].toString(), QStringLiteral("B7"));
    QCOMPARE(k["perkuburan"].toString(), QStringLiteral("TANAH PERKUBURAN ISLAM"));
    // A whole payout of 300 is stored as "300.00".
    QCOMPARE(k["jum_khairat"].toString(), QStringLiteral("300.00"));
    // The first list entry was the wife, so the household now follows her IC.
    QCOMPARE(row(d.t.db(), QStringLiteral("select iclink from akaun where id = 7"))["iclink"].toString(),
             WifeIc);
    verifyResetState(d);
}

void TestDeathPage::cancelAndPageChangeReset()
{
    // The clock is held for the whole window, not only the page.
    TestClock clock(QDateTime(Today, QTime(9, 0)));
    LoggedInWindow desk(KHAIRAT_BACKEND(), QStringLiteral("1"));
    // Added after the window is built but before the page is opened, so the page searches this
    // data.
    addHouseholds(desk.db(), QStringLiteral("0"));
    MainWindow &window = desk.window();
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The menu action opens the death page; it is found by its object name.
    window.findChild<QAction *>(QStringLiteral("MenuItem13"))->trigger();
    QWidget *page = window.pages()->currentWidget();
    QCOMPARE(page->objectName(), QStringLiteral("tc_mati"));
    auto *edit5 = page->findChild<QLineEdit *>(QStringLiteral("Edit5"));
    auto *combo = page->findChild<PopupComboBox *>(QStringLiteral("ComboBox4"));
    // Fills by setText and clicks, not keystrokes; index 0 picks the first entry, the wife, which
    // turns save on.
    const auto fill = [&] {
        edit5->setText(HeadIc);
        page->findChild<QPushButton *>(QStringLiteral("Button3"))->click();
        combo->showPopup();
        combo->setCurrentIndex(0);
        combo->hidePopup();
        QCoreApplication::processEvents();
        page->findChild<QLineEdit *>(QStringLiteral("Edit11"))->setText(QStringLiteral("50"));
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("bt_sav_mati"))->isEnabled());
    };
    // Unlike verifyResetState, the IC and the head's relationship label stay, and the plot and
    // cemetery fields are not checked.
    const auto verifyReset = [&] {
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("Label50"))->text().isEmpty());
        QVERIFY(page->findChild<QLineEdit *>(QStringLiteral("Edit11"))->text().isEmpty());
        QCOMPARE(combo->count(), 0);
        QVERIFY(!combo->isEnabled());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("bt_sav_mati"))->isEnabled());
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("bt_btl_mati"))->isEnabled());
        QCOMPARE(edit5->text(), HeadIc);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("Label67"))->text(),
                 QStringLiteral("KETUA KHAIRAT."));
    };

    fill();
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("bt_btl_mati")), Qt::LeftButton);
    verifyReset();
    QCOMPARE(window.focusWidget(), edit5);
    // After cancel the IC is selected whole, ready to be typed over.
    QCOMPARE(edit5->selectedText(), HeadIc);

    // Leaving the page and coming back finds it reset, and nothing was written.
    fill();
    // One action leaves for another page and the other comes back to the same page widget, which
    // must be reset on return.
    window.findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
    QVERIFY(window.pages()->currentWidget() != page);
    window.findChild<QAction *>(QStringLiteral("Rectangle12"))->trigger();
    QCOMPARE(window.pages()->currentWidget(), page);
    verifyReset();
    // Leaving the page wrote no death and raised no message.
    QCOMPARE(count(desk.db(), "kematian"), 0);
    QVERIFY(desk.messages().texts().isEmpty());
}

QTEST_MAIN(TestDeathPage)
#include "tst_deathpage.moc"
