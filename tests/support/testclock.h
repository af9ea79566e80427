/*
 * Fixes the shared Clock at a moment while a TestClock lives, and releases it on destruction.
 */
#pragma once

#include "core/clock.h"

// Fixes "now" for the life of the object.
class TestClock {
public:
    explicit TestClock(const QDateTime &moment) { Clock::setFixed(moment); }
    // The time of day defaults to 10:00.
    TestClock(int year, int month, int day, int hour = 10, int minute = 0)
        : TestClock(QDateTime(QDate(year, month, day), QTime(hour, minute)))
    {
    }
    ~TestClock() { Clock::setFixed(std::nullopt); }
    void set(const QDateTime &moment) { Clock::setFixed(moment); }
};
