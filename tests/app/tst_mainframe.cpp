/*
 * Qt Test checks of the main window's frame, the start page, the About box, the message boxes of
 * DialogMessageService, page creation on first use and the order of login and main window.
 * initTestCase runs first and fills the shared AppContext with one SQLite database and the
 * recording message service. Most tests then build their own MainWindow from that context, so
 * nothing a test does to a window carries over to the next. Each slot ending in _data supplies the
 * rows for the slot of the same name without the suffix. Blocking boxes are inspected by
 * single-shot timers that fire inside the box's own event loop.
 */
#include "app/aboutbox.h"
#include "app/accessrules.h"
#include "app/dialogmessageservice.h"
#include "app/loginwindow.h"
#include "app/mainwindow.h"
#include "app/startpage.h"
#include "support/recordingmessageservice.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

// The main window's frame as the clerk sees it before and around the pages: caption, tool-bar
// icons, the start page, the status bar and the About box.
class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void captionAndSize();
    void everyToolBarButtonHasItsIcon();
    void startPage_data();
    void startPage();
    void addressFromSettingsFile();
    void statusBar();
    void aboutBox();
    void messageBoxes_data();
    void messageBoxes();
    void longPathShownWhole();
    void questionEnterAnswersNo_data();
    void questionEnterAnswersNo();
    void pagesGrowWithTheWindow_data();
    void pagesGrowWithTheWindow();
    void pagesMadeOnFirstUse_data();
    void pagesMadeOnFirstUse();
    void loginComesBeforeTheMainWindow();

private:
    // Owns the test database for the whole run; m_context.db comes from it, so it must outlive
    // every window built from the context.
    std::unique_ptr<TestDatabase> m_t;
    // m_context.messages points at this member, so it lives as long as the fixture, and windows
    // built from the context get it as their message service.
    RecordingMessageService m_messages;
    // Shared by value: pagesMadeOnFirstUse copies it before changing the session, so the level it
    // sets never reaches later tests.
    AppContext m_context;
};

void TestMainFrame::initTestCase()
{
    // The frame reads nothing from the database; one backend is enough.
    m_t = std::make_unique<TestDatabase>(QStringLiteral("sqlite"));
    // Must be set before any test builds a MainWindow, since each window takes the context at
    // construction.
    m_context.db = m_t->db();
    m_context.messages = &m_messages;
}

