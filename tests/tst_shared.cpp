#include "AppError.h"
#include "DataMaintenance.h"
#include "Database.h"
#include "DatabaseDialog.h"
#include "DbSetup.h"
#include "DbTransaction.h"
#include "FileLock.h"
#include "FirstStart.h"
#include "MainWindow.h"
#include "MemDataSet.h"
#include "ModalSteps.h"
#include "PgCluster.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "SqlDialect.h"
#include "Startup.h"
#include "TestData.h"
#include "UnrecordedPrints.h"
#include "WaybillFixture.h"
#include "WidgetSeam.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Several stations on one PostgreSQL database: the real program, started as a station's
// script would start it, on a throw-away cluster.
namespace {

QProcess* start(const QString& dataDir, const QStringList& args) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("CORVANE_TEST_DATABASE");
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dataDir} + args);
    return p;
}

struct Result {
    int code = -1;
    QString err;
};

Result run(const QString& dataDir, const QStringList& args) {
    std::unique_ptr<QProcess> p(start(dataDir, args));
    p->waitForFinished(300000);
    return {p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
            QString::fromUtf8(p->readAllStandardError())};
}

// A connection of the test itself to a database, by name.
class Probe {
public:
    Probe(const QString& name, const DbSettings& s) : m_name(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setDatabaseName(s.name);
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    }
    Probe(const QString& name, const QString& sqliteFile) : m_name(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(sqliteFile);
        QVERIFY(db.open());
    }
    ~Probe() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    QVariant scalar(const QString& sql) const {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return QVariant(q.lastError().text());
        return q.value(0);
    }
    void exec(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(db());
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant& v : binds)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Polls every so many milliseconds until the query gives a row; false after two minutes.
    bool waitForRow(const QString& sql, int everyMs) const {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            QSqlQuery q(db());
            if (q.exec(sql) && q.next())
                return true;
            if (waited.elapsed() > 120000)
                return false;
            QTest::qWait(everyMs);
        }
    }
    // Every row of the table, ordered by its first column, each as text.
    QStringList rows(const QString& table, const QStringList& columns) const {
        QStringList rows;
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("select %1 from %2 order by 1").arg(columns.join(','), table)))
            return {q.lastError().text()};
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < columns.size(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>")
                          : q.value(i).metaType().id() == QMetaType::QByteArray
                              ? QString::fromLatin1(q.value(i).toByteArray().toHex())
                              : q.value(i).toString());
            rows << cells.join('|');
        }
        return rows;
    }

private:
    QString m_name;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray receiverRows(int count, int from = 0) {
    QByteArray csv = "联系人,手机,地址\n";
    for (int i = from; i < from + count; ++i)
        csv += QStringLiteral("收件人%1,139%2,某路%1号\n").arg(i).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
    return csv;
}

const QString NumberTemplate =
    QStringLiteral("[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nWidth=300\r\nHeight=30\r\n");

// A shared database made by a first station's start, with the number template "带单号"
// and `codes` numbers in the pool.
void makePool(const DbSettings& shared, const QString& dataDir, int codes) {
    QCOMPARE(run(dataDir, {"--database", shared.url(), "backup", QDir(dataDir).filePath("b.db")}).code, 0);
    Probe pg("pool", shared);
    pg.exec("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
            "('带单号', 20, 10, 0, 0, 12, ?)",
            {NumberTemplate});
    pg.exec("insert into CODES (CODE, FLAG, TP) select 'P' || lpad(g::text, 6, '0'), 'N', 0 from "
            "generate_series(1, ?) g",
            {codes});
}

// A station printing the receivers of its r.csv to a PDF as printed (numbers used, history written).
QStringList printCommand(const DbSettings& shared, const QString& dataDir) {
    const QDir dir(dataDir);
    return {"--database",
            shared.url(),
            "print",
            "--template",
            "带单号",
            "--receivers",
            dir.filePath("r.csv"),
            "--set",
            "S_Man=寄",
            "--set",
            "S_Tel=1",
            "--set",
            "S_A=a",
            "--pdf",
            dir.filePath("out.pdf"),
            "--as-printed"};
}

} // namespace

