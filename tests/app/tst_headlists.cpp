/*
 * Tests MainWindow::get_ahli, which takes a selector "1" to "5" and refills one of five named
 * combo boxes with the household heads found in akaun and ahli. Each test builds a Desk, which
 * opens a MainWindow on the row's backend and inserts households straight into the tables.
 * fillStale then seeds every list with two old entries and a current index, so any list the call
 * leaves alone can be told apart. The tests check entry text and item roles, the selection and
 * signal after a fill, that only the selected list changes, and that a failed query shows one
 * error and keeps the old entries.
 */
#include "app/mainwindow.h"
#include "members/headliststore.h"
#include "support/pagedesk.h"
#include "support/recordingmessageservice.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"
#include "ui/failure.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <memory>

// The five head lists that get_ahli fills from the register.
class TestHeadLists : public QObject {
    Q_OBJECT
private slots:
    // Global data: QTest runs every test function below once for each row this adds.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void everyHeadByNameInItsForm_data();
    void everyHeadByNameInItsForm();
    void emptyRegisterEmptiesTheList();
    void otherArgumentFillsNothing();
    void failureKeepsOldEntries();
    void filledListTakesEntriesLikeAnyList();
};

namespace {
struct Desk : PageDesk<> {
    explicit Desk(const QString &backend) : PageDesk(backend)
    {
        // The user level is set before the window is built, so the window starts with that level
        // already in the session.
        context.session.userLevel = QStringLiteral("1");
        window = std::make_unique<MainWindow>(context);
    }

    // Inserts one household: an akaun row keyed by id, with the head's IC as iclink and the given
    // status, then the head as a KETUA person and each heir as an ANAK person whose icketua points
    // back to the head. Heirs default to none.
    void addHousehold(int id, const QString &status, const QString &headIc, const QString &headName,
                      const QList<std::pair<QString, QString>> &heirs = {}) const
    {
        t.db().exec(QStringLiteral("insert into akaun (id, iclink, statuskeahlianid) values (?, ?, ?)"),
                    {id, headIc, status});
        addPerson(headIc, id, headName, QStringLiteral("KETUA"), headIc);
        for (const auto &[ic, name] : heirs)
            addPerson(ic, id, name, QStringLiteral("ANAK"), headIc);
    }

    // Inserts one ahli row; a head is a KETUA whose icketua is its own IC, while a heir carries
    // the head's IC.
    void addPerson(const QString &ic, int akaunid, const QString &nama, const QString &pertalian,
                   const QString &icketua) const
    {
        t.db().exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, pertalianid, icketua) "
                                   "values (?, ?, ?, ?, ?)"),
                    {ic, akaunid, nama, pertalian, icketua});
    }

    // Searches all pages for a combo box with this object name and returns null when none has it.
    QComboBox *combo(const char *name) const
    {
        return window->pages()->findChild<QComboBox *>(QString::fromLatin1(name));
    }
};

// Object names of the five head lists, in the order the data table pairs them with selectors "1"
// to "5".
const char *const lists[] = {"cb_ketua", "cb_ubah", "cb_status", "c_icketua", "cbox_ketua"};

// A list the call leaves alone still reads OLD A, OLD B, and a filled list shows the change by its
// index falling from 1 to -1. QVERIFY2 here returns from fillStale only: the failure is recorded,
// but the caller goes on.
void fillStale(const Desk &d)
{
    for (const char *name : lists) {
        QComboBox *combo = d.combo(name);
        QVERIFY2(combo, name);
        combo->clear();
        combo->addItems({QStringLiteral("OLD A"), QStringLiteral("OLD B")});
        combo->setCurrentIndex(1);
    }
}

// Texts of all entries in order; an empty combo gives an empty list.
QStringList entries(const QComboBox *combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}
} // namespace

// Each row gives the selector, the list it fills, the page that must hold that list, and whether
// entries end in " | akaunid" (lists "1" and "5" only).
void TestHeadLists::everyHeadByNameInItsForm_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("longForm");
    QTest::newRow("1 heirs") << "1"
                             << "cb_ketua" << int(MainWindow::tc_waris) << true;
    QTest::newRow("2 update") << "2"
                              << "cb_ubah" << int(MainWindow::tc_ubh_ahli) << false;
    QTest::newRow("3 status") << "3"
                              << "cb_status" << int(MainWindow::tc_ubahstatus) << false;
    QTest::newRow("4 fees") << "4"
                            << "c_icketua" << int(MainWindow::tc_bayaryuran) << false;
    QTest::newRow("5 change of head") << "5"
                                      << "cbox_ketua" << int(MainWindow::tc_tukar) << true;
}

