#pragma once

#include <QSqlDatabase>
#include <QString>

// A database connection of its own for the length of one piece of work (a backup, a
// move, a check), closed and unregistered on every path, errors included. Statements
// prepared for it by Database::Repeat go with it.
class ScopedConnection {
public:
    // A unique name beginning with `purpose`; nothing is opened yet.
    explicit ScopedConnection(const QString& purpose);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    QString name() const { return m_name; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Opens an SQLite file on this connection (read-only when asked); AppError when it
    // cannot be opened.
    QSqlDatabase openSqlite(const QString& file, bool readOnly = false);

private:
    QString m_name;
};
