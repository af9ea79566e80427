#pragma once

#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QDate>
#include <QStringList>

class ReportStore;
struct AppSettings;

// What the books know of one household: its head and heirs, its fee payments, the deaths
// registered in it with their payouts, and the changes of its status that can be seen. Fee
// receipts posted before the ledger named the household are matched by the head's name at the
// time (the present head, or a head who died), and marked as matched so.
struct HouseholdHistory {
    struct Payment {
        QString tahun, tarikh, seqno, amount;
        bool byName = false;
    };
    struct Person {
        QString ic, nama, pertalianid;
    };
    struct Death {
        QString tarikh, ic, nama, payout;
    };
    struct Event {
        QString tarikh, text;
        QDate when; // for the order; invalid when the stored date cannot be read
    };

    bool found = false;
    qint64 id = 0;
    QString iclink, noahli, nama, alamat, status, tahunyuran, tarikhdaftar;
    QList<Person> persons;
    QList<Payment> payments;
    QList<Death> deaths;
    QList<Event> events;

    // Throws DbError. found is false when the head heads no household.
    static HouseholdHistory build(const ReportStore &store, const QString &iclink);

    // One line per row: a section's title, its column captions, then its rows (columns tajuk,
    // k1 to k5, and their bold captions t1 to t5).
    ReportData reportData(const AppSettings &settings) const;
    static const ReportTemplate &layout();
    static QString byIdText() { return QStringLiteral("ID"); }
    static QString byNameText() { return QStringLiteral("NAMA"); }
};
