#pragma once

#include <QFileDialog>
#include <QString>

class QObject;
class QWidget;

// Every file dialog of the program: Qt's own dialog (never the desktop's, which reads files in
// this process to tell their types), with file-system models that judge files by name alone.
namespace FileDialogs {
QFileDialog::Options options();

QString existingDirectory(QWidget *parent, const QString &caption, const QString &folder);
QString openFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QString saveFileName(QWidget *parent, const QString &caption, const QString &proposed, const QString &filter,
                     QFileDialog::Options extra = {});

// Puts the name-only icon provider on every file-system model under root (a file dialog, the
// print dialog's file-name completer). Call it before the dialog runs its event loop.
void guard(QObject *root);
// From now on every window is guarded as it is shown, also the dialogs Qt opens by itself
// (the print dialog's browse button). Also asks Qt for its own dialogs application-wide.
void guardApplication();
} // namespace FileDialogs
