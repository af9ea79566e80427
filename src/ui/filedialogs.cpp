/*
 * Runs every file dialog as Qt's non-native dialog and gives each QFileSystemModel under it the
 * shared NameOnlyIconProvider. The three openers set up a QFileDialog and pass it to run. run adds
 * the program's options, guards the dialog and returns the first chosen path, or an empty string
 * on cancel. guardApplication puts ShowGuard on the application, so windows Qt opens by itself are
 * guarded as they are shown.
 */
#include "filedialogs.h"

#include "nameonlyiconprovider.h"

#include <QApplication>
#include <QEvent>
#include <QFileSystemModel>
#include <QWidget>

namespace {
class ShowGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only top-level windows are searched; guard reaches their children through findChildren.
        // Returning false lets the show go on.
        if (event->type() == QEvent::Show && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow())
            FileDialogs::guard(watched);
        return false;
    }
};

QString run(QFileDialog &dialog)
{
    // OR keeps whatever options the caller set.
    dialog.setOptions(dialog.options() | FileDialogs::options());
    FileDialogs::guard(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string when nothing is selected.
    return dialog.selectedFiles().value(0);
}
} // namespace

namespace FileDialogs {
QFileDialog::Options options()
{
    return QFileDialog::DontUseNativeDialog;
}

void guard(QObject *root)
{
    NameOnlyIconProvider *provider = NameOnlyIconProvider::instance();
    const auto models = root->findChildren<QFileSystemModel *>();
    for (QFileSystemModel *model : models)
        if (model->iconProvider() != provider)
            model->setIconProvider(provider);
}

QString existingDirectory(QWidget *parent, const QString &caption, const QString &folder)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    return run(dialog);
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter,
                     QFileDialog::Options extra)
{
    QFileDialog dialog(parent, caption, proposed, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // This replaces the dialog's options with extra only; run adds the non-native option back.
    dialog.setOptions(extra);
    return run(dialog);
}

void guardApplication()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The static pointer lets repeated calls install one filter only; qApp owns it.
    static ShowGuard *filter = nullptr;
    if (!filter) {
        filter = new ShowGuard(qApp);
        qApp->installEventFilter(filter);
    }
}
} // namespace FileDialogs