void TestHeadLists::everyHeadByNameInItsForm()
{
    QFETCH(QString, which);
    QFETCH(QString, list);
    QFETCH(int, page);
    QFETCH(bool, longForm);

    Desk d(KHAIRAT_BACKEND());
    // Heirs are never listed; heads are, whatever the household's status.
    d.addHousehold(57, QStringLiteral("AKTIF"), QStringLiteral("800101-10-1234"),
                   QStringLiteral("ZULKIFLI O'NEIL"),
                   {{QStringLiteral("050505-10-0001"), QStringLiteral("AISYAH BINTI ZULKIFLI")}});
    d.addHousehold(3, QStringLiteral("TIDAK AKTIF"), QStringLiteral("600202-08-2222"),
                   QStringLiteral("MAT SALLEH"));
    d.addHousehold(120, QStringLiteral("MATI"), QStringLiteral("700303-05-3333"),
                   QStringLiteral("SITI AMINAH"));
    // A second head with the same name as household 120, to check order among equal names.
    d.addHousehold(8, QStringLiteral("AKTIF"), QStringLiteral("710404-06-4444"),
                   QStringLiteral("SITI AMINAH"),
                   {{QStringLiteral("990909-10-0002"), QStringLiteral("ABDUL BIN AHMAD")}});
    // A null status: the head must still be listed.
    d.addHousehold(9, QString(), QStringLiteral("520606-01-5555"), QStringLiteral("AHMAD BIN ALI"));
    fillStale(d);
    // Looked up on the row's page, so the test also proves the list sits on that page.
    QComboBox *combo = d.window->pages()->widget(page)->findChild<QComboBox *>(list);
    QVERIFY(combo);
    // Spy made after fillStale, so fillStale's own index change is not counted.
    QSignalSpy changes(combo, &QComboBox::currentIndexChanged);

    d.window->get_ahli(which);

    // A successful fill shows no message at all.
    QVERIFY(d.messages.messages().isEmpty());
    struct Row {
        QString ic, name, id;
    };
    // Expected order is by head name; ids 9, 3, 120, 8, 57 show the order is not by household id.
    QList<Row> rows = {{"520606-01-5555", "AHMAD BIN ALI", "9"},
                       {"600202-08-2222", "MAT SALLEH", "3"},
                       {"700303-05-3333", "SITI AMINAH", "120"},
                       {"710404-06-4444", "SITI AMINAH", "8"},
                       {"800101-10-1234", "ZULKIFLI O'NEIL", "57"}};
    // Five entries out of seven persons: the two heirs are left out.
    QCOMPARE(combo->count(), rows.size());
    // Two heads of the same name come in the database's order.
    if (combo->itemData(2, HeadListStore::IcRole).toString() == rows[3].ic)
        std::swap(rows[2], rows[3]);
    for (int i = 0; i < rows.size(); ++i) {
        const Row &r = rows[i];
        // For household 9 the short form is "520606-01-5555 / AHMAD BIN ALI" and the long form
        // adds " | 9".
        const QString text = r.ic + " / " + r.name + (longForm ? " | " + r.id : QString());
        QCOMPARE(combo->itemText(i), text);
        QCOMPARE(combo->itemData(i, HeadListStore::IcRole).toString(), r.ic);
        QCOMPARE(combo->itemData(i, HeadListStore::AkaunIdRole).toString(), r.id);
    }
    // Nothing is chosen; the page hears once that its choice is gone, not of each entry added.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toInt(), -1);

    // Only the named list is filled.
    for (const char *other : lists)
        if (QString::fromLatin1(other) != list)
            QCOMPARE(entries(d.combo(other)), (QStringList{"OLD A", "OLD B"}));
}

// With no households each selector still clears its list: the stale entries go, the index falls to
// -1, and an empty result is no error.
void TestHeadLists::emptyRegisterEmptiesTheList()
{
    Desk d(KHAIRAT_BACKEND());
    fillStale(d);
    // Each call clears only its own list, so all five together empty every list.
    for (const char *which : {"1", "2", "3", "4", "5"})
        d.window->get_ahli(QString::fromLatin1(which));
    QVERIFY(d.messages.messages().isEmpty());
    for (const char *name : lists) {
        QCOMPARE(d.combo(name)->count(), 0);
        QCOMPARE(d.combo(name)->currentIndex(), -1);
    }
}

