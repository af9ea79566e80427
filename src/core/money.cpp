/*
 * Implements Money's exact arithmetic and its text forms. Every parse path ends in parseCanonical,
 * which builds the unit count digit by digit with checked multiplication and addition. fromDb
 * first maps driver integers, doubles and a lone decimal comma onto that path. toDb and
 * formatFixed work on the unsigned magnitude, so even the most negative count has a magnitude. The
 * arithmetic operators throw MoneyError instead of wrapping.
 */
#include "money.h"

#include <limits>

namespace {

// Compiler builtins that store the wrapped result and return true when the exact result does not
// fit in 64 bits.
bool addOverflows(qint64 a, qint64 b, qint64 *out) { return __builtin_add_overflow(a, b, out); }
bool mulOverflows(qint64 a, qint64 b, qint64 *out) { return __builtin_mul_overflow(a, b, out); }

// Parses "[-+]digits[.digits]" with '.' as the only separator. Reads a view of the text and copies
// none of it: the integrity check parses four sums on every row of the ledger.
Money parseCanonical(const QString &original, QStringView s)
{
    // The error quotes the caller's text, not the trimmed view.
    const auto notANumber = [&] {
        return MoneyError(QStringLiteral("'%1' bukan nombor").arg(original).toStdString());
    };
    s = s.trimmed();
    if (s.isEmpty())
        throw notANumber();
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s = s.sliced(1);
    }
    const qsizetype dot = s.indexOf(u'.');
    const QStringView whole = dot < 0 ? s : s.left(dot);
    const QStringView frac = dot < 0 ? QStringView() : s.sliced(dot + 1);
    // Rejects "." on its own and a second dot. "5." and ".5" pass, with the empty part reading as
    // zero.
    if ((whole.isEmpty() && frac.isEmpty()) || frac.contains(u'.'))
        throw notANumber();
    auto allDigits = [](QStringView t) {
        for (QChar c : t)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    if (!allDigits(whole) || !allDigits(frac))
        throw notANumber();

    const auto overflow = [&] {
        return MoneyError(QStringLiteral("'%1' terlalu besar").arg(original).toStdString());
    };
    const auto digit = [](QChar c) { return c.unicode() - u'0'; };
    qint64 units = 0;
    for (QChar c : whole) {
        if (mulOverflows(units, 10, &units) || addOverflows(units, digit(c), &units))
            throw overflow();
    }
    // Whole ringgit are scaled to units before the fraction is added. "12.345678" gives 120000 +
    // 3456, plus one for the fifth decimal 7, so 123457 units.
    if (mulOverflows(units, Money::Scale, &units))
        throw overflow();
    qint64 fracUnits = 0;
    // Only the first four fraction digits count, padded with zeros: "1.5" adds 5000 units.
    for (int i = 0; i < 4; ++i)
        fracUnits = fracUnits * 10 + (i < frac.size() ? digit(frac.at(i)) : 0);
    // Half away from zero on the fifth decimal.
    if (frac.size() > 4 && digit(frac.at(4)) >= 5)
        ++fracUnits;
    if (addOverflows(units, fracUnits, &units))
        throw overflow();
    return Money::fromUnits(negative ? -units : units);
}

} // namespace

Money Money::fromWhole(qint64 ringgit)
{
    qint64 units = 0;
    if (mulOverflows(ringgit, Scale, &units))
        throw MoneyError("amount too large");
    return Money(units);
}

Money Money::parse(const QString &text)
{
    return parseCanonical(text, text);
}

Money Money::fromDb(const QVariant &value)
{
    if (value.isNull())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Integers from the driver are whole ringgit, not units.
        return fromWhole(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Only reached on a column a driver hands out as floating point; fifteen significant
        // digits give back the decimal text that was stored.
        return parseCanonical(value.toString(), QString::number(value.toDouble(), 'f', 4));
    default: {
        const QString original = value.toString();
        // A lone comma is the decimal separator of a workstation that wrote the older book.
        if (!original.contains(u'.') && original.count(u',') == 1)
            return parseCanonical(original, QString(original).replace(u',', u'.'));
        return parseCanonical(original, original);
    }
    }
}

QString Money::toDb() const
{
    const bool negative = m_units < 0;
    // Work on the unsigned magnitude so the minimum value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    // Trailing zeros of the four-decimal fraction are dropped: 125000 units gives "12" plus ".5".
    QString out = QString::number(magnitude / Scale);
    quint64 frac = magnitude % Scale;
    if (frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QChar(u'0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        out += u'.' + f;
    }
    return negative ? u'-' + out : out;
}

QString Money::formatFixed(int minIntDigits, bool grouped, const QLocale &locale) const
{
    const bool negative = m_units < 0;
    quint64 magnitude = negative ? quint64(0) - quint64(m_units) : quint64(m_units);
    // Two decimals, half away from zero.
    quint64 cents = magnitude / 100 + ((magnitude % 100) >= 50 ? 1 : 0);
    QString whole = QString::number(cents / 100);
    while (whole.size() < minIntDigits)
        whole.prepend(u'0');
    if (grouped) {
        const QString sep = locale.groupSeparator();
        // Separators go in from the right, every three digits: "1234567" becomes 1,234,567 with a
        // comma separator.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, sep);
    }
    QString out = whole + locale.decimalPoint() + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
    // A negative amount that rounds to 0.00 is shown without a minus sign.
    return (negative && cents != 0) ? locale.negativeSign() + out : out;
}

QString Money::format(const QString &pattern, const QLocale &locale) const
{
    // Only these exact pattern strings are recognised; any other pattern throws instead of
    // printing an unformatted sum.
    if (pattern == QLatin1String("#,###,000.00"))
        return formatFixed(3, true, locale);
    if (pattern == QLatin1String("#,###,#00.00"))
        return formatFixed(2, true, locale);
    if (pattern == QLatin1String("#000.00"))
        return formatFixed(3, false, locale);
    if (pattern == QLatin1String("%2.2f"))
        return formatFixed(1, false, locale);
    throw MoneyError(("unknown money pattern " + pattern).toStdString());
}

Money Money::operator+(Money other) const
{
    qint64 r;
    if (addOverflows(m_units, other.m_units, &r))
        throw MoneyError("amount too large");
    return Money(r);
}

Money Money::operator-(Money other) const
{
    qint64 r;
    if (__builtin_sub_overflow(m_units, other.m_units, &r))
        throw MoneyError("amount too large");
    return Money(r);
}

Money Money::operator-() const
{
    // The lowest 64-bit count has no positive counterpart.
    if (m_units == std::numeric_limits<qint64>::min())
        throw MoneyError("amount too large");
    return Money(-m_units);
}
