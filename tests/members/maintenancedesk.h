/*
 * Builds the small register that the maintenance-page tests run on, plus the helpers they use to
 * drive pages. Desk's constructor writes five persons and three households, then logs in at level
 * "1". Household 57 has a head and three heirs. Household 58 has a lone head whose name is over 29
 * characters. Household 59 is an akaun row whose iclink matches no ahli row. Tests then open pages
 * and work their combos and grids through entryOf, choose, clickCell and cell. refuse makes a
 * table reject writes, and rowsOf lets a test compare a whole table before and after an action.
 */
#pragma once

#include "app/mainwindow.h"
#include "registertestdata.h"
#include "support/pagedesk.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

// The maintenance pages' tests: a logged-in main window, shown and active, on a small register.
namespace maintenancetest {

const QString AliIc = QStringLiteral("850101-10-5011");    // household 57, three heirs
const QString ZainabIc = QStringLiteral("700202-10-5100"); // household 58, no heirs
const QString NoPersonIc = QStringLiteral("600101-10-5999"); // household 59, head without a person row
const QString AminIc = QStringLiteral("100303-10-5044");
const QString SitiIc = QStringLiteral("880404-10-5055");
const QString ZakiIc = QStringLiteral("500505-10-5066");
const QString ZainabName = QStringLiteral("ZAINAB BINTI OMAR BIN ABDULLAH SANI"); // longer than 29

// Every person gets the age "30". The icketua argument ties the person to a head, and a head
// passes their own IC.
inline void addPerson(const Database &db, const QString &ic, qint64 akaunid, const QString &nama,
                      const QString &pertalian, const QString &icketua)
{
    db.exec(QStringLiteral("insert into ahli (nokadpengenalan, akaunid, nama, umur, pertalianid, icketua) "
                           "values (?,?,?,?,?,?)"),
            {ic, akaunid, nama, QStringLiteral("30"), pertalian, icketua});
}

// By default a household is AKTIF with its fee last paid in 2023. noahli comes from the id padded
// to seven digits, so id 57 gives "K0000057".
inline void addHousehold(const Database &db, qint64 id, const QString &iclink, const QVariant &catat,
                         const QString &lastyuran = QStringLiteral("05/01/2023"),
                         const QString &tahunyuran = QStringLiteral("2023"),
                         const QString &status = QStringLiteral("AKTIF"))
{
    db.exec(QStringLiteral("insert into akaun (id, iclink, noahli, notelefon, alamatrumah, bandar, poskod, "
                           "lastyuran, tahunyuran, statuskeahlianid, catat) values (?,?,?,?,?,?,?,?,?,?,?)"),
            {id, iclink, QStringLiteral("K%1").arg(id, 7, 10, QChar(u'0')), QStringLiteral("0123456789"),
             QStringLiteral("LOT %1 KG BUKIT").arg(id), QStringLiteral("KAJANG"), QStringLiteral("43000"), lastyuran,
             tahunyuran, status, catat});
}

// Makes every UPDATE or DELETE on a table fail with a database error, as a broken table would.
inline void refuse(const Database &db, const QString &event, const QString &table)
{
    // The trigger name joins the lower-cased event and the table, so refuse("UPDATE", "akaun")
    // creates refuse_update_akaun. There is one trigger per event and table pair.
    const QString name = QStringLiteral("refuse_%1_%2").arg(event.toLower(), table);
    // MySQL needs FOR EACH ROW and SIGNAL; SQLite uses RAISE(ABORT). Either way the statement
    // aborts with an error, not a silent skip.
    if (db.isMysql())
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                               "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by test'")
                    .arg(name, event, table));
    else
        db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN "
                               "SELECT RAISE(ABORT, 'refused by test'); END")
                    .arg(name, event, table));
}

// Every row of a table, in key order, as text.
inline QStringList rowsOf(const Database &db, const QString &table)
{
    return PageDeskTools::rowsOf(db, table);
}

struct Desk : PageDesk<> {
    // The fixed clock keeps any date the pages write or compare the same on every run.
    explicit Desk(const QString &backend) : PageDesk(backend, QDateTime({2024, 6, 3}, {10, 0}))
    {
        addPerson(db(), AliIc, 57, QStringLiteral("ALI BIN ABU"), QStringLiteral("KETUA"), AliIc);
        addPerson(db(), AminIc, 57, QStringLiteral("AMIN BIN ALI"), QStringLiteral("ANAK"), AliIc);
        addPerson(db(), SitiIc, 57, QStringLiteral("SITI BINTI HASAN"), QStringLiteral("ISTERI"), AliIc);
        addPerson(db(), ZakiIc, 57, QStringLiteral("ZAKI BIN HASAN"), QStringLiteral("IBUBAPA"), AliIc);
        addPerson(db(), ZainabIc, 58, ZainabName, QStringLiteral("KETUA"), ZainabIc);
        addHousehold(db(), 57, AliIc, QStringLiteral("BELUM BAYAR 2023"));
        // Household 58 is given an empty note, empty lastyuran and empty status, and its fee year
        // is 2022.
        addHousehold(db(), 58, ZainabIc, QStringLiteral(""), QString(), QStringLiteral("2022"), QString());
        addHousehold(db(), 59, NoPersonIc, QStringLiteral("KETUA TIADA REKOD"));
        logIn(QStringLiteral("1"));
    }

    // Items are matched by prefix because combo entries begin with the IC. It returns -1 when
    // nothing matches, and setCurrentIndex(-1) clears the combo's selection.
    static int entryOf(const QComboBox *combo, const QString &ic)
    {
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemText(i).startsWith(ic))
                return i;
        return -1;
    }

    // Opens a list, moves to an item and takes it with Enter.
    static void choose(QComboBox *combo, int index) { PageDeskTools::pick(combo, index); }

    // The click lands on the centre of the cell on the viewport, so it goes through the same mouse
    // handling as a clerk's click. The cell must be scrolled into view for the point to hit it.
    static void clickCell(QTableWidget *grid, int row, int column)
    {
        const QRect cell = grid->visualItemRect(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static QString cell(const QTableWidget *grid, int row, int column)
    {
        // A missing item reads as an empty string rather than a null dereference.
        const QTableWidgetItem *item = grid->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace maintenancetest
