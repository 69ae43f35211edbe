/*
 * Tests the options dialog, the maintenance dialog (clearing, backup, restore) and how the main
 * window reacts to both, including the web print service. ScriptedSeam fixes the current time and
 * supplies scripted answers and file names. It also records every message and question shown, so
 * most tests check seam.messages and seam.questions. WidgetSeam lets real widget dialogs open
 * instead. Tests that need a modal dialog queue their steps with QTimer::singleShot or whenModal
 * before triggering the action, because the trigger blocks until the dialog closes. A CUPS queue
 * is created once for the whole class, and CUPS_SERVER points at it.
 */
#include "AppError.h"
#include "CupsQueue.h"
#include "DataMaintenance.h"
#include "Database.h"
#include "FieldEdit.h"
#include "FileSizeLimit.h"
#include "MainWindow.h"
#include "MaintenanceDialog.h"
#include "MemDataSet.h"
#include "Messages.h"
#include "ModalSteps.h"
#include "Options.h"
#include "OptionsDialog.h"
#include "PgCluster.h"
#include "PostcodeDialog.h"
#include "PrintJobs.h"
#include "PrintService.h"
#include "ScriptedSeam.h"
#include "ServiceClient.h"
#include "Settings.h"
#include "StockLabels.h"
#include "TestData.h"
#include "UserTyping.h"
#include "WidgetSeam.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {
// Runs a one-value query on the shared Database and returns it as an int, so it suits count(*)
// queries.
int count(const char* sql) {
    return Database::instance()->scalar(QLatin1String(sql)).toInt();
}

// Searches the window's children, nested ones included, for the first push button whose text
// equals the caption exactly. It returns nullptr when there is none, so callers must check the
// result.
QPushButton* buttonOf(QWidget* window, const QString& caption) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

// The user opens the maintenance window's page that holds the button and clicks it.
void click(MaintenanceDialog& window, const QString& caption) {
    // A failed QVERIFY here returns only from this helper; QTest still records the failure for the
    // test.
    QPushButton* button = buttonOf(&window, caption);
    QVERIFY(button);
    auto* tabs = window.findChild<QTabWidget*>();
    // The tab that contains the button is made current and the window is exposed before the click,
    // so the click lands on a button that is shown.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(button))
            tabs->setCurrentIndex(i);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button, Qt::LeftButton);
}

void fill() {
    // Two bills sit on either side of midnight, 30 Apr and 1 May, and a third is on 1 Feb. A range
    // from 1 Feb to 30 Apr therefore clears "in" and "first" and keeps "out".
    Database::instance()->exec("insert into Bills (PrintTime, R_Man) values ('2026-04-30 23:59:59', 'in'), "
                               "('2026-05-01 00:00:00', 'out'), "
                               "('2026-02-01 00:00:00', 'first')");
    // Links gets one sender (Type S) and two receivers (Type R), and CODES gets one code, so the
    // counts of 3 and 1 used later come from here.
    Database::instance()->exec("insert into Links (Type, Man) values ('S', 's1'), ('R', 'r1'), ('R', 'r2')");
    TestData::addCodes({"C1"});
}
} // namespace

class TestOptions : public QObject {
    Q_OBJECT
    std::unique_ptr<CupsQueue> m_cups;

private Q_SLOTS:
    void initTestCase() {
        // The queue is named OptionsTest, and the web-task test prints to it. CUPS_SERVER is set
        // only when the queue came up; otherwise tests that need it skip.
        m_cups = std::make_unique<CupsQueue>("OptionsTest");
        if (m_cups->failure().isEmpty())
            qputenv("CUPS_SERVER", m_cups->server().toLocal8Bit());
    }
    // Dropping the queue after the last test removes it.
    void cleanupTestCase() { m_cups.reset(); }

