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

QString Probe(const DbSettings& settings) {
    ScopedConnection probe(QStringLiteral("probe"));
    QSqlDatabase db = Database::ConnectShared(settings, probe.Name());
    QSqlQuery server = Database::Run(db, QStringLiteral("show server_version"));
    const QString version = server.next() ? server.value(0).toString() : QString();
    server.finish();
    QString found;
    if (Schema::PresentTables(db).isEmpty())
        found = QStringLiteral("这是一个空的数据库：切换后将在其中建立本程序的数据表。");
    else if (const QStringList missing = Schema::MissingColumns(db); !missing.isEmpty())
        found = QStringLiteral("这个数据库不是本程序的数据库，不能使用：\n%1")
                    .arg(missing.join(QLatin1Char('\n')));
    else
        found = DbCopy::HasRows(db) ? QStringLiteral("数据库中已有本程序的数据，切换后各台电脑共用这些数据。")
                                    : QStringLiteral("数据库中已有本程序的数据表（还没有数据）。");
    return QStringLiteral("连接成功：PostgreSQL %1。\n%2").arg(version, found);
}

void Switch(const DbSettings& settings, const std::function<void()>& reopen) {
    const DbSettings before = DbSettings::FromConfig();
    DbSettings::SetOverride(std::nullopt);
    settings.SaveToConfig();
    try {
        reopen();
    } catch (const AppError& e) {
        before.SaveToConfig();
        reopen();
        throw AppError(QStringLiteral("没有切换数据库，仍使用原来的数据库：%1").arg(e.text()));
    }
}

} // namespace DbSetup
