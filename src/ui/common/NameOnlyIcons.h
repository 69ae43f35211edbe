#pragma once

#include <QAbstractFileIconProvider>

// Icons and type names for the file dialogs, told from the file's name alone. Qt's own
// provider reads a file's first bytes when its name does not tell its type; on Linux
// closing that read drops every lock this program holds on the file, and the database's
// files (DB.db, -wal, -shm) lie in the directory the dialogs open on.
class NameOnlyIcons : public QAbstractFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