void TestMainFrame::captionAndSize()
{
    MainWindow w(m_context);
    QCOMPARE(w.objectName(), QStringLiteral("TForm1"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Data Khairat Bukit Tambirah Selangor Versi 1.0.0"));
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    // Without a maximize button the clerk cannot maximize the window;
    // loginComesBeforeTheMainWindow still expects it maximized, so that state is set by code.
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(w.pages()->currentIndex(), int(MainWindow::tc_mula));
    QVERIFY(qobject_cast<StartPage *>(w.pages()->widget(MainWindow::tc_mula)));
    QVERIFY(w.loginWindow());
    // The login window already exists on a fresh window but stays hidden until the window is shown
    // under it.
    QVERIFY(!w.loginWindow()->isVisible());
}

void TestMainFrame::everyToolBarButtonHasItsIcon()
{
    MainWindow w(m_context);
    auto *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    QVERIFY(bar);
    int buttons = 0;
    for (QAction *a : bar->actions()) {
        // Separators are actions too; skipping them makes the count of 20 a count of buttons only.
        if (a->isSeparator())
            continue;
        ++buttons;
        QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        // An icon can be non-null yet render nothing, for example when its picture cannot be
        // loaded, so each one is also rendered at the tool-bar size.
        QVERIFY2(!a->icon().pixmap(40, 40).isNull(), qPrintable(a->objectName()));
    }
    QCOMPARE(buttons, 20);
    // The pictures are ours and distinct: no two buttons share one.
    QSet<qint64> keys;
    for (QAction *a : bar->actions())
        if (!a->isSeparator())
            keys.insert(a->icon().pixmap(40, 40).toImage().cacheKey());
    // A set drops duplicates, so a size of 20 means no two buttons gave the same image cache key.
    QCOMPARE(keys.size(), 20);
    // Shown first so the size hint comes from the polished, styled bar; the row must stay within
    // 992 pixels.
    w.show();
    QVERIFY2(bar->sizeHint().width() <= 992,
             qPrintable(QString::number(bar->sizeHint().width()))); // the whole row fits the designed width
}

void TestMainFrame::startPage_data()
{
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("line");
    // The expected line is a leading blank, the postcode, a blank and the town when set, then a
    // comma, a blank and the address: "42700", "Banting", "Kuala Langat, ..." gives " 42700
    // Banting, Kuala Langat, ...".
    QTest::newRow("full") << "42700"
                          << "Banting"
                          << "Kuala Langat, Selangor, Malaysia"
                          << " 42700 Banting, Kuala Langat, Selangor, Malaysia";
    // With no town the comma follows the postcode directly: " 42700, Selangor".
    QTest::newRow("no town") << "42700"
                             << ""
                             << "Selangor"
                             << " 42700, Selangor";
    // With nothing set only the leading blank is left, so the label is never empty.
    QTest::newRow("nothing set") << ""
                                 << ""
                                 << ""
                                 << " ";
}

void TestMainFrame::startPage()
{
    QFETCH(QString, postcode);
    QFETCH(QString, town);
    QFETCH(QString, address);
    QFETCH(QString, line);
    AppSettings s;
    s.societyPostcode = postcode;
    s.societyTown = town;
    s.societyAddress = address;
    // Built straight from the settings, with no MainWindow around it, so only the settings decide
    // the text.
    StartPage page(s);
    QCOMPARE(page.objectName(), QStringLiteral("tc_mula"));
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("Label131"))->text(),
             QStringLiteral("Tabung Khairat Bukit Tambirah"));
    QVERIFY(page.findChild<QLabel *>(QStringLiteral("Label131"))->font().bold());
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("Label131"))->font().pointSize(), 18);
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("Label130"))->text(), line);
    QCOMPARE(page.findChild<QLabel *>(QStringLiteral("Label130"))->font().pointSize(), 18);
    const QPixmap banner = page.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap();
    QVERIFY(!banner.isNull());
    // The banner keeps its fixed picture size whatever the address line holds.
    QCOMPARE(banner.size(), QSize(757, 415));
}

void TestMainFrame::addressFromSettingsFile()
{
    // The directory and the ini file in it are removed when dir goes out of scope at the end of
    // the test.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("khairat.ini"));
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Written by hand, unquoted: the commas must not split the address.
    ini.write("[society]\npostcode=42700\ntown=Banting\naddress=Kuala Langat, Selangor, Malaysia\n");
    ini.close();
    // The expected line keeps all three address parts, so the loader must return the whole
    // comma-containing value as one string.
    QCOMPARE(StartPage::addressLine(AppSettings::load(file)),
             QStringLiteral(" 42700 Banting, Kuala Langat, Selangor, Malaysia"));
}

void TestMainFrame::statusBar()
{
    MainWindow w(m_context);
    auto *bar = w.findChild<QStatusBar *>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    auto *label = bar->findChild<QLabel *>(QStringLiteral("Label114"));
    auto *progress = bar->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    QVERIFY(label);
    QVERIFY(progress);
    // A fresh window starts with an empty status label and the progress bar at zero.
    QVERIFY(label->text().isEmpty());
    QVERIFY(label->font().bold());
    QCOMPARE(progress->orientation(), Qt::Horizontal);
    QCOMPARE(progress->value(), 0);
}

