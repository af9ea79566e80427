#pragma once

#include <QString>
#include <optional>

// Persons' IC numbers are typed with two hyphens, 14 characters; the first two characters
// are the last two digits of the birth year.
class IcNumber {
public:
    static constexpr int PersonLength = 14;
    static constexpr int UserMaxLength = 12;

    static bool hasPersonLength(const QString &ic) { return ic.size() == PersonLength; }
    // Age in whole years with no birthday adjustment; a child's two-digit year below 40 is
    // counted from 2000, everyone else's from 1900. Empty when the year digits are not digits.
    static std::optional<int> age(const QString &ic, int currentYear, bool child);
    // For the log: the first two and the last two characters without the hyphens, the rest
    // as stars ("700101-10-5021" gives "70********21"); a short text is all stars.
    static QString masked(const QString &ic);
};
