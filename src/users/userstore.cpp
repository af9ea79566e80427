/*
 * Keeps the `user` table's logins, failure pacing, passwords and the users page's look-up, add and
 * delete. checkLogin reads the row through find, then either refuses while a wait runs, counts a
 * failure through recordFailure, or clears the count and rewrites a clear-text password as a hash.
 * IC numbers with no row are paced in a table held in memory for this run only, since they have no
 * row to count in. Writes that change a row and add an audit trail line share one TransactionGuard
 * and commit together.
 */
#include "userstore.h"

#include "core/clock.h"
#include "core/icnumber.h"
#include "core/log.h"
#include "core/passwordhash.h"
#include "db/audittrail.h"
#include "db/transactionguard.h"

#include <QHash>

namespace {
// The stored number without hyphens and blanks, for comparing with IcNumber::bare().
const QString bareIc = QStringLiteral("replace(replace(ic, '-', ''), ' ', '') = ?");

// The pacing of one unknown IC number: the same count and wait that a row's gagallogin and
// tunggusehingga hold for a known one.
struct Pacing {
    int failures = 0;
    QDateTime waitUntil;
};
// IC numbers without a row: counted within this run only.
QHash<QString, Pacing> &unknownIcs()
{
    // A function-local static, so it lasts as long as the process and is never shared with another
    // desk; forgetUnknownFailures empties it.
    static QHash<QString, Pacing> pacing;
    return pacing;
}

// A login's line: the user is the IC number tried (masked when no user has it: it may be a
// password typed in the wrong field).
TrailLine loginLine(const QString &tindakan, const QString &ic)
{
    TrailLine line;
    line.tindakan = tindakan;
    line.jadual = QStringLiteral("user");
    line.kunci = ic;
    line.icpengguna = ic;
    return line;
}

// Kept in the row as UTC, the same for every desk.
QString storedMoment(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODate);
}

// Adds the failure count, and the wait if there is one, to a log message; e.g. 6 failures with a
// wait gives " (cubaan gagal ke-6; tunggu hingga <moment>)."
QString failureNote(int failures, const QDateTime &waitUntil)
{
    QString note = QStringLiteral(" (cubaan gagal ke-%1").arg(failures);
    if (waitUntil.isValid())
        note += QStringLiteral("; tunggu hingga ") + waitUntil.toString(Qt::ISODate);
    return note + QStringLiteral(").");
}
} // namespace

// Traced with FreeFailures 5: 4 failures give 0; 5 give 30 << 0 = 30; 6 give 60; 9 give 480; 10
// give 30 << 5 = 960, which is cut to 900.
int UserStore::waitSeconds(int failures)
{
    if (failures < FreeFailures)
        return 0;
    // Capping the doublings at 5 keeps the shift small; 30 << 5 already passes the 900-second
    // ceiling, so no larger shift could change the result.
    const int doublings = std::min(failures - FreeFailures, 5);
    return std::min(30 << doublings, 15 * 60);
}

void UserStore::forgetUnknownFailures()
{
    unknownIcs().clear();
}

// The SQL match may return several rows, or a row whose IC differs in case or trailing blanks; the
// loop returns the first row whose text is exactly the one asked for.
std::optional<UserStore::User> UserStore::find(const QString &ic) const
{
    QSqlQuery q = m_db.exec(
        QStringLiteral(
            "select ic, password, nama, level, gagallogin, tunggusehingga from `user` where ic = ?"),
        {ic});
    while (q.next()) {
        if (q.value(0).toString() != ic)
            continue; // matched only through MariaDB's case- and trailing-blank-blind collation
        User user;
        user.ic = q.value(0).toString();
        user.password = q.value(1).toString();
        user.nama = q.value(2).toString();
        user.level = q.value(3).toString();
        user.failures = q.value(4).toInt();
        // A null tunggusehingga leaves waitUntil invalid, which checkLogin reads as no wait.
        if (!q.value(5).isNull())
            user.waitUntil = QDateTime::fromString(q.value(5).toString(), Qt::ISODate);
        return user;
    }
    return std::nullopt;
}

