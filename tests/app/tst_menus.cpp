/*
 * Drives a MainWindow through its menu bar and tool bar at each user level and checks what each
 * entry does. A Desk builds the window on a register of two households, logged in at one level.
 * makeStale marks every control an entry may prepare with stale content, and prepared then names
 * the controls an entry rewrote and flags any it rewrote wrongly. entryByLevel runs each row of
 * entryCases twice: once by triggering the action and once by calling its handler slot directly,
 * so the disabled state and the handler's own level check are tested apart. The reset tests swap
 * three pages for ResetRecorder widgets that log which cancel handlers a change of page runs.
 */
#include "ui/appcontext.h"
#include "app/mainwindow.h"
#include "core/datetext.h"
#include "members/headliststore.h"
#include "support/recordingmessageservice.h"
#include "reports/savefilechooser.h"
#include "support/testclock.h"
#include "support/testdatabase.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <map>
#include <memory>

// Menu entries and tool-bar buttons: who gets through, which page they show, what they prepare
// there, and the resets a change of page runs.
class TestMenus : public QObject {
    Q_OBJECT
private slots:
    // Global data rows: every test function below runs once for each row this adds, and
    // KHAIRAT_BACKEND() names the backend of the current row.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    // The PDF export's save dialog is cancelled: no dialog waits for an answer.
    void initTestCase()
    {
        // Set once for the whole run, so every export in every test gets the empty path back.
        SaveFileChooser::setChooser([](QWidget *, const QString &) { return QString(); });
    }
    void menuTreeAsDesigned();
    void toolBarAsDesigned();
    void entryByLevel_data();
    // One row per entry and per level from 0 to 4, built by entryByLevel_data from entryCases.
    void entryByLevel();
    void reselectingShownPage_data();
    void reselectingShownPage();
    // A refused entry must leave the current page, its search controls and every page's reset
    // untouched.
    void refusalKeepsPageWithoutReset();
    // Destroys the shared registers once every row of every backend has run.
    void cleanupTestCase() { m_registers.clear(); }

private:
    // The entries only read the register: one per backend serves every row.
    const TestDatabase &sharedRegister(const QString &backend);
    // Keyed by backend name. sharedRegister fills it lazily, and it owns each register until
    // cleanupTestCase.
    std::map<QString, std::unique_ptr<TestDatabase>> m_registers;
};


namespace {
// The date the tests set TestClock to. prepared expects prepared date fields and the l_trk label
// to show it.
const QDate today(2031, 3, 4);
// A date no entry sets, so a date field still holding it has not been touched.
const QDate stale(2001, 1, 1);
// The only item makeStale leaves in a head list. A list that still holds just this item was not
// refilled.
const QString staleHead = QStringLiteral("STALE");

// Adds one active account and one member who is his own head (pertalianid KETUA, icketua equal to
// his own IC), so every head list should offer him.
void addHead(const Database &db, const QString &ic, int akaunid, const QString &nama)
{
    db.exec(QStringLiteral("insert into akaun (id, iclink, statuskeahlianid) values (?, ?, ?)"),
            {akaunid, ic, QStringLiteral("AKTIF")});
    db.exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                           "values (?, ?, ?, ?, ?)"),
            {ic, akaunid, nama, QStringLiteral("KETUA"), ic});
}

// A register of two households.
std::unique_ptr<TestDatabase> twoHouseholds(const QString &backend)
{
    auto t = std::make_unique<TestDatabase>(backend);
    // BAKAR is inserted first with account 2, yet prepared expects 800101-10-1234 (ABU) as item 0.
    // A list that simply follows insertion order therefore fails.
    addHead(t->db(), QStringLiteral("750505-10-5555"), 2, QStringLiteral("BAKAR BIN ALI"));
    addHead(t->db(), QStringLiteral("800101-10-1234"), 1, QStringLiteral("ABU BIN AHMAD"));
    return t;
}

// A main window on a register of two households, logged in at a level.
struct Desk {
    // Owns a fresh register. Use this form where a test alters the window's pages or the data.
    Desk(const QString &backend, const QString &level) : own(twoHouseholds(backend)) { open(own->db(), level); }
    // Borrows a register that must outlive this Desk; own stays null.
    Desk(const TestDatabase &shared, const QString &level) { open(shared.db(), level); }

