/*
 * Runs Qt Test cases against the store's backup, restore, start-up, number pool and error-text
 * code. Most cases open a fresh TestData database through the Database singleton and keep a
 * ScriptedSeam alive while they run. OtherProgram and LiveHolder stand in for a second program:
 * the first opens its own SQLite connection on the same file, and the second holds that program's
 * lock file with flock. Damaged or foreign backups are built by changing a backup file over a
 * separately named connection, which is closed and removed before DataMaintenance reads the file.
 * Each check then reads the live store back through count or scalar queries.
 */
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

// Reads the first column of the first row through the live singleton connection. toInt turns a
// null result into 0.
int count(const QString& sql) {
    return Database::instance()->scalar(sql).toInt();
}

// A connection of its own on the store, as a second program has.
class OtherProgram {
public:
    // Each instance needs its own connection name, because Qt keeps named connections process-wide
    // and a second addDatabase under the same name replaces the first. The busy timeout of 30000
    // ms makes this connection wait up to 30 s on a locked file instead of failing at once with
    // busy.
    explicit OtherProgram(const QString& path, const QString& name = QStringLiteral("other")) : m_name(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        QVERIFY(db.open());
    }
    // The connection is closed before removeDatabase, since Qt warns when a connection that is
    // still open is removed.
    ~OtherProgram() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql);
    }
    // Returns -1 when the statement fails or yields no row, so a failed query cannot pass for a
    // count of 0.
    int count(const QString& sql) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private:
    QString m_name;
};

// Another program's lock file, held for as long as this object lives.
class LiveHolder {
public:
    // Takes an exclusive, non-blocking flock on locks/<name>.lock. The lock lasts until the
    // descriptor is closed in the destructor, so the holder name counts as a running program for
    // exactly this object's lifetime.
    explicit LiveHolder(const QString& name) : m_name(name) {
        QDir().mkpath(AppPaths::filePath("locks"));
        m_fd = ::open(QFile::encodeName(AppPaths::filePath("locks/" + name + ".lock")).constData(),
                      O_RDWR | O_CREAT, 0644);
        QVERIFY(m_fd >= 0 && flock(m_fd, LOCK_EX | LOCK_NB) == 0);
    }
    ~LiveHolder() { ::close(m_fd); }

private:
    QString m_name;
    int m_fd = -1;
};

