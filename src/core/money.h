#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>
#include <compare>
#include <stdexcept>

// Exact currency: a signed 64-bit count of ten-thousandths. Never goes through double.
class MoneyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static Money fromWhole(qint64 ringgit);

    // Typed text: digits with '.' as the only decimal point, whatever the workstation's format,
    // so that "12,50" is never read as 1250. More than four decimals round half away from zero.
    // Throws MoneyError on non-numbers (a comma or grouping included) and overflow.
    static Money parse(const QString &text);
    // Database text has '.' as decimal point, or a comma in an older book written on a desk with
    // a comma decimal separator ("12,5"); also takes integers from the driver.
    static Money fromDb(const QVariant &value);

    qint64 units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

    // Plain text: no grouping, no trailing zeros ("50", "12.5", "-12.5"), '.' as decimal point.
    QString toDb() const;
    // Patterns "#,###,000.00", "#,###,#00.00", "#000.00" and "%2.2f".
    QString format(const QString &pattern, const QLocale &locale = QLocale()) const;

    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money operator-() const;
    Money &operator+=(Money other) { return *this = *this + other; }
    Money &operator-=(Money other) { return *this = *this - other; }
    auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    QString formatFixed(int minIntDigits, bool grouped, const QLocale &locale) const;

    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)