void TestMainFrame::aboutBox()
{
    MainWindow w(m_context);
    AboutBox *about = w.aboutBox();
    QVERIFY(about);
    QCOMPARE(about->objectName(), QStringLiteral("TForm2"));
    QVERIFY(!about->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
    // The version the package and --version carry.
    QCOMPARE(about->findChild<QLabel *>(QStringLiteral("Label3"))->text(),
             QStringLiteral("Versi " KHAIRAT_EXPECTED_VERSION));
    // Every window shows the program's icon, the About box as the main window.
    QVERIFY(!about->windowIcon().pixmap(32, 32).isNull());
    // Equal cache keys mean the About box carries the very icon of the main window, not merely a
    // similar picture.
    QCOMPARE(about->windowIcon().cacheKey(), w.windowIcon().cacheKey());
    QVERIFY(!about->isVisible());
    // trigger runs the slot at once; the visibility check after it is only reached if the box is
    // shown without a blocking loop of its own.
    w.findChild<QAction *>(QStringLiteral("Rectangle29"))->trigger();
    QVERIFY(about->isVisible());
    QVERIFY(about->isModal());
    about->accept();
    QVERIFY(!about->isVisible());
}

// The boxes the clerk sees: the icon of their kind, and a question answered in Malay.
void TestMainFrame::messageBoxes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    // The icon is stored as int in the column and compared as int with what the box reports.
    QTest::newRow("information") << "information" << int(QMessageBox::Information) << QStringList{"OK"};
    QTest::newRow("error") << "error" << int(QMessageBox::Critical) << QStringList{"OK"};
    QTest::newRow("question") << "confirm" << int(QMessageBox::Question) << QStringList{"Ya", "Tidak"};
}

void TestMainFrame::messageBoxes()
{
    QFETCH(QString, kind);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QWidget owner;
    owner.show();
    DialogMessageService service(&owner);
    service.setTitle(QStringLiteral("Khairat Kematian Kampung Baru"));
    int seenIcon = -1;
    QString seenTitle;
    QStringList seenButtons;
    bool answeredYes = false;
    // The information and error boxes block: look at the box from inside its own loop.
    QTimer::singleShot(200, &owner, [&] {
        auto *box = owner.findChild<QMessageBox *>();
        if (!box)
            return;
        seenIcon = box->icon();
        seenTitle = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            seenButtons << b->text().remove(u'&');
        if (kind == QLatin1String("confirm"))
            box->button(QMessageBox::Yes)->click();
        else
            box->accept();
    });
    if (kind == QLatin1String("information"))
        service.information(QStringLiteral("Rekod disimpan"));
    else if (kind == QLatin1String("error"))
        service.error(QStringLiteral("Ralat"));
    else
        service.confirm(QStringLiteral("Padam?"), [&answeredYes](bool yes) { answeredYes = yes; });
    QTRY_VERIFY(seenIcon != -1);
    QCOMPARE(seenIcon, icon);
    // Titled with the society, not the program's file name.
    QCOMPARE(seenTitle, QStringLiteral("Khairat Kematian Kampung Baru"));
    // Both lists are sorted because the order of buttons in a box depends on the platform style.
    seenButtons.sort();
    buttons.sort();
    QCOMPARE(seenButtons, buttons);
    if (kind == QLatin1String("confirm"))
        QTRY_VERIFY(answeredYes);
}

// A backup's message names its file: a path has no blank to wrap at and must not be cut.
void TestMainFrame::longPathShownWhole()
{
    QWidget owner;
    owner.show();
    DialogMessageService service(&owner);
    // The path has no blank, so word wrap cannot break it: the label must be at least as wide as
    // the whole path.
    const QString path = QStringLiteral("NAMA FAIL : /home/bendahari/Dokumen/Sandaran/"
                                        "khairat-backup-20261213-112716.sqlite");
    int labelWidth = -1;
    int needed = 0;
    QTimer::singleShot(200, &owner, [&] {
        auto *box = owner.findChild<QMessageBox *>();
        if (!box)
            return;
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // Only the path's own width is needed, not the whole message's, since the first line may
        // wrap at its blanks.
        needed = label->fontMetrics().horizontalAdvance(path);
        labelWidth = label->contentsRect().width();
        box->accept();
    });
    service.information(QStringLiteral("Sandaran data siap dan telah disemak.\n") + path);
    QTRY_VERIFY(labelWidth != -1);
    QVERIFY2(labelWidth >= needed, qPrintable(QStringLiteral("%1 < %2").arg(labelWidth).arg(needed)));
}

void TestMainFrame::questionEnterAnswersNo_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

