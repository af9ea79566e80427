#pragma once

#include "reports/reporttemplate.h"

// The program's six report layouts.
namespace ReportTemplates {
const ReportTemplate &allHeads();     // frxRep_all
const ReportTemplate &status();       // frxRep_aktif
const ReportTemplate &deaths();       // frxRep_mati
const ReportTemplate &withoutHeirs(); // frxRep_nowaris
const ReportTemplate &receipts();     // frxRep_masuk
const ReportTemplate &payments();     // frxRep_keluar
} // namespace ReportTemplates
