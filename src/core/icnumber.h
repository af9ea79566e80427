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
    // The first two characters are the digits of the birth year.
    static bool hasYearDigits(const QString &ic);
    // What the pages take: a head's number has 14 characters; every person's begins with the
    // two year digits.
    static bool isAcceptedPerson(const QString &ic, bool head);
    // Age in whole years with no birthday adjustment, from the IC number alone: born 2000 + yy
    // when that year is not after the current year (and, for a head, leaves him at least 18),
    // else 1900 + yy. Empty when the year digits are not digits.
    static std::optional<int> age(const QString &ic, int currentYear, bool head);
    // The number without hyphens and blanks: "700101105001" and "700101-10-5001" are one person.
    static QString bare(const QString &ic);
    // For the log: the first two and the last two characters without the hyphens, the rest
    // as stars ("700101-10-5021" gives "70********21"); a short text is all stars.
    static QString masked(const QString &ic);
};
