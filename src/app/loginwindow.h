#pragma once

#include <QDialog>

namespace Ui {
class LoginWindow;
}
struct AppContext;
class MainWindow;
class QDateTime;

// The login window TFlogin: page 0 logs a user in, page 1 sets a new password (forced at the
// first login, or opened from the menu). No close box; Escape does not close it either: it
// closes only after a login, by "BATAL", or when "KELUAR" ends the program.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    enum PageIndex { LoginPage = 0, PasswordPage = 1 };

    LoginWindow(AppContext &context, MainWindow &mainWindow, QWidget *parent = nullptr);
    ~LoginWindow() override;

    bool tukarpassword() const { return m_tukarpassword; }
    // Shows page 1 for a change of password by the logged-in user (from the main menu).
    void prepareChange();
    void setPage(PageIndex page);

    void reject() override;

signals:
    // "KELUAR": the program is to end.
    void terminateRequested();

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormActivate();
    void clearNewPassword();
    // The password field Edit2 stands on the change page when the change comes from the menu
    // (the current password is asked there), else on the login page.
    void placePasswordField(PageIndex page);
    // Too many wrong passwords: the IC number waits until the moment given.
    void showWaiting(const QDateTime &until);
    void passwordRefused();
    void loggedIn(const QString &nama, const QString &level);

    AppContext &m_context;
    MainWindow &m_main;
    Ui::LoginWindow *ui;
    bool m_tukarpassword = false;
    bool m_focusOnActivate = false;
    int m_passwordRow = 0; // Edit2's place on the login page
    int m_passwordColumn = 0;
};