// A clerk who presses Enter or Escape on a question about deleting must delete nothing.
void TestMainFrame::questionEnterAnswersNo()
{
    QFETCH(int, key);
    QWidget owner;
    owner.show();
    DialogMessageService service(&owner);
    int answers = 0;
    // Starts true, so the final check passes only if the callback really answered no.
    bool answeredYes = true;
    service.confirm(QStringLiteral("Padam?"), [&](bool yes) {
        ++answers;
        answeredYes = yes;
    });
    // confirm has returned while the box is still open, so the question does not block and can be
    // found here.
    auto *box = owner.findChild<QMessageBox *>();
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    // No is the default button, so Enter picks it; Escape goes to the box's escape button.
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Tidak"));
    // Activated so the key click reaches the box rather than the owner.
    box->activateWindow();
    QTest::keyClick(box, Qt::Key(key));
    QTRY_COMPARE(answers, 1);
    QVERIFY(!answeredYes);
}

// A clerk with a wide screen gets wide fields; a narrow window still shows the whole page.
void TestMainFrame::pagesGrowWithTheWindow_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("field");
    // Each row names a page index and the object name of a field on that page that must widen with
    // the window.
    QTest::newRow("new household") << int(MainWindow::tc_ahlibaru) << "e_nama";
    QTest::newRow("address") << int(MainWindow::tc_ahlibaru) << "e_alamat";
    QTest::newRow("heir") << int(MainWindow::tc_waris) << "nama_waris";
    QTest::newRow("update") << int(MainWindow::tc_ubh_ahli) << "ubah_almt";
    QTest::newRow("fee payment") << int(MainWindow::tc_bayaryuran) << "c_icketua";
    QTest::newRow("member search") << int(MainWindow::tc_cari) << "strgrd1";
    QTest::newRow("heir search") << int(MainWindow::tc_cariwaris) << "grid_waris";
    QTest::newRow("deaths") << int(MainWindow::tc_mati) << "lb_m_almt";
    QTest::newRow("users") << int(MainWindow::tc_adduser) << "e_namauser";
}

void TestMainFrame::pagesGrowWithTheWindow()
{
    QFETCH(int, page);
    QFETCH(QString, field);
    MainWindow w(m_context);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.pages()->setCurrentIndex(page);
    QWidget *shown = w.pages()->currentWidget();
    auto *widget = shown->findChild<QWidget *>(field);
    QVERIFY(widget);
    // Short fields keep their size whatever the window.
    QWidget *shortField = nullptr;
    // A visible line edit of at most 14 characters with a bounded maximum width counts as short;
    // the last such edit found is the one checked.
    for (QLineEdit *e : shown->findChildren<QLineEdit *>())
        if (e->maxLength() <= 14 && e->maximumWidth() < QWIDGETSIZE_MAX && e->isVisibleTo(shown))
            shortField = e;
    // Resizes, lets the resize events through, then activates the page layout so the field's width
    // is final before it is read.
    const auto widthAt = [&](int width, int height) {
        w.resize(width, height);
        QCoreApplication::processEvents();
        shown->layout()->activate();
        return widget->width();
    };
    const int narrow = widthAt(1000, 700);
    QCOMPARE(w.width(), 1000);
    // At 1000 by 700 the page, mapped into window coordinates, must lie wholly inside the window.
    const QRect pageRect(shown->mapTo(&w, QPoint(0, 0)), shown->size());
    QVERIFY2(w.rect().contains(pageRect), qPrintable(field));
    for (QWidget *child : shown->findChildren<QWidget *>()) {
        // Windows are skipped since their geometry is not inside the page; hidden children take no
        // place.
        if (child->isWindow() || !child->isVisibleTo(shown))
            continue;
        const QRect r(child->mapTo(shown, QPoint(0, 0)), child->size());
        QVERIFY2(shown->rect().contains(r),
                 qPrintable(child->objectName() + " cut on " + shown->objectName()));
    }
    const int shortNarrow = shortField ? shortField->width() : 0;
    const int wide = widthAt(1600, 1000);
    QCOMPARE(w.width(), 1600);
    // Widening the window by 600 pixels must give the field at least 300 of them: a field 400 wide
    // at 1000 must reach 700 at 1600.
    QVERIFY2(wide >= narrow + 300,
             qPrintable(QStringLiteral("%1: %2 -> %3").arg(field).arg(narrow).arg(wide)));
    if (shortField)
        QCOMPARE(shortField->width(), shortNarrow);
}

