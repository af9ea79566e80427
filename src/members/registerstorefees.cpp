#include "registerstore.h"

std::optional<RegisterStore::FeeHousehold> RegisterStore::feeHousehold(const QString &iclink) const
{
    QSqlQuery q =
        m_db.exec(QStringLiteral("select noahli, alamatrumah, statuskeahlianid, notelefon, lastyuran "
                                 "from akaun where iclink = ?"),
                  {iclink.isNull() ? QString(QLatin1String("")) : iclink});
    if (!q.next())
        return std::nullopt;
    return FeeHousehold{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString()};
}

void RegisterStore::markFeePaid(const Database &db, const QString &iclink, const QString &lastyuran,
                                const QString &tahunyuran)
{
    // Another desk may have changed the head or removed the household since it was shown.
    QSqlQuery found = db.exec(QStringLiteral("select id from akaun where iclink = ?"), {iclink});
    if (!found.next())
        throw DbError(QStringLiteral("Tiada rekod isi rumah bagi No KP %1.").arg(iclink));
    found.finish();
    db.exec(QStringLiteral(
                "update akaun set lastyuran = ?, tahunyuran = ?, statuskeahlianid = ? where iclink = ?"),
            {lastyuran, tahunyuran, QStringLiteral("AKTIF"), iclink});
}
