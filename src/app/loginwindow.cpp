#include "loginwindow.h"

#include "core/clock.h"
#include "core/datetext.h"
#include "mainwindow.h"
#include "ui/appcontext.h"
#include "ui/failure.h"
#include "ui/messageservice.h"
#include "ui/uppercasevalidator.h"
#include "ui_loginwindow.h"
#include "users/userstore.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>

LoginWindow::LoginWindow(AppContext &context, MainWindow &mainWindow, QWidget *parent)
    : QDialog(parent), m_context(context), m_main(mainWindow), ui(new Ui::LoginWindow)
{
    ui->setupUi(this);
    // Title only: no close box, no other border icons; a fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(464, 288);
    UpperCaseValidator::apply(ui->Edit1);
    int rowSpan = 0, columnSpan = 0;
    ui->loginGrid->getItemPosition(ui->loginGrid->indexOf(ui->Edit2), &m_passwordRow, &m_passwordColumn,
                                   &rowSpan, &columnSpan);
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
    placePasswordField(page);
    ui->TabControl1->setCurrentIndex(page);
    // Enter presses the page's own first button.
    ui->Button1->setDefault(page == LoginPage);
    ui->Button3->setDefault(page == PasswordPage);
}

void LoginWindow::prepareChange()
{
    m_tukarpassword = true;
    setPage(PasswordPage);
    clearNewPassword();
    ui->Button4->setEnabled(true);
}

void LoginWindow::placePasswordField(PageIndex page)
{
    const bool askCurrent = page == PasswordPage && m_tukarpassword;
    ui->Label6->setVisible(askCurrent);
    if (askCurrent) {
        ui->passwordGrid->addWidget(ui->Edit2, 1, 0);
        setTabOrder(ui->Edit2, ui->Edit3);
    } else {
        ui->loginGrid->addWidget(ui->Edit2, m_passwordRow, m_passwordColumn);
        setTabOrder(ui->Edit1, ui->Edit2);
        setTabOrder(ui->Edit2, ui->Button1);
    }
    ui->Edit2->show();
}

void LoginWindow::showWaiting(const QDateTime &until)
{
    // The minute shown is one at which the wait is over.
    QDateTime shown = until.toLocalTime();
    if (shown.time().second() != 0 || shown.time().msec() != 0)
        shown = shown.addSecs(60 - shown.time().second()).addMSecs(-shown.time().msec());
    m_context.messages->information(QStringLiteral("Terlalu banyak cubaan log masuk. Cuba semula selepas %1.")
                                        .arg(shown.toString(QStringLiteral("HH:mm"))));
    ui->Edit2->selectAll();
    ui->Edit2->setFocus();
}

void LoginWindow::passwordRefused()
{
    m_context.messages->information(QStringLiteral("Salah katalaluan!..."));
    ui->Edit2->selectAll();
    ui->Edit2->setFocus();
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
        passwordRefused();
        return;
    case UserStore::LoginResult::Waiting:
        showWaiting(login.waitUntil);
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
    // The password does not stay in a hidden field for the rest of the run.
    ui->Edit2->clear();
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
        // From the menu the desk may have been left unattended: the current password first.
        if (m_tukarpassword) {
            const UserStore::Login current =
                UserStore(m_context.db)
                    .checkLogin(ui->Edit1->text(), ui->Edit2->text(), m_context.settings.initialPassword);
            if (current.result == UserStore::LoginResult::Waiting) {
                showWaiting(current.waitUntil);
                return;
            }
            if (current.result != UserStore::LoginResult::Success &&
                current.result != UserStore::LoginResult::FirstLogin) {
                passwordRefused();
                return;
            }
        }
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
    if (m_tukarpassword)
        ui->Edit2->clear();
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
    else if (m_tukarpassword)
        ui->Edit2->setFocus(); // the current password, first on the change page
    else
        ui->Edit3->setFocus(); // the IC field is on the hidden page
}
