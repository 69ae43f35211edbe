/*
 * Checks a shared database before switching to it, and performs the switch. probe connects on its
 * own connection name and reports the server version and which of three states it found. switchTo
 * writes the new settings and reopens; on failure it restores the previous settings and reopens
 * again.
 */
#include "DbSetup.h"

#include "AppError.h"
#include "Database.h"
#include "DbCopy.h"
#include "DbSettings.h"
#include "Schema.h"
#include "ScopedConnection.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace DbSetup {

QString probe(const DbSettings& settings) {
    ScopedConnection probe(QStringLiteral("probe"));
    QSqlDatabase db = Database::connectShared(settings, probe.name());
    QSqlQuery server = Database::run(db, QStringLiteral("show server_version"));
    const QString version = server.next() ? server.value(0).toString() : QString();
    // Releases the result before the schema checks use the same connection.
    server.finish();
    QString found;
    // An empty database is checked first, then missing columns that mark a foreign schema, and
    // only then whether there are rows.
    if (Schema::presentTables(db).isEmpty())
        found = QStringLiteral("这是一个空的数据库：切换后将在其中建立本程序的数据表。");
    else if (const QStringList missing = Schema::missingColumns(db); !missing.isEmpty())
        found = QStringLiteral("这个数据库不是本程序的数据库，不能使用：\n%1")
                    .arg(missing.join(QLatin1Char('\n')));
    else
        found = DbCopy::hasRows(db) ? QStringLiteral("数据库中已有本程序的数据，切换后各台电脑共用这些数据。")
                                    : QStringLiteral("数据库中已有本程序的数据表（还没有数据）。");
    return QStringLiteral("连接成功：PostgreSQL %1。\n%2").arg(version, found);
}

void switchTo(const DbSettings& settings, const std::function<void()>& reopen) {
    // Read from config.ini rather than current(), so a per-run override is never written back as
    // the previous setting.
    const DbSettings before = DbSettings::fromConfig();
    // Cleared so that reopen() uses the config.ini values written next.
    DbSettings::setOverride(std::nullopt);
    settings.saveToConfig();
    try {
        reopen();
    } catch (const AppError& e) {
        before.saveToConfig();
        reopen();
        throw AppError(QStringLiteral("没有切换数据库，仍使用原来的数据库：%1").arg(e.text()));
    }
}

} // namespace DbSetup
