/*
 * Tests the Database singleton and the SQL helpers around it. First start creates the schema, the
 * sample form and the stock labels in a WAL-journal file, and reopening keeps the data. Bound
 * parameters keep quoted text as data, TableInserter copies rows column by column, and
 * resetAutoNumber restarts the ID counter. Damaged, foreign or column-short files are refused at
 * open and left unchanged byte for byte. Each test has its own data directory from TestData, and
 * the last one runs the built program to check it keeps its files beside itself.
 */
#include "AppError.h"
#include "Database.h"
#include "DbTransaction.h"
#include "FieldCatalog.h"
#include "MemDataSet.h"
#include "SampleTemplate.h"
#include "Schema.h"
#include "Settings.h"
#include "StockLabels.h"
#include "TableInserter.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

class TestDatabase : public QObject {
    Q_OBJECT
private:
    // "where 1=2" returns no rows, but the record still lists every column in table order. The
    // table name is pasted in with arg and is used here only with fixed names.
    static QStringList columnsOf(const QString& table) {
        QStringList names;
        QSqlQuery q = Database::instance()->query(QStringLiteral("select * from %1 where 1=2").arg(table));
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
        return names;
    }

private Q_SLOTS:
    // Bills has 108 columns, covering every FieldCatalog key plus the bookkeeping ones. Column
    // names match without regard to case. Column 3 of EXPLAIN QUERY PLAN is the detail text, which
    // must name the PrintTime index. Model holds one sample plus one row per stock label, and
    // config.ini names the sample as default.
    void firstStartCreatesSchemaAndSample() {
        TestData data;
        data.openDatabase();
        QVERIFY(Database::instance()->createdNew());
        QVERIFY(QFile::exists(data.path("DB.db")));
        QCOMPARE(Database::instance()->scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));

        const QStringList bills = columnsOf("Bills");
        QCOMPARE(bills.size(), 108);
        for (const auto& e : FieldCatalog::entries())
            QVERIFY2(bills.contains(e.key), qPrintable(e.key));
        for (const char* c :
             {"ID", "CreateTime", "PrintTime", "PrintCount", "Status", "ModelID", "ModelName"})
            QVERIFY(bills.contains(QLatin1String(c)));
        QCOMPARE(columnsOf("Links"),
                 QStringList({"ID",    "Type",  "Man",   "Comp",      "Mobile",   "Tel",      "City",
                              "A",     "S",     "X",     "Z",         "PostCode", "Oth01",    "Oth02",
                              "Oth03", "Oth04", "Oth05", "IsDefault", "CrtTime",  "PrintTime"}));
        QCOMPARE(columnsOf("Model"), QStringList({"ID", "MDName", "MDDesc", "MDWidth", "MDHeight",
                                                  "MDLeftNum", "MDTopNum", "FontSize", "MDIMG", "MDSET"}));
        QCOMPARE(columnsOf("CODES"), QStringList({"ID", "CODE", "FLAG", "UPDATE", "TP"}));
        // Column names are matched without case, as the statements write them.
        Database::instance()->exec("insert into LINKS (TYPE, man, TEL) values (?, ?, ?)", {"S", "a", "1"});
        QCOMPARE(Database::instance()->scalar("select Tel from links where type=?", {"S"}).toString(),
                 QStringLiteral("1"));
        // The ranges later screens ask for can use an index.
        QSqlQuery plan = Database::instance()->query(
            "EXPLAIN QUERY PLAN select * from Bills where PrintTime >= ? and PrintTime < ?",
            {"2026-01-01", "2026-02-01"});
        QVERIFY(plan.next());
        QVERIFY(plan.value(3).toString().contains("IX_Bills_PrintTime"));

