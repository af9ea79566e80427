#pragma once

#include "db/database.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The `user` table: the login, the password change, and the users page that adds and deletes
// users. Passwords are written only as salted hashes; a password an older installation kept in
// clear is accepted once and rewritten.
class UserStore {
public:
    struct User {
        QString ic;
        QString password; // as stored: a hash, or clear text from an older installation
        QString nama;
        QString level;
        int failures = 0;    // wrong passwords in a row
        QDateTime waitUntil; // no password is checked before this moment (invalid: none)
    };

    enum class LoginResult { UnknownIc, WrongPassword, FirstLogin, Success, Waiting };
    struct Login {
        LoginResult result = LoginResult::UnknownIc;
        User user;
        QDateTime waitUntil; // Waiting: when the IC number may try again
    };

    // Wrong passwords in a row that an IC number may have before it waits.
    static constexpr int FreeFailures = 5;
    // The wait after the given number of failures in a row: none up to FreeFailures, then
    // 30 seconds, doubling at each further failure up to 15 minutes.
    static int waitSeconds(int failures);
    // IC numbers unknown to the `user` table are paced within the running program only.
    static void forgetUnknownFailures();

    // A user as the users page shows him.
    struct Account {
        QString ic;
        QString nama;
        QString jawatan;
    };

    struct NewUser {
        QString ic; // blanks around it are dropped
        QString nama;
        QString jawatan;
        QString notel;
        QString email;
    };

    enum class AddResult { Added, IcTaken };

    explicit UserStore(const Database &db) : m_db(db) {}

    // The level that goes with a post ("SETIAUSAHA" gives "1"); the empty text for no post.
    static QString levelOf(const QString &jawatan);

    // The users page's look-up and deletion take the IC number without the blanks around it,
    // as the insert writes it.
    std::optional<Account> lookUp(const QString &ic) const;
    void remove(const QString &ic) const;

    // Inserts the user with the level of his post and the hash of the initial password, unless
    // his IC number is taken: checked inside the insert's transaction, and the unique key
    // refuses a row that another desk added meanwhile. Throws DbError on any other failure.
    AddResult add(const NewUser &user, const QString &initialPassword) const;

    // The user whose IC number is exactly the given text: case and blanks count, on both
    // backends (MariaDB's collation alone would ignore both).
    std::optional<User> find(const QString &ic) const;

    // Looks the user up and checks the password (exactly, case-sensitive). A user who typed the
    // initial password gets FirstLogin: he must choose another before he may work. A password
    // still kept in clear is rewritten as a hash once it has been matched.
    // Guarded: while the IC number waits after too many wrong passwords (kept in its row, so
    // that a restart or another desk does not reset it), no password is checked and the result
    // is Waiting. A right password clears the count. Every failure is logged, the IC masked.
    Login checkLogin(const QString &ic, const QString &password, const QString &initialPassword) const;

    void recordLogin(const QString &ic, const QString &moment) const;
    void setPassword(const QString &ic, const QString &password) const;
    // Replaces a clear-text password by its hash, unless the row changed meanwhile.
    void upgradeLegacyPassword(const QString &ic, const QString &clearText) const;

private:
    // Counts a wrong password for the IC number's row; returns the failures and the wait.
    std::pair<int, QDateTime> recordFailure(const QString &ic, const QDateTime &now) const;
    void clearFailures(const QString &ic) const;
    bool icTaken(const QString &ic) const;
    // Whether a failed insert was the unique key refusing an IC number that is taken.
    bool refusedAsTaken(const QString &ic, const DbError &error) const;

    Database m_db;
};
