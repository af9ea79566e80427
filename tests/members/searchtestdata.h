#pragma once

#include "db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// A small register for the change of head and the name searches, written row by row:
//
//   household 57  ALIAS BIN OMAR (head), SITI BINTI AHMAD (ISTERI), ALI BIN ALIAS (ANAK)
//   household 58  MOHD ALI BIN HASSAN (head), ALIYA BINTI MOHD (ANAK)
//   household 59  O'ALI BIN SAMAD (head, alone)
//   no household  ALIM BIN KASIM (a head without an akaun row) and his heir ALIF BIN ALIM
namespace searchtest {

const QString AliasIc = QStringLiteral("850101-10-5011");
const QString SitiIc = QStringLiteral("870202-10-5022");
const QString AliIc = QStringLiteral("100303-10-5033");
const QString MohdIc = QStringLiteral("700404-10-5044");
const QString AliyaIc = QStringLiteral("050505-10-5055");
const QString OaliIc = QStringLiteral("650606-10-5066");
const QString AlimIc = QStringLiteral("600707-10-5077");
const QString AlifIc = QStringLiteral("990808-10-5088");

inline void person(const Database &db, const QString &ic, int akaunid, const QString &nama,
                   const QString &pertalianid, const QString &icketua, const QVariant &generasi = QVariant())
{
    db.exec(
        QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, date_created, "
                       "generasi, icketua, trkpindahmilik) values (?,?,?,?,?,?,?,?,?)"),
        {ic, akaunid, nama, QStringLiteral("30"), pertalianid, QStringLiteral("01/03/2024"), generasi,
         icketua, QStringLiteral("02/03/2024")});
}

inline void household(const Database &db, int id, const QString &headIc, const QString &alamat,
                      const QString &status)
{
    db.exec(QStringLiteral(
                "insert into akaun (id, iclink, noahli, notelefon, alamatrumah, bandar, negeriid, poskod, "
                "lastyuran, tahunyuran, statuskeahlianid, tarikhdaftar, catat) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {id, headIc, QStringLiteral("K%1").arg(id, 7, 10, QChar(u'0')), QStringLiteral("0123456789"),
             alamat, QStringLiteral("KAJANG"), QStringLiteral("SELANGOR"), QStringLiteral("43000"),
             QStringLiteral("01/03/2024"), QStringLiteral("2024"), status, QStringLiteral("2024-03-01"),
             QStringLiteral("catatan %1").arg(id)});
}

inline void fill(const Database &db)
{
    const QString ketua = QStringLiteral("KETUA");
    household(db, 57, AliasIc, QStringLiteral("LOT 1 KG BUKIT TAMBIRAH"), QStringLiteral("AKTIF"));
    person(db, AliasIc, 57, QStringLiteral("ALIAS BIN OMAR"), ketua, AliasIc, 0);
    person(db, SitiIc, 57, QStringLiteral("SITI BINTI AHMAD"), QStringLiteral("ISTERI"), AliasIc);
    person(db, AliIc, 57, QStringLiteral("ALI BIN ALIAS"), QStringLiteral("ANAK"), AliasIc, 1);
    household(db, 58, MohdIc, QStringLiteral("LOT 2 JALAN MASJID"), QStringLiteral("TIDAK AKTIF"));
    person(db, MohdIc, 58, QStringLiteral("MOHD ALI BIN HASSAN"), ketua, MohdIc, 0);
    person(db, AliyaIc, 58, QStringLiteral("ALIYA BINTI MOHD"), QStringLiteral("ANAK"), MohdIc);
    household(db, 59, OaliIc, QStringLiteral("LOT 3 KG BARU"), QStringLiteral("AKTIF"));
    person(db, OaliIc, 59, QStringLiteral("O'ALI BIN SAMAD"), ketua, OaliIc, 0);
    person(db, AlimIc, 60, QStringLiteral("ALIM BIN KASIM"), ketua, AlimIc, 0);
    person(db, AlifIc, 60, QStringLiteral("ALIF BIN ALIM"), QStringLiteral("ANAK"), AlimIc);
}

// Every row of ahli and akaun as text, in key order, leaving out one household if asked:
// equal snapshots mean nothing was written.
inline QStringList snapshot(const Database &db, int exceptHousehold = -1)
{
    QStringList rows;
    for (const char *sql : {"select * from ahli where akaunid <> ? order by nokadpengenalan",
                            "select * from akaun where id <> ? order by id"}) {
        QSqlQuery q = db.exec(QString::fromLatin1(sql), {exceptHousehold});
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
            rows << cells.join(u'|');
        }
    }
    return rows;
}

} // namespace searchtest
