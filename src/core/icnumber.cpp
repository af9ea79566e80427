#include "icnumber.h"

bool IcNumber::hasYearDigits(const QString &ic)
{
    return ic.size() >= 2 && ic.at(0) >= u'0' && ic.at(0) <= u'9' && ic.at(1) >= u'0' && ic.at(1) <= u'9';
}

bool IcNumber::isAcceptedPerson(const QString &ic, bool head)
{
    return hasYearDigits(ic) && (!head || hasPersonLength(ic));
}

std::optional<int> IcNumber::age(const QString &ic, int currentYear, bool head)
{
    if (!hasYearDigits(ic))
        return std::nullopt;
    const int yy = ic.left(2).toInt();
    const int recent = 2000 + yy;
    const int oldest = head ? currentYear - 18 : currentYear;
    const int birthYear = recent <= oldest ? recent : 1900 + yy;
    return currentYear - birthYear;
}

QString IcNumber::masked(const QString &ic)
{
    QString bare = ic.trimmed();
    bare.remove(u'-');
    if (bare.size() <= 4)
        return QString(bare.size(), u'*');
    return bare.left(2) + QString(bare.size() - 4, u'*') + bare.right(2);
}

QString IcNumber::bare(const QString &ic)
{
    // Called for every person of the register when a file is checked against it: most numbers
    // need no change and are shared, not copied.
    if (!ic.contains(u'-') && !ic.contains(u' '))
        return ic;
    QString s = ic;
    s.remove(u'-');
    s.remove(u' ');
    return s;
}
