#include "savefilechooser.h"

#include "ui/filedialogs.h"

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
    return FileDialogs::saveFileName(parent, QStringLiteral("Export ke PDF"), proposed,
                                     QStringLiteral("Fail PDF (*.pdf)"), QFileDialog::DontConfirmOverwrite);
}

void setChooser(Chooser chooser)
{
    current() = std::move(chooser);
}
} // namespace SaveFileChooser
