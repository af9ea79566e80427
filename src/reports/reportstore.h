#pragma once

#include "db/database.h"
#include "reports/reportdata.h"

#include <QDate>
#include <QString>

#include <QVariant>

class QSqlQuery;
#include <array>
#include <functional>

// The SQL of the reports and the spreadsheet export: read-only queries on every table.
class ReportStore {
public:
    explicit ReportStore(const Database &db) : m_db(db) {}

    // Every household head with the household's data (the all-heads report).
    ReportData allHeads() const;
    // The heads of the households of one membership status, by name.
    ReportData headsWithStatus(const QString &status) const;
    // Households with exactly one person, the head alone, by member number.
    ReportData headsWithoutHeirs() const;
    // The deaths of one year, or of all years when the year is empty, by month.
    ReportData deaths(const QString &year) const;
    // Ledger receipts or payments dated within the range, both ends included, in posting order.
    ReportData receipts(const QDate &from, const QDate &to) const;
    ReportData payments(const QDate &from, const QDate &to) const;
    // The register for the spreadsheet: ten fields per person, in this order. An heir matches
    // no household (households are joined on their head), so his last six are NULL.
    static constexpr int RegisterColumns = 10;
    using RegisterRow = std::array<QVariant, RegisterColumns>;

    // How many persons the register holds.
    qint64 registerCount() const;
    // Every person, heads and heirs, by household id as a number, each household in the order its
    // persons were entered. Rows are read one at a time and handed to `person` in the same array,
    // so the register never sits in memory whole; `person` returns false to stop.
    void eachRegisterPerson(const std::function<bool(const RegisterRow &)> &person) const;

    // Ledger receipts (rows with masuk) for printing receipts: one sequence number (digits, as a
    // number), or the first letters of whom it was received from (the row's ahli, else its
    // description), or dated within a range; in posting order. Columns: seqno, tarikh, diterima,
    // keterangan, masuk, bank, usr.
    struct ReceiptFilter {
        QString seqno;
        QString name;
        QDate from, to;
    };
    ReportData receiptRows(const ReceiptFilter &filter) const;

    // One year's postings (by the working year they were posted in), in posting order, and the
    // last closing balance before the year. Columns: seqno, kod, bakiawal, masuk, keluar, bakiakhir.
    ReportData yearPostings(int year) const;
    QString balanceBefore(int year) const; // the money text, empty when nothing came before

    // Households for the list of fees owed: every household of the status and town when they are
    // given, with its head's name (empty when the head's row is missing). Columns: noahli, nama,
    // alamatrumah, bandar, poskod, notelefon, statuskeahlianid, tahunyuran, tarikhdaftar.
    ReportData feeHouseholds(const QString &status, const QString &town) const;
    // The towns the households are in, each once, in order.
    QStringList towns() const;

    // A household's history. The household of a head, with his name: columns id, noahli,
    // iclink, nama, alamatrumah, bandar, poskod, notelefon, statuskeahlianid, tahunyuran,
    // lastyuran, tarikhdaftar, trkpindahmilik; no row when there is none.
    ReportData household(const QString &iclink) const;
    // Its persons, the head first, then the heirs in the order they were entered: columns
    // nokadpengenalan, nama, pertalianid, date_created.
    ReportData persons(const QString &iclink) const;
    // Its fee receipts (new household and yearly fees), in posting order: those that carry its
    // id, and those older ones without an id received from one of the names. Columns seqno,
    // tarikh, tahun, kod, masuk, ahli, akaunid (empty for a row matched by name).
    ReportData feeReceipts(qint64 householdId, const QStringList &names) const;
    // The deaths registered in it, in the order registered: columns icmati, nama, tarikhmati,
    // tahunmati, jum_khairat.
    ReportData deathsIn(qint64 householdId) const;

private:
    ReportData read(const QString &sql, std::initializer_list<QVariant> values = {}) const;
    static ReportData readAll(QSqlQuery &q);

    Database m_db;
};