// A selector outside "1" to "5" changes no list and shows no message. "11" and " 1" require the
// whole string to match, with no prefix match and no trimming.
void TestHeadLists::otherArgumentFillsNothing()
{
    Desk d(KHAIRAT_BACKEND());
    d.addHousehold(1, QStringLiteral("AKTIF"), QStringLiteral("800101-10-1234"), QStringLiteral("ABU"));
    fillStale(d);
    for (const char *which : {"0", "6", "", "11", " 1"})
        d.window->get_ahli(QString::fromLatin1(which));
    QVERIFY(d.messages.messages().isEmpty());
    for (const char *name : lists)
        QCOMPARE(entries(d.combo(name)), (QStringList{"OLD A", "OLD B"}));
}

void TestHeadLists::failureKeepsOldEntries()
{
    Desk d(KHAIRAT_BACKEND());
    d.addHousehold(1, QStringLiteral("AKTIF"), QStringLiteral("800101-10-1234"), QStringLiteral("ABU"));
    // A good first fill, so the list holds one known entry before the failure.
    d.window->get_ahli(QStringLiteral("2"));
    QCOMPARE(entries(d.combo("cb_ubah")), QStringList{"800101-10-1234 / ABU"});

    // Without ahli the next fill's query fails.
    d.t.db().exec(QStringLiteral("drop table ahli"));
    d.window->get_ahli(QStringLiteral("2"));
    QCOMPARE(d.messages.messages().size(), 1);
    QVERIFY(d.messages.messages().first().kind == RecordingMessageService::Kind::Error);
    // A plain cause; the statement and the driver's text go to the log only.
    QCOMPARE(d.messages.last(), Failure::databaseError());
    // The failed fill left the entry from the first fill in place.
    QCOMPARE(entries(d.combo("cb_ubah")), QStringList{"800101-10-1234 / ABU"});
}

// A filled list is still a combo box's list to the pages: entries added, changed, found and
// removed one by one; an entry added without item data has none.
void TestHeadLists::filledListTakesEntriesLikeAnyList()
{
    Desk d(KHAIRAT_BACKEND());
    d.addHousehold(1, QStringLiteral("AKTIF"), QStringLiteral("800101-10-1234"), QStringLiteral("ABU"));
    d.addHousehold(2, QStringLiteral("AKTIF"), QStringLiteral("700202-10-2222"), QStringLiteral("BAKAR"));
    d.window->get_ahli(QStringLiteral("5"));
    QComboBox *combo = d.combo("cbox_ketua");
    QCOMPARE(entries(combo), (QStringList{"800101-10-1234 / ABU | 1", "700202-10-2222 / BAKAR | 2"}));
    QCOMPARE(combo->itemData(1, HeadListStore::NameRole).toString(), QStringLiteral("BAKAR"));
    QCOMPARE(combo->findData(QStringLiteral("700202-10-2222"), HeadListStore::IcRole), 1);

    // An entry the page adds has text only; the store gives it no IC and no name.
    combo->addItem(QStringLiteral("600303-10-3333 / CHE"));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(2), QStringLiteral("600303-10-3333 / CHE"));
    QVERIFY(!combo->itemData(2, HeadListStore::IcRole).isValid());
    QVERIFY(!combo->itemData(2, HeadListStore::NameRole).isValid());
    // Data set later, in a head role and in an unrelated role, is kept and found again.
    combo->setItemData(2, QStringLiteral("600303-10-3333"), HeadListStore::IcRole);
    combo->setItemData(2, 7, Qt::UserRole + 9);
    QCOMPARE(combo->findData(QStringLiteral("600303-10-3333"), HeadListStore::IcRole), 2);
    QCOMPARE(combo->itemData(2, Qt::UserRole + 9).toInt(), 7);

    // Removing entry 1 moves the added entry to index 1, and entry 0 keeps its IC under the new
    // text.
    combo->setItemText(0, QStringLiteral("DIUBAH"));
    combo->removeItem(1);
    QCOMPARE(entries(combo), (QStringList{"DIUBAH", "600303-10-3333 / CHE"}));
    QCOMPARE(combo->itemData(0, HeadListStore::IcRole).toString(), QStringLiteral("800101-10-1234"));
    combo->setCurrentIndex(1);
    QCOMPARE(combo->currentText(), QStringLiteral("600303-10-3333 / CHE"));

    // Filled again, the list holds the register's heads only.
    d.window->get_ahli(QStringLiteral("5"));
    QCOMPARE(entries(combo), (QStringList{"800101-10-1234 / ABU | 1", "700202-10-2222 / BAKAR | 2"}));
    // The refill also drops the selection made at index 1.
    QCOMPARE(combo->currentIndex(), -1);
}

QTEST_MAIN(TestHeadLists)
#include "tst_headlists.moc"
