#include "userstore.h"

#include "core/icnumber.h"
#include "core/passwordhash.h"
#include "db/transactionguard.h"

namespace {
// The stored number without hyphens and blanks, for comparing with IcNumber::bare().
const QString bareIc = QStringLiteral("replace(replace(ic, '-', ''), ' ', '') = ?");
} // namespace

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

QString UserStore::levelOf(const QString &jawatan)
{
    static const QList<std::pair<QString, QString>> levels = {
        {QStringLiteral("NAZIR"), QStringLiteral("0")},
        {QStringLiteral("TIMB NAZIRI"), QStringLiteral("0")},
        {QStringLiteral("SETIAUSAHA"), QStringLiteral("1")},
        {QStringLiteral("PENOLONG SETIAUSAHA"), QStringLiteral("1")},
        {QStringLiteral("BENDAHARI"), QStringLiteral("2")},
        {QStringLiteral("PENOLONG BENDAHARI"), QStringLiteral("2")},
        {QStringLiteral("AJK"), QStringLiteral("3")},
    };
    for (const auto &[post, level] : levels)
        if (post == jawatan)
            return level;
    return QString();
}

std::optional<UserStore::Account> UserStore::lookUp(const QString &ic) const
{
    // One person, one number: "850101-10-5011" finds "850101105011".
    QSqlQuery q = m_db.exec(QStringLiteral("select ic, nama, jawatan from `user` where ic = ? or ") + bareIc,
                            {ic.trimmed(), IcNumber::bare(ic)});
    if (!q.next())
        return std::nullopt;
    return Account{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

void UserStore::remove(const QString &ic) const
{
    m_db.exec(QStringLiteral("delete from `user` where ic = ?"), {ic.trimmed()});
}

bool UserStore::icTaken(const QString &ic) const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select count(*) from `user` where ic = ? or ") + bareIc,
                            {ic, IcNumber::bare(ic)});
    return q.next() && q.value(0).toInt() > 0;
}

bool UserStore::refusedAsTaken(const QString &ic, const DbError &) const
{
    // The failed transaction is rolled back by now: a row with the IC number that is there
    // was committed by another desk, and it is what the unique key refused.
    try {
        return icTaken(ic);
    } catch (const DbError &) {
        return false; // the connection itself failed: report the first cause
    }
}

UserStore::AddResult UserStore::add(const NewUser &user, const QString &initialPassword) const
{
    const QString ic = user.ic.trimmed();
    // Hashing takes a while on purpose; done before the transaction so it holds no lock meanwhile.
    const QString password = PasswordHash::hash(initialPassword);
    try {
        TransactionGuard transaction(m_db);
        if (icTaken(ic))
            return AddResult::IcTaken;
        m_db.exec(QStringLiteral("insert into `user` (ic, password, nama, jawatan, level, notel, email) "
                                 "values (?,?,?,?,?,?,?)"),
                  {ic, password, user.nama, user.jawatan, levelOf(user.jawatan), user.notel, user.email});
        transaction.commit();
    } catch (const DbError &e) {
        if (refusedAsTaken(ic, e))
            return AddResult::IcTaken;
        throw;
    }
    return AddResult::Added;
}
