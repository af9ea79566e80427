#pragma once

#include "app/mainwindow.h"
#include "support/recordingmessageservice.h"
#include "support/testdatabase.h"
#include "ui/appcontext.h"

#include <QString>
#include <memory>

// A main window on a fresh test database, logged in through the real login window as a user
// of the given level. For GUI tests of the pages:
//
//     TestClock clock(2025, 3, 4);                      // optional: fixes the working year/month
//     LoggedInWindow desk(KHAIRAT_BACKEND(), "1");       // user of level "1"
//     desk.window().findChild<QAction *>("MenuItem6")->trigger();
//     QCOMPARE(desk.messages().last(), ...);
//     desk.db().exec(...);                              // the window's own connection
//
// - The user is userIc(level) ("UJI" + level), named userName(level), with password
//   password(); the session's working year and month come from Clock at construction.
// - Every message goes to messages(); the window is not shown (call show() if a test needs
//   focus or painting).
// - Throws std::runtime_error when the login does not succeed.
// - Do not close() the window: closing it disconnects the database.
class LoggedInWindow {
public:
    LoggedInWindow(const QString &backend, const QString &level);
    ~LoggedInWindow();

    MainWindow &window() { return *m_window; }
    AppContext &context() { return m_context; }
    RecordingMessageService &messages() { return m_messages; }
    const Database &db() const { return m_database.db(); }
    TestDatabase &testDatabase() { return m_database; }

    static QString userIc(const QString &level) { return QStringLiteral("UJI") + level; }
    static QString userName(const QString &level) { return QStringLiteral("PENGGUNA UJI ") + level; }
    static QString password() { return QStringLiteral("rahsia1"); }
    // The test user's row, and its login through the window's login window (throws as above).
    static void addUser(const Database &db, const QString &level);
    static void logIn(MainWindow &window, const AppContext &context, const RecordingMessageService &messages,
                      const QString &level);

private:
    TestDatabase m_database;
    RecordingMessageService m_messages;
    AppContext m_context;
    std::unique_ptr<MainWindow> m_window;
};
