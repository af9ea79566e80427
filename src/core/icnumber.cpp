#include "icnumber.h"

std::optional<int> IcNumber::age(const QString &ic, int currentYear, bool child)
{
    if (ic.size() < 2 || ic.at(0) < u'0' || ic.at(0) > u'9' || ic.at(1) < u'0' || ic.at(1) > u'9')
        return std::nullopt;
    const int yy = ic.left(2).toInt();
    const int birthYear = (yy < 40 && child) ? 2000 + yy : 1900 + yy;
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
