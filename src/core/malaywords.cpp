/*
 * Spells whole numbers and ringgit sums in Malay words. number splits off trillions, billions and
 * millions by calling itself, then thousands, and hands each group below a thousand to
 * belowThousand. amount rounds the sum to whole sen and joins the ringgit words and the sen words.
 */
#include "malaywords.h"

#include <QStringList>

namespace {
// Index 0 is empty so that ones[d] gives the word for digit d directly.
const char *const ones[] = {"",     "SATU",  "DUA",   "TIGA",   "EMPAT",
                            "LIMA", "ENAM",  "TUJUH", "LAPAN", "SEMBILAN"};

// 1..999
QString belowThousand(int n)
{
    QStringList words;
    const int hundreds = n / 100;
    const int rest = n % 100;
    // One hundred, like one thousand further down, takes the prefix SE- instead of SATU.
    if (hundreds == 1)
        words << QStringLiteral("SERATUS");
    else if (hundreds > 1)
        words << QString::fromLatin1(ones[hundreds]) + QStringLiteral(" RATUS");
    if (rest == 10)
        words << QStringLiteral("SEPULUH");
    else if (rest == 11)
        words << QStringLiteral("SEBELAS");
    else if (rest > 11 && rest < 20)
        words << QString::fromLatin1(ones[rest - 10]) + QStringLiteral(" BELAS");
    else {
        if (rest >= 20)
            words << QString::fromLatin1(ones[rest / 10]) + QStringLiteral(" PULUH");
        // Tens and units are separate words: 34 gives TIGA PULUH EMPAT, and 30 gives TIGA PULUH
        // alone.
        if (rest % 10)
            words << QString::fromLatin1(ones[rest % 10]);
    }
    return words.join(u' ');
}
} // namespace

QString MalayWords::number(qint64 n)
{
    if (n == 0)
        return QStringLiteral("SIFAR");
    struct Scale {
        qint64 size;
        const char *name;
    };
    static const Scale scales[] = {{1000000000000LL, "TRILION"}, {1000000000LL, "BILION"}, {1000000LL, "JUTA"}};
    QStringList words;
    for (const Scale &s : scales) {
        if (n >= s.size) {
            // The count at each scale may itself be large, so number spells it again: 2,000,000
            // gives DUA JUTA.
            words << number(n / s.size) + u' ' + QString::fromLatin1(s.name);
            n %= s.size;
        }
    }
    if (n >= 1000) {
        const int thousands = int(n / 1000);
        words << (thousands == 1 ? QStringLiteral("SERIBU") : belowThousand(thousands) + QStringLiteral(" RIBU"));
        n %= 1000;
    }
    if (n > 0)
        words << belowThousand(int(n));
    return words.join(u' ');
}

QString MalayWords::amount(Money m)
{
    if (m.isNegative())
        throw MoneyError("Jumlah negatif tidak boleh ditulis dalam perkataan.");
    // Whole sen, half away from zero, from the ten-thousandths.
    const qint64 sen = (m.units() + 50) / 100;
    // Example: 1,234.5050 is 12345050 units, and (12345050 + 50) / 100 = 123451 sen, which gives
    // 1,234 ringgit and 51 sen.
    const qint64 ringgit = sen / 100;
    const qint64 cents = sen % 100;
    QString text = QStringLiteral("RINGGIT MALAYSIA ") + number(ringgit);
    if (cents)
        text += QStringLiteral(" DAN SEN ") + number(cents);
    return text + QStringLiteral(" SAHAJA");
}
