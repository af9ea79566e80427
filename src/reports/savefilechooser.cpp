#include "savefilechooser.h"

#include <QFileDialog>

namespace {
SaveFileChooser::Chooser &current()
{
    static SaveFileChooser::Chooser chooser;
    return chooser;
}
} // namespace

namespace SaveFileChooser {
QString choose(QWidget *parent, const QString &proposed)
{
    if (current())
        return current()(parent, proposed);
    // The dialog asks before an existing file is replaced.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export ke PDF"), proposed,
                                        QStringLiteral("Fail PDF (*.pdf)"));
}

void setChooser(Chooser chooser) { current() = std::move(chooser); }
} // namespace SaveFileChooser
