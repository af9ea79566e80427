#pragma once

#include <QString>

class QWidget;

// What every page's buttons share: the one orange look, and Enter (or the keypad's Enter)
// pressing the focused button as Space does.
namespace PageButtons {
void apply(QWidget *page);
QString styleSheet();
// Whether the widget or one of its parents carries the sheet.
bool hasSheet(const QWidget *widget);
} // namespace PageButtons