UserStore::Login UserStore::checkLogin(const QString &ic, const QString &password,
                                       const QString &initialPassword) const
{
    Login login;
    const QDateTime now = Clock::now();
    const QString masked = IcNumber::masked(ic);
    const std::optional<User> user = find(ic);
    if (!user) {
        // operator[] creates a zeroed entry on the first try, keyed by the raw text typed, so "A1"
        // and "a1" are paced apart.
        Pacing &pacing = unknownIcs()[ic];
        // While the wait runs, the count is not raised and no line except a lock-out is written,
        // so retrying during a wait does not lengthen it.
        if (pacing.waitUntil.isValid() && now < pacing.waitUntil) {
            Log::write(
                QStringLiteral("Log masuk ditolak tanpa semakan: No KP %1 (tiada dalam pengguna sistem) "
                               "perlu menunggu hingga %2.")
                    .arg(masked, pacing.waitUntil.toString(Qt::ISODate)));
            AuditTrail::append(m_db, loginLine(AuditTrail::lockOut(), masked));
            login.result = LoginResult::Waiting;
            login.waitUntil = pacing.waitUntil;
            return login;
        }
        ++pacing.failures;
        const int wait = waitSeconds(pacing.failures);
        // An invalid moment means no wait, so the check above lets the next try through.
        pacing.waitUntil = wait > 0 ? now.addSecs(wait) : QDateTime();
        Log::write(QStringLiteral("Log masuk gagal: No KP %1 tiada dalam pengguna sistem").arg(masked) +
                   failureNote(pacing.failures, pacing.waitUntil));
        TrailLine line = loginLine(wait > 0 ? AuditTrail::lockOut() : AuditTrail::failedLogin(), masked);
        line.selepas = {{QStringLiteral("gagallogin"), pacing.failures}};
        if (wait > 0)
            line.selepas.insert(QStringLiteral("tunggusehingga"), storedMoment(pacing.waitUntil));
        AuditTrail::append(m_db, line);
        return login;
    }
    // The row is returned even on WrongPassword and Waiting, so the caller has the user's name and
    // level whatever the result.
    login.user = *user;
    // Once the moment has passed the password is checked again, but the count is kept: one more
    // wrong password waits longer than the last.
    if (user->waitUntil.isValid() && now < user->waitUntil) {
        Log::write(QStringLiteral("Log masuk ditolak tanpa semakan: No KP %1 perlu menunggu hingga %2.")
                       .arg(masked, user->waitUntil.toLocalTime().toString(Qt::ISODate)));
        AuditTrail::append(m_db, loginLine(AuditTrail::lockOut(), user->ic));
        login.result = LoginResult::Waiting;
        login.waitUntil = user->waitUntil;
        return login;
    }
    // A row without a password lets nobody in.
    if (user->password.isEmpty() || !PasswordHash::verify(user->password, password)) {
        // Passing ic rather than user->ic is safe here because find matched the text exactly.
        const auto [failures, waitUntil] = recordFailure(ic, now);
        Log::write(QStringLiteral("Log masuk gagal: katalaluan salah bagi No KP %1").arg(masked) +
                   failureNote(failures, waitUntil));
        login.result = LoginResult::WrongPassword;
        return login;
    }
    // Written only when there is something to clear, so an ordinary login does no update.
    if (user->failures != 0 || user->waitUntil.isValid())
        clearFailures(ic);
    if (!PasswordHash::isHash(user->password))
        upgradeLegacyPassword(ic, user->password);
    // The typed text is compared with the initial password, so this works whether the row holds a
    // hash or clear text.
    login.result = password == initialPassword ? LoginResult::FirstLogin : LoginResult::Success;
    return login;
}

// The increment runs in SQL and the count is read back inside one transaction, so failures made at
// another desk are added in; e.g. three here and two there give 5, which starts a 30-second wait.
std::pair<int, QDateTime> UserStore::recordFailure(const QString &ic, const QDateTime &now) const
{
    TransactionGuard guard(m_db);
    // Counted in the row, so that two desks add up their failures.
    m_db.exec(QStringLiteral("update `user` set gagallogin = coalesce(gagallogin, 0) + 1 where ic = ?"),
              {ic});
    int failures = 0;
    {
        QSqlQuery q = m_db.exec(QStringLiteral("select gagallogin from `user` where ic = ?"), {ic});
        if (q.next())
            failures = q.value(0).toInt();
    }
    const int wait = waitSeconds(failures);
    TrailLine line = loginLine(wait > 0 ? AuditTrail::lockOut() : AuditTrail::failedLogin(), ic);
    line.selepas = {{QStringLiteral("gagallogin"), failures}};
    // Below the free count only the failure is recorded; tunggusehingga is not touched.
    if (wait == 0) {
        AuditTrail::append(m_db, line);
        guard.commit();
        return {failures, QDateTime()};
    }
    // The wait is measured from the caller's moment, not from when the row was written.
    const QDateTime until = now.addSecs(wait);
    m_db.exec(QStringLiteral("update `user` set tunggusehingga = ? where ic = ?"), {storedMoment(until), ic});
    line.selepas.insert(QStringLiteral("tunggusehingga"), storedMoment(until));
    AuditTrail::append(m_db, line);
    guard.commit();
    return {failures, until};
}

// Nulls both columns, which find reads back as 0 failures and no wait.
void UserStore::clearFailures(const QString &ic) const
{
    m_db.exec(QStringLiteral("update `user` set gagallogin = null, tunggusehingga = null where ic = ?"),
              {ic});
}

