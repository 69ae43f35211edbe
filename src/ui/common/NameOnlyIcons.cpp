/*
 * Supplies file-dialog icons and type names from names and directory flags alone. Roots become
 * drives and directories become folders. Files are typed by a MIME glob match on the name, falling
 * back to the style's file icon or to a label built from the suffix.
 */
#include "NameOnlyIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace {
// Globs only: never the file's content.
QMimeType typeByName(const QFileInfo& info) {
    // Matches the name only; when several types match, the first is taken, and no match gives an
    // invalid QMimeType.
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(info.fileName());
    return types.isEmpty() ? QMimeType() : types.first();
}
} // namespace

QIcon NameOnlyIcons::icon(IconType type) const {
    QStyle* style = QApplication::style();
    switch (type) {
    case Computer:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case Desktop:
        return style->standardIcon(QStyle::SP_DesktopIcon);
    case Trashcan:
        return style->standardIcon(QStyle::SP_TrashIcon);
    case Network:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case Drive:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    case File:
        // File breaks out so that the generic file icon after the switch is also what any unlisted
        // value gets.
        break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
}

QIcon NameOnlyIcons::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return icon(Drive);
    if (info.isDir())
        return icon(Folder);
    const QMimeType mime = typeByName(info);
    // The type's own icon name is tried first, then its generic one; when neither gives a theme
    // icon, the style's file icon is used.
    const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    return themed.isNull() ? icon(File) : themed;
}

QString NameOnlyIcons::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QApplication::translate("QAbstractFileIconProvider", "Drive");
    if (info.isDir())
        return QApplication::translate("QAbstractFileIconProvider", "Folder");
    const QMimeType mime = typeByName(info);
    if (mime.isValid())
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    // Example: "data" matching no type and having no suffix reads "File"; an unmatched "notes.xyz"
    // reads "xyz File".
    return info.suffix().isEmpty()
               ? QApplication::translate("QAbstractFileIconProvider", "File")
               : QApplication::translate("QAbstractFileIconProvider", "%1 File").arg(info.suffix());
}
