#pragma once

#include "database.h"

#include <QList>
#include <QString>
#include <QStringList>

// Proves the books whole, reading only: the ledger's balance chain and numbering, the totals row
// against the ledger, every household with its persons and head, and the audit trail's chain.
class IntegrityCheck {
public:
    struct Problem {
        QString what;     // the kind of fault, in the clerk's words
        QStringList rows; // the rows concerned
    };

    static QList<Problem> run(const Database &db);
    // The problems as text for the clerk, or "Tiada masalah ditemui."
    static QString report(const QList<Problem> &problems);

    // The audit trail's two findings: the first line where its chain breaks, and the ledger rows
    // posted since the trail began with no line (a desk still on an older program), which are
    // no break of the chain.
    static QString brokenTrail() { return QStringLiteral("Rantaian jejak audit terputus"); }
    static QString untrailedPostings()
    {
        return QStringLiteral("Transaksi tanpa baris jejak audit (ditulis oleh program lama)");
    }

    static constexpr int RowsShown = 50; // per kind of fault; the rest are counted
};