void UserStore::recordLogin(const QString &ic, const QString &moment) const
{
    TransactionGuard guard(m_db);
    // The moment is stored as the text the caller passes in.
    m_db.exec(QStringLiteral("update `user` set lastlogin = ? where ic = ?"), {moment, ic});
    TrailLine line = loginLine(AuditTrail::login(), ic);
    line.selepas = {{QStringLiteral("lastlogin"), moment}};
    AuditTrail::append(m_db, line);
    guard.commit();
    // The connection's changes from now on are this user's.
    AuditTrail::setUser(m_db, ic);
}

void UserStore::setPassword(const QString &ic, const QString &password) const
{
    // Hashing takes a while on purpose; done before the transaction so it holds no lock meanwhile.
    const QString hash = PasswordHash::hash(password);
    TransactionGuard guard(m_db);
    m_db.exec(QStringLiteral("update `user` set password = ? where ic = ?"), {hash, ic});
    // Which password, old or new, is nobody's business: the line says only that it changed.
    TrailLine line;
    line.tindakan = QStringLiteral("TUKAR KATALALUAN");
    line.jadual = QStringLiteral("user");
    line.kunci = ic;
    line.icpengguna = ic;
    AuditTrail::append(m_db, line);
    guard.commit();
}

void UserStore::upgradeLegacyPassword(const QString &ic, const QString &clearText) const
{
    // The `password = ?` condition makes the update match nothing if the password was changed
    // after checkLogin read it, so a newer password is never overwritten.
    m_db.exec(QStringLiteral("update `user` set password = ? where ic = ? and password = ?"),
              {PasswordHash::hash(clearText), ic, clearText});
}

// An exact, case-sensitive match: "AJK" gives "3", while "ajk" or any unlisted post gives the
// empty text.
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

// Only the first matching row is returned if the exact and bare forms match different rows.
std::optional<UserStore::Account> UserStore::lookUp(const QString &ic) const
{
    // One person, one number: "850101-10-5011" finds "850101105011".
    QSqlQuery q = m_db.exec(QStringLiteral("select ic, nama, jawatan from `user` where ic = ? or ") + bareIc,
                            {ic.trimmed(), IcNumber::bare(ic)});
    if (!q.next())
        return std::nullopt;
    return Account{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

// The row's values are read before it is deleted so the trail line can show what was removed; the
// line is written only when a row was actually deleted.
void UserStore::remove(const QString &ic) const
{
    TransactionGuard guard(m_db);
    TrailLine line;
    line.tindakan = QStringLiteral("PADAM PENGGUNA");
    line.jadual = QStringLiteral("user");
    line.kunci = ic.trimmed();
    line.sebelum = AuditTrail::rowValues(
        m_db, QStringLiteral("select ic, nama, jawatan, level, notel, email from `user` where ic = ?"),
        {ic.trimmed()});
    if (m_db.exec(QStringLiteral("delete from `user` where ic = ?"), {ic.trimmed()}).numRowsAffected() > 0)
        AuditTrail::append(m_db, line);
    guard.commit();
}

// The stored number is compared both as it stands and with hyphens and blanks removed, so a row
// "850101-10-5011" makes "850101105011" count as taken.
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

// levelOf is called twice with the same post, so the stored level and the trail line's level are
// the same.
UserStore::AddResult UserStore::add(const NewUser &user, const QString &initialPassword) const
{
    const QString ic = user.ic.trimmed();
    // Hashing takes a while on purpose; done before the transaction so it holds no lock meanwhile.
    const QString password = PasswordHash::hash(initialPassword);
    try {
        TransactionGuard transaction(m_db);
        // Checked inside the transaction, so a row added earlier is reported as IcTaken without an
        // insert.
        if (icTaken(ic))
            return AddResult::IcTaken;
        m_db.exec(QStringLiteral("insert into `user` (ic, password, nama, jawatan, level, notel, email) "
                                 "values (?,?,?,?,?,?,?)"),
                  {ic, password, user.nama, user.jawatan, levelOf(user.jawatan), user.notel, user.email});
        TrailLine line;
        line.tindakan = QStringLiteral("TAMBAH PENGGUNA");
        line.jadual = QStringLiteral("user");
        line.kunci = ic;
        line.selepas = {{QStringLiteral("ic"), ic},
                        {QStringLiteral("nama"), user.nama},
                        {QStringLiteral("jawatan"), user.jawatan},
                        {QStringLiteral("level"), levelOf(user.jawatan)},
                        {QStringLiteral("notel"), user.notel},
                        {QStringLiteral("email"), user.email}};
        AuditTrail::append(m_db, line);
        transaction.commit();
    } catch (const DbError &e) {
        // An error counts as IcTaken only if the IC is found in the table afterwards; any other
        // error, or a failure of that check, is rethrown as the original error.
        if (refusedAsTaken(ic, e))
            return AddResult::IcTaken;
        throw;
    }
    return AddResult::Added;
}
