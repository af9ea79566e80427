/*
 * Once a moment is fixed, it replaces the system clock until it is cleared with nullopt.
 */
#include "clock.h"

std::optional<QDateTime> Clock::s_fixed;

QDateTime Clock::now() { return s_fixed ? *s_fixed : QDateTime::currentDateTime(); }

void Clock::setFixed(std::optional<QDateTime> moment) { s_fixed = moment; }
