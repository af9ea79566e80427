/*
 * Reads every ahli row whose pertalianid is KETUA, ordered by nama, into Head values.
 */
#include "headliststore.h"

QList<HeadListStore::Head> HeadListStore::heads() const
{
    QSqlQuery q = m_db.prepare(QStringLiteral("select nokadpengenalan, akaunid, nama, pertalianid from ahli "
                                              "where pertalianid = ? ORDER BY nama"));
    q.addBindValue(QStringLiteral("KETUA"));
    Database::execPrepared(q);
    QList<Head> list;
    while (q.next())
        list.append({q.value(0).toString(), q.value(2).toString(), q.value(1).toString()});
    return list;
}
