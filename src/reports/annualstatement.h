#pragma once

#include "core/money.h"
#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

#include <QList>
#include <QStringList>

class ReportStore;
struct AppSettings;

// The statement of receipts and payments of one year for the annual general meeting, summed
// exactly from the ledger, and checked against the ledger's own balance chain.
struct AnnualStatement {
    struct Line {
        QString kod;
        QString meaning;
        Money amount;
    };

    int year = 0;
    bool anyPosting = false;
    Money opening; // the balance before the year's first posting
    Money totalIn, totalOut;
    Money closing; // the last posting's bakiakhir of the year
    QList<Line> receipts, payments;
    QStringList faults; // where the ledger does not agree with itself, in plain words

    bool agrees() const { return faults.isEmpty(); }

    // Throws DbError.
    static AnnualStatement build(const ReportStore &store, int year);
    ReportData reportData(const AppSettings &settings) const;
    static const ReportTemplate &layout();
    // Grouped, two decimals, at least one whole digit: "1,234.50", "0.00", "-12.50".
    static QString amountText(Money m);
};
