/*
 * Builds a main window on a fresh test database and logs it in through the real login window. The
 * constructor adds the level's user row, fills the context, builds the window, then types the
 * credentials. addUser and logIn are static so other helpers can reuse them.
 */
#include "loggedinwindow.h"

#include "app/loginwindow.h"
#include "core/clock.h"
#include "core/passwordhash.h"

#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

namespace {
// Level digits 0 to 3 each get a post for the jawatan column; any other level gets an empty
// string.
QString postOf(const QString &level)
{
    if (level == QLatin1String("0"))
        return QStringLiteral("NAZIR");
    if (level == QLatin1String("1"))
        return QStringLiteral("SETIAUSAHA");
    if (level == QLatin1String("2"))
        return QStringLiteral("BENDAHARI");
    if (level == QLatin1String("3"))
        return QStringLiteral("AJK");
    return QString();
}
} // namespace

LoggedInWindow::LoggedInWindow(const QString &backend, const QString &level) : m_database(backend)
{
    addUser(m_database.db(), level);

    m_context.db = m_database.db();
    m_context.settings = m_database.settings();
    m_context.messages = &m_messages;
    m_context.session.tahunsemasa = Clock::today().year();
    m_context.session.bulan = Clock::today().month();
    m_window = std::make_unique<MainWindow>(m_context);
    logIn(*m_window, m_context, m_messages, level);
}

void LoggedInWindow::addUser(const Database &db, const QString &level)
{
    db.exec(QStringLiteral("insert into `user` (ic, password, nama, jawatan, level) values (?,?,?,?,?)"),
            {userIc(level), PasswordHash::hash(password()), userName(level), postOf(level), level});
}

void LoggedInWindow::logIn(MainWindow &window, const AppContext &context,
                           const RecordingMessageService &messages, const QString &level)
{
    LoginWindow *login = window.loginWindow();
    login->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(userIc(level));
    login->findChild<QLineEdit *>(QStringLiteral("Edit2"))->setText(password());
    login->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    // Success is judged by the session's level and IC, and the last recorded message says why it
    // failed.
    if (context.session.userLevel != level || context.session.userIc != userIc(level))
        throw std::runtime_error(("login of the test user failed: " + messages.last()).toStdString());
}

LoggedInWindow::~LoggedInWindow()
{
    // The window goes first, then the context's copy of the connection, so nothing still uses it
    // when m_database closes it.
    m_window.reset();
    m_context.db = Database();
}
