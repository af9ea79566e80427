#pragma once

#include <QDate>
#include <QDateTime>
#include <optional>

// "Today" and "now" for the whole program; tests fix the moment.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(std::optional<QDateTime> moment);

private:
    static std::optional<QDateTime> s_fixed;
};
