/*
 * Drives the audit-trail window through its widgets, which it finds by object name, against a test
 * database filled by writeLines, and checks the grid, the page label, the paging buttons, the
 * filters, the PDF export and the level check on the main menu entry. Each test builds a Desk
 * holding a level-1 session, writes numbered trail lines, and compares the keys in grid column 5
 * with a list built by range. The user, member, action, day and key of every line are all worked
 * out from its number n, so each expected key list is a simple rule over n and the tests need no
 * stored fixtures.
 */
#include "app/mainwindow.h"
#include "db/audittrail.h"
#include "reports/audittrailwindow.h"
#include "support/pagedesk.h"
#include "support/pdftext.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

// "Jejak Audit": the trail newest first, a page at a time, with its filters, and as PDF.
class TestAuditTrailWindow : public QObject {
    Q_OBJECT
private slots:
    // Global test data: QtTest runs every test function below once for each backend row that
    // TestDatabase::addBackendRows adds.
    void initTestCase_data() { TestDatabase::addBackendRows(); }
    void newestFirstAPageAtATime();
    void filters_data();
    void filters();
    void pdfOfTheFilteredLines();
    void onlyLevelOneOpensIt();
};

namespace {
// Picked as Users[n % 2] and Members[n % 3] in writeLines, so even lines go to Users[0], odd lines
// to Users[1], and the filter rows below select them by parity or remainder.
const QStringList Users = {QStringLiteral("800101105001"), QStringLiteral("900202105002")};
const QStringList Members = {QStringLiteral("700101-10-5001"), QStringLiteral("710202-10-5002"),
                             QStringLiteral("720303-10-5003")};

// Line n (from 1): written on 1 March 2025 plus n/10 days, by alternating users, about one of
// three members, with UBAH AHLI, BAYAR YURAN and PADAM WARIS in turn.
void writeLines(const Database &db, int count)
{
    const QStringList actions = {QStringLiteral("UBAH AHLI"), QStringLiteral("BAYAR YURAN"),
                                 QStringLiteral("PADAM WARIS")};
    for (int n = 1; n <= count; ++n) {
        TestClock clock(QDateTime(QDate(2025, 3, 1).addDays(n / 10), QTime(9, 0).addSecs(n)));
        TrailLine l;
        l.tindakan = actions[n % 3];
        l.jadual = QStringLiteral("akaun");
        // The key is n itself, and keysShown reads it back from column 5.
        l.kunci = QString::number(n);
        l.icahli = Members[n % 3];
        l.icpengguna = Users[n % 2];
        // Before and after differ only in prefix (012 against 013), so grid columns 8 and 9 show
        // which value the window put where.
        l.sebelum = {{QStringLiteral("notelefon"), QStringLiteral("012-%1").arg(n)}};
        l.selepas = {{QStringLiteral("notelefon"), QStringLiteral("013-%1").arg(n)}};
        AuditTrail::append(db, l);
    }
}

// Reads column 5 of sg_jejak row by row, top to bottom, so the list is in display order; it
// assumes every row has an item in that column.
QStringList keysShown(QWidget &w)
{
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("sg_jejak"));
    QStringList keys;
    for (int r = 0; r < grid->rowCount(); ++r)
        keys << grid->item(r, 5)->text();
    return keys;
}

// Descending keys from `from` down to `downTo` inclusive, optionally thinned by a predicate:
// range(6, 1, odd) gives 5, 3, 1.
QStringList range(int from, int downTo, std::function<bool(int)> keep = {})
{
    QStringList keys;
    for (int n = from; n >= downTo; --n)
        if (!keep || keep(n))
            keys << QString::number(n);
    return keys;
}

// A PageDesk whose session is level 1, the only level onlyLevelOneOpensIt lets through the menu.
struct Desk : PageDesk<> {
    explicit Desk(const QString &backend) : PageDesk(backend)
    {
        context.session.userLevel = QStringLiteral("1");
    }
};
} // namespace