// Puts a code in the pool with FLAG 'A' and records the holder name against it in CodeHolds, as a
// program that drew the code would leave it.
void heldBy(const QString& code, const QString& holder) {
    Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values (?, 'A', 0)", {code});
    Database::instance()->exec("insert into CodeHolds (CODE, Holder) values (?, ?)", {code, holder});
}

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names a different path that reaches the live database file, or its WAL journal.
    void liveDatabaseIsNeverABackupTargetOrSource_data() {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("its own path") << "plain";
        QTest::newRow("another spelling") << "dots";
        QTest::newRow("a symbolic link") << "symlink";
        QTest::newRow("a hard link") << "hardlink";
        QTest::newRow("its journal") << "wal";
    }
    // Refusal must not depend on comparing path text. The hard link has a different path but the
    // same file, so only a check on the file itself catches it.
    void liveDatabaseIsNeverABackupTargetOrSource() {
        QFETCH(QString, spelling);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        Database::instance()->exec(
            "insert into Bills (R_Man, PrintTime) values ('latest', '2026-12-01 10:00:00')");
        QString path = data.path("DB.db");
        if (spelling == "dots") {
            // The sub folder must exist, or sub/../DB.db would not resolve to the live file.
            QDir().mkpath(data.path("sub"));
            path = data.path("sub/../DB.db");
        } else if (spelling == "symlink") {
            QVERIFY(QFile::link(data.path("DB.db"), data.path("link.db")));
            path = data.path("link.db");
        } else if (spelling == "hardlink") {
            // ::link returns 0 on success, so the comparison with 0 both creates the hard link and
            // checks that it was made.
            QCOMPARE(::link(QFile::encodeName(data.path("DB.db")).constData(),
                            QFile::encodeName(data.path("hard.db")).constData()),
                     0);
            path = data.path("hard.db");
        } else if (spelling == "wal") {
            path = data.path("DB.db-wal");
        }
        QVERIFY_THROWS_EXCEPTION(AppError, DataMaintenance::backup(path));
        QVERIFY_THROWS_EXCEPTION(AppError, DataMaintenance::restore(path));
        // Still the same file, still written to, nothing lost.
        Database::instance()->exec(
            "insert into Bills (R_Man, PrintTime) values ('after', '2026-12-01 10:01:00')");
        // Closing and reopening forces the row count and integrity check to come from the file on
        // disk: one row from before the refused calls plus one from after, giving 2.
        Database::instance()->closeDb();
        Database::instance()->openDb();
        QCOMPARE(count("select count(*) from Bills"), 2);
        QCOMPARE(Database::instance()->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    // Each row pairs a way of damaging the backup with text the refusal message must contain.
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
    // The backup is damaged after it is taken. The Links row 'kept' then shows whether a refused
    // restore left the live data untouched.
    void restoreRefusesWhatTheProgramCannotUse() {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        Database::instance()->exec("insert into Links (Type, Man) values ('R', 'kept')");
        DataMaintenance::backup(data.path("b.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "damage");
            db.setDatabaseName(data.path("b.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            if (damage == "dropcolumn")
                QVERIFY(q.exec("alter table Bills drop column R_Mobile"));
            else if (damage == "renamecolumn")
                QVERIFY(q.exec("alter table CODES rename column FLAG to STATE"));
            else if (damage == "droptable")
                QVERIFY(q.exec("drop table CODES"));
            // The query is finished and the handle closed inside the block, so the connection is
            // no longer in use when removeDatabase runs and before the raw bytes are changed.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("damage");
        if (damage == "version") {
            QFile f(data.path("b.db"));
            QVERIFY(f.open(QIODevice::ReadWrite));
            // In the SQLite file header, bytes 18 and 19 hold the write and read format versions.
            // Writing 3 to both gives versions the program is expected to refuse.
            f.seek(18);
            f.write("\x03\x03", 2);
        }
        try {
            DataMaintenance::restore(data.path("b.db"));
            QFAIL("restored");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        // After a refusal the live Links row is still there, and no DB-恢复前-* copy was written to
        // the backup folder.
        QCOMPARE(count("select count(*) from Links"), 1);
        QVERIFY(QDir(data.path("数据备份")).entryList({"DB-恢复前-*"}).isEmpty());
    }

    // A backup in another text encoding (a sound SQLite file with the program's tables) is
    // restored with its text intact; a restore the database refuses half-way changes nothing.
    void restoreIsWholeOrNothing() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "utf16");
            db.setDatabaseName(data.path("utf16.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("PRAGMA encoding='UTF-16le'"));
            Schema::create(db);
            QVERIFY(q.exec(
                QStringLiteral("insert into Links (Type, Man, A) values ('R', '张三', '浙江省杭州市')")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase("utf16");
        Database::instance()->exec("insert into Links (Type, Man) values ('R', '现有')");
        // failInserts makes the restore fail part-way through. The live row must then be the only
        // one left, which shows the restore was rolled back as a whole.
        TestData::failInserts("Links");
        QVERIFY_THROWS_EXCEPTION(AppError, DataMaintenance::restore(data.path("utf16.db")));
        QCOMPARE(TestData::joined("select Man from Links"), QStringLiteral("现有"));
        TestData::allowInserts("Links");
        QVERIFY(DataMaintenance::restore(data.path("utf16.db")));
        QCOMPARE(TestData::joined("select Man || A from Links"), QStringLiteral("张三浙江省杭州市"));
        // The live store keeps UTF-8 after the UTF-16 backup is restored, so the restore does not
        // take on the backup file's encoding.
        QCOMPARE(Database::instance()->scalar("PRAGMA encoding").toString(), QStringLiteral("UTF-8"));
    }

    // A backup whose tables of later features have other columns (an older or newer
    // program's): restored, and numbers are drawn and calibrations read afterwards.
    void otherExtensionTablesRestore() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"E1"});
        DataMaintenance::backup(data.path("b.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "older");
            db.setDatabaseName(data.path("b.db"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // In the backup, CodeHolds is rebuilt with other columns and holds E1 for 'gone', and
            // PrinterCalibrations is rebuilt without SX.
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
        QVERIFY(DataMaintenance::restore(data.path("b.db")));
        // E1 is drawn again, so the hold copied from the backup does not keep the code out of the
        // pool.
        QCOMPARE(NumberPool::draw(Database::instance()->connection()), QStringLiteral("E1"));
        // DX and DY come back as 2.0 and 3.0 from the real columns, and SX, which the backup's
        // table lacked, reads as 100.0. Together with Printer and Tray this gives P2.03.0100.0A.
        QCOMPARE(TestData::joined("select Printer || DX || DY || SX || Tray from PrinterCalibrations"),
                 QStringLiteral("P2.03.0100.0A"));
    }

    void extraColumnsAreFine() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // The extra column exists only in this database. Backup and restore must carry it and its
        // value over, not reject it.
        Database::instance()->exec("alter table Links add column Nickname text");
        Database::instance()->exec("insert into Links (Type, Man, Nickname) values ('R', 'x', 'y')");
        DataMaintenance::backup(data.path("b.db"));
        Database::instance()->exec("delete from Links");
        DataMaintenance::restore(data.path("b.db"));
        QCOMPARE(count("select count(*) from Links where Nickname='y'"), 1);
    }

    // Another program on the same file keeps working on the restored data: its writes after
    // the restore land in the file the program opens next (they went into a deleted file).
    void anotherProgramWritesIntoTheRestoredData() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        Database::instance()->exec("insert into Links (Type, Man) values ('R', 'old')");
        DataMaintenance::backup(data.path("b.db"));
        // The second connection is opened before the restore and stays open across it.
        OtherProgram other(data.path("DB.db"));
        QVERIFY(other.exec("insert into Bills (R_Man) values ('before restore')"));
        DataMaintenance::restore(data.path("b.db"));
        // The backup had no Bills rows, so the second connection's earlier insert is gone and it
        // already sees the restored data.
        QCOMPARE(other.count("select count(*) from Bills"), 0); // the restored data, at once
        QVERIFY(other.exec("insert into Bills (R_Man) values ('printed after restore')"));
        Database::instance()->closeDb();
        Database::instance()->openDb();
        QCOMPARE(count("select count(*) from Bills where R_Man='printed after restore'"), 1);
        QCOMPARE(count("select count(*) from Links where Man='old'"), 1);
    }

    // A restore while another program writes waits for that write to finish.
    void restoreWaitsForAWriteInProgress() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        DataMaintenance::backup(data.path("b.db"));
        const QString path = data.path("DB.db");
        // The writer thread opens its own connection because a Qt SQL connection is used only in
        // the thread that created it. begin immediate takes the write lock before the insert.
        QThread* writer = QThread::create([path] {
            OtherProgram other(path, "writer");
            other.exec("begin immediate");
            other.exec("insert into Bills (R_Man) values ('in flight')");
            QThread::msleep(600);
            other.exec("commit");
        });
        writer->start();
        // After 150 ms the writer holds the lock and still has about 450 ms of its 600 ms sleep
        // left. A restore that waits therefore takes at least 300 ms, which leaves margin for
        // scheduling.
        QThread::msleep(150);
        QElapsedTimer timer;
        timer.start();
        DataMaintenance::restore(data.path("b.db"));
        QVERIFY(timer.elapsed() >= 300);
        writer->wait();
        delete writer;
        // The in-flight insert committed first and the restore then replaced the data with the
        // backup, which has no Bills rows, so the count is 0.
        QCOMPARE(count("select count(*) from Bills"), 0);
        QCOMPARE(Database::instance()->scalar("PRAGMA integrity_check").toString(), QStringLiteral("ok"));
    }

    void startAfterAnInterruptedRestore() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // The backup folder is created first, so the two backups below can be written straight
        // into it.
        DataMaintenance::backupFolder();
        DataMaintenance::backup(data.path("数据备份/DB-20261201.db"));
        DataMaintenance::backup(data.path("数据备份/DB-恢复前-20261202-101010.db"));
        const auto age = [&data](const char* name, int secondsAgo) {
            QFile f(data.path(QStringLiteral("数据备份/") + QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                  QFileDevice::FileModificationTime));
        };
        // Of the two backups, the DB-恢复前- one is made newer: 200 s old against 300 s.
        age("DB-20261201.db", 300);
        age("DB-恢复前-20261202-101010.db", 200);
        Database::instance()->closeDb();
        // With the live file deleted and the newest backup being a DB-恢复前- one, openDb must refuse
        // and name that backup instead of creating an empty store.
        QVERIFY(QFile::remove(data.path("DB.db")));
        try {
            Database::instance()->openDb();
            QFAIL("an empty store was created");
        } catch (const AppError& e) {
            QVERIFY(e.text().contains("DB-恢复前-20261202-101010.db"));
        }
        QVERIFY(!QFile::exists(data.path("DB.db")));
        // A newer ordinary backup: nothing points at an interrupted restore.
        QVERIFY(QFile::copy(data.path("数据备份/DB-20261201.db"), data.path("数据备份/DB-20261203.db")));
        // At 100 s old, the ordinary copy is now the newest backup, so openDb goes ahead and
        // reports a newly created store.
        age("DB-20261203.db", 100);
        Database::instance()->openDb();
        QVERIFY(Database::instance()->createdNew());
    }

    void heldNumbersOfEndedProgramsGoBack() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // The lock stays held to the end of the case, so the holder second-window counts as alive
        // throughout.
        LiveHolder second("second-window");
        heldBy("LIVE", "second-window");
        heldBy("DEAD", "killed-batch");
        Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values ('UNCLAIMED', 'A', 0)");
        TestData::addCodes({"MINE"});
        QCOMPARE(NumberPool::draw(Database::instance()->connection()), QStringLiteral("MINE"));
        // Two codes are given back: DEAD, whose holder has no live lock, and UNCLAIMED, which is
        // flagged 'A' with no hold row at all. LIVE and MINE keep 'A'.
        QCOMPARE(CodeHolds::releaseOrphans(Database::instance()->connection(), false), 2);
        QCOMPARE(TestData::flagOf("DEAD"), QStringLiteral("N"));
        QCOMPARE(TestData::flagOf("UNCLAIMED"), QStringLiteral("N"));
        QCOMPARE(TestData::flagOf("LIVE"), QStringLiteral("A"));
        QCOMPARE(TestData::flagOf("MINE"), QStringLiteral("A"));
        // Given back or used, a number has no holder any more.
        NumberPool::setFlag(Database::instance()->connection(), "MINE", "Y");
        QCOMPARE(count("select count(*) from CodeHolds where CODE='MINE'"), 0);
    }

    void restoreGivesBackNumbersHeldAtBackupTime() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // K1 is drawn and so held when the backup is taken. Restoring must release that hold
        // instead of leaving K1 tied up.
        TestData::addCodes({"K1", "K2"});
        QCOMPARE(NumberPool::draw(Database::instance()->connection()), QStringLiteral("K1"));
        DataMaintenance::backup(data.path("b.db"));
        NumberPool::setFlag(Database::instance()->connection(), "K1", "N");
        DataMaintenance::restore(data.path("b.db"));
        QCOMPARE(TestData::flagOf("K1"), QStringLiteral("N"));
        QCOMPARE(count("select count(*) from CodeHolds"), 0);
    }

    void blankRowsOfThePoolAreNeverDrawn() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        // Null, all-space and empty codes are flagged 'N' like usable ones. The pool must skip
        // them, so after Z1 nothing is left to draw.
        Database::instance()->exec(
            "insert into CODES (CODE, FLAG, TP) values (null, 'N', 0), ('  ', 'N', 0), ('', 'N', 0)");
        TestData::addCodes({"Z1"});
        QCOMPARE(NumberPool::draw(Database::instance()->connection()), QStringLiteral("Z1"));
        QCOMPARE(NumberPool::draw(Database::instance()->connection()), QString());
        // An empty draw returns an empty string and reports the failure through the seam instead
        // of throwing.
        QCOMPARE(seam.messages.last().text, QStringLiteral("自动获取编码失败，请确认有可用的编码"));
    }

    // The codes are SQLite result codes: 5 busy, 8 read-only, 13 full, 11 corrupt.
    void databaseErrorsSpeakChinese_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("busy") << 5 << "另一个程序正在写入数据库";
        QTest::newRow("read-only") << 8 << "不可写";
        QTest::newRow("disk full") << 13 << "磁盘已满";
        QTest::newRow("damaged") << 11 << "已损坏";
        // An extended code keeps its primary code in the low byte: 5 | (2 << 8) is 517, and 517 &
        // 0xFF is 5, so it must read as busy.
        QTest::newRow("extended busy code") << (5 | (2 << 8)) << "另一个程序正在写入数据库";
    }
    void databaseErrorsSpeakChinese() {
        QFETCH(int, code);
        QFETCH(QString, says);
        const QString text = dbError(code, "engine words").text();
        // The message must have the Chinese prefix, the phrase for the code, and the engine's own
        // text last in full-width parentheses.
        QVERIFY2(text.startsWith("数据库错误：") && text.contains(says) && text.endsWith("（engine words）"),
                 qPrintable(text));
    }

    void failedStatementsSayWhatHappened() {
        TestData data;
        data.openDatabase();
        try {
            Database::instance()->exec("insert into NoSuchTable values (1)");
            QFAIL("no error");
        } catch (const AppError& e) {
            // The message must carry SQLite's own text, not the generic Unable to wording of Qt's
            // driver.
            QVERIFY2(e.text().startsWith("数据库错误：数据库操作失败（no such table: NoSuchTable"),
                     qPrintable(e.text()));
            QVERIFY(!e.text().contains("Unable to"));
        }
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
