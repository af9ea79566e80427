#include "headliststore.h"

QList<HeadListStore::Head> HeadListStore::heads() const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select nokadpengenalan, akaunid, nama, pertalianid from ahli "
                                           "where pertalianid = ? ORDER BY nama"),
                            {QStringLiteral("KETUA")});
    QList<Head> list;
    while (q.next())
        list.append({q.value(0).toString(), q.value(2).toString(), q.value(1).toString()});
    return list;
}
