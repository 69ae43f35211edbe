/*
 * Reads and writes the database choice in config.ini's [database] section. It also parses
 * --database URLs and formats settings back into one. Two process-wide values live in
 * function-local statics: a per-run override, which current() prefers over config.ini, and a
 * password typed at start. The environment variable takes precedence over the typed password.
 */
#include "DbSettings.h"

#include "Settings.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

const QString Ini = QStringLiteral("config.ini");
const QString Section = QStringLiteral("database");

// An empty optional means no override is set.
std::optional<DbSettings>& override() {
    static std::optional<DbSettings> settings;
    return settings;
}

QString& sessionPassword() {
    static QString password;
    return password;
}

} // namespace

// A host starting with '/' is a socket directory and is percent-encoded whole, e.g. "/tmp" becomes
// "%2Ftmp". A host containing ':' is an IPv6 address and goes in brackets. Any other host is used
// as is. User and name are always percent-encoded.
QString DbSettings::url() const {
    const QString host =
        this->host.startsWith(QLatin1Char('/')) ? QString::fromLatin1(QUrl::toPercentEncoding(this->host))
        : this->host.contains(QLatin1Char(':')) ? QLatin1Char('[') + this->host + QLatin1Char(']')
                                                : this->host;
    // Joined, not formatted: a socket directory's "%2F" would be taken for a placeholder.
    return QStringLiteral("postgresql://") + QString::fromLatin1(QUrl::toPercentEncoding(user)) +
           QLatin1Char('@') + host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString DbSettings::describe() const {
    if (!isPostgres())
        return QStringLiteral("本机数据库文件（SQLite）");
    // The args fill name and host first, then port, then user.
    return QStringLiteral("PostgreSQL 数据库 %1（%2:%3，用户 %4）").arg(name, host).arg(port).arg(user);
}

DbSettings DbSettings::current() {
    return override() ? *override() : fromConfig();
}

// Any driver value other than PSQL, after trimming and upper-casing, gives the default SQLite
// settings. A port that is not a number or lies outside 1..65535, e.g. "70000" or "abc", falls
// back to 5432.
DbSettings DbSettings::fromConfig() {
    DbSettings s;
    const QString driver =
        readIniStr(Ini, Section, QStringLiteral("Driver"), QStringLiteral("SQLITE")).trimmed().toUpper();
    if (driver != QLatin1String("PSQL"))
        return s;
    s.driver = Driver::Postgres;
    s.host = readIniStr(Ini, Section, QStringLiteral("Host"), QStringLiteral("localhost")).trimmed();
    bool ok = false;
    const int port =
        readIniStr(Ini, Section, QStringLiteral("Port"), QStringLiteral("5432")).trimmed().toInt(&ok);
    s.port = ok && port > 0 && port < 65536 ? port : 5432;
    s.name = readIniStr(Ini, Section, QStringLiteral("Name"), QStringLiteral("corvane")).trimmed();
    s.user = readIniStr(Ini, Section, QStringLiteral("User"), QString()).trimmed();
    return s;
}

// For SQLite only Driver is written; the Host, Port, Name and User keys keep their old values.
void DbSettings::saveToConfig() const {
    writeIniStr(Ini, Section, QStringLiteral("Driver"),
                isPostgres() ? QStringLiteral("PSQL") : QStringLiteral("SQLITE"));
    if (!isPostgres())
        return;
    writeIniStr(Ini, Section, QStringLiteral("Host"), host);
    writeIniStr(Ini, Section, QStringLiteral("Port"), QString::number(port));
    writeIniStr(Ini, Section, QStringLiteral("Name"), name);
    writeIniStr(Ini, Section, QStringLiteral("User"), user);
}

std::optional<DbSettings> DbSettings::fromUrl(const QString& text) {
    // postgresql://[user@]host[:port]/name, the host a name, an [address] or a
    // percent-encoded socket directory. A password in it would end up in shell histories
    // and process lists, so a URL with one is refused.
    static const QRegularExpression form(QStringLiteral(
        "^postgres(?:ql)?://(?:([^@:/]*)@)?(\\[[^\\]]+\\]|[^:/@]+)(?::(\\d{1,5}))?/([^/?#]+)$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    DbSettings s;
    s.driver = Driver::Postgres;
    s.user = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
    s.host = QUrl::fromPercentEncoding(m.captured(2).toUtf8());
    // The brackets of an IPv6 address are stripped; url() puts them back.
    if (s.host.startsWith(QLatin1Char('[')))
        s.host = s.host.mid(1, s.host.size() - 2);
    s.port = m.captured(3).isEmpty() ? 5432 : m.captured(3).toInt();
    s.name = QUrl::fromPercentEncoding(m.captured(4).toUtf8());
    // The pattern allows five digits, so a port such as 99999 is rejected here.
    if (s.port <= 0 || s.port > 65535 || s.host.isEmpty() || s.name.isEmpty())
        return std::nullopt;
    return s;
}

void DbSettings::setOverride(const std::optional<DbSettings>& settings) {
    override() = settings;
}

// If neither the environment variable nor a typed password is set, the result is empty.
QString DbSettings::password() {
    const QString env = qEnvironmentVariable("CORVANE_DB_PASSWORD");
    return env.isEmpty() ? sessionPassword() : env;
}

void DbSettings::setSessionPassword(const QString& password) {
    sessionPassword() = password;
}
