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
    QVERIFY2(m_dir.isValid(), "no temporary directory");
    AppPaths::SetDataDir(m_dir.path());
}

TestData::~TestData() {
    Startup::CloseDataStore();
}

void TestData::OpenDatabase() {
    if (PgCluster::Selected()) {
        PgCluster& cluster = PgCluster::Shared();
        QVERIFY2(cluster.Failure().isEmpty(), qPrintable(cluster.Failure()));
        DbSettings::SetOverride(cluster.NewDatabase());
        QVERIFY2(cluster.Failure().isEmpty(), qPrintable(cluster.Failure()));
    }
    QStringList args{QStringLiteral("corvane"), QStringLiteral("--data-dir"), m_dir.path()};
    Startup::OpenDataStore(&args);
}

QStringList TestData::ProgramArgs() const {
    QStringList args{QStringLiteral("--data-dir"), m_dir.path()};
    if (PgCluster::Selected())
        args << QStringLiteral("--database") << DbSettings::Current().Url();
    return args;
}

void TestData::WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile f(m_dir.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TestData::ReadFile(const QString& name) const {
    QFile f(m_dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int TestData::AddTemplate(const QString& name, const QString& settings, double widthCm, double heightCm) {
    Database::Instance()->Exec(
        "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) "
        "values (?, ?, ?, 0, 0, 12, ?)",
        {name, widthCm, heightCm, settings});
    return Database::Instance()->Scalar("select max(ID) from Model").toInt();
}

void TestData::AddCodes(const QStringList& codes) {
    for (const QString& c : codes)
        Database::Instance()->Exec("insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)", {c});
}

QString TestData::FlagOf(const QString& code) {
    return Database::Instance()->Scalar("select FLAG from CODES where CODE=? order by ID", {code}).toString();
}

void TestData::FailInserts(const QString& table) {
    if (SqlDialect::IsPostgres(Database::Instance()->Connection())) {
        Database::Instance()->Exec(
            "create or replace function fail_insert() returns trigger language plpgsql as "
            "$$ begin raise exception 'disk full'; end $$");
        Database::Instance()->Exec(
            QStringLiteral(
                "create trigger fail_insert before insert on %1 for each row execute function fail_insert()")
                .arg(table));
    } else {
        Database::Instance()->Exec(
            QStringLiteral(
                "create trigger fail_insert before insert on %1 begin select raise(abort, 'disk full'); end")
                .arg(table));
    }
}

void TestData::AllowInserts(const QString& table) {
    Database::Instance()->Exec(SqlDialect::IsPostgres(Database::Instance()->Connection())
                                   ? QStringLiteral("drop trigger fail_insert on %1").arg(table)
                                   : QStringLiteral("drop trigger fail_insert"));
}

QString TestData::Joined(const QString& sql) {
    QStringList values;
    QSqlQuery q = Database::Instance()->Query(sql);
    while (q.next())
        values << q.value(0).toString();
    return values.join(QLatin1Char(','));
}
