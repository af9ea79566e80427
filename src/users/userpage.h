#pragma once

#include "ui/appcontext.h"
#include "users/userstore.h"

#include <QWidget>

namespace Ui {
class UserPage;
}

// Page tc_adduser: system users are added with their post and level, or deleted; the
// logged-in user cannot touch his own row.
class UserPage : public QWidget {
    Q_OBJECT
public:
    explicit UserPage(AppContext &context, QWidget *parent = nullptr);
    ~UserPage() override;

    // True while the IC number typed is the logged-in user's own.
    bool sendiri() const { return m_sendiri; }

public slots:
    void e_icuserKeyUp();
    void e_namauserEnter();
    void c_jawatanuserClosePopup();
    void btusersimpanClick();
    void btpadamuserClick();
    void btuserbatalClick();

private:
    bool isOwnIc(const QString &ic) const;
    void showExisting(const UserStore::Account &account);
    void deleteUser(const QString &ic);

    AppContext &m_context;
    Ui::UserPage *ui;
    bool m_sendiri = false;
    // The user the last look-up showed, as stored; "PADAM USER" deletes him and no other.
    QString m_foundIc;
};
