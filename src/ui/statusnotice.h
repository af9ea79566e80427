#pragma once

#include <QString>

class QWidget;

// What a save made (a member number, a receipt number), said in the main window's status bar
// for ten seconds after the page's own message.
namespace StatusNotice {
constexpr int Milliseconds = 10000;
void show(const QWidget *from, const QString &text);
} // namespace StatusNotice
