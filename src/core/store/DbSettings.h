#pragma once

#include <QString>
#include <optional>

// Which database the program works on: the SQLite file of the data directory (the
// default), or a PostgreSQL database shared by several stations. From config.ini
// section [database], or for one run from --database postgresql://user@host:port/name.
// The password is never stored: it comes from CORVANE_DB_PASSWORD, from the user's
// ~/.pgpass (read by the PostgreSQL client itself), or is asked at start.
struct DbSettings {
    enum class Driver { Sqlite, Postgres };
    Driver driver = Driver::Sqlite;
    QString host; // a name, an address, or a directory of Unix sockets
    int port = 5432;
    QString name;
    QString user;

    bool isPostgres() const { return driver == Driver::Postgres; }
    // "postgresql://user@host:port/name" (the host in brackets when it is a socket directory).
    QString url() const;
    // What the user reads: "PostgreSQL 数据库 name（host:port，用户 user）" or the SQLite file.
    QString describe() const;

    // The settings in force: the override of this run, else config.ini's.
    static DbSettings current();
    static DbSettings fromConfig();
    void saveToConfig() const;
    // A postgresql:// (or postgres://) URL; nothing for anything else. The host may be a
    // socket directory written percent-encoded, as libpq accepts it.
    static std::optional<DbSettings> fromUrl(const QString& url);
    // --database: for this run only; an empty override returns to config.ini's.
    static void setOverride(const std::optional<DbSettings>& settings);

    // The password for this run: CORVANE_DB_PASSWORD, else the one the user typed at
    // start (kept in memory only); empty lets the client look in ~/.pgpass.
    static QString password();
    static void setSessionPassword(const QString& password);
};