    // While a web page's task prints into the database, 系统数据维护 (restore, clear) and
    // 数据库设置 wait: the user is told, nothing opens.
    void maintenanceWaitsForAWebTask() {
        if (!m_cups->failure().isEmpty())
            QSKIP(qPrintable("no CUPS queue here: " + m_cups->failure()));
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addTemplate(
            "网单", "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\nTop=20\r\nWidth=300\r\nHeight=30\r\n");
        Database::instance()->exec(
            "insert into Links (Type, Man, Mobile, A, IsDefault) values ('S', ?, ?, ?, 1)",
            {"网店", "13900001111", "上海市徐汇区漕溪北路1号"});
        // Listening on port 0 takes a free port. It is written as the service port and then
        // released, so the main window's service can bind it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        ServiceOptions::Port.write(QString::number(probe.serverPort()));
        probe.close();
        ServiceOptions::Enabled.write(true);
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.applyServiceOption();
        QVERIFY(w.service() && w.service()->listening());
        ServiceClient page;
        QVERIFY(page.open(w.service()->port()));
        QJsonArray documents;
        // A large batch keeps the task printing after its first "printed" notice, which is when
        // both maintenance actions are triggered.
        for (int i = 0; i < 1000; ++i)
            documents.append(QJsonObject{{"documentID", i},
                                         {"fields", QJsonObject{{"R_Man", "收件"},
                                                                {"R_Mobile", "13800000000"},
                                                                {"R_A", "浙江省杭州市西湖区文三路1号"}}}});
        bool asked = false;
        int opened = 0;
        // Only the first "printed" notice acts. For each action, a watcher that counts and rejects
        // any dialog is armed before the trigger, so opened goes above 0 if either window opens.
        page.onMessage = [&](const QJsonObject& m) {
            if (asked || m.value("status") != "printed")
                return;
            asked = true;
            for (const char* action : {"actSysData", "actDbSetup"}) {
                whenModal<QDialog>(
                    [&opened](QDialog* dialog) {
                        ++opened;
                        dialog->reject();
                    },
                    50);
                w.action(action)->trigger();
            }
        };
        page.send({{"cmd", "print"},
                   {"requestID", 1},
                   {"task", QJsonObject{{"taskID", "W1"},
                                        {"template", "网单"},
                                        {"printer", "OptionsTest"},
                                        {"documents", documents}}}});
        QVERIFY(page.waitNotices("W1", 1000, 300000));
        QVERIFY(asked);
        QCOMPARE(opened, 0);
        int told = 0;
        for (const auto& shown : seam.messages)
            told += shown.text.startsWith("网页打印任务正在打印");
        // One message for each refused action: 系统数据维护 and 数据库设置.
        QCOMPARE(told, 2);
        QCOMPARE(page.notices("W1").last().value("status").toString(), QStringLiteral("printed"));
        QTest::qWait(600); // the watch for a dialog that should not open has ended
        QCOMPARE(opened, 0);
    }
    void optionsFreshInstall() {
        TestData data;
        OptionsDialog dialog;
        // TestData without openDatabase() and with no config.ini shows the defaults of a fresh
        // install.
        QCOMPARE(dialog.operatorBox()->text(), QString());
        QCOMPARE(dialog.newWaybillGroup()->checkedId(), 2);
        QCOMPARE(dialog.afterPrintGroup()->checkedId(), 2);
        QVERIFY(dialog.saveHistory()->isChecked());
        dialog.saveOptions();
        // The whole file is compared, so the key order and the CRLF line ends are part of what is
        // checked.
        QCOMPARE(
            QString::fromUtf8(data.readFile("config.ini")),
            QStringLiteral("[option]\r\nPrintMan=\r\nNewDocType=OP2\r\nAfterPrint=OP2\r\nSaveBill=Y\r\n"));
    }

