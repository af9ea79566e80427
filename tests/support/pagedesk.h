#pragma once

#include "app/mainwindow.h"
#include "core/clock.h"
#include "support/recordingmessageservice.h"
#include "support/testclock.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QStackedWidget>
#include <QStringList>
#include <QTest>
#include <memory>
#include <optional>

// The desk of the page tests: a page shown and active on a fresh TestDatabase of the backend,
// with the recording message service, a fixed clock and the context's session and settings.
//
//     struct Desk : PageDesk<FeePaymentPage> {
//         explicit Desk(const QString &backend) : PageDesk(backend, QDateTime({2024, 6, 3}, {10, 0}))
//         {
//             t.db().exec(...);                  // rows first: the page reads them when it opens
//             context.session = clerkIn(2024, 6); // and context.settings, as the test needs
//             showPage();                        // the page alone, made on the context; or
//             showWindow("2");                   // the main window with the entries of level "2",
//             logIn("2");                        // or logged in through its login window,
//             open("MenuItem17");                // then the page behind an entry, as the clerk opens it
//         }
//     };
//
//     Desk d(KHAIRAT_BACKEND());
//     QVERIFY(d.active);
//     const QStringList before = d.snapshot({"akaun", "transaksi"});
//     d.type("e_nilaiyuran", "50"); d.key("e_nilaiyuran", Qt::Key_Tab); d.click("bt_simpan");
//     QCOMPARE(d.messages.last(), ...);
//     QCOMPARE(d.label("Label88"), ...);
//
// - w<T>(name) finds a widget of the page by object name (a line edit unless told) and stops the
//   test when there is none; the test's own helpers (its rows, choosing a head) go into its Desk.
// - Without a moment "now" is the real clock. The window and the page live as long as the desk.
// "Now" fixed for the life of the desk when it is given a moment; else the real clock.
class DeskClock {
public:
    explicit DeskClock(const std::optional<QDateTime> &now) : m_fixed(now.has_value())
    {
        if (now)
            Clock::setFixed(*now);
    }
    ~DeskClock()
    {
        if (m_fixed)
            Clock::setFixed(std::nullopt);
    }
    DeskClock(const DeskClock &) = delete;
    DeskClock &operator=(const DeskClock &) = delete;
    void set(const QDateTime &moment)
    {
        m_fixed = true;
        Clock::setFixed(moment);
    }

private:
    bool m_fixed;
};

class PageDeskTools {
public:
    // Shows the top-level widget at that size; true once it is the active window.
    static bool showActive(QWidget *top, QSize size);
    // The test user of `level` (LoggedInWindow::userIc) logged in through the window's login window.
    static void logIn(MainWindow &window, AppContext &context, const RecordingMessageService &messages,
                      const QString &level);

    // Keyboard and mouse, as the clerk works: focus first, then the keys.
    static void type(QWidget *widget, const QString &text);
    static void retype(QLineEdit *edit, const QString &text); // selects all, deletes, types
    static void key(QWidget *widget, Qt::Key key);
    static void pick(QComboBox *box, int index); // opens the list, moves to the item, Enter

    // Every row of the table in key order, its values joined by '|' (NULL as "<null>").
    static QStringList rowsOf(const Database &db, const QString &table);
};

template <typename Page = QWidget> struct PageDesk {
    explicit PageDesk(const QString &backend, std::optional<QDateTime> now = std::nullopt)
        : clock(now), t(backend)
    {
        context.db = t.db();
        context.messages = &messages;
    }
    ~PageDesk()
    {
        ownPage.reset();
        window.reset();
        // The context's copy would keep the connection in use after the database is dropped.
        context.db = Database();
    }
    PageDesk(const PageDesk &) = delete;
    PageDesk &operator=(const PageDesk &) = delete;

    const Database &db() const { return t.db(); }

    // The page alone, made on the context, shown and active.
    Page *showPage(QSize size = {900, 600})
    {
        ownPage = std::make_unique<Page>(context);
        page = ownPage.get();
        active = PageDeskTools::showActive(page, size);
        return page;
    }
    // The main window on the context with the menu entries of `level`, shown and active.
    MainWindow &showWindow(const QString &level, QSize size = {1100, 750})
    {
        context.session.userLevel = level;
        window = std::make_unique<MainWindow>(context);
        window->enableEntriesForLevel(level);
        active = PageDeskTools::showActive(window.get(), size);
        return *window;
    }
    // The main window logged in through its login window as the test user of `level`, with the
    // database's settings and the working year and month of the clock; shown and active.
    MainWindow &logIn(const QString &level, QSize size = {1100, 760})
    {
        context.settings = t.settings();
        window = std::make_unique<MainWindow>(context);
        PageDeskTools::logIn(*window, context, messages, level);
        active = PageDeskTools::showActive(window.get(), size);
        return *window;
    }
    // The page behind a menu entry or tool-bar button of the main window.
    Page *open(const char *entry)
    {
        auto *action = window->findChild<QAction *>(QString::fromLatin1(entry));
        if (!action)
            qFatal("no entry %s", entry);
        action->trigger();
        page = qobject_cast<Page *>(window->pages()->currentWidget());
        return page;
    }
    // Gives the page's window the activation back: the offscreen platform leaves a closed list's
    // window active, where a desktop does not.
    bool activate()
    {
        active = PageDeskTools::showActive(page->window(), page->window()->size());
        return active;
    }

    template <typename T = QLineEdit> T *w(const char *name) const
    {
        T *widget = page ? page->template findChild<T *>(QString::fromLatin1(name)) : nullptr;
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    bool enabled(const char *name) const { return w<QWidget>(name)->isEnabled(); }
    QString label(const char *name) const { return w<QLabel>(name)->text(); }

    void type(const char *name, const QString &text) const { PageDeskTools::type(w<QWidget>(name), text); }
    void retype(const char *name, const QString &text) const { PageDeskTools::retype(w(name), text); }
    void key(const char *name, Qt::Key key) const { PageDeskTools::key(w<QWidget>(name), key); }
    void click(const char *name) const { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    void pick(const char *name, int index) const { PageDeskTools::pick(w<QComboBox>(name), index); }

    QStringList rows(const QString &table) const { return PageDeskTools::rowsOf(t.db(), table); }
    // Every row of the tables, each line led by its table's name.
    QStringList snapshot(const QStringList &tables) const
    {
        QStringList lines;
        for (const QString &table : tables)
            for (const QString &row : rows(table))
                lines << table + QStringLiteral(": ") + row;
        return lines;
    }

    DeskClock clock;
    TestDatabase t;
    RecordingMessageService messages;
    AppContext context;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Page> ownPage;
    Page *page = nullptr;
    bool active = false;
};