class TestShared : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(PgCluster::shared().failure().isEmpty(), qPrintable(PgCluster::shared().failure()));
    }

    // A station's data moved to the shared database and from there into a new data
    // directory: every table as it was, IDs kept, and the shared autonumbers go on after them.
    void migrationRoundTrip() {
        QTemporaryDir first;
        QTemporaryDir second;
        QCOMPARE(run(first.path(), {"backup", first.filePath("made.db")}).code, 0);
        {
            Probe local("local", QDir(first.path()).filePath("DB.db"));
            local.exec("insert into Links (Type, Man, Mobile, A, IsDefault) values ('R', '张三', "
                       "'13800138000', '文三路1号', 0)");
            local.exec("insert into Links (ID, Type, Man, IsDefault) values (40, 'S', 'O''Neil 100%', 1)");
            local.exec("insert into CODES (CODE, FLAG, TP, \"UPDATE\") values ('SF1', 'Y', 0, '2026-12-01 "
                       "08:00:00'), ('SF2', 'N', 0, null)");
            local.exec("insert into Bills (R_Man, BillNo, PrintTime, ModelID, PrintCount) values ('李四', "
                       "'SF1', '2026-12-01 08:00:01', 1, 2)");
            local.exec("insert into PrinterCalibrations (Printer, ModelID, DX, DY, SX, SY) values ('针式', "
                       "1, 1.5, -2.25, 99.5, 100)");
            // A template row as the Windows program stored it: its settings in GBK.
            local.exec("insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) "
                       "values ('旧模板', 23.5, 12.7, 1, -2, 10, ?)",
                       {QByteArray("[S01_R_Man]\r\nFieldName=R_Man\r\nText=\xca\xd5\xbc\xfe\xc8\xcb\r\n")});
        }
        const DbSettings shared = PgCluster::shared().newDatabase();
        const Result to = run(first.path(), {"migrate", "--to", shared.url()});
        QVERIFY2(to.code == 0, qPrintable(shared.url() + to.err));
        const Result again = run(first.path(), {"migrate", "--to", shared.url()});
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains("已有数据"), qPrintable(again.err));
        // A move killed half-way left its file behind; one still running holds its lock.
        const QDir into(second.path());
        writeFile(into.filePath(".corvane-migrate-killed.db"), "half");
        writeFile(into.filePath(".corvane-migrate-killed.lock"), {});
        FileLock running;
        QVERIFY(running.take(into.filePath(".corvane-migrate-running.lock")));
        writeFile(into.filePath(".corvane-migrate-running.db"), "busy");
        const Result from = run(second.path(), {"migrate", "--from", shared.url()});
        QVERIFY2(from.code == 0, qPrintable(from.err));
        QCOMPARE(into.entryList({".corvane-migrate-*"}, QDir::Files | QDir::Hidden),
                 QStringList({".corvane-migrate-running.db", ".corvane-migrate-running.lock"}));

        Probe a("a", QDir(first.path()).filePath("DB.db"));
        Probe b("b", QDir(second.path()).filePath("DB.db"));
        const struct {
            const char* table;
            QStringList columns;
        } tables[] = {
            {"Links", {"ID", "Type", "Man", "Mobile", "A", "IsDefault", "CrtTime"}},
            {"CODES", {"ID", "CODE", "FLAG", "TP", "\"UPDATE\""}},
            {"Bills", {"ID", "R_Man", "BillNo", "PrintTime", "ModelID", "PrintCount", "Status"}},
            {"Model",
             {"ID", "MDName", "MDWidth", "MDHeight", "MDLeftNum", "MDTopNum", "FontSize", "MDIMG", "MDDesc"}},
            {"PrinterCalibrations", {"ID", "Printer", "ModelID", "DX", "DY", "SX", "SY"}},
        };
        for (const auto& t : tables) {
            const QStringList before = a.rows(QLatin1String(t.table), t.columns);
            QVERIFY2(!before.isEmpty(), t.table);
            QCOMPARE(b.rows(QLatin1String(t.table), t.columns), before);
        }
        QCOMPARE(b.scalar("select MDSET from Model where MDName='旧模板'").toString(),
                 QStringLiteral("[S01_R_Man]\r\nFieldName=R_Man\r\nText=收件人\r\n"));
        // The shared database's next contact follows the highest ID copied.
        Probe pg("pg", shared);
        pg.exec("insert into Links (Type, Man, IsDefault) values ('R', 'next', 0)");
        QCOMPARE(pg.scalar("select ID from Links where Man='next'").toInt(), 41);
    }

    // The server away and back while the program runs: a clear message instead of a
    // result, and the next statement after its return works without a restart.
    void reconnectsWhenTheServerIsBack() {
        DbSettings::setOverride(PgCluster::shared().newDatabase());
        TestData data;
        data.openDatabase();
        TestData::addCodes({"R1"});
        QVERIFY(PgCluster::shared().stop());
        QString message;
        try {
            Database::instance()->scalar("select count(*) from CODES");
        } catch (const AppError& e) {
            message = e.text();
        }
        QVERIFY2(message.contains("连接中断"), qPrintable(message));
        QVERIFY(PgCluster::shared().start());
        QCOMPARE(Database::instance()->scalar("select CODE from CODES").toString(), QStringLiteral("R1"));
        // Lost in the middle of a transaction: nothing of it stays.
        {
            DbTransaction tx(Database::instance()->connection());
            Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values ('R2', 'N', 0)");
            QVERIFY(PgCluster::shared().stop());
            QVERIFY(PgCluster::shared().start());
            QVERIFY_THROWS_EXCEPTION(
                AppError,
                Database::instance()->exec("insert into CODES (CODE, FLAG, TP) values ('R3', 'N', 0)"));
        }
        QCOMPARE(TestData::joined("select CODE from CODES order by ID"), QStringLiteral("R1"));
        DbSettings::setOverride(std::nullopt);
    }

    // A template chosen while the server is away fails with a warning and leaves no template
    // behind; F2 then draws no number and says a template must be chosen, with the server
    // back or not, and nothing of the template before it is used.
    void failedTemplateSwitchThenF2() {
        DbSettings::setOverride(PgCluster::shared().newDatabase());
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"T1", "T2"});
        TestData::addTemplate("带单号", "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n");
        TestData::addTemplate("另一个", "[S01_R_Man]\r\nFieldName=R_Man\r\n");
        writeIniStr("config.ini", "option", "default", "带单号");
        FirstStart::markDone();
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("T1"));
        QVERIFY(PgCluster::shared().stop());
        QComboBox* chooser = w.templateBox();
        QTest::mouseClick(chooser, Qt::LeftButton);
        QTest::keyClick(chooser->view(), Qt::Key_Down); // 带单号 -> 另一个 (the list is sorted)
        QTest::keyClick(chooser->view(), Qt::Key_Return);
        QVERIFY2(!seam.messages.isEmpty() && seam.messages.last().text.contains("连接中断"),
                 qPrintable(seam.messages.value(0).text));
        QVERIFY(PgCluster::shared().start());
        seam.messages.clear();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_F2);
        QVERIFY2(!seam.messages.isEmpty() && seam.messages.last().text.contains("请先选择模板"),
                 qPrintable(seam.messages.value(0).text));
        // T1 could not go back while the server was away: still held by this station, never
        // drawn twice; it goes back with the next template.
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"), QStringLiteral("T1A,T2N"));
        QCOMPARE(chooser->currentText(), QStringLiteral("另一个"));
        for (QPushButton* load : w.findChildren<QPushButton*>())
            if (load->text() == QStringLiteral("载入"))
                QTest::mouseClick(load, Qt::LeftButton);
        QVERIFY(w.currentTemplate());
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"), QStringLiteral("T1N,T2N"));
        DbSettings::setOverride(std::nullopt);
    }

    // 数据库设置 worked with mouse and keyboard: the connection tried, then the switch; the
    // main window reloads from the shared database, and the password is written nowhere.
    void databaseWindowSwitches() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        const DbSettings shared = PgCluster::shared().newDatabase();
        MainWindow w;
        w.show();
        QString tested;
        whenModal<DatabaseDialog>([&](DatabaseDialog* d) {
            QTest::mouseClick(d->sharedButton(), Qt::LeftButton);
            const std::pair<QLineEdit*, QString> boxes[] = {{d->hostBox(), shared.host},
                                                            {d->databaseBox(), shared.name},
                                                            {d->userBox(), shared.user},
                                                            {d->passwordBox(), "not-stored-secret"}};
            for (const auto& [box, text] : boxes) {
                box->setFocus();
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(box, text);
            }
            d->portBox()->setFocus();
            QTest::keyClick(d->portBox(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(d->portBox(), QString::number(shared.port));
            QTest::mouseClick(d->testButton(), Qt::LeftButton);
            tested = d->resultLabel()->text();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
        });
        w.findChild<QAction*>("actDbSetup")->trigger();
        QVERIFY2(tested.contains("连接成功") && tested.contains("空的数据库"), qPrintable(tested));
        QVERIFY2(!seam.messages.isEmpty() && seam.messages.last().text.contains(shared.name),
                 qPrintable(seam.messages.value(0).text));
        QVERIFY(SqlDialect::isPostgres(Database::instance()->connection()));
        QCOMPARE(readIniStr("config.ini", "database", "Driver", ""), QStringLiteral("PSQL"));
        QCOMPARE(readIniStr("config.ini", "database", "Name", ""), shared.name);
        QVERIFY(!data.readFile("config.ini").contains("not-stored-secret"));
        QVERIFY(w.templateBox()->count() > 0); // the shared database's templates, made on first use
        DbSettings::setSessionPassword(QString());
    }

    // A shared database that wants a password: asked at start without echo (a wrong one
    // asked again), kept for the run only; a cancelled question offers this computer's
    // own database for the run, and 否 is the default there.
    void passwordAskedAtStart() {
        const DbSettings clerk = PgCluster::shared().newDatabaseOf("clerk", "Pw'9-secret");
        QVERIFY2(PgCluster::shared().failure().isEmpty(), qPrintable(PgCluster::shared().failure()));
        qunsetenv("CORVANE_DB_PASSWORD");
        DbSettings::setSessionPassword(QString());
        DbSettings::setOverride(clerk);
        WidgetSeam seam;
        Seam::install(&seam);
        const auto restore = qScopeGuard([] {
            Seam::install(nullptr);
            DbSettings::setOverride(std::nullopt);
            DbSettings::setSessionPassword(QString());
        });
        QTemporaryDir dir;
        const QStringList args{"corvane", "--data-dir", dir.path()};
        QStringList asked;
        const auto type = [&asked](QInputDialog* d, const QString& text) {
            asked << d->labelText();
            auto* box = d->findChild<QLineEdit*>();
            QCOMPARE(box->echoMode(), QLineEdit::Password);
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Return);
        };
        whenModal<QInputDialog>([&](QInputDialog* d) {
            whenModal<QInputDialog>([&](QInputDialog* again) { type(again, QStringLiteral("Pw'9-secret")); });
            type(d, QStringLiteral("wrong"));
        });
        QVERIFY(Startup::openDesktopStore(args));
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.first().contains("需要密码") && asked.first().contains(clerk.name),
                 qPrintable(asked.first()));
        QVERIFY(SqlDialect::isPostgres(Database::instance()->connection()));
        QVERIFY(Database::instance()->scalar("select count(*) from Model").toInt() > 0);
        Startup::closeDataStore();
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("Pw-"), qPrintable(name));
        }

        DbSettings::setSessionPassword(QString());
        QString question;
        bool noByDefault = false;
        whenModal<QInputDialog>([&](QInputDialog* d) {
            whenModal<QMessageBox>([&](QMessageBox* box) {
                question = box->text();
                noByDefault = box->defaultButton() == box->button(QMessageBox::No);
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            });
            QTest::keyClick(d->findChild<QLineEdit*>(), Qt::Key_Escape);
        });
        QVERIFY(Startup::openDesktopStore(args));
        QVERIFY2(question.contains("这台电脑自己的数据库"), qPrintable(question));
        QVERIFY(noByDefault);
        QVERIFY(!SqlDialect::isPostgres(Database::instance()->connection()));
        QVERIFY(QFile::exists(QDir(dir.path()).filePath("DB.db")));
        Startup::closeDataStore();
    }

    // A database that cannot be reached is not switched to: the station keeps its own,
    // and config.ini keeps saying so.
    void unreachableDatabaseIsNotSwitchedTo() {
        TestData data;
        data.openDatabase();
        TestData::addCodes({"KEPT"});
        DbSettings nowhere = PgCluster::shared().newDatabase();
        nowhere.port = 1; // no server listens there
        QString refused;
        try {
            DbSetup::switchTo(nowhere, Startup::reopenDataStore);
        } catch (const AppError& e) {
            refused = e.text();
        }
        QVERIFY2(refused.contains("没有切换数据库"), qPrintable(refused));
        QVERIFY(!SqlDialect::isPostgres(Database::instance()->connection()));
        QCOMPARE(TestData::flagOf("KEPT"), QStringLiteral("N"));
        QCOMPARE(readIniStr("config.ini", "database", "Driver", ""), QStringLiteral("SQLITE"));
    }

    // Four stations print at once from one pool: no number is ever given twice, each
    // waybill's number is used and in the history once.
    void fourStationsShareOnePool() {
        const DbSettings shared = PgCluster::shared().newDatabase();
        QTemporaryDir dirs[4];
        makePool(shared, dirs[0].path(), 1200);
        std::vector<std::unique_ptr<QProcess>> stations;
        for (int s = 0; s < 4; ++s) {
            writeFile(dirs[s].filePath("r.csv"), receiverRows(250, s * 1000));
            stations.emplace_back(start(dirs[s].path(), printCommand(shared, dirs[s].path())));
        }
        for (auto& p : stations) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        Probe pg("check", shared);
        QCOMPARE(pg.scalar("select count(*) from Bills").toInt(), 1000);
        QCOMPARE(pg.scalar("select count(distinct BillNo) from Bills").toInt(), 1000);
        QCOMPARE(pg.scalar("select count(*) from CODES where FLAG='Y'").toInt(), 1000);
        QCOMPARE(
            pg.scalar("select count(*) from CODES where FLAG='Y' and CODE not in (select BillNo from Bills)")
                .toInt(),
            0);
        QCOMPARE(pg.scalar("select count(*) from CODES where FLAG='A'").toInt(), 0);
    }

    // Station B restores a backup taken before station A's prints while A prints again; then
    // station C prints. No number is on two parcels, none on paper is free.
    void restoreWhileAStationPrints() {
        const DbSettings shared = PgCluster::shared().newDatabase();
        QTemporaryDir a;
        QTemporaryDir c;
        makePool(shared, a.path(), 1000);
        DbSettings::setOverride(shared);
        TestData b;
        b.openDatabase();
        ScriptedSeam seam;
        DataMaintenance::backup(b.path("before.db"));
        writeFile(a.filePath("r.csv"), receiverRows(300));
        writeFile(c.filePath("r.csv"), receiverRows(200, 1000));
        QCOMPARE(run(a.path(), printCommand(shared, a.path())).code, 0);
        QVERIFY(QFile::rename(a.filePath("out.pdf"), a.filePath("first.pdf")));
        std::unique_ptr<QProcess> printing(start(a.path(), printCommand(shared, a.path())));
        QVERIFY(Probe("watch", shared)
                    .waitForRow("select 1 from CODES where FLAG='A' having count(*) >= 300", 30));
        QVERIFY(DataMaintenance::restore(b.path("before.db"), true));
        QVERIFY(printing->waitForFinished(120000));
        QVERIFY2(printing->exitCode() == 0, printing->readAllStandardError().constData());
        QCOMPARE(run(c.path(), printCommand(shared, c.path())).code, 0);
        QStringList onPaper;
        for (const QString& pdf : {a.filePath("first.pdf"), a.filePath("out.pdf"), c.filePath("out.pdf")}) {
            QProcess text;
            text.start("pdftotext", {pdf, "-"});
            QVERIFY(text.waitForFinished(60000));
            for (const QString& word :
                 QString::fromUtf8(text.readAllStandardOutput()).split(QRegularExpression("\\s+")))
                if (QRegularExpression("^P\\d{6}$").match(word).hasMatch())
                    onPaper << word;
        }
        QCOMPARE(onPaper.size(), 800);
        QCOMPARE(QSet<QString>(onPaper.cbegin(), onPaper.cend()).size(), 800);
        const QString used = TestData::joined("select CODE from CODES where FLAG='Y' order by ID");
        for (const QString& number : onPaper)
            QVERIFY2(used.contains(number), qPrintable(number + " is on paper and free"));
        DbSettings::setOverride(std::nullopt);
    }

    // A station killed while it holds numbers: its own next start gives them back.
    void killedStationsNumbersComeBack() {
        const DbSettings shared = PgCluster::shared().newDatabase();
        QTemporaryDir killed;
        QTemporaryDir other;
        makePool(shared, killed.path(), 5000);
        writeFile(killed.filePath("r.csv"), receiverRows(5000));
        std::unique_ptr<QProcess> station(start(killed.path(), printCommand(shared, killed.path())));
        QVERIFY(Probe("watch", shared)
                    .waitForRow("select 1 from CODES where FLAG='A' having count(*) >= 100", 20));
        station->kill();
        station->waitForFinished();
        Probe pg("after", shared);
        // Another station cannot tell a killed station from one whose connection dropped
        // for a moment: it leaves the numbers held.
        const int held = pg.scalar("select count(*) from CODES where FLAG='A'").toInt();
        QCOMPARE(run(other.path(),
                     {"--database", shared.url(), "export-template", "带单号", other.filePath("t.dat")})
                     .code,
                 0);
        QCOMPARE(pg.scalar("select count(*) from CODES where FLAG='A'").toInt(), held);
        // The killed station's next start gives them back.
        QCOMPARE(run(killed.path(),
                     {"--database", shared.url(), "export-template", "带单号", killed.filePath("t.dat")})
                     .code,
                 0);
        QCOMPARE(pg.scalar("select count(*) from CODES where FLAG='A'").toInt(), 0);
        QCOMPARE(pg.scalar("select count(*) from CodeHolds").toInt(), 0);
        QCOMPARE(pg.scalar("select count(*) from Bills").toInt(), 0);
    }

    // A restore keeps the holds of stations connected now; the others go back to the pool.
    void restoreKeepsHoldsOfConnectedStations() {
        const DbSettings shared = PgCluster::shared().newDatabase();
        DbSettings::setOverride(shared);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"H1", "H2"});
        Database::instance()->exec("update CODES set FLAG='A'");
        Database::instance()->exec(
            "insert into CodeHolds (CODE, Holder, HeldAt) values ('H1', 'gone', ''), ('H2', 'live', '')");
        DataMaintenance::backup(data.path("b.db"));
        {
            QSqlDatabase station = QSqlDatabase::addDatabase("QPSQL", "live-station");
            station.setHostName(shared.host);
            station.setPort(shared.port);
            station.setUserName(shared.user);
            station.setDatabaseName(shared.name);
            station.setConnectOptions("application_name=corvane-live");
            QVERIFY2(station.open(), qPrintable(station.lastError().text()));
            DataMaintenance::restore(data.path("b.db"));
            station.close();
        }
        QSqlDatabase::removeDatabase("live-station");
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"), QStringLiteral("H1N,H2A"));
        DbSettings::setOverride(std::nullopt);
    }

    // The server gone after the pages went out and before their history was written: the
    // printed waybills wait on the station and are recorded once the server is back, with
    // their numbers used (never given back to the pool, not even at the station's exit);
    // a commit that went through before the cut is not written twice.
    void serverGoneAfterPrinting() {
        DbSettings::setOverride(PgCluster::shared().newDatabase());
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addCodes({"P1", "P2", "P3", "P4"});
        {
            WaybillFixture w;
            w.load(TestData::addTemplate("带单号", "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n\r\n"
                                                   "[S01_R_Man]\r\nFieldName=R_Man\r\n"),
                   "带单号");
            w.doc.newEmpty();
            MemDataSet records;
            w.batch(records, 3, [](MemDataSet& r, int i) {
                for (const char* f : {"S_Comp", "S_Mobile", "R_Tel", "S_City", "R_Z"})
                    r.setValue(QLatin1String(f), "x");
                r.setValue("R_Man",
                           QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}[i]);
            });
            QVERIFY(w.doc.fillBatch(records));
            QVERIFY(PgCluster::shared().stop());
            WaybillPrint print(w.doc, true);
            QVERIFY(print.starting(0, 2, {}));
            print.handing(0, 2);
            QVERIFY(!print.handed(0, 2)); // two of three waybills went out
            const QString message = print.outcome();
            QVERIFY2(message.contains("连接中断") && message.contains("已打印的 2 张快递单已保存在本机"),
                     qPrintable(message));
            QCOMPARE(UnrecordedPrints::waiting(), 2);
            QVERIFY(PgCluster::shared().start());
        } // the window closes: only the unprinted third number goes back
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"),
                 QStringLiteral("P1A,P2A,P3N,P4N"));
        {
            FirstStart::markDone();
            MainWindow main; // a start while they wait says so
            main.afterShown();
            QVERIFY2(seam.messages.last().text.startsWith("有 2 张已打印的快递单还没有记入打印历史"),
                     qPrintable(seam.messages.last().text));
        }
        QCOMPARE(UnrecordedPrints::recordKept(Database::instance()->connection()).recorded, 2);
        QCOMPARE(TestData::joined("select CODE || FLAG from CODES order by ID"),
                 QStringLiteral("P1Y,P2Y,P3N,P4N"));
        QCOMPARE(TestData::joined("select R_Man || BillNo from Bills order by ID"),
                 QStringLiteral("甲P1,乙P2"));
        QCOMPARE(UnrecordedPrints::waiting(), 0);
        // Kept again as if the cut had come after the commit: recorded once only.
        UnrecordedPrints::Record again;
        again.codes = {"P1"};
        again.bills = {QVariantMap{
            {"R_Man", QStringLiteral("甲")},
            {"BillNo", "P1"},
            {"PrintTime", Database::instance()->scalar("select PrintTime from Bills where BillNo='P1'")}}};
        UnrecordedPrints::keep(again);
        QCOMPARE(UnrecordedPrints::recordKept(Database::instance()->connection()).recorded, 1);
        QCOMPARE(Database::instance()->scalar("select count(*) from Bills").toInt(), 2);
        DbSettings::setOverride(std::nullopt);
    }

    // The server gone in the middle of a batch: a clear message, nothing half written; the
    // numbers held come back once the server is there again.
    void serverGoneMidBatch() {
        const DbSettings shared = PgCluster::shared().newDatabase();
        QTemporaryDir dir;
        makePool(shared, dir.path(), 3000);
        writeFile(dir.filePath("r.csv"), receiverRows(3000));
        std::unique_ptr<QProcess> station(start(dir.path(), printCommand(shared, dir.path())));
        // Stopped while the station draws its batch's numbers (its transaction open).
        QVERIFY(Probe("watch2", shared)
                    .waitForRow("select 1 from pg_stat_activity where application_name like 'corvane-%' and "
                                "xact_start is not null",
                                5));
        QVERIFY(PgCluster::shared().stop());
        QVERIFY(station->waitForFinished(120000));
        const QString err = QString::fromUtf8(station->readAllStandardError());
        QVERIFY(PgCluster::shared().start());
        QCOMPARE(station->exitCode(), 1);
        QVERIFY2(err.contains("数据库"), qPrintable(err));
        QVERIFY(!QFile::exists(dir.filePath("out.pdf")));
        QCOMPARE(
            run(dir.path(), {"--database", shared.url(), "export-template", "带单号", dir.filePath("t.dat")})
                .code,
            0);
        Probe pg("back", shared);
        QCOMPARE(pg.scalar("select count(*) from Bills").toInt(), 0);
        QCOMPARE(pg.scalar("select count(*) from CODES where FLAG<>'N'").toInt(), 0);
    }
};

QTEST_MAIN(TestShared)
#include "tst_shared.moc"