void TestMainFrame::pagesMadeOnFirstUse_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("page");
    // Rows come from both the menu and the tool-bar rules; entries that show no page are skipped,
    // and each row is named after its entry.
    for (const QList<AccessRules::EntryRule> *rules :
         {&AccessRules::menuRules(), &AccessRules::toolBarRules()})
        for (const AccessRules::EntryRule &rule : *rules)
            if (rule.page != AccessRules::NoPage)
                QTest::newRow(qPrintable(rule.entry)) << rule.entry << rule.page;
}

// The window comes up with its frame and the login only; a page is made when an entry first
// shows it, in its place in the stack, and is the same page every time after.
void TestMainFrame::pagesMadeOnFirstUse()
{
    QFETCH(QString, entry);
    QFETCH(int, page);
    // A copy, so the level set on its session stays in this test.
    AppContext context = m_context;
    context.session.userLevel = QStringLiteral("1");
    MainWindow w(context);
    w.enableEntriesForLevel(QStringLiteral("1"));
    const QString name = MainWindow::pageName(page);
    QVERIFY(w.loginWindow());
    // Before any entry is triggered neither the page, the start page nor the About box exists.
    QVERIFY(!w.findChild<QWidget *>(name));
    QVERIFY(!w.findChild<StartPage *>());
    QVERIFY(!w.findChild<AboutBox *>());

    // Every entry, also those the level gets only later: the pages are tested, not the levels.
    auto *action = w.findChild<QAction *>(entry);
    // A disabled QAction does not emit triggered, so the entry is enabled by hand whatever the
    // level allows.
    action->setEnabled(true);
    action->trigger();
    QWidget *made = w.findChild<QWidget *>(name);
    QVERIFY(made);
    auto *stack = qobject_cast<QStackedWidget *>(made->parentWidget());
    QVERIFY(stack);
    // The stack already holds PageCount slots, so the page made lands at its own index however
    // many others exist.
    QCOMPARE(stack->count(), int(MainWindow::PageCount));
    QCOMPARE(stack->indexOf(made), page);
    QCOMPARE(stack->currentWidget(), made);
    QVERIFY(made->isVisibleTo(&w));

    stack->setCurrentIndex(MainWindow::tc_mula);
    QVERIFY(qobject_cast<StartPage *>(stack->currentWidget()));
    // Going back to the start page leaves the made page at its index.
    QCOMPARE(stack->indexOf(made), page);
    action->trigger();
    QCOMPARE(stack->currentWidget(), made);
    // Triggering again shows the same widget; a single child of that name proves no second page
    // was made.
    QCOMPARE(w.findChildren<QWidget *>(name).size(), 1);
}

// The login shows before the main window, and stays over it once the main window is shown.
void TestMainFrame::loginComesBeforeTheMainWindow()
{
    MainWindow w(m_context);
    // FormShow comes before showMaximizedUnderLogin; right after both, only the login is visible
    // and the main window and its start page wait.
    w.FormShow();
    w.showMaximizedUnderLogin();
    LoginWindow *login = w.loginWindow();
    QVERIFY(login->isVisible());
    QVERIFY(!w.isVisible());
    QVERIFY(!w.findChild<StartPage *>());
    QVERIFY(login->windowHandle());
    // The login's window is transient for the main window's, which keeps it over the main window
    // once that is shown.
    QCOMPARE(login->windowHandle()->transientParent(), w.windowHandle());

    QVERIFY(QTest::qWaitForWindowExposed(login));
    // Where it stands over the maximized main window: the middle of the screen's free area.
    QVERIFY((login->geometry().center() - w.screen()->availableGeometry().center()).manhattanLength() < 40);
    // The main window appears later from the event loop, so the test waits for it.
    QTRY_VERIFY(w.isVisible());
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(login->isVisible());
    QVERIFY(login->isModal());
    QCOMPARE(login->windowHandle()->transientParent(), w.windowHandle());
    // The start page is made once the main window is shown, and it shows its banner.
    auto *start = w.findChild<StartPage *>();
    QVERIFY(start);
    QVERIFY(start->isVisible());
    QVERIFY(!start->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
}

// QTEST_MAIN supplies main, creates the application object and runs the private slots in order;
// the moc include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainFrame)
#include "tst_mainframe.moc"
