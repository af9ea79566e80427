#include "registerstore.h"

std::optional<RegisterStore::FeeHousehold> RegisterStore::feeHousehold(const QString &iclink) const
{
    // Read each time a head is chosen for a payment: kept prepared.
    Database::Kept kept =
        m_db.execKept(QStringLiteral("select noahli, alamatrumah, statuskeahlianid, notelefon, "
                                     "lastyuran, tahunyuran from akaun where iclink = ?"),
                      {iclink.isNull() ? QString(QLatin1String("")) : iclink});
    QSqlQuery &q = kept.query();
    if (!q.next())
        return std::nullopt;
    return FeeHousehold{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
}

RegisterStore::FeeRow RegisterStore::feeRowOf(const Database &db, const QString &iclink)
{
    // Another desk may have changed the head or removed the household since it was shown. On
    // MariaDB the row is locked until the payment is booked, so that the update that follows
    // finds it as read. Run within each fee posting: kept prepared for the next.
    const QString sql =
        QStringLiteral("select id, lastyuran, tahunyuran, statuskeahlianid from akaun where iclink = ?");
    Database::Kept q = db.execKept(db.isMysql() ? sql + QStringLiteral(" FOR UPDATE") : sql, {iclink});
    if (!q->next())
        throw DbError(QStringLiteral("Tiada rekod isi rumah bagi No KP %1.").arg(iclink));
    return {q->value(0).toLongLong(),
            {{QStringLiteral("lastyuran"), q->value(1)},
             {QStringLiteral("tahunyuran"), q->value(2)},
             {QStringLiteral("statuskeahlianid"), q->value(3)}}};
}

TrailLine RegisterStore::markFeePaid(const Database &db, const QString &iclink, const QString &lastyuran,
                                     const QString &tahunyuran)
{
    return markFeePaid(db, feeRowOf(db, iclink), iclink, lastyuran, tahunyuran);
}

TrailLine RegisterStore::markFeePaid(const Database &db, const FeeRow &row, const QString &iclink,
                                     const QString &lastyuran, const QString &tahunyuran)
{
    db.execKept(QStringLiteral(
                    "update akaun set lastyuran = ?, tahunyuran = ?, statuskeahlianid = ? where iclink = ?"),
                {lastyuran, tahunyuran, QStringLiteral("AKTIF"), iclink});
    TrailLine line;
    line.tindakan = QStringLiteral("BAYAR YURAN");
    line.jadual = QStringLiteral("akaun");
    line.kunci = QString::number(row.id);
    line.icahli = iclink;
    line.sebelum = row.before;
    line.selepas = {{QStringLiteral("lastyuran"), lastyuran},
                    {QStringLiteral("tahunyuran"), tahunyuran},
                    {QStringLiteral("statuskeahlianid"), QStringLiteral("AKTIF")}};
    return line;
}