void TestAuditTrailWindow::newestFirstAPageAtATime()
{
    Desk d(KHAIRAT_BACKEND());
    // 250 lines make two full pages of 100 and a third of 50, so both paging buttons get
    // exercised.
    writeLines(d.t.db(), 250);
    AuditTrailWindow w(d.context);
    auto *newer = w.findChild<QPushButton *>(QStringLiteral("bt_baru"));
    auto *older = w.findChild<QPushButton *>(QStringLiteral("bt_lama"));
    auto *page = w.findChild<QLabel *>(QStringLiteral("l_halaman"));
    // Shown as it opens, newest first.
    QCOMPARE(keysShown(w), range(250, 151));
    // Page numbers count from 1; the first page has nothing newer, so bt_baru is disabled.
    QCOMPARE(page->text(), QStringLiteral("Halaman 1"));
    QVERIFY(!newer->isEnabled());
    QVERIFY(older->isEnabled());
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("sg_jejak"));
    QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("BAYAR YURAN")); // 250 % 3 == 1
    QCOMPARE(grid->item(0, 1)->text(), Users[0]);
    QCOMPARE(grid->item(0, 6)->text(), Members[1]);
    QCOMPARE(grid->item(0, 8)->text(), QStringLiteral("notelefon: 012-250"));
    QCOMPARE(grid->item(0, 9)->text(), QStringLiteral("notelefon: 013-250"));

    // Each click on bt_lama moves one page toward older lines; the third page holds the last 50
    // and disables bt_lama.
    QTest::mouseClick(older, Qt::LeftButton);
    QCOMPARE(keysShown(w), range(150, 51));
    QCOMPARE(page->text(), QStringLiteral("Halaman 2"));
    QTest::mouseClick(older, Qt::LeftButton);
    QCOMPARE(keysShown(w), range(50, 1));
    QVERIFY(!older->isEnabled());
    // Going back with bt_baru returns the same pages in reverse order and ends on page 1 with
    // bt_baru disabled again.
    QTest::mouseClick(newer, Qt::LeftButton);
    QCOMPARE(keysShown(w), range(150, 51));
    QTest::mouseClick(newer, Qt::LeftButton);
    QCOMPARE(keysShown(w), range(250, 151));
    QVERIFY(!newer->isEnabled());
}

void TestAuditTrailWindow::filters_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("member");
    // Empty user or member text and SEMUA in the action combo apply no filter on that field, as
    // the expected keys show.
    QTest::addColumn<QDate>("from"); // invalid: no date filter
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("keys");
    // 60 lines; line n on 1 March + n/10 days.
    QTest::newRow("user") << Users[1] << "SEMUA"
                          << "" << QDate() << QDate() << range(60, 1, [](int n) { return n % 2 == 1; });
    QTest::newRow("action") << ""
                            << "PADAM WARIS"
                            << "" << QDate() << QDate() << range(60, 1, [](int n) { return n % 3 == 2; });
    QTest::newRow("member") << ""
                            << "SEMUA" << Members[0] << QDate() << QDate()
                            << range(60, 1, [](int n) { return n % 3 == 0; });
    QTest::newRow("dates") << ""
                           << "SEMUA"
                           << "" << QDate(2025, 3, 3) << QDate(2025, 3, 4) << range(39, 20);
    // Users[0] keeps even n, UBAH AHLI and Members[0] both keep n % 3 == 0, and 2–6 March keeps n
    // from 10 to 59; even and divisible by 3 means n % 6 == 0, which gives 54 down to 12.
    QTest::newRow("all four") << Users[0] << "UBAH AHLI" << Members[0] << QDate(2025, 3, 2)
                              << QDate(2025, 3, 6) << range(59, 10, [](int n) { return n % 6 == 0; });
    // PULIH DATA occurs in none of the 60 lines, so nothing matches.
    QTest::newRow("none match") << Users[0] << "PULIH DATA"
                                << "" << QDate() << QDate() << QStringList();
}

