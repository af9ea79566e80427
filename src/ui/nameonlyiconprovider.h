#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

// Icons and type names of files judged by their names alone. Qt's own providers read a file's
// first bytes to tell its type: opening and closing the books' file (or its -wal, -shm) in
// this process would drop every lock SQLite holds on it.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

    // The one provider every file-system model of the program uses.
    static NameOnlyIconProvider *instance();

private:
    QMimeType mimeOf(const QFileInfo &info) const;
    QMimeDatabase m_mime;
};
