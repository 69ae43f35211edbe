/*
 * Turns database failures into AppError messages: a Chinese reason, followed by the engine's text
 * in parentheses. dbError(QSqlError) pulls out the native code and text, then hands them to
 * dbError(int, QString), which picks the reason through explain(). connectFailure works only from
 * the client's text, matching known phrases.
 */
#include "DbError.h"

#include <QSqlError>

namespace {

QString explain(int code) {
    // SQLite extended result codes carry the primary code in the low byte. For example, 266
    // (SQLITE_IOERR_READ) & 0xff is 10, so it gets the I/O message. A -1 becomes 255, which takes
    // the default.
    switch (code & 0xff) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        // With DbBusyTimeoutMs at 30000, the message says 30 seconds.
        return QStringLiteral("另一个程序正在写入数据库，等待 %1 秒后仍未完成，请稍后再试")
            .arg(DbBusyTimeoutMs / 1000);
    case 8: // SQLITE_READONLY
        return QStringLiteral("数据库不可写（数据目录或 DB.db 没有写入权限），未保存");
    case 10: // SQLITE_IOERR
        return QStringLiteral("读写数据库文件时出错（磁盘已满或磁盘故障），未保存");
    case 13: // SQLITE_FULL
        return QStringLiteral("磁盘已满，未保存");
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("数据库文件已损坏");
    case 14: // SQLITE_CANTOPEN
        return QStringLiteral("无法打开数据库文件");
    case 19: // SQLITE_CONSTRAINT
        return QStringLiteral("数据不符合数据表的约束");
    default:
        return QStringLiteral("数据库操作失败");
    }
}

} // namespace

// The parentheses are added only when the engine gave text.
AppError dbError(int code, const QString& engineText) {
    const QString text = QStringLiteral("数据库错误：") + explain(code);
    return AppError(engineText.isEmpty() ? text : text + QStringLiteral("（%1）").arg(engineText));
}

// The checks run in order and the first match wins: a text mentioning both "password" and
// "refused" gets the password reason. simplified() puts multi-line client text on one line. Empty
// text returns a message with no parentheses.
QString connectFailure(const QString& engineText) {
    const QString text = engineText.simplified();
    QString reason = QStringLiteral("服务器拒绝了连接");
    if (text.isEmpty())
        return QStringLiteral("服务器没有应答");
    if (text.contains(QLatin1String("password"), Qt::CaseInsensitive))
        reason = QStringLiteral("用户名或密码不对，或服务器要求密码");
    else if (text.contains(QLatin1String("database")) && text.contains(QLatin1String("does not exist")))
        reason = QStringLiteral("服务器上没有这个数据库");
    else if (text.contains(QLatin1String("role")) && text.contains(QLatin1String("does not exist")))
        reason = QStringLiteral("服务器上没有这个用户");
    else if (text.contains(QLatin1String("refused"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("timeout"), Qt::CaseInsensitive) ||
             text.contains(QLatin1String("could not translate host name")) ||
             text.contains(QLatin1String("No such file")))
        reason = QStringLiteral("服务器没有应答（地址或端口不对，或服务器没有运行）");
    else if (text.contains(QLatin1String("no pg_hba.conf entry")))
        reason = QStringLiteral("服务器不允许这台电脑连接");
    return QStringLiteral("%1（%2）").arg(reason, text);
}

// A non-numeric native code becomes -1, which maps to the generic reason. The driver's text stands
// in when the database gave none.
AppError dbError(const QSqlError& error) {
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    QString engine = error.databaseText();
    if (engine.isEmpty())
        engine = error.driverText();
    return dbError(numeric ? code : -1, engine);
}
