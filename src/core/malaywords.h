#pragma once

#include "money.h"

#include <QString>

// Sums in Malay words, as a receipt states them:
// 60 -> "RINGGIT MALAYSIA ENAM PULUH SAHAJA",
// 1,234.50 -> "RINGGIT MALAYSIA SERIBU DUA RATUS TIGA PULUH EMPAT DAN SEN LIMA PULUH SAHAJA".
namespace MalayWords {
// Whole numbers from 0 ("SIFAR").
QString number(qint64 n);
// Ringgit and sen; the sen rounded half away from zero. A negative sum is refused (MoneyError).
QString amount(Money m);
} // namespace MalayWords
