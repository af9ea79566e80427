#include "userstore.h"

#include "core/passwordhash.h"

std::optional<UserStore::User> UserStore::find(const QString &ic) const
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("select ic, password, nama, level from `user` where ic = ?"), {ic});
    while (q.next()) {
        if (q.value(0).toString() != ic)
            continue; // matched only through MariaDB's case- and trailing-blank-blind collation
        return User{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()};
    }
    return std::nullopt;
}

UserStore::Login UserStore::checkLogin(const QString &ic, const QString &password,
                                       const QString &initialPassword) const
{
    Login login;
    const std::optional<User> user = find(ic);
    if (!user)
        return login;
    login.user = *user;
    // A row without a password lets nobody in.
    if (user->password.isEmpty() || !PasswordHash::verify(user->password, password)) {
        login.result = LoginResult::WrongPassword;
        return login;
    }
    if (!PasswordHash::isHash(user->password))
        upgradeLegacyPassword(ic, user->password);
    login.result = password == initialPassword ? LoginResult::FirstLogin : LoginResult::Success;
    return login;
}

void UserStore::recordLogin(const QString &ic, const QString &moment) const
{
    m_db.exec(QStringLiteral("update `user` set lastlogin = ? where ic = ?"), {moment, ic});
}

void UserStore::setPassword(const QString &ic, const QString &password) const
{
    m_db.exec(QStringLiteral("update `user` set password = ? where ic = ?"),
              {PasswordHash::hash(password), ic});
}

void UserStore::upgradeLegacyPassword(const QString &ic, const QString &clearText) const
{
    m_db.exec(QStringLiteral("update `user` set password = ? where ic = ? and password = ?"),
              {PasswordHash::hash(clearText), ic, clearText});
}
