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
    // The question before an existing file is replaced is the program's own, in Malay.
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Export ke PDF"), proposed,
                                        QStringLiteral("Fail PDF (*.pdf)"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void setChooser(Chooser chooser)
{
    current() = std::move(chooser);
}
} // namespace SaveFileChooser