    void open(const Database &db, const QString &level)
    {
        context.db = db;
        context.messages = &messages;
        context.session.userLevel = level;
        // The export button writes a workbook: into a folder of the test's own, opened by nobody.
        context.settings.outputFolder = outputs.path();
        context.settings.exportOpenAfter = false;
        window = std::make_unique<MainWindow>(context);
        // The enabled states that entryByLevel and the tree tests compare are the ones this call
        // sets for the level. An empty level gives the states for no level.
        window->enableEntriesForLevel(level);
    }

    // Returns null when no action has that object name; callers check with QVERIFY.
    QAction *action(const QString &name) const { return window->findChild<QAction *>(name); }
    int page() const { return window->pages()->currentIndex(); }
    template <class T> T *control(const char *name) const
    {
        // Searches the page stack recursively, so controls are still found after putRecorder moves
        // them under a ResetRecorder.
        return window->pages()->findChild<T *>(QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order. The window therefore goes before the context, the
    // message service, the output folder and the register it uses.
    std::unique_ptr<TestDatabase> own;
    QTemporaryDir outputs;
    RecordingMessageService messages;
    AppContext context;
    std::unique_ptr<MainWindow> window;
};

// The controls the entries prepare, and what each holds before an entry touched it.
const char *const headLists[] = {"cb_ketua", "cb_ubah", "cb_status", "c_icketua", "cbox_ketua"};
const char *const dateFields[] = {"dt_terima", "DateEdit2", "Datedari", "datehingga"};

// Leaves three kinds of marker for prepared to look for: each head list holds only staleHead, each
// date field holds stale, and l_trk shows "-".
void makeStale(const Desk &d)
{
    for (const char *name : headLists) {
        auto *combo = d.control<QComboBox>(name);
        QVERIFY2(combo, name);
        combo->clear();
        combo->addItem(staleHead);
    }
    for (const char *name : dateFields) {
        // QDateTimeEdit is the common base of QDateEdit, so one look-up covers every date field.
        auto *edit = d.control<QDateTimeEdit>(name);
        QVERIFY2(edit, name);
        edit->setDate(stale);
    }
    QVERIFY(d.control<QLabel>("l_trk"));
    d.control<QLabel>("l_trk")->setText(QStringLiteral("-"));
}

// Names of the controls that no longer hold their stale content; each must hold what its entry
// prepares: every head of the register, nothing chosen, or today.
QStringList prepared(const Desk &d)
{
    QStringList names;
    for (const char *name : headLists) {
        auto *combo = d.control<QComboBox>(name);
        // Still holding only the marker means the entry never touched this list.
        if (combo->count() == 1 && combo->itemText(0) == staleHead)
            continue;
        names << QString::fromLatin1(name);
        // A prepared list holds exactly the two heads, has no current item, and has ABU's IC as
        // item 0. Otherwise "(wrong list)" follows the name, so the comparison fails and shows
        // which list. For example, a correct MenuItem7 yields {"cb_ketua"}, while one that left an
        // item chosen yields {"cb_ketua", "(wrong list)"}.
        if (combo->count() != 2 || combo->currentIndex() != -1 ||
            combo->itemData(0, HeadListStore::IcRole).toString() != QLatin1String("800101-10-1234"))
            names << QStringLiteral("(wrong list)");
    }
    for (const char *name : dateFields) {
        const QDate date = d.control<QDateTimeEdit>(name)->date();
        if (date == stale)
            continue;
        names << QString::fromLatin1(name);
        // Any date other than stale counts as prepared, and it must be today, the date of
        // TestClock.
        if (date != today)
            names << QStringLiteral("(wrong date)");
    }
    const QString trk = d.control<QLabel>("l_trk")->text();
    if (trk != QLatin1String("-")) {
        names << QStringLiteral("l_trk");
        // The label counts as prepared once it no longer shows "-", and it must then show today in
        // DateText's short form.
        if (trk != DateText::shortDate(today))
            names << QStringLiteral("(wrong label)");
    }
    return names;
}

// One menu entry or tool-bar button with its level rules. Level sets are strings of digits, and a
// level belongs to a set when its digit appears in the string.
struct EntryCase {
    const char *entry;
    const char *letThrough; // levels the handler lets through
    // The text of the single information message a refusing handler shows. It is empty when the
    // handler lets every level through.
    const char *refusal;
    int page; // -1: no page (a report or the export)
    // The exact list prepared() must return after the entry runs, in headLists then dateFields
    // then l_trk order.
    QStringList prepares;
    const char *enabledFor; // levels for which the entry is enabled after login
};

// Every level the tests use, 0 to 4.
constexpr const char *all = "01234";

QList<EntryCase> entryCases()
{
    using MW = MainWindow;
    const char *notAllowed = "Ekses menu tidak dibenarkan";
    const char *notAllowedDot = "Ekses menu tidak dibenarkan.";
    // Example: MenuItem3 lets "01" through but is enabled only for "13". Level 1 reaches
    // tc_adduser. Level 3 is enabled but refused with the message. Level 0 is disabled, so
    // triggering it does nothing, yet its handler lets it through when called directly.
    return {
        // Menu.
        {"MenuItem3", "01", "Anda tiada hak ekses menu ini..", MW::tc_adduser, {}, "13"},
        {"MenuItem6", "0124", notAllowed, MW::tc_ahlibaru, {}, all},
        {"MenuItem7", "0124", notAllowed, MW::tc_waris, {"cb_ketua"}, all},
        {"MenuItem18", all, "", MW::tc_ubh_ahli, {"cb_ubah"}, all},
        {"MenuItem21", all, "", MW::tc_padam, {}, "13"},
        {"MenuItem9", all, "", MW::tc_ct, {}, "13"},
        {"MenuItem13", "0124", "Ekses menu ini tidak dibenarkan.", MW::tc_mati, {}, all},
        {"MenuItem16", all, "", MW::tc_cari, {}, all},
        {"MenuItem23", all, "", MW::tc_note, {}, "13"},
        {"MenuItem32", all, "", MW::tc_ubahstatus, {"cb_status"}, "13"},
        {"MenuItem17", all, "", MW::tc_bayaryuran, {"c_icketua"}, "123"},
        {"MenuItem24", all, "", MW::tc_masuk, {"dt_terima"}, "23"},
        {"MenuItem27", all, "", MW::tc_keluar, {"DateEdit2"}, "23"},
        {"MenuItem33", all, "", -1, {}, all},
        {"MenuItem34", all, "", -1, {}, all},
        {"MenuItem11", all, "", MW::tc_rep_aktif, {}, all},
        {"MenuItem14", all, "", MW::tc_rep_mati, {}, all},
        {"MenuItem2", all, "", -1, {}, all},
        {"MenuItem29", all, "", MW::tc_duitsemasa, {"l_trk"}, all},
        {"MenuItem30", all, "", MW::tc_lap_transaksi, {"Datedari", "datehingga"}, "23"},
        // The charts' window, beside the main window: no page changes.
        {"MenuItemRingkasan", "123", notAllowed, -1, {}, all},
        // Fees owed: a window beside the main window, for the secretaries and the treasurers.
        {"MenuItemTertunggak", "12", notAllowed, -1, {}, all},
        // The import window, beside the main window.
        {"MenuItemImport", "1", notAllowed, -1, {}, all},
        // Tool bar.
        {"Rectangle11", "0123", notAllowed, MW::tc_ahlibaru, {}, all},
        {"Rectangle17", "0123", notAllowed, MW::tc_waris, {"cb_ketua"}, all},
        {"Rectangle15", all, "", MW::tc_ubh_ahli, {"cb_ubah"}, all},
        {"Rectangle14", "1", notAllowedDot, MW::tc_padam, {}, all},
        {"Rectangle42", "13", notAllowedDot, MW::tc_tukar, {"cbox_ketua"}, all},
        {"Rectangle13", all, "", MW::tc_ct, {}, all},
        {"Rectangle12", "123", "Akses menu ini tidak dibenarkan..", MW::tc_mati, {}, all},
        {"Rectangle19", all, "", MW::tc_cari, {}, all},
        {"Rectangle37", all, "", MW::tc_cariwaris, {}, all},
        {"Rectangle21", all, "", MW::tc_note, {}, all},
        {"Rectangle23", all, "", -1, {}, all},
        {"Rectangle24", all, "", MW::tc_rep_aktif, {}, all},
        {"Rectangle25", all, "", MW::tc_rep_mati, {}, all},
        {"Rectangle33", all, "", -1, {}, all},
        {"Rectangle39", all, "", -1, {}, "123"},
        {"RectangleRingkasan", "123", notAllowed, -1, {}, all},
        {"RectangleTertunggak", "12", notAllowed, -1, {}, all},
        {"Rectangle27", all, "", MW::tc_mula, {}, all},
    };
}

// One line per menu entry: path, caption, object name, enabled state. Separators show as "____".
void describeMenu(QMenu *menu, const QString &path, QStringList &lines)
{
    // Walks the actions in menu order and recurses into submenus, joining the path with '>'. For
    // example, "Lapuran>Maklumat Semua Ahli(Ketua)" prefixes the entries under that submenu.
    for (QAction *a : menu->actions()) {
        const QString state = a->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
        if (a->menu()) {
            lines << path + u'|' + a->text() + u'|' + a->menu()->objectName() + u'|' + state;
            describeMenu(a->menu(), path + u'>' + a->text(), lines);
        } else if (!a->text().isEmpty() && a->text().count(u'_') == a->text().size()) {
            lines << path + QStringLiteral("|____|") + state;
        } else {
            lines << path + u'|' + a->text() + u'|' + a->objectName() + u'|' + state;
        }
    }
}

// A page that records when its cancel handler runs, standing in for a page with a reset.
class ResetRecorder : public QWidget {
    Q_OBJECT
public:
    // Keeps a reference to log, which must outlive the recorder.
    ResetRecorder(const QString &name, QStringList &log) : m_log(log) { setObjectName(name); }
public slots:
    // Named after the cancel handlers the window is expected to run on the pages when the page
    // changes. Each call appends the page's object name and the slot name to the log.
    void bt_cancelahliClick() { m_log << objectName() + QStringLiteral(".bt_cancelahliClick"); }
    void bt_btl_matiClick() { m_log << objectName() + QStringLiteral(".bt_btl_matiClick"); }
    void batalubahClick() { m_log << objectName() + QStringLiteral(".batalubahClick"); }

private:
    QStringList &m_log;
};

// Replaces the page at index with a ResetRecorder of the same object name. The log entries then
// read, for example, "tc_ahlibaru.bt_cancelahliClick".
void putRecorder(Desk &d, int index, QStringList &log)
{
    QStackedWidget *stack = d.window->pages();
    QWidget *old = stack->widget(index);
    auto *recorder = new ResetRecorder(old->objectName(), log);
    // The page's controls stay where the entries look for them.
    for (QWidget *child : old->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setParent(recorder);
    // Removing the old page before inserting the recorder keeps the index the same for the
    // window's page constants.
    stack->removeWidget(old);
    stack->insertWidget(index, recorder);
    // Safe to delete only after its direct children have moved, so the page's controls live on
    // under the recorder.
    delete old;
}

// The resets a change of page must run, in this order.
const QStringList allResets = {QStringLiteral("tc_ahlibaru.bt_cancelahliClick"),
                               QStringLiteral("tc_mati.bt_btl_matiClick"),
                               QStringLiteral("tc_ubh_ahli.batalubahClick")};

// Fills the search text and both grids. A reset is expected to empty all three, which searchEmpty
// checks.
void fillSearch(const Desk &d)
{
    d.control<QLineEdit>("Edit2")->setText(QStringLiteral("ABU"));
    d.control<QTableWidget>("strgrd1")->setRowCount(3);
    d.control<QTableWidget>("strgrd2")->setRowCount(2);
}

bool searchEmpty(const Desk &d)
{
    // True only when the text and both grids are all empty.
    return d.control<QLineEdit>("Edit2")->text().isEmpty() && d.control<QTableWidget>("strgrd1")->rowCount() == 0 &&
           d.control<QTableWidget>("strgrd2")->rowCount() == 0;
}
} // namespace

const TestDatabase &TestMenus::sharedRegister(const QString &backend)
{
    // On the first look-up for a backend, operator[] inserts a null pointer, so each register is
    // built once and reused by every row. The returned reference stays valid because map nodes do
    // not move.
    std::unique_ptr<TestDatabase> &t = m_registers[backend];
    if (!t)
        t = twoHouseholds(backend);
    return *t;
}

void TestMenus::menuTreeAsDesigned()
{
    // No level, so the enabled states shown are the ones for a user who has not logged in.
    Desk d(KHAIRAT_BACKEND(), QString());
    auto *bar = d.window->findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    QVERIFY(bar);
    QStringList lines;
    // Expects every top-level action of the bar to carry a menu.
    for (QAction *top : bar->actions())
        describeMenu(top->menu(), top->text(), lines);
    const QStringList expected = {
        "Fail|Kod Pengguna Sistem|MenuItem3|off",
        "Fail|Tukar Katalaluan|MenuItem31|on",
        "Fail|____|off",
        "Fail|Sandaran Data|MenuItemSandaran|on",
        "Fail|Pulih Data|MenuItemPulih|on",
        "Fail|Semak Integriti Data|MenuItemSemak|on",
        "Fail|Import Data Ahli|MenuItemImport|on",
        "Fail|Jejak Audit|MenuItemJejak|on",
        "Fail|____|off",
        "Fail|Keluar|MenuItem4|on",
        "Data|Daftar Ahli Baru|MenuItem6|on",
        "Data|Kemasukkan Waris|MenuItem7|on",
        "Selenggara|Kemaskini Data Ahli Dan Waris|MenuItem18|on",
        "Selenggara|Padam Rekod Waris|MenuItem21|off",
        "Selenggara|Lihat Catatan Waris|MenuItem9|off",
        "Selenggara|Daftar Kematian|MenuItem13|on",
        "Selenggara|____|off",
        "Selenggara|Cari Maklumat Ahli|MenuItem16|on",
        "Selenggara|____|off",
        "Selenggara|Pembersihan Data Lama|MenuItem23|off",
        "Selenggara|____|off",
        "Selenggara|TUKAR STATUS AHLI (BACKDOOR)|MenuItem32|off",
        "Kewangan|Pembayaran Yuran Ahli|MenuItem17|off",
        "Kewangan|Kemasukkan Wang Selain Yuran|MenuItem24|off",
        "Kewangan|____|off",
        "Kewangan|Pengeluaran Wang Selain Khairat|MenuItem27|off",
        "Kewangan|____|off",
        "Kewangan|Cetak Resit|MenuItemResit|on",
        "Lapuran|Maklumat Semua Ahli(Ketua)|MenuItem19|on",
        "Lapuran>Maklumat Semua Ahli(Ketua)|Cetak|MenuItem33|on",
        "Lapuran>Maklumat Semua Ahli(Ketua)|Export Ke PDF|MenuItem34|on",
        "Lapuran|Status Keahlian|MenuItem11|on",
        "Lapuran|Kematian Mengikut Tarikh|MenuItem14|on",
        "Lapuran|Ketua Khairat Tanpa Waris|MenuItem2|on",
        "Lapuran|____|off",
        "Lapuran|Kedudukan Kewangan Semasa|MenuItem29|on",
        "Lapuran|Lapuran Transaksi Detail|MenuItem30|off",
        "Lapuran|Penyata Penerimaan dan Pembayaran|MenuItemPenyata|on",
        "Lapuran|Ringkasan Khairat|MenuItemRingkasan|on",
        "Lapuran|Senarai Yuran Tertunggak|MenuItemTertunggak|on",
    };
    // The tree is compared as one list, so order, captions, object names, separators and enabled
    // states must all match.
    QCOMPARE(lines, expected);
}

void TestMenus::toolBarAsDesigned()
{
    Desk d(KHAIRAT_BACKEND(), QString());
    auto *bar = d.window->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    QStringList buttons;
    for (QAction *a : bar->actions())
        buttons << (a->isSeparator() ? QStringLiteral("|")
                                     : a->objectName() + u' ' + a->toolTip() + (a->isEnabled() ? "" : " (off)"));
    // The exit button has no hint of its own: Qt shows its caption.
    buttons.last() = buttons.last().section(u' ', 0, 0);
    const QStringList expected = {
        "Rectangle11 Daftar ahli baru",
        "Rectangle17 Kemasukkan data waris",
        "|",
        "Rectangle15 Kemaskini data ahli dan waris",
        "Rectangle14 Padam rekod waris",
        "Rectangle42 Tukar Ketua Ahli (bercerai)",
        "Rectangle13 Lihat Catatan Waris",
        "Rectangle12 Daftar kematian",
        "|",
        "Rectangle19 Cari maklumat ahli ikut 3 abjad pertama",
        "Rectangle37 Cari maklumat WARIS ikut 3 abjad pertama",
        "|",
        "Rectangle21 Pembersihan data kematian lama",
        "|",
        "Rectangle23 Lapuran semua ahli",
        "Rectangle24 Lapuran ikut status ahli",
        "Rectangle25 Lapuran kematian ikut tarikh",
        "Rectangle33 Lapuran Ahli Tanpa Waris",
        "Rectangle39 Export Data Ke Excel (off)",
        "RectangleRingkasan Ringkasan Khairat",
        "RectangleTertunggak Senarai Yuran Tertunggak",
        "|",
        "Rectangle27 Laman utama",
        "|",
        "Rectangle29 Berkenaan Perisian ini",
        "|",
        "Rectangle31",
    };
    QCOMPARE(buttons, expected);
}

void TestMenus::entryByLevel_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("letThrough");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("prepares");
    // Level "4" belongs to no post; it shows the rules that name it.
    for (const EntryCase &c : entryCases()) {
        // Iterating the QByteArray yields the five digit characters without the terminating null.
        for (const char level : QByteArray("01234")) {
            const QString l(QChar::fromLatin1(level));
            // Row names read like "MenuItem7 level 3".
            QTest::addRow("%s level %c", c.entry, level)
                << QString::fromLatin1(c.entry) << l << QByteArray(c.enabledFor).contains(level)
                << QByteArray(c.letThrough).contains(level) << QString::fromUtf8(c.refusal) << c.page << c.prepares;
        }
    }
}

void TestMenus::entryByLevel()
{
    QFETCH(QString, entry);
    QFETCH(QString, level);
    QFETCH(bool, enabled);
    QFETCH(bool, letThrough);
    QFETCH(QString, refusal);
    QFETCH(int, page);
    QFETCH(QStringList, prepares);

    // Fixes the clock at today, so the prepared dates and the l_trk label can be compared with it.
    TestClock clock(QDateTime(today, QTime(15, 30)));
    // The entries only read the data, so the register shared per backend serves every row.
    Desk d(sharedRegister(KHAIRAT_BACKEND()), level);
    QAction *action = d.action(entry);
    QVERIFY(action);
    QCOMPARE(action->isEnabled(), enabled);

    // The start page always differs from the entry's page, so a page change shows. It is tc_mula,
    // except tc_cariwaris for the entry that itself goes to tc_mula (Rectangle27).
    const int start = page == MainWindow::tc_mula ? MainWindow::tc_cariwaris : MainWindow::tc_mula;
    // What the user sees when he chooses the entry, then what its handler does when it runs.
    for (const bool throughHandler : {false, true}) {
        // Each pass starts from the same page, stale markers and an empty message record.
        d.window->pages()->setCurrentIndex(start);
        makeStale(d);
        d.messages.clear();
        if (throughHandler)
            QVERIFY(QMetaObject::invokeMethod(d.window.get(), (entry + QStringLiteral("Click")).toLatin1().constData()));
        else
            action->trigger();

        // A direct call always runs the handler. A trigger is expected to run it only when the
        // entry is enabled.
        const bool runs = throughHandler || enabled;
        if (runs && letThrough) {
            // The PDF export of all heads says nothing when its dialog is cancelled.
            QVERIFY(d.messages.messages().isEmpty());
            // Reports, charts, imports and exports (page -1) must stay on the start page.
            QCOMPARE(d.page(), page == -1 ? start : page);
            QCOMPARE(prepared(d), prepares);
        } else if (runs) {
            QCOMPARE(d.messages.texts(), QStringList{refusal});
            // A refusal is expected as exactly one message, of the Information kind.
            QVERIFY(d.messages.messages().first().kind == RecordingMessageService::Kind::Information);
            QCOMPARE(d.page(), start);
            QCOMPARE(prepared(d), QStringList());
        } else {
            // A disabled entry that was triggered must do nothing at all.
            QVERIFY(d.messages.messages().isEmpty());
            QCOMPARE(d.page(), start);
            QCOMPARE(prepared(d), QStringList());
        }
    }
}

void TestMenus::reselectingShownPage_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("prepares");
    // Each level is one at which the entry is both enabled and let through, for example level 3
    // for Rectangle42 and level 2 for the money entries.
    QTest::newRow("heir list, menu") << "MenuItem7" << "1" << "cb_ketua";
    QTest::newRow("heir list, tool bar") << "Rectangle17" << "1" << "cb_ketua";
    QTest::newRow("update list") << "MenuItem18" << "1" << "cb_ubah";
    QTest::newRow("status list") << "MenuItem32" << "1" << "cb_status";
    QTest::newRow("fee list") << "MenuItem17" << "1" << "c_icketua";
    QTest::newRow("change of head list") << "Rectangle42" << "3" << "cbox_ketua";
    QTest::newRow("receipt date") << "MenuItem24" << "2" << "dt_terima";
    QTest::newRow("payment date") << "MenuItem27" << "2" << "DateEdit2";
    QTest::newRow("position date") << "MenuItem29" << "2" << "l_trk";
    // Several controls are separated by spaces and split into the expected list.
    QTest::newRow("report dates") << "MenuItem30" << "2" << "Datedari datehingga";
}

