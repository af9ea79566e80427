#pragma once

#include "reports/reportdata.h"
#include "reports/reporttemplate.h"

struct AppSettings;

// The official receipt of a ledger receipt row: one A5 page each, always reading the same, so a
// receipt can be printed again at any time.
namespace ReceiptReport {
const ReportTemplate &layout();
// The store's receipt rows made printable: the amount in figures and in words, the date as the
// workstation writes it, cash or bank, and the society's name and address.
ReportData data(const ReportData &rows, const AppSettings &settings);
// The words split into two lines at a blank, for a page too narrow for one.
QStringList splitWords(const QString &words, int width = 52);
} // namespace ReceiptReport
