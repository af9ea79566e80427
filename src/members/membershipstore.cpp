#include "membershipstore.h"

QString MembershipStore::paramsYear() const
{
    QSqlQuery q = m_db.exec(QStringLiteral("select tahun from params"));
    if (!q.next())
        throw DbError(QStringLiteral("Jadual params tiada rekod"));
    return q.value(0).toString();
}

void MembershipStore::updatestatus(int year) const
{
    // Empty and non-numeric fee years count as year 0, so as behind; CASE keeps MariaDB's strict
    // mode from ever casting a text that is not a number.
    const QString feeYear = QStringLiteral("trim(tahunyuran)");
    const QString isNumber = m_db.isMysql() ? feeYear + QStringLiteral(" REGEXP '^[0-9]+$'")
                                            : feeYear + QStringLiteral(" <> '' and ") + feeYear +
                                                  QStringLiteral(" NOT GLOB '*[^0-9]*'");
    m_db.exec(QStringLiteral("update akaun set statuskeahlianid = ? where "
                             "case when %1 then %2 else 0 end < ?")
                  .arg(isNumber, m_db.intCast(feeYear)),
              {inactive(), year});
    m_db.exec(QStringLiteral("update params set tahun = ?"), {QString::number(year)});
}
