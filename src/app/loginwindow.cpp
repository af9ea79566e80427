#include "loginwindow.h"

#include "ui/appcontext.h"
#include "core/clock.h"
#include "core/datetext.h"
#include "mainwindow.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui_loginwindow.h"
#include "ui/uppercasevalidator.h"
#include "users/userstore.h"

#include <QEvent>
#include <QIcon>

LoginWindow::LoginWindow(AppContext &context, MainWindow &mainWindow, QWidget *parent)
    : QDialog(parent), m_context(context), m_main(mainWindow), ui(new Ui::LoginWindow)
{
    ui->setupUi(this);
    // Title only: no close box, no other border icons; a fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(464, 288);
    UpperCaseValidator::apply(ui->Edit1);
    ui->Image1->setPixmap(QIcon(QStringLiteral(":/images/user.svg")).pixmap(96, 96));

    connect(ui->Button1, &QPushButton::clicked, this, &LoginWindow::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &LoginWindow::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &LoginWindow::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &LoginWindow::Button4Click);
    setPage(LoginPage);
}

LoginWindow::~LoginWindow()
{
    delete ui;
}

void LoginWindow::setPage(PageIndex page)
{
    ui->TabControl1->setCurrentIndex(page);
    // Enter presses the page's own first button.
    ui->Button1->setDefault(page == LoginPage);
    ui->Button3->setDefault(page == PasswordPage);
}

void LoginWindow::prepareChange()
{
    setPage(PasswordPage);
    clearNewPassword();
    m_tukarpassword = true;
    ui->Button4->setEnabled(true);
}

void LoginWindow::reject()
{
    // Escape and the window manager's close would bypass the login.
}

void LoginWindow::Button1Click()
{
    const QString ic = ui->Edit1->text();
    UserStore::Login login;
    try {
        login = UserStore(m_context.db).checkLogin(ic, ui->Edit2->text(), m_context.settings.initialPassword);
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QString(), QString::fromStdString(e.what()));
        return;
    }

    switch (login.result) {
    case UserStore::LoginResult::UnknownIc:
        m_context.messages->information(QStringLiteral("Tiada no kp ini dalam pengguna sistem."));
        ui->Edit1->selectAll();
        ui->Edit1->setFocus();
        return;
    case UserStore::LoginResult::WrongPassword:
        m_context.messages->information(QStringLiteral("Salah katalaluan!..."));
        ui->Edit2->selectAll();
        ui->Edit2->setFocus();
        return;
    case UserStore::LoginResult::FirstLogin:
        m_context.messages->information(QStringLiteral("Login kali pertama, sila tukar katalaluan"));
        ui->Button4->setEnabled(false);
        setPage(PasswordPage);
        clearNewPassword();
        ui->Edit3->setFocus();
        return;
    case UserStore::LoginResult::Success:
        break;
    }

    // The login is recorded first, so that a failing write leaves no half-logged-in session.
    try {
        UserStore(m_context.db).recordLogin(ic, DateText::shortDateTime(Clock::now()));
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QString(), QString::fromStdString(e.what()));
        return;
    }
    loggedIn(login.user.nama, login.user.level);
}

void LoginWindow::loggedIn(const QString &nama, const QString &level)
{
    Session &session = m_context.session;
    session.userLogin = nama;
    session.userLevel = level;
    session.userIc = ui->Edit1->text();
    m_main.setWindowTitle(QStringLiteral("Khairat Tambirah: Login--> ") + nama + QStringLiteral("  ") +
                          DateText::shortDateTime(Clock::now()));
    m_main.enableEntriesForLevel(level);
    accept();
}

void LoginWindow::Button2Click()
{
    emit terminateRequested();
    QDialog::reject();
}

void LoginWindow::Button3Click()
{
    const QString password = ui->Edit3->text();
    if (password != ui->Edit4->text()) {
        m_context.messages->information(QStringLiteral("Katalaluan tidak sama"));
        return;
    }
    if (password.isEmpty()) {
        m_context.messages->information(QStringLiteral("Sila ini katalaluan baru."));
        return;
    }
    try {
        // The IC number still standing on the login page: the user changes his own password.
        UserStore(m_context.db).setPassword(ui->Edit1->text(), password);
    } catch (const std::exception &e) {
        Failure::show(m_context.messages, QString(), QString::fromStdString(e.what()));
        return;
    }
    // Nothing of the new password stays on the window for the next one at the desk.
    clearNewPassword();

    if (m_tukarpassword) {
        m_context.messages->information(QStringLiteral("Katalaluan Telah ditukar."));
        accept();
        return;
    }
    m_context.messages->information(QStringLiteral("Katalaluan telah ditukar.Sila LOGIN semula."));
    ui->Edit1->clear();
    ui->Edit2->clear();
    setPage(LoginPage);
    ui->Edit1->setFocus();
}

void LoginWindow::clearNewPassword()
{
    ui->Edit3->clear();
    ui->Edit4->clear();
}

void LoginWindow::Button4Click()
{
    QDialog::reject();
}

void LoginWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_focusOnActivate = true;
    FormActivate();
}

void LoginWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Only the activation that follows showing the window: after its own message boxes the
    // handler that showed them has put the focus where it belongs.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_focusOnActivate) {
        m_focusOnActivate = false;
        FormActivate();
    }
}

void LoginWindow::FormActivate()
{
    if (ui->TabControl1->currentIndex() == LoginPage)
        ui->Edit1->setFocus();
    else
        ui->Edit3->setFocus(); // the IC field is on the hidden page
}