void TestMenus::reselectingShownPage()
{
    QFETCH(QString, entry);
    QFETCH(QString, level);
    QFETCH(QString, prepares);
    const QStringList expected = prepares.split(u' ');

    TestClock clock(QDateTime(today, QTime(15, 30)));
    // Uses its own register, because putRecorder changes this window's pages.
    Desk d(KHAIRAT_BACKEND(), level);
    QStringList resets;
    for (int index : {MainWindow::tc_ahlibaru, MainWindow::tc_mati, MainWindow::tc_ubh_ahli})
        putRecorder(d, index, resets);
    // None of these entries goes to tc_mula, so triggering one always changes the page.
    d.window->pages()->setCurrentIndex(MainWindow::tc_mula);
    QAction *action = d.action(entry);
    QVERIFY(action && action->isEnabled());

    // Entering the page: every reset, in order, then the entry's own preparation.
    resets.clear();
    makeStale(d);
    fillSearch(d);
    action->trigger();
    // Entering a new page runs every reset in order and empties the search controls before the
    // entry prepares its page.
    QCOMPARE(resets, allResets);
    QVERIFY(searchEmpty(d));
    QCOMPARE(prepared(d), expected);
    const int shown = d.page();

    // Choosing it again: no reset, the preparation again (picking up a date changed by the clerk).
    resets.clear();
    makeStale(d);
    fillSearch(d);
    action->trigger();
    QCOMPARE(d.page(), shown);
    QCOMPARE(resets, QStringList());
    // No reset ran, so the search controls keep what fillSearch put there.
    QVERIFY(!searchEmpty(d));
    QCOMPARE(prepared(d), expected);

    // Leaving it, by the tool bar or by a page's own switch, resets again.
    d.action(QStringLiteral("Rectangle27"))->trigger();
    QCOMPARE(resets, allResets);
    QVERIFY(searchEmpty(d));
    resets.clear();
    // Setting the index directly also runs the resets, so they follow the page change itself and
    // not any one action.
    d.window->pages()->setCurrentIndex(shown);
    QCOMPARE(resets, allResets);
}

void TestMenus::refusalKeepsPageWithoutReset()
{
    // Level 3 is enabled for MenuItem6 but not in its "0124" let-through set, so its handler
    // refuses.
    Desk d(KHAIRAT_BACKEND(), QStringLiteral("3"));
    QStringList resets;
    for (int index : {MainWindow::tc_ahlibaru, MainWindow::tc_mati, MainWindow::tc_ubh_ahli})
        putRecorder(d, index, resets);
    d.window->pages()->setCurrentIndex(MainWindow::tc_cari);
    resets.clear();
    fillSearch(d);

    d.action(QStringLiteral("MenuItem6"))->trigger();
    QCOMPARE(d.messages.texts(), QStringList{QStringLiteral("Ekses menu tidak dibenarkan")});
    // The page shown before the refusal, tc_cari, stays current.
    QCOMPARE(d.page(), int(MainWindow::tc_cari));
    QCOMPARE(resets, QStringList());
    QVERIFY(!searchEmpty(d));
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
