#pragma once

#include "core/session.h"
#include "db/audittrail.h"
#include "db/database.h"
#include "members/registerstore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Brings a register kept in a spreadsheet into the books: one row per person, checked whole as
// the registration pages check a household and an heir, then written in one transaction as
// they write them. No entry fee is posted.
class RegisterImport {
public:
    // The register's fields a column of the file may fill; the keys are the names of the
    // mapping file (and of the database columns they fill).
    enum Field {
        Ic,
        Nama,
        Pertalian,
        IcKetua,
        Alamat,
        Bandar,
        Poskod,
        Negeri,
        Telefon,
        NoAhli,
        TahunYuran,
        Status,
        TarikhDaftar,
        FieldCount
    };
    static QString key(Field field);
    static QString label(Field field);      // as the import window lists it
    static int fieldOf(const QString &key); // -1 when no field has this key

    // A file's first row of headings and its other rows, each with its row number in the file
    // (the headings are row 1).
    struct Table {
        QStringList headings;
        QList<QStringList> rows;
        QList<int> rowNumbers;
        QString error; // why the file could not be read; empty when it was
        bool ok() const { return error.isEmpty(); }
    };
    // A .xlsx workbook (its first sheet) or a CSV file, UTF-8 with or without a byte-order
    // mark, its fields separated by commas or semicolons.
    static Table readFile(const QString &path);
    static Table readCsv(const QByteArray &bytes);

    // For each field the column (from 0) that fills it, -1 for none.
    using Mapping = QList<int>;
    // Guessed from the headings.
    static Mapping guess(const QStringList &headings);
    // A mapping file: lines "field=column", the column named by its heading or by its number
    // from 1 ("#3"); blank lines and lines starting with "#" are skipped. Fields left out are
    // guessed from the headings. Problems are added for lines that name no field or no column.
    static Mapping readMapping(const QString &text, const QStringList &headings, QStringList &problems);

    // What a registration puts into a field the clerk leaves empty: the society's town and
    // postcode (the state is the page's "SELANGOR", the fee year and status the registration's).
    struct Defaults {
        QString bandar;
        QString poskod;
    };

    struct Problem {
        int row = 0; // in the file; 1 for the headings and the mapping
        QString column;
        QString message;
    };
    // Every problem of the file as the books stand now; nothing is written.
    static QList<Problem> check(const Database &db, const Table &table, const Mapping &mapping,
                                const Session &session, const Defaults &defaults = {});
    // The problems as a CSV file the clerk can open beside the register.
    static QByteArray problemsCsv(const QList<Problem> &problems);

    struct Result {
        QList<Problem> problems; // when not empty, nothing was written
        int households = 0;
        int heirs = 0;
    };
    using Progress = std::function<void(qint64 done, qint64 total)>;
    // Checks, then writes every household and heir in one transaction. Throws DbError when the
    // writing fails; nothing of it remains.
    static Result run(const Database &db, const Table &table, const Mapping &mapping, const Session &session,
                      const Defaults &defaults = {}, const Progress &progress = {});

    // The trail's line for an imported household ("DAFTAR AHLI", its heirs named in it); the
    // import writes the lines of all its households last, in its own transaction.
    static TrailLine householdLine(const Session &session, const RegisterStore::NewHousehold &head,
                                   const RegisterStore::HouseholdRow &row,
                                   const QList<RegisterStore::Heir> &heirs);
};
