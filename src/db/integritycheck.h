#pragma once

#include "database.h"

#include <QList>
#include <QString>
#include <QStringList>

// Proves the books whole, reading only: the ledger's balance chain and numbering, the totals row
// against the ledger, and every household with its persons and head.
class IntegrityCheck {
public:
    struct Problem {
        QString what;     // the kind of fault, in the clerk's words
        QStringList rows; // the rows concerned
    };

    static QList<Problem> run(const Database &db);
    // The problems as text for the clerk, or "Tiada masalah ditemui."
    static QString report(const QList<Problem> &problems);

    static constexpr int RowsShown = 50; // per kind of fault; the rest are counted
};
