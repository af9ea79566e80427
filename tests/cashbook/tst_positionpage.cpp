/*
 * Opens the current-position page from the main window menu and checks its captions, its date
 * label and the four figures it shows from params. Desk seeds a June 2024 session and opens the
 * page. A test can write the four totals straight into params and press Pamer. The figures change
 * only on that press, while reopening the page renews just the date.
 */
#include "app/mainwindow.h"
#include "core/datetext.h"
#include "support/pagedesk.h"
#include "ui/appcontext.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

namespace {
// Same order as the params columns setTotals writes, so shown()[i] displays stored[i].
const char *const figures[] = {"l_bakiawal", "l_masuk", "l_keluar", "l_semasa"};

// A main window with the position page opened from its menu entry, shown.
struct Desk : PageDesk<> {
    explicit Desk(const QString &backend) : PageDesk(backend, QDateTime({2024, 6, 3}, {9, 30}))
    {
        context.session.tahunsemasa = 2024;
        context.session.bulan = 6;
        showWindow(QStringLiteral("3"));
        open();
    }

    void open() { PageDesk::open("MenuItem29"); }
    // Writes the four values into params in the order bakiawaltahun, jumlahmasuk, jumlahkeluar,
    // bakisemasa.
    void setTotals(const QStringList &values) const
    {
        t.db().exec(QStringLiteral("update params set bakiawaltahun = ?, jumlahmasuk = ?, jumlahkeluar = ?, "
                                   "bakisemasa = ?"),
                    {values.at(0), values.at(1), values.at(2), values.at(3)});
    }
    QString text(const char *name) const { return label(name); }
    QStringList shown() const
    {
        QStringList list;
        for (const char *name : figures)
            list << text(name);
        return list;
    }
    void pamer() const { click("bt_pamer"); }
};
} // namespace

class TestPositionPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void pageAsOpened();
    void figuresInThePattern_data();
    void figuresInThePattern();
    void reopeningRenewsOnlyTheDate();
    void failedReadKeepsFigures();
};

void TestPositionPage::pageAsOpened()
{
    Desk d(KHAIRAT_BACKEND());
    QCOMPARE(d.page->objectName(), QStringLiteral("tc_duitsemasa"));
    QCOMPARE(d.text("tc_duitsemasa_heading"), QStringLiteral("KEDUDUKAN KEWANGAN SEMASA"));
    QCOMPARE(d.text("l_trk"), DateText::shortDate(QDate(2024, 6, 3)));
    // Before Pamer is pressed the four figures are blank.
    QCOMPARE(d.shown(), QStringList({"", "", "", ""}));
    QStringList captions;
    for (const char *name : {"lb_trk", "lb_bakiawal", "lb_masuk", "lb_keluar", "lb_semasa"})
        captions << d.text(name);
    QCOMPARE(captions, QStringList({"TARIKH", "BAKI AWAL TAHUN RM", "JUMLAH KEMASUKKAN RM",
                                    "JUMLAH PENGELURAN RM", "BAKI SEMASA RM"}));
    auto *pamer = d.page->findChild<QPushButton *>(QStringLiteral("bt_pamer"));
    QCOMPARE(pamer->text(), QStringLiteral("Pamer"));
    QVERIFY(pamer->isEnabled());
}

void TestPositionPage::figuresInThePattern_data()
{
    QTest::addColumn<QStringList>("stored"); // bakiawaltahun, jumlahmasuk, jumlahkeluar, bakisemasa
    QTest::addColumn<QStringList>("shown");
    // At least three digits before the point, two after, with comma grouping: 5 shows as 005.00,
    // -12.5 as -012.50 and 1234.5 as 1,234.50.
    QTest::newRow("all zero") << QStringList{"0", "0", "0", "0"}
                              << QStringList{"000.00", "000.00", "000.00", "000.00"};
    QTest::newRow("negative balance")
        << QStringList{"0", "100", "112.5", "-12.5"} << QStringList{"000.00", "100.00", "112.50", "-012.50"};
    QTest::newRow("thousands") << QStringList{"5", "1234.5", "1234567.8", "-1232328.3"}
                               << QStringList{"005.00", "1,234.50", "1,234,567.80", "-1,232,328.30"};
    // Stored values with more decimals round to two: 0.005 gives 000.01 and 999.995 gives
    // 1,000.00, but 0.0049 gives 000.00.
    QTest::newRow("four decimals rounded to two") << QStringList{"0.005", "0.0049", "999.995", "10.1"}
                                                  << QStringList{"000.01", "000.00", "1,000.00", "010.10"};
}

void TestPositionPage::figuresInThePattern()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    Desk d(KHAIRAT_BACKEND());
    d.setTotals(stored);
    d.pamer();
    QCOMPARE(d.shown(), shown);
    QVERIFY(d.messages.texts().isEmpty());
}

void TestPositionPage::reopeningRenewsOnlyTheDate()
{
    Desk d(KHAIRAT_BACKEND());
    d.setTotals({"10", "20", "30", "40"});
    d.pamer();
    const QStringList first = d.shown();
    QCOMPARE(first, QStringList({"010.00", "020.00", "030.00", "040.00"}));

    // A later posting, another page, the next day: the figures wait for "Pamer".
    d.setTotals({"10", "70", "30", "90"});
    // Leaving through another menu action, then moving the clock to 4 June before reopening.
    d.window->findChild<QAction *>(QStringLiteral("Rectangle27"))->trigger();
    d.clock.set(QDateTime(QDate(2024, 6, 4), QTime(8, 0)));
    d.open();
    QCOMPARE(d.window->pages()->currentWidget(), d.page);
    QCOMPARE(d.text("l_trk"), DateText::shortDate(QDate(2024, 6, 4)));
    // The figures still come from the first Pamer, although params has changed.
    QCOMPARE(d.shown(), first);
    d.pamer();
    QCOMPARE(d.shown(), QStringList({"010.00", "070.00", "030.00", "090.00"}));
}

void TestPositionPage::failedReadKeepsFigures()
{
    Desk d(KHAIRAT_BACKEND());
    d.setTotals({"1", "2", "3", "4"});
    d.pamer();
    // With the params row gone the read fails with one error message, and the figures from the
    // previous Pamer stay.
    d.t.db().exec(QStringLiteral("delete from params"));
    d.pamer();
    QCOMPARE(d.messages.messages().size(), 1);
    QCOMPARE(d.messages.messages().first().kind, RecordingMessageService::Kind::Error);
    QCOMPARE(d.shown(), QStringList({"001.00", "002.00", "003.00", "004.00"}));
}

QTEST_MAIN(TestPositionPage)
#include "tst_positionpage.moc"
