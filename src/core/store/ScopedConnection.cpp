/*
 * Gives one piece of work a uniquely named Qt SQL connection and tears it down in the destructor.
 * Its prepared statements are forgotten first, then the connection is closed and unregistered.
 */
#include "ScopedConnection.h"

#include "Database.h"
#include "DbError.h"

#include <QSqlError>
#include <QUuid>

ScopedConnection::ScopedConnection(const QString& purpose)
    : m_name(purpose + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128)) {}

ScopedConnection::~ScopedConnection() {
    // Nothing was registered if openSqlite was never called.
    if (!QSqlDatabase::contains(m_name))
        return;
    Database::forgetPrepared(m_name);
    // Passing false fetches the handle without opening it again just to close it.
    QSqlDatabase::database(m_name, false).close();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase ScopedConnection::openSqlite(const QString& file, bool readOnly) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(file);
    if (readOnly)
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        throw dbError(db.lastError());
    return db;
}
