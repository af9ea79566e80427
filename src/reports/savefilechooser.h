#pragma once

#include <QString>
#include <functional>

class QWidget;

// The save-file dialog of the PDF exports: proposes a file and gives the chosen path, or an empty
// text when the clerk cancels. Tests put a chooser of their own.
namespace SaveFileChooser {
using Chooser = std::function<QString(QWidget *parent, const QString &proposed)>;
QString choose(QWidget *parent, const QString &proposed);
void setChooser(Chooser chooser); // an empty chooser brings the dialog back
} // namespace SaveFileChooser