    // The user clicks the job-splitting box off and confirms: big batches then go out as
    // one job; clicked on again, the key follows.
    void splittingBigBatchesIsAnOption() {
        TestData data;
        ReportPage big;
        MemDataSet records;
        records.addField("R_Man");
        records.open();
        // 450 rows of one field give a batch larger than one job.
        records.appendRows(QList<QList<QVariant>>(450, QList<QVariant>{QStringLiteral("x")}));
        big.dataSet = &records;
        QVERIFY(PrintJobs::splitEnabled());
        // With splitting on, a printer job holds 200 records. The second argument false asks for a
        // file, which keeps all 450.
        QCOMPARE(PrintJobs::recordsPerJob(big, true, PrintJobs::splitEnabled()), 200);
        QCOMPARE(PrintJobs::recordsPerJob(big, false, true), 450); // a file is never split
        // Each pass opens a fresh dialog that reads the key saved by the previous pass. The box
        // starts ticked, so the first click writes N, and the second pass finds it unticked and
        // writes Y.
        for (const bool on : {false, true}) {
            OptionsDialog dialog;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* box = dialog.findChild<QCheckBox*>("splitJobsBox");
            QCOMPARE(box->isChecked(), !on);
            // The click lands near the left edge, on the box itself.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            for (QAbstractButton* b : dialog.findChild<QDialogButtonBox*>()->buttons())
                if (b->text() == QStringLiteral("确认"))
                    QTest::mouseClick(b, Qt::LeftButton);
            // Confirming saves the options and closes the dialog.
            QVERIFY(!dialog.isVisible());
            QCOMPARE(readIniStr("config.ini", "option", "SplitJobs", ""),
                     on ? QStringLiteral("Y") : QStringLiteral("N"));
            QCOMPARE(PrintJobs::recordsPerJob(big, true, PrintJobs::splitEnabled()), on ? 200 : 450);
        }
    }

    void optionsCaseRules() {
        TestData data;
        // The codes are written in lowercase. op3 is still read as choice 3, op9 matches no
        // choice, and a lowercase y leaves 保存历史 unticked.
        data.writeFile("config.ini", "[option]\nPrintMan=小王\nNewDocType=op3\nAfterPrint=op9\nSaveBill=y\n");
        OptionsDialog dialog;
        QCOMPARE(dialog.operatorBox()->text(), QStringLiteral("小王"));
        QCOMPARE(dialog.newWaybillGroup()->checkedId(), 3);
        QCOMPARE(dialog.afterPrintGroup()->checkedId(), 2); // no such code: the preset stays
        QVERIFY(!dialog.saveHistory()->isChecked());
        OptionsDialog cancelled;
        // A dialog that is cancelled writes nothing, so the lowercase op3 stays in the file.
        cancelled.reject();
        QCOMPARE(readIniStr("config.ini", "option", "NewDocType", ""), QStringLiteral("op3"));
        dialog.saveOptions();
        // Saving writes the codes in uppercase: OP3, OP2 for the preset kept in place of op9, and
        // N.
        QCOMPARE(readIniStr("config.ini", "option", "NewDocType", ""), QStringLiteral("OP3"));
        QCOMPARE(readIniStr("config.ini", "option", "AfterPrint", ""), QStringLiteral("OP2"));
        QCOMPARE(readIniStr("config.ini", "option", "SaveBill", ""), QStringLiteral("N"));
    }

