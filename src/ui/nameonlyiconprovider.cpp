/*
 * Gives file-system models icons and type names judged only by a file's name, through a
 * MatchExtension lookup in the provider's MIME database. Anything that is not a regular file gets
 * the base provider's generic answers. instance hands out one static provider shared by all
 * models.
 */
#include "nameonlyiconprovider.h"

#include <QFileInfo>

QMimeType NameOnlyIconProvider::mimeOf(const QFileInfo &info) const
{
    return m_mime.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::icon(info.isDir() ? Folder : File);
    const QMimeType mime = mimeOf(info);
    const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    // Themed icon of the type, then of its generic type, then the plain file icon.
    return themed.isNull() ? QFileIconProvider::icon(File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info); // folders, drives and links: no file is read
    const QMimeType mime = mimeOf(info);
    // Falls back to the type's name when it has no description.
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

NameOnlyIconProvider *NameOnlyIconProvider::instance()
{
    static NameOnlyIconProvider provider;
    return &provider;
}
