#pragma once

#include "db/database.h"

#include <QList>
#include <QString>

// Household heads for the five head lists: every head, whatever the household's status,
// ordered by name.
class HeadListStore {
public:
    struct Head {
        QString ic;
        QString nama;
        QString akaunid;
    };

    // Roles of the item data every head list carries, so pages never take the text apart.
    static constexpr int IcRole = 0x0100 + 1;      // Qt::UserRole + 1
    static constexpr int AkaunIdRole = 0x0100 + 2; // Qt::UserRole + 2
    static constexpr int NameRole = 0x0100 + 3;    // Qt::UserRole + 3

    explicit HeadListStore(const Database &db) : m_db(db) {}
    QList<Head> heads() const;

    static QString shortEntry(const Head &h) { return h.ic + QStringLiteral(" / ") + h.nama; }
    static QString longEntry(const Head &h) { return shortEntry(h) + QStringLiteral(" | ") + h.akaunid; }

private:
    Database m_db;
};
