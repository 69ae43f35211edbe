/*
 * Gives each test a fresh temporary data directory and points AppPaths at it on construction.
 * openDatabase then opens the data store there, using a new database of the shared PostgreSQL
 * cluster when that backend is selected. The static helpers act on Database::instance(), so they
 * need an open store. The destructor closes the store before the directory is removed.
 */
#include "TestData.h"

#include "AppPaths.h"
#include "Database.h"
#include "DbSettings.h"
#include "PgCluster.h"
#include "SqlDialect.h"
#include "Startup.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

TestData::TestData() {
    // On failure, QVERIFY2 records it and returns from the constructor before the data directory
    // is set.
    QVERIFY2(m_dir.isValid(), "no temporary directory");
    AppPaths::setDataDir(m_dir.path());
}

TestData::~TestData() {
    Startup::closeDataStore();
}

void TestData::openDatabase() {
    // The cluster's failure is checked both before and after making the database, because either
    // the server start or the new database can fail; a failed check returns before the store
    // opens.
    if (PgCluster::selected()) {
        PgCluster& cluster = PgCluster::shared();
        QVERIFY2(cluster.failure().isEmpty(), qPrintable(cluster.failure()));
        // With the override in place, the store uses this cluster database instead of a file in
        // the directory.
        DbSettings::setOverride(cluster.newDatabase());
        QVERIFY2(cluster.failure().isEmpty(), qPrintable(cluster.failure()));
    }
    // The list is shaped like a command line, with the program name first.
    QStringList args{QStringLiteral("corvane"), QStringLiteral("--data-dir"), m_dir.path()};
    Startup::openDataStore(&args);
}

QStringList TestData::programArgs() const {
    QStringList args{QStringLiteral("--data-dir"), m_dir.path()};
    if (PgCluster::selected())
        args << QStringLiteral("--database") << DbSettings::current().url();
    return args;
}

void TestData::writeFile(const QString& name, const QByteArray& bytes) const {
    QFile f(m_dir.filePath(name));
    // A name is relative to the data directory, and an existing file is overwritten.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestData::readFile(const QString& name) const {
    QFile f(m_dir.filePath(name));
    // A missing or unreadable file gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int TestData::addTemplate(const QString& name, const QString& settings, double widthCm, double heightCm) {
    Database::instance()->exec(
        "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) "
        "values (?, ?, ?, 0, 0, 12, ?)",
        {name, widthCm, heightCm, settings});
    // The new row's ID is read back as the largest ID in Model.
    return Database::instance()->scalar("select max(ID) from Model").toInt();
}

void TestData::addCodes(const QStringList& codes) {
    for (const QString& c : codes)
        Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)", {c});
}

QString TestData::flagOf(const QString& code) {
    // When a code appears more than once, the row with the lowest ID decides.
    return Database::instance()->scalar("select FLAG from CODES where CODE=? order by ID", {code}).toString();
}

void TestData::failInserts(const QString& table) {
    // PostgreSQL triggers call a function, so one that raises 'disk full' is created or replaced
    // first. SQLite raises the abort inside the trigger body.
    if (SqlDialect::isPostgres(Database::instance()->connection())) {
        Database::instance()->exec(
            "create or replace function fail_insert() returns trigger language plpgsql as "
            "$$ begin raise exception 'disk full'; end $$");
        Database::instance()->exec(
            QStringLiteral(
                "create trigger fail_insert before insert on %1 for each row execute function fail_insert()")
                .arg(table));
    } else {
        // SQLite trigger names are unique across the whole database, so there only one table at a
        // time can fail inserts.
        Database::instance()->exec(
            QStringLiteral(
                "create trigger fail_insert before insert on %1 begin select raise(abort, 'disk full'); end")
                .arg(table));
    }
}

void TestData::allowInserts(const QString& table) {
    // PostgreSQL names a trigger within its table, so the drop needs the table. The fail_insert
    // function stays defined for the next failInserts.
    Database::instance()->exec(SqlDialect::isPostgres(Database::instance()->connection())
                                   ? QStringLiteral("drop trigger fail_insert on %1").arg(table)
                                   : QStringLiteral("drop trigger fail_insert"));
}

QString TestData::joined(const QString& sql) {
    QStringList values;
    QSqlQuery q = Database::instance()->query(sql);
    while (q.next())
        values << q.value(0).toString();
    // A query with no rows gives an empty string.
    return values.join(QLatin1Char(','));
}