        // The sample form and the stock labels.
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(),
                 1 + int(StockLabels::names().size()));
        QCOMPARE(readIniStr("config.ini", "option", "default", ""), SampleTemplate::Name);
    }

    // Reopening the same file reports it as not new and adds no second set of sample forms.
    void reopenKeepsData() {
        TestData data;
        data.openDatabase();
        Database::instance()->exec("insert into CODES (CODE, FLAG) values (?, ?)", {"A1", "N"});
        Database::instance()->closeDb();
        Database::instance()->openDb();
        QVERIFY(!Database::instance()->createdNew());
        QCOMPARE(Database::instance()->scalar("select count(*) from Model").toInt(),
                 1 + int(StockLabels::names().size()));
        QCOMPARE(Database::instance()->scalar("select CODE from CODES").toString(), QStringLiteral("A1"));
    }

    // The name holds a quote and statement text. Insert, equality and LIKE all take it as a bound
    // value, and the single row in Links shows nothing extra ran.
    void quoteIsData() {
        TestData data;
        data.openDatabase();
        const QString name = QStringLiteral("O'Brien'); drop table Links; --");
        Database::instance()->exec("insert into Links (Type, Man) values ('R', ?)", {name});
        QCOMPARE(Database::instance()->scalar("select Man from Links where Man=?", {name}).toString(), name);
        QCOMPARE(
            Database::instance()->scalar("select count(*) from Links where Man like ?", {"%Brien'%"}).toInt(),
            1);
        QCOMPARE(Database::instance()->scalar("select count(*) from Links").toInt(), 1);
    }

    // Takes the columns of an empty Bills query plus one bogus name. The inserter drops ID and the
    // bogus name, keeping 107. The ID of 500 set on each row is not written, so the rows come back
    // numbered 1 to 3, and all three inserts run in one transaction. A system table is refused
    // with AppError.
    void inserterWritesKnownColumnsOnly() {
        TestData data;
        data.openDatabase();
        MemDataSet cds;
        cds.createFromQuery(Database::instance()->connection(), "select * from Bills where 1=2");
        QStringList columns;
        for (int i = 0; i < cds.fieldCount(); ++i)
            columns << cds.fieldAt(i).name;
        TableInserter history(Database::instance()->connection(), "bills",
                              columns + QStringList{"Bogus\"; drop table Bills; --"});
        QVERIFY(!history.columns().contains("ID"));
        QCOMPARE(history.columns().size(), 107);
        for (int i = 1; i <= 3; ++i) {
            cds.append();
            cds.setValue("ID", 500); // a copied row's key is never written
            cds.setValue("R_Man", QStringLiteral("收件人'%1").arg(i));
        }
        cds.post();
        {
            DbTransaction tx(Database::instance()->connection());
            for (cds.first(); !cds.eof(); cds.next())
                history.insertCurrent(cds);
            tx.commit();
        }
        QSqlQuery q = Database::instance()->query("select ID, R_Man from Bills order by ID");
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + ":" + q.value(1).toString();
        QCOMPARE(rows, QStringList({"1:收件人'1", "2:收件人'2", "3:收件人'3"}));
        QVERIFY_THROWS_EXCEPTION(
            AppError, TableInserter(Database::instance()->connection(), "sqlite_master", {"name"}));
    }

    // Deleting every row does not restart numbering, so the next ID is 4. After resetAutoNumber on
    // an empty table, the next ID is 1 again.
    void autoNumberRestart() {
        TestData data;
        data.openDatabase();
        for (const char* code : {"A232001", "A232002", "A232003"})
            Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values (?, 'N', 0)",
                                       {QLatin1String(code)});
        Database::instance()->exec("delete from CODES");
        Database::instance()->exec("insert into CODES (CODE, FLAG) values ('X', 'N')");
        QCOMPARE(Database::instance()->scalar("select ID from CODES").toInt(),
                 4); // never reused without the restart
        Database::instance()->exec("delete from CODES");
        Database::instance()->resetAutoNumber("CODES");
        Database::instance()->exec("insert into CODES (CODE, FLAG) values ('Y', 'N')");
        QCOMPARE(Database::instance()->scalar("select ID from CODES").toInt(), 1);
    }

    // The fixed seed 7 gives every run the same 64 KiB of noise. The second file starts with the
    // SQLite header text and is followed by junk.
    void unusableFileIsLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QByteArray noise(64 * 1024, '\0');
        QRandomGenerator gen(7);
        for (char& c : noise)
            c = char(gen.bounded(256));
        QTest::newRow("random bytes") << noise;
        QByteArray truncated("SQLite format 3");
        truncated.append('\0');
        truncated.append(QByteArray(84, '\x01'));
        QTest::newRow("damaged header") << truncated;
    }
    // Opening must throw AppError with a damaged-file message, leave the bytes unchanged, and
    // create no -wal file beside them.
    void unusableFileIsLeftAlone() {
        QFETCH(QByteArray, content);
        TestData data;
        data.writeFile("DB.db", content);
        try {
            data.openDatabase();
            QFAIL("a damaged database was opened");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("已损坏")), qPrintable(e.text()));
        }
        QCOMPARE(data.readFile("DB.db"), content);
        QVERIFY(!QFile::exists(data.path("DB.db-wal")));
    }

    // A valid SQLite file holding only an unrelated table is refused. The connection lives in a
    // scope so its handle is gone before removeDatabase is called.
    void foreignDatabaseIsRefused() {
        TestData data;
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(data.path("DB.db"));
            QVERIFY(other.open());
            QSqlQuery(other).exec("create table Invoices (No text)");
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        const QByteArray before = data.readFile("DB.db");
        QVERIFY_THROWS_EXCEPTION(AppError, data.openDatabase());
        QCOMPARE(data.readFile("DB.db"), before);
    }

    // A database of the program's tables that lacks a column it uses is refused at open,
    // untouched, naming what is missing.
    void missingColumnIsRefusedAtOpen() {
        // Another connection drops a column, and the TRUNCATE checkpoint moves the WAL into the
        // main file so the compared bytes hold the whole state. Opening must throw naming the
        // table and the column, and leave the database closed.
        TestData data;
        data.openDatabase();
        Database::instance()->closeDb();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName(data.path("DB.db"));
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("alter table Links drop column Mobile"));
            QVERIFY(QSqlQuery(other).exec("PRAGMA wal_checkpoint(TRUNCATE)"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        const QByteArray before = data.readFile("DB.db");
        try {
            Database::instance()->openDb();
            QFAIL("opened");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("数据表 Links 缺少列 Mobile")), qPrintable(e.text()));
        }
        QVERIFY(!Database::instance()->isOpen());
        QCOMPARE(data.readFile("DB.db"), before);
    }

    // Copies the built program into one temporary directory and starts it from another. The
    // data-directory variable is removed and the offscreen platform is used. The test waits up to
    // 20 s for config.ini beside the program, then kills it. DB.db must also be there, and the
    // working directory must stay empty.
    void executableFindsItsOwnDirectory() {
        // A portable install: the program beside its data, started from elsewhere.
        QTemporaryDir install;
        QTemporaryDir elsewhere;
        const QString exe = install.filePath("corvane");
        QVERIFY(QFile::copy(QStringLiteral(CORVANE_EXE), exe));
        QProcess proc;
        proc.setWorkingDirectory(elsewhere.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("CORVANE_DATA_DIR");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        proc.setProcessEnvironment(env);
        proc.start(exe, {});
        QVERIFY(proc.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.filePath("config.ini")), 20000);
        proc.kill();
        proc.waitForFinished();
        QVERIFY(QFile::exists(install.filePath("DB.db")));
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }
};

// Entry point that runs each private slot of TestDatabase.
QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
