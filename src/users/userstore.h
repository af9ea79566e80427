#pragma once

#include "db/database.h"

#include <QString>
#include <optional>

// The `user` table as the login and the password change see it. Passwords are written only as
// salted hashes; a password an older installation kept in clear is accepted once and rewritten.
class UserStore {
public:
    struct User {
        QString ic;
        QString password; // as stored: a hash, or clear text from an older installation
        QString nama;
        QString level;
    };

    enum class LoginResult { UnknownIc, WrongPassword, FirstLogin, Success };
    struct Login {
        LoginResult result = LoginResult::UnknownIc;
        User user;
    };

    explicit UserStore(const Database &db) : m_db(db) {}

    // The user whose IC number is exactly the given text: case and blanks count, on both
    // backends (MariaDB's collation alone would ignore both).
    std::optional<User> find(const QString &ic) const;

    // Looks the user up and checks the password (exactly, case-sensitive). A user who typed the
    // initial password gets FirstLogin: he must choose another before he may work. A password
    // still kept in clear is rewritten as a hash once it has been matched.
    Login checkLogin(const QString &ic, const QString &password, const QString &initialPassword) const;

    void recordLogin(const QString &ic, const QString &moment) const;
    void setPassword(const QString &ic, const QString &password) const;
    // Replaces a clear-text password by its hash, unless the row changed meanwhile.
    void upgradeLegacyPassword(const QString &ic, const QString &clearText) const;

private:
    Database m_db;
};