void TestAuditTrailWindow::filters()
{
    QFETCH(QString, user);
    QFETCH(QString, action);
    QFETCH(QString, member);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, keys);
    Desk d(KHAIRAT_BACKEND());
    writeLines(d.t.db(), 60);
    AuditTrailWindow w(d.context);
    w.findChild<QLineEdit *>(QStringLiteral("e_icpengguna"))->setText(user);
    auto *actions = w.findChild<QComboBox *>(QStringLiteral("c_tindakan"));
    // If findText misses, index -1 leaves the combo empty and the comparison fails, so every
    // action named in the data must be an entry of c_tindakan, PULIH DATA included.
    actions->setCurrentIndex(actions->findText(action));
    QCOMPARE(actions->currentText(), action);
    w.findChild<QLineEdit *>(QStringLiteral("e_icahli"))->setText(member);
    // The date range only counts when ck_tarikh is ticked; rows with an invalid from date leave
    // the box as the window opened it, and the "user" row's keys span every day.
    if (from.isValid()) {
        w.findChild<QCheckBox *>(QStringLiteral("ck_tarikh"))->setChecked(true);
        w.findChild<QDateEdit *>(QStringLiteral("dt_dari"))->setDate(from);
        w.findChild<QDateEdit *>(QStringLiteral("dt_hingga"))->setDate(to);
    }
    // Nothing is filtered until bt_papar is clicked; 60 lines fit on one page of 100, so the grid
    // holds every match.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bt_papar")), Qt::LeftButton);
    QCOMPARE(keysShown(w), keys);
    // PDF export is offered only when something is shown. An empty result puts Tiada rekod jejak.
    // in the page label instead, and no message is raised either way.
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("bt_pdf"))->isEnabled(), !keys.isEmpty());
    if (keys.isEmpty())
        QCOMPARE(w.findChild<QLabel *>(QStringLiteral("l_halaman"))->text(),
                 QStringLiteral("Tiada rekod jejak."));
    QVERIFY(d.messages.texts().isEmpty());
}

void TestAuditTrailWindow::pdfOfTheFilteredLines()
{
    Desk d(KHAIRAT_BACKEND());
    QTemporaryDir dir;
    d.context.settings.outputFolder = dir.path();
    writeLines(d.t.db(), 30);
    // This clock names the file: 2025-04-01 08:30:00 becomes Jejak_audit_20250401_083000.pdf.
    TestClock clock(2025, 4, 1, 8, 30);
    AuditTrailWindow w(d.context);
    auto *actions = w.findChild<QComboBox *>(QStringLiteral("c_tindakan"));
    actions->setCurrentIndex(actions->findText(QStringLiteral("PADAM WARIS")));
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bt_papar")), Qt::LeftButton);
    // bt_pdf prints what the filter last displayed: the PADAM WARIS lines, where n % 3 == 2 among
    // 1–30, that is 2, 5, …, 29, ten lines.
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("bt_pdf")), Qt::LeftButton);
    const QString file = dir.filePath(QStringLiteral("Jejak_audit_20250401_083000.pdf"));
    QVERIFY2(QFile::exists(file), qPrintable(d.messages.texts().join(u'\n')));
    QCOMPARE(d.messages.texts().last(),
             QStringLiteral("Jejak audit disimpan dalam PDF.  NAMA FAIL : ") + file);
    const PdfText pdf = PdfText::read(file);
    const QString text = pdf.pageText(1);
    QVERIFY2(text.contains(QStringLiteral("JEJAK AUDIT")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("TINDAKAN PADAM WARIS")), qPrintable(text));
    QCOMPARE(pdf.all(QStringLiteral("PADAM")).size(), 1 + 10); // the filter's heading, then its ten lines
    QVERIFY(pdf.all(QStringLiteral("BAYAR")).isEmpty());
    QVERIFY2(text.contains(QStringLiteral("013-29")), qPrintable(text));
}

void TestAuditTrailWindow::onlyLevelOneOpensIt()
{
    Desk d(KHAIRAT_BACKEND());
    MainWindow main(d.context);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Each level in turn triggers the same menu action in one main window. The dialog named
    // JejakAudit must be visible for level 1 only; every other level gets the access-denied
    // message instead.
    for (const QString level : {"0", "1", "2", "3"}) {
        d.context.session.userLevel = level;
        d.messages.clear();
        main.findChild<QAction *>(QStringLiteral("MenuItemJejak"))->trigger();
        auto *shown = main.findChild<QDialog *>(QStringLiteral("JejakAudit"));
        const bool allowed = level == QLatin1String("1");
        // Visibility, not mere presence, is compared, and a shown dialog is closed before the next
        // level is tried.
        QCOMPARE(shown && shown->isVisible(), allowed);
        QCOMPARE(d.messages.texts(), allowed ? QStringList() : QStringList{"Ekses menu tidak dibenarkan"});
        if (shown) {
            QCOMPARE(shown->windowTitle(), QStringLiteral("Jejak Audit"));
            shown->close();
        }
    }
}

// QTEST_MAIN creates the application object that widget tests need and runs every slot for each
// global backend row.
QTEST_MAIN(TestAuditTrailWindow)
#include "tst_audittrailwindow.moc"