    void defaultRange_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The default range is the three whole months before the current one. 15 May gives 1 Feb
        // to 30 Apr, January wraps back to October to December of the year before, and March 2028
        // ends on the leap day 29 Feb.
        QTest::newRow("15 May") << QDate(2026, 5, 15) << QDate(2026, 2, 1) << QDate(2026, 4, 30);
        QTest::newRow("January") << QDate(2026, 1, 10) << QDate(2025, 10, 1) << QDate(2025, 12, 31);
        QTest::newRow("March, leap year") << QDate(2028, 3, 31) << QDate(2027, 12, 1) << QDate(2028, 2, 29);
    }
    void defaultRange() {
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        TestData data;
        ScriptedSeam seam;
        // fixedTime is the "now" from which the dialog works out its default range.
        seam.fixedTime = QDateTime(today, QTime(10, 0));
        MaintenanceDialog dialog;
        QCOMPARE(dialog.fromDate()->date(), from);
        QCOMPARE(dialog.toDate()->date(), to);
    }

    void clearing() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 5, 15), QTime(10, 0));
        fill();
        MaintenanceDialog dialog;
        seam.answers = {false};
        // The scripted answer is no, so nothing is deleted.
        dialog.clearRange();
        QCOMPARE(count("select count(*) from Bills"), 3);
        seam.answers = {true};
        dialog.clearRange(); // 1 Feb .. 30 Apr, whole days
        QCOMPARE(seam.questions.last(),
                 QStringLiteral("确认|确定清空当前日期时间段的单据历史吗？注意，删除不可恢复！"));
        QCOMPARE(seam.messages.last().text, QStringLiteral("清除成功"));
        // "in" at 23:59:59 on 30 Apr falls inside the range, and "out" at 00:00 on 1 May falls
        // outside it.
        QCOMPARE(TestData::joined("select R_Man from Bills"), QStringLiteral("out"));
        seam.answers = {true};
        dialog.clearReceivers();
        // Clearing receivers deletes only Type R links and leaves the sender.
        QCOMPARE(count("select count(*) from Links where Type='R'"), 0);
        QCOMPARE(count("select count(*) from Links where Type='S'"), 1);
        seam.answers = {true};
        dialog.initialize();
        QCOMPARE(seam.messages.last().text, QStringLiteral("初始化成功"));
        // Initialising empties Bills and Links. Model keeps one row plus one per stock label, and
        // CODES keeps a single row.
        QCOMPARE(count("select count(*) from Bills") + count("select count(*) from Links"), 0);
        QCOMPARE(count("select count(*) from Model"), 1 + int(StockLabels::names().size()));
        QCOMPARE(count("select count(*) from CODES"), 1);
    }

    void backupWhileAnotherConnectionWrites() {
        // The second writer opens the SQLite file directly, which has no meaning on the PostgreSQL
        // cluster.
        if (PgCluster::selected())
            QSKIP("a second connection to the same SQLite file");
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
        fill();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "writer");
            other.setDatabaseName(data.path("DB.db"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            // BEGIN IMMEDIATE takes the write lock and holds it through the backup. The row
            // inserted after it is never committed, so it must not appear in the backup.
            QVERIFY(q.exec("BEGIN IMMEDIATE"));
            QVERIFY(q.exec("insert into CODES (CODE, FLAG) values ('UNCOMMITTED', 'N')"));
            const QString file = QDir(DataMaintenance::backupFolder())
                                     .filePath(DataMaintenance::proposedBackupName(seam.fixedTime.date()));
            // The proposed name is DB- followed by the date as yyyymmdd, inside the backup folder.
            QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("DB-20261212.db"));
            MaintenanceDialog dialog;
            // The scripted file name answers the save dialog that the backup button opens.
            seam.fileNames = {file};
            click(dialog, "备份所有数据");
            QCOMPARE(seam.messages.last().text, QStringLiteral("备份成功"));
            QVERIFY(q.exec("ROLLBACK"));
            // validate() is expected to accept this file; a throw here fails the test.
            DataMaintenance::validate(file); // a sound database of this program
            Database::instance()->exec("insert into Links (Type, Man) values ('S', 'later')");
            // A backup taken later the same day overwrites the file. The copy therefore holds 3
            // links from fill() plus "later", 4 in all, and no UNCOMMITTED row.
            DataMaintenance::backup(file); // the same day again: replaced
        }
        // The inner scope has ended, so the query and database handles for "writer" are gone
        // before the connection is removed, as QSqlDatabase::removeDatabase requires.
        QSqlDatabase::removeDatabase("writer");
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
        copy.setDatabaseName(QDir(data.path("数据备份")).filePath("DB-20261212.db"));
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY(q.exec(
            "select (select count(*) from Links), (select count(*) from CODES where CODE='UNCOMMITTED')"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 4);
        QCOMPARE(q.value(1).toInt(), 0);
        // The query is finished, the connection closed and the handle reset so that "copy" is no
        // longer in use when it is removed.
        q.finish();
        copy.close();
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase("copy");
    }

    void restoreRefusesForeignFiles_data() {
        // Three kinds of file that must be refused: plain text, a real backup cut short, and a
        // sound SQLite database with an unrelated table.
        QTest::addColumn<QString>("kind");
        QTest::newRow("text file") << "text";
        QTest::newRow("truncated database") << "truncated";
        QTest::newRow("another program's database") << "foreign";
    }
    void restoreRefusesForeignFiles() {
        QFETCH(QString, kind);
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        fill();
        const QString file = data.path("candidate.db");
        if (kind == "text") {
            data.writeFile("candidate.db", "这不是数据库");
        } else if (kind == "truncated") {
            DataMaintenance::backup(data.path("full.db"));
            // Only the first 4096 bytes of a real backup are kept.
            data.writeFile("candidate.db", data.readFile("full.db").left(4096));
        } else {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            // A valid SQLite file with none of this program's tables.
            QSqlQuery(other).exec("create table Invoices (No text)");
            other.close();
            other = QSqlDatabase();
            QSqlDatabase::removeDatabase("foreign");
        }
        MaintenanceDialog dialog;
        seam.fileNames = {file};
        click(dialog, "恢复所有数据");
        QVERIFY(seam.messages.last().text.contains("不是本程序的数据备份文件"));
        // After a refusal nothing was restored, the current database stays open, and the three
        // bills from fill() are still there.
        QVERIFY(!dialog.restored());
        QVERIFY(Database::instance()->isOpen());
        QCOMPARE(count("select count(*) from Bills"), 3);
    }

    void restoreBringsBackEverything() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
        fill();
        DataMaintenance::backup(data.path("good.db"));
        // Model and CODES are emptied after the backup, so a successful restore shows up as their
        // rows coming back.
        Database::instance()->exec("delete from Model");
        Database::instance()->exec("delete from CODES");
        MaintenanceDialog dialog;
        // Declined: nothing is replaced.
        seam.fileNames = {data.path("good.db")};
        seam.answers = {false};
        click(dialog, "恢复所有数据");
        QCOMPARE(seam.questions.size(), 1);
        QVERIFY(seam.questions.last().contains("替换当前的全部数据"));
        // One question was asked and its default answer is No.
        QCOMPARE(seam.defaults.last(), Answer::No);
        QVERIFY(!dialog.restored());
        QCOMPARE(count("select count(*) from Model"), 0);

        seam.fileNames = {data.path("good.db")};
        seam.answers = {true};
        click(dialog, "恢复所有数据");
        QCOMPARE(seam.messages.last().text, QStringLiteral("恢复成功"));
        QVERIFY(dialog.restored());
        QVERIFY(Database::instance()->isOpen());
        QCOMPARE(count("select count(*) from Model"), 1 + int(StockLabels::names().size()));
        QCOMPARE(count("select count(*) from CODES"), 1);
        QCOMPARE(count("select count(*) from Bills"), 3);
        // The database it replaced was kept.
        const QStringList kept = QDir(data.path("数据备份")).entryList({"DB-恢复前-*.db"});
        QCOMPARE(kept.size(), 1);
    }

    void mainWindowFollows() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        MainWindow w;
        // A zero-delay timer runs inside the modal dialog's event loop once trigger() has opened
        // it, so the steps act on the open options dialog.
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // On the round or square box, as a user clicks it.
            for (QAbstractButton* box :
                 {dialog->newWaybillGroup()->button(1), static_cast<QAbstractButton*>(dialog->saveHistory())})
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            dialog->operatorBox()->selectAll();
            type(dialog->operatorBox(), "小李");
            QTest::mouseClick(buttonOf(dialog, "确认"), Qt::LeftButton);
        });
        w.action("actOption")->trigger();
        QCOMPARE(w.doc().newWaybillKind(), QStringLiteral("OP1"));
        QCOMPARE(w.doc().printedBy(), QStringLiteral("小李"));
        QVERIFY(!w.saveHistory()->isChecked());

        // The backup is taken before the new template is added, so restoring it drops that
        // template and the list shrinks by one.
        DataMaintenance::backup(data.path("good.db"));
        TestData::addTemplate("后来的模板", "");
        w.loadTemplateList();
        const int before = w.templateBox()->count();
        seam.fileNames = {data.path("good.db")};
        seam.answers = {true};
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<MaintenanceDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // After the restore the maintenance window is closed so that trigger() returns.
            click(*dialog, "恢复所有数据");
            dialog->reject();
        });
        w.action("actSysData")->trigger();
        QCOMPARE(seam.messages.last().text, QStringLiteral("恢复成功"));
        QCOMPARE(w.templateBox()->count(), before - 1);
        QVERIFY(w.currentTemplate());
        // After the restore the main window still has a current template and a document with one
        // record.
        QCOMPARE(w.doc().record().recordCount(), 1);
    }

    // A restore refused at the question about waybills printed since the backup leaves the
    // program as it was: the template, what was typed, the number the waybill holds.
    void refusedRestoreKeepsTheWaybill() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        seam.fixedTime = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
        TestData::addTemplate("带单号",
                              "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=20\r\nTop=20\r\n"
                              "Width=300\r\nHeight=30\r\n[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=20\r\n"
                              "Top=80\r\nWidth=300\r\nHeight=30\r\n");
        // Two codes are available; the new waybill draws the first, N0001.
        TestData::addCodes({"N0001", "N0002"});
        DataMaintenance::backup(data.path("good.db"));
        Database::instance()->exec(
            "insert into Bills (PrintTime, R_Man) values ('2026-12-12 11:00:00', '后来')");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.templateBox()->setCurrentText("带单号");
        w.activateWindow();
        QTest::keyClick(&w, Qt::Key_F2); // a new waybill draws its number
        QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("N0001"));
        FieldEdit* man = nullptr;
        for (FieldEdit* e : w.formPanel()->findChildren<FieldEdit*>())
            if (e->dataField() == "R_Man")
                man = e;
        QVERIFY(man);
        man->setFocus();
        type(man, "王五");
        seam.fileNames = {data.path("good.db")};
        // The second question asks whether to drop the history printed after the backup, and
        // answering no refuses the whole restore.
        seam.answers = {true, false}; // replace everything: yes; drop the later history: no
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<MaintenanceDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            click(*dialog, "恢复所有数据");
            QVERIFY(!dialog->restored());
            dialog->reject();
        });
        w.action("actSysData")->trigger();
        QCOMPARE(seam.questions.size(), 2);
        // The one bill inserted after the backup is counted in the question.
        QVERIFY2(seam.questions.last().contains("备份之后又打印了 1 张快递单"),
                 qPrintable(seam.questions.last()));
        QCOMPARE(w.templateBox()->currentText(), QStringLiteral("带单号"));
        QCOMPARE(w.doc().record().text("R_Man"), QStringLiteral("王五"));
        QCOMPARE(man->toPlainText(), QStringLiteral("王五"));
        QCOMPARE(w.doc().record().text("BillNo"), QStringLiteral("N0001"));
        // The drawn code keeps its FLAG 'A' row, and the later bill is not removed.
        QCOMPARE(count("select count(*) from CODES where CODE='N0001' and FLAG='A'"), 1);
        QCOMPARE(count("select count(*) from Bills"), 1); // the later history stays
    }

    // 打印服务 ticked and a token typed in 系统设置: the main window starts the service (the
    // status bar says where), the token is kept only as its derived key; a port another
    // program holds is named in the warning.
    void printServiceOption() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        QTcpServer other;
        // This server holds the port written as the service port, so the first start must fail.
        QVERIFY(other.listen(QHostAddress::LocalHost, 0));
        ServiceOptions::Port.write(QString::number(other.serverPort()));
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            QVERIFY(!dialog->serviceBox()->isChecked());
            QTest::mouseClick(dialog->serviceBox(), Qt::LeftButton, {},
                              QPoint(8, dialog->serviceBox()->height() / 2));
            type(dialog->tokenBox(), "Shop-Token-42");
            QTest::mouseClick(buttonOf(dialog, "确认"), Qt::LeftButton);
        });
        w.action("actOption")->trigger();
        QVERIFY(ServiceOptions::Enabled.read());
        // The token is stored only with a pbkdf2: prefix, and the typed text never reaches
        // config.ini.
        QVERIFY(ServiceOptions::Token.read().startsWith("pbkdf2:"));
        QVERIFY(!data.readFile("config.ini").contains("Shop-Token-42"));
        QVERIFY(!w.service()->listening());
        // The warning must name the port and the Port= key, say that another program holds the
        // port, and not use the word address.
        QVERIFY2(seam.messages.last().text.contains(QString::number(other.serverPort())) &&
                     seam.messages.last().text.contains("Port=") &&
                     seam.messages.last().text.contains("端口已被别的程序占用") &&
                     !seam.messages.last().text.contains("address", Qt::CaseInsensitive),
                 qPrintable(seam.messages.last().text));

        // Once the port is free, confirming again with the box still ticked starts the service.
        other.close();
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<OptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->serviceBox()->isChecked());
            QTest::mouseClick(buttonOf(dialog, "确认"), Qt::LeftButton);
        });
        w.action("actOption")->trigger();
        QVERIFY(w.service()->listening());
        QVERIFY(w.statusBar()->currentMessage().startsWith("网页打印服务已启动"));
        ServiceClient page;
        QVERIFY(page.open(w.service()->port()));
        // The page sends the token as typed, and the service accepts it, checking it against the
        // stored derived key.
        QCOMPARE(page.ask({{"cmd", "getPrinters"}, {"token", "Shop-Token-42"}}).value("status").toString(),
                 QStringLiteral("success"));
    }

    // A hurried Enter on a question that deletes data answers 否.
    // Settings that cannot be written (a read-only config.ini, a full disk): 确定 in the
    // postcode dialog and 确认 in the options say so, the program goes on and nothing the
    // user typed or chose is lost.
    // 恢复所有数据 opens its file dialog where backups are kept, whatever the working directory.
    void restoreDialogStartsInTheBackups() {
        TestData data;
        data.openDatabase();
        QVERIFY(QDir(data.dir()).mkpath("数据备份"));
        // With WidgetSeam installed, a real QFileDialog opens. Escape cancels it, and installing
        // nullptr afterwards removes the seam again.
        WidgetSeam widgets;
        Seam::install(&widgets);
        QString shown;
        whenModal<QFileDialog>([&shown](QFileDialog* dialog) {
            shown = dialog->directory().absolutePath();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        MaintenanceDialog dialog;
        click(dialog, "恢复所有数据");
        Seam::install(nullptr);
        QCOMPARE(QDir(shown), QDir(data.path("数据备份")));
        // Cancelling the file dialog leaves the database open.
        QVERIFY(Database::instance()->isOpen());
    }

    void unwritableSettingsSaySo() {
        TestData data;
        data.openDatabase();
        ScriptedSeam seam;
        TestData::addTemplate(
            "邮编单", "[S01_CD01]\r\nFieldName=CD01\r\nLeft=20\r\nTop=20\r\nWidth=200\r\nHeight=30\r\n");
        // The default template is set in config.ini, so the main window's form shows the CD01
        // field.
        writeIniStr("config.ini", "option", "default", "邮编单");
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        FieldEdit* postcode = w.formPanel()->findChild<FieldEdit*>("S01_CD01");
        QVERIFY(postcode);
        // The checks below expect every settings write to fail while `full` is in scope.
        FileSizeLimit full(0);
        whenModal<PostcodeDialog>([](PostcodeDialog* dialog) {
            auto* code = dialog->findChild<QLineEdit*>();
            code->selectAll();
            type(code, "310012");
            QTest::mouseClick(buttonOf(dialog, "确定"), Qt::LeftButton);
        });
        // Double-clicking the postcode field opens PostcodeDialog, which the watcher fills in and
        // confirms.
        QTest::mouseDClick(postcode->viewport(), Qt::LeftButton);
        QCOMPARE(w.doc().record().text("CD01"),
                 QStringLiteral("3   1   0   0   1   2")); // the spacing as set, 3
        QVERIFY2(!seam.messages.isEmpty() && seam.messages.last().text.contains("没有保存"),
                 qPrintable(seam.messages.value(0).text));

        bool stillOpen = false;
        whenModal<OptionsDialog>([&stillOpen](OptionsDialog* options) {
            auto* operatorName = options->findChild<QLineEdit*>();
            operatorName->selectAll();
            type(operatorName, "xiaowang");
            QTest::mouseClick(buttonOf(options, "确认"), Qt::LeftButton);
            // Read before 退出 is clicked: after a failed save the options dialog must still be
            // shown, with the typed name intact.
            stillOpen = options->isVisible() && operatorName->text() == "xiaowang";
            QTest::mouseClick(buttonOf(options, "退出"), Qt::LeftButton);
        });
        // The options are opened through the menu bar as a user would. QTRY_VERIFY waits for the
        // popup before its action is clicked.
        QMenu* system = w.menuBar()->actions().first()->menu();
        QTest::mouseClick(w.menuBar(), Qt::LeftButton, {},
                          w.menuBar()->actionGeometry(w.menuBar()->actions().first()).center());
        QTRY_VERIFY(system->isVisible());
        QTest::mouseClick(system, Qt::LeftButton, {}, system->actionGeometry(w.action("actOption")).center());
        QVERIFY(stillOpen);
        QVERIFY2(seam.messages.last().text.contains("没有保存"), qPrintable(seam.messages.last().text));
    }

    void enterOnADestructiveQuestionDeletesNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("group");
        QTest::newRow("history in the date range") << "清空选择日期" << 0;
        QTest::newRow("all history") << "全部清空" << 0;
        QTest::newRow("senders") << "全部清空" << 1;
        QTest::newRow("receivers") << "全部清空" << 2;
        // group picks among buttons with the same caption, in findChildren order. The -1 for the
        // single 一键初始化 button becomes index 0 through std::max.
        QTest::newRow("initialise") << "一键初始化" << -1;
    }
    void enterOnADestructiveQuestionDeletesNothing() {
        QFETCH(QString, button);
        QFETCH(int, group);
        TestData data;
        data.openDatabase();
        WidgetSeam seam;
        Seam::install(&seam);
        fill();
        MaintenanceDialog dialog;
        dialog.fromDate()->setDate(QDate(2020, 1, 1));
        dialog.toDate()->setDate(QDate(2030, 1, 1));
        dialog.show();
        QList<QPushButton*> buttons;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == button)
                buttons << b;
        // value() returns nullptr for an index out of range, which the QVERIFY catches.
        QPushButton* target = buttons.value(std::max(group, 0));
        QVERIFY(target);
        bool asked = false;
        // The timer fires inside the question box's modal loop, started by the click below, and
        // presses Return on that box.
        QTimer::singleShot(50, [&asked] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            asked = box != nullptr;
            if (box)
                QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(target, Qt::LeftButton);
        Seam::install(nullptr);
        QVERIFY(asked);
        // The counts from fill() are unchanged, so Return chose the answer that deletes nothing.
        QCOMPARE(count("select count(*) from Bills"), 3);
        QCOMPARE(count("select count(*) from Links"), 3);
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
