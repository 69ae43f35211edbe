#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// The data module: owns the one database connection Connection on "DB.db" in the data
// directory. Every statement binds its values as parameters.
class Database {
public:
    static inline const QString ConnectionName = QStringLiteral("Connection");
    static inline const QString DbFileName = QStringLiteral("DB.db");

    Database() = default;
    ~Database();
    // The program's data module, alive from start-up to exit; null before and after.
    static Database* instance();
    // Made once at start-up (again after Destroy), dropped, closing its connection, at exit.
    static void create();
    static void destroy();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (or on a first start creates) the database. A file that exists but is not a
    // database of this program is never changed: AppError with a message for the user.
    void openDb();
    void closeDb();
    // Settings of the open connection and the tables of later features: after opening, and
    // after a restore replaced the content of the open database.
    void prepare() const;
    bool isOpen() const;
    // True when the last OpenDB created the tables.
    bool createdNew() const { return m_createdNew; }
    // The data directory or DB.db is not writable: opened for reading only. Reading
    // commands work; every write fails with a message that says so.
    bool readOnly() const { return m_readOnly; }
    // Why the store is read-only, for a message; empty when it is writable.
    QString readOnlyReason() const;
    // Whether path names the open database file or one of its companion files (-wal,
    // -shm), by any spelling: another path, a symbolic or a hard link.
    bool isLiveFile(const QString& path) const;
    QString dbPath() const;
    QSqlDatabase connection() const;

    // A connection of that name to the PostgreSQL database of those settings (the password
    // from DbSettings::Password); AppError with the server's reason when it cannot be opened.
    static QSqlDatabase connectShared(const struct DbSettings& settings, const QString& name);
    // Runs a statement with positional "?" parameters; throws AppError on failure.
    static QSqlQuery run(QSqlDatabase db, const QString& sql, const QVariantList& binds = {});
    // As Run, for a statement run many times in a row (drawing numbers, marking them): it
    // is prepared once per connection. Its result must be read before it runs again.
    static QSqlQuery& repeat(QSqlDatabase db, const QString& sql, const QVariantList& binds);
    // Whether that failure is the connection to a shared database breaking (an error the
    // server did not answer with its code).
    static bool connectionLost(const QSqlDatabase& db, const class QSqlError& error);
    // A long list of values (a batch's numbers) goes into statements in slices of this
    // many: a few statements for a whole batch, far below either engine's limit.
    static constexpr qsizetype ListSlice = 200;
    // count "?" marks, separated by commas, for an "in (...)" list or a row of values.
    static QString marks(qsizetype count);
    // Forgets the statements Repeat prepared on that connection (before it closes).
    static void forgetPrepared(const QString& connectionName);
    QSqlQuery query(const QString& sql, const QVariantList& binds = {}) const;
    void exec(const QString& sql, const QVariantList& binds = {}) const { query(sql, binds); }
    // First column of the first row, or a null QVariant.
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) const;
    // The next row added to an emptied table gets ID 1 again.
    void resetAutoNumber(const QString& table) const;

    // Date-time columns hold "YYYY-MM-DD HH:MM:SS".
    static QString dateTimeText(const QDateTime& t);

private:
    // A new store with its tables, made whole under another name before it takes its own.
    void createStore(const QString& path);
    void connect(const QString& path, const QString& options);
    // The PostgreSQL database of those settings; its tables created on first use.
    void openShared(const struct DbSettings& settings);
    bool m_createdNew = false;
    bool m_readOnly = false;
};
