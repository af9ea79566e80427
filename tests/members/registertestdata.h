#pragma once

#include "core/session.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

// Small helpers shared by the registration tests.
namespace registertest {

inline Session clerkIn(int year, int month)
{
    Session s;
    s.tahunsemasa = year;
    s.bulan = month;
    s.userLogin = QStringLiteral("AMINAH SETIAUSAHA");
    s.userLevel = QStringLiteral("1");
    return s;
}

inline void setCounters(const Database &db, qint64 noahli, qint64 akaunid, qint64 seqno)
{
    db.exec(QStringLiteral("update params set noahlilast = ?, akaunid_last = ?, last_seqno = ?"),
            {QStringLiteral("%1").arg(noahli, 7, 10, QChar(u'0')), akaunid, seqno});
}

inline void setMoney(const Database &db, const QString &baki, const QString &masuk)
{
    db.exec(QStringLiteral("update params set bakisemasa = ?, jumlahmasuk = ?, jumlahkeluar = ?"),
            {baki, masuk, QStringLiteral("250")});
}

inline int count(const Database &db, const QString &table)
{
    QSqlQuery q = db.exec(QStringLiteral("select count(*) from %1").arg(table));
    return q.next() ? q.value(0).toInt() : -1;
}

// Every column of the first row a select returns, by column name; empty when there is none.
inline QVariantMap row(const Database &db, const QString &sql, std::initializer_list<QVariant> values = {})
{
    QSqlQuery q = db.exec(sql, values);
    QVariantMap map;
    if (!q.next())
        return map;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        map.insert(r.fieldName(i), q.value(i));
    return map;
}

// Makes every insert into a table fail with a database error, as a broken table would.
inline void refuseInserts(const Database &db, const QString &table)
{
    if (db.isMysql())
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'insert refused'")
                    .arg(table));
    else
        db.exec(QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN "
                               "SELECT RAISE(ABORT, 'insert refused'); END")
                    .arg(table));
}

inline void acceptInserts(const Database &db, const QString &table)
{
    db.exec(QStringLiteral("DROP TRIGGER refuse_%1").arg(table));
}

} // namespace registertest
