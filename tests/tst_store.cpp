#include "AppError.h"
#include "AppPaths.h"
#include "CodeHolds.h"
#include "DataMaintenance.h"
#include "Database.h"
#include "DbError.h"
#include "NumberPool.h"
#include "Schema.h"
#include "ScriptedSeam.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int Count(const QString& sql) {
    return Database::Instance()->Scalar(sql).toInt();
}

// A connection of its own on the store, as a second program has.
class OtherProgram {
public:
    explicit OtherProgram(const QString& path, const QString& name = QStringLiteral("other")) : m_name(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        QVERIFY(db.open());
    }
    ~OtherProgram() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool Exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    int Count(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private:
    QString m_name;
};

// Another program's lock file, held for as long as this object lives.
class LiveHolder {
public:
    explicit LiveHolder(const QString& name) : m_name(name) {
        QDir().mkpath(AppPaths::FilePath("locks"));
        m_fd = ::open(QFile::encodeName(AppPaths::FilePath("locks/" + name + ".lock")).constData(),
                      O_RDWR | O_CREAT, 0644);
        QVERIFY(m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) == 0);
    }
    ~LiveHolder() { ::close(m_fd); }

private:
    QString m_name;
    int m_fd = -1;
};

void HeldBy(const QString& code, const QString& holder) {
    Database::Instance()->Exec("insert into CODES (CODE, FLAG, TP) values (?, 'A', 0)", {code});
    Database::Instance()->Exec("insert into CodeHolds (CODE, Holder) values (?, ?)", {code, holder});
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void liveDatabaseIsNeverABackupTargetOrSource_data() {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("its own path") << "plain";
        QTest::newRow("another spelling") << "dots";
        QTest::newRow("a symbolic link") << "symlink";
        QTest::newRow("a hard link") << "hardlink";
        QTest::newRow("its journal") << "wal";
    }
    void liveDatabaseIsNeverABackupTargetOrSource() {
        QFETCH(QString, spelling);
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        Database::Instance()->Exec(
            "insert into Bills (R_Man, PrintTime) values ('latest', '2026-12-01 10:00:00')");
        QString path = data.Path("DB.db");
        if (spelling == "dots") {
            QDir().mkpath(data.Path("sub"));
            path = data.Path("sub/../DB.db");
        } else if (spelling == "symlink") {
            QVERIFY(QFile::link(data.Path("DB.db"), data.Path("link.db")));
            path = data.Path("link.db");
        } else if (spelling == "hardlink") {
            QCOMPARE(::link(QFile::encodeName(data.Path("DB.db")).constData(),
                            QFile::encodeName(data.Path("hard.db")).constData()),
                     0);
            path = data.Path("hard.db");
        } else if (spelling == "wal") {
            path = data.Path("DB.db-wal");
        }
        QVERIFY_THROWS_EXCEPTION(AppError, DataMaintenance::Backup(path));
        QVERIFY_THROWS_EXCEPTION(AppError, DataMaintenance::Restore(path));
        // Still the same file, still written to, nothing lost.
        Database::Instance()->Exec(
            "insert into Bills (R_Man, PrintTime) values ('after', '2026-12-01 10:01:00')");
        Database::Instance()->CloseDB();
        Database::Instance()->OpenDB();
        QCOMPARE(Count("select count(*) from Bills"), 2);
        QCOMPARE(Database::Instance()->Scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    void restoreRefusesWhatTheProgramCannotUse_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("write version 3") << "version"
                                         << "无法写入";
        QTest::newRow("a missing column") << "dropcolumn"
                                          << "R_Mobile";
        QTest::newRow("a renamed column") << "renamecolumn"
                                          << "FLAG";
        QTest::newRow("a missing table") << "droptable"
                                         << "CODES";
    }
    void restoreRefusesWhatTheProgramCannotUse() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        Database::Instance()->Exec("insert into Links (Type, Man) values ('R', 'kept')");
        DataMaintenance::Backup(data.Path("b.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
            db.setDatabaseName(data.Path("b.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            if (damage == "dropcolumn")
                QVERIFY(q.exec("alter table Bills drop column R_Mobile"));
            else if (damage == "renamecolumn")
                QVERIFY(q.exec("alter table CODES rename column FLAG to STATE"));
            else if (damage == "droptable")
                QVERIFY(q.exec("drop table CODES"));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("damage");
        if (damage == "version") {
            QFile f(data.Path("b.db"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(18);
            f.write("\x03\x03", 2);
        }
        try {
            DataMaintenance::Restore(data.Path("b.db"));
            QFAIL("restored");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        QCOMPARE(Count("select count(*) from Links"), 1);
        QVERIFY(QDir(data.Path("数据备份")).entryList({"DB-恢复前-*"}).isEmpty());
    }

    // A backup in another text encoding (a sound SQLite file with the program's tables) is
    // restored with its text intact; a restore the database refuses half-way changes nothing.
    void restoreIsWholeOrNothing() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "utf16");
            db.setDatabaseName(data.Path("utf16.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA encoding='UTF-16le'"));
            Schema::Create(db);
            QVERIFY(q.exec(
                QStringLiteral("insert into Links (Type, Man, A) values ('R', '张三', '浙江省杭州市')")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("utf16");
        Database::Instance()->Exec("insert into Links (Type, Man) values ('R', '现有')");
        TestData::FailInserts("Links");
        QVERIFY_THROWS_EXCEPTION(AppError, DataMaintenance::Restore(data.Path("utf16.db")));
        QCOMPARE(TestData::Joined("select Man from Links"), QStringLiteral("现有"));
        TestData::AllowInserts("Links");
        QVERIFY(DataMaintenance::Restore(data.Path("utf16.db")));
        QCOMPARE(TestData::Joined("select Man || A from Links"), QStringLiteral("张三浙江省杭州市"));
        QCOMPARE(Database::Instance()->Scalar("PRAGMA encoding").toString(), QStringLiteral("UTF-8"));
    }

    // A backup whose tables of later features have other columns (an older or newer
    // program's): restored, and numbers are drawn and calibrations read afterwards.
    void otherExtensionTablesRestore() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        TestData::AddCodes({"E1"});
        DataMaintenance::Backup(data.Path("b.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
            db.setDatabaseName(data.Path("b.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const char* sql :
                 {"drop table CodeHolds", "create table CodeHolds (CODE text, Holder text)",
                  "insert into CodeHolds values ('E1', 'gone')", "drop table PrinterCalibrations",
                  "create table PrinterCalibrations (ID integer primary key, Printer text, ModelID integer, "
                  "DX real, DY real, Tray text)",
                  "insert into PrinterCalibrations (Printer, ModelID, DX, DY, Tray) values ('P', 1, 2, 3, "
                  "'A')"})
                QVERIFY2(q.exec(QLatin1String(sql)), sql);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("older");
        QVERIFY(DataMaintenance::Restore(data.Path("b.db")));
        QCOMPARE(NumberPool::Draw(Database::Instance()->Connection()), QStringLiteral("E1"));
        QCOMPARE(TestData::Joined("select Printer || DX || DY || SX || Tray from PrinterCalibrations"),
                 QStringLiteral("P2.03.0100.0A"));
    }

    void extraColumnsAreFine() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        Database::Instance()->Exec("alter table Links add column Nickname text");
        Database::Instance()->Exec("insert into Links (Type, Man, Nickname) values ('R', 'x', 'y')");
        DataMaintenance::Backup(data.Path("b.db"));
        Database::Instance()->Exec("delete from Links");
        DataMaintenance::Restore(data.Path("b.db"));
        QCOMPARE(Count("select count(*) from Links where Nickname='y'"), 1);
    }

    // Another program on the same file keeps working on the restored data: its writes after
    // the restore land in the file the program opens next (they went into a deleted file).
    void anotherProgramWritesIntoTheRestoredData() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        Database::Instance()->Exec("insert into Links (Type, Man) values ('R', 'old')");
        DataMaintenance::Backup(data.Path("b.db"));
        OtherProgram other(data.Path("DB.db"));
        QVERIFY(other.Exec("insert into Bills (R_Man) values ('before restore')"));
        DataMaintenance::Restore(data.Path("b.db"));
        QCOMPARE(other.Count("select count(*) from Bills"), 0); // the restored data, at once
        QVERIFY(other.Exec("insert into Bills (R_Man) values ('printed after restore')"));
        Database::Instance()->CloseDB();
        Database::Instance()->OpenDB();
        QCOMPARE(Count("select count(*) from Bills where R_Man='printed after restore'"), 1);
        QCOMPARE(Count("select count(*) from Links where Man='old'"), 1);
    }

    // A restore while another program writes waits for that write to finish.
    void restoreWaitsForAWriteInProgress() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        DataMaintenance::Backup(data.Path("b.db"));
        const QString path = data.Path("DB.db");
        QThread* writer = QThread::create([path] {
            OtherProgram other(path, "writer");
            other.Exec("begin immediate");
            other.Exec("insert into Bills (R_Man) values ('in flight')");
            QThread::msleep(600);
            other.Exec("commit");
        });
        writer->start();
        QThread::msleep(150);
        QElapsedTimer timer;
        timer.start();
        DataMaintenance::Restore(data.Path("b.db"));
        QVERIFY(timer.elapsed() >= 300);
        writer->wait();
        delete writer;
        QCOMPARE(Count("select count(*) from Bills"), 0);
        QCOMPARE(Database::Instance()->Scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    void startAfterAnInterruptedRestore() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        DataMaintenance::BackupFolder();
        DataMaintenance::Backup(data.Path("数据备份/DB-20261201.db"));
        DataMaintenance::Backup(data.Path("数据备份/DB-恢复前-20261202-101010.db"));
        const auto age = [&data](const char* name, int secondsAgo) {
            QFile f(data.Path(QStringLiteral("数据备份/") + QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                  QFileDevice::FileModificationTime));
        };
        age("DB-20261201.db", 300);
        age("DB-恢复前-20261202-101010.db", 200);
        Database::Instance()->CloseDB();
        QVERIFY(QFile::remove(data.Path("DB.db")));
        try {
            Database::Instance()->OpenDB();
            QFAIL("an empty store was created");
        } catch (const AppError& e) {
            QVERIFY(e.text().contains("DB-恢复前-20261202-101010.db"));
        }
        QVERIFY(!QFile::exists(data.Path("DB.db")));
        // A newer ordinary backup: nothing points at an interrupted restore.
        QVERIFY(QFile::copy(data.Path("数据备份/DB-20261201.db"), data.Path("数据备份/DB-20261203.db")));
        age("DB-20261203.db", 100);
        Database::Instance()->OpenDB();
        QVERIFY(Database::Instance()->CreatedNew());
    }

    void heldNumbersOfEndedProgramsGoBack() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        LiveHolder second("second-window");
        HeldBy("LIVE", "second-window");
        HeldBy("DEAD", "killed-batch");
        Database::Instance()->Exec("insert into CODES (CODE, FLAG, TP) values ('UNCLAIMED', 'A', 0)");
        TestData::AddCodes({"MINE"});
        QCOMPARE(NumberPool::Draw(Database::Instance()->Connection()), QStringLiteral("MINE"));
        QCOMPARE(CodeHolds::ReleaseOrphans(Database::Instance()->Connection(), false), 2);
        QCOMPARE(TestData::FlagOf("DEAD"), QStringLiteral("N"));
        QCOMPARE(TestData::FlagOf("UNCLAIMED"), QStringLiteral("N"));
        QCOMPARE(TestData::FlagOf("LIVE"), QStringLiteral("A"));
        QCOMPARE(TestData::FlagOf("MINE"), QStringLiteral("A"));
        // Given back or used, a number has no holder any more.
        NumberPool::SetFlag(Database::Instance()->Connection(), "MINE", "Y");
        QCOMPARE(Count("select count(*) from CodeHolds where CODE='MINE'"), 0);
    }

    void restoreGivesBackNumbersHeldAtBackupTime() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        TestData::AddCodes({"K1", "K2"});
        QCOMPARE(NumberPool::Draw(Database::Instance()->Connection()), QStringLiteral("K1"));
        DataMaintenance::Backup(data.Path("b.db"));
        NumberPool::SetFlag(Database::Instance()->Connection(), "K1", "N");
        DataMaintenance::Restore(data.Path("b.db"));
        QCOMPARE(TestData::FlagOf("K1"), QStringLiteral("N"));
        QCOMPARE(Count("select count(*) from CodeHolds"), 0);
    }

    void blankRowsOfThePoolAreNeverDrawn() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        Database::Instance()->Exec(
            "insert into CODES (CODE, FLAG, TP) values (null, 'N', 0), ('  ', 'N', 0), ('', 'N', 0)");
        TestData::AddCodes({"Z1"});
        QCOMPARE(NumberPool::Draw(Database::Instance()->Connection()), QStringLiteral("Z1"));
        QCOMPARE(NumberPool::Draw(Database::Instance()->Connection()), QString());
        QCOMPARE(seam.messages.last().text, QStringLiteral("自动获取编码失败，请确认有可用的编码"));
    }

    void databaseErrorsSpeakChinese_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("busy") << 5 << "另一个程序正在写入数据库";
        QTest::newRow("read-only") << 8 << "不可写";
        QTest::newRow("disk full") << 13 << "磁盘已满";
        QTest::newRow("damaged") << 11 << "已损坏";
        QTest::newRow("extended busy code") << (5 | (2 << 8)) << "另一个程序正在写入数据库";
    }
    void databaseErrorsSpeakChinese() {
        QFETCH(int, code);
        QFETCH(QString, says);
        const QString text = DbError(code, "engine words").text();
        QVERIFY2(text.startsWith("数据库错误：") && text.contains(says) && text.endsWith("（engine words）"),
                 qPrintable(text));
    }

    void failedStatementsSayWhatHappened() {
        TestData data;
        data.OpenDatabase();
        try {
            Database::Instance()->Exec("insert into NoSuchTable values (1)");
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.text().startsWith("数据库错误：数据库操作失败（no such table: NoSuchTable"),
                     qPrintable(e.text()));
            QVERIFY(!e.text().contains("Unable to"));
        }
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
