/*
 * Two whole-application figures. cliPrint writes a 1,000-receiver CSV and starts the command-line
 * program once untimed. It then times three print-to-PDF runs and returns their median.
 * startupLargeDb opens the data store in this process and bulk-fills templates, contacts and
 * history in one transaction, then closes the store. Each of its five timed runs reopens the store
 * and shows the main window.
 */
#include "Bench.h"
#include "BenchSeam.h"
#include "Database.h"
#include "DbTransaction.h"
#include "MainWindow.h"
#include "SampleTemplate.h"
#include "Startup.h"
#include "TableInserter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// `corvane print` of 1,000 receivers from a .csv to PDF, as a whole process; seconds.
double cliPrint() {
    QTemporaryDir dir;
    QFile csv(dir.filePath("r.csv"));
    csv.open(QIODevice::WriteOnly);
    // Each row's mobile is 139 plus the index padded to eight digits: row 42 gives 13900000042.
    // The company name cycles through 50 values.
    csv.write("联系人,手机,地址,公司名称\n");
    for (int i = 0; i < 1000; ++i)
        csv.write(QStringLiteral("收件人%1,139%2,北京市朝阳区建国路%1号,公司%3\n")
                      .arg(i)
                      .arg(i, 8, 10, QLatin1Char('0'))
                      .arg(i % 50)
                      .toUtf8());
    csv.close();
    const QString exe = QDir(QCoreApplication::applicationDirPath()).filePath("corvane");
    const QStringList args{"--data-dir",
                           dir.path(),
                           "print",
                           "--template",
                           SampleTemplate::Name,
                           "--receivers",
                           dir.filePath("r.csv"),
                           "--set",
                           "IT_Name=文件",
                           "--pdf",
                           dir.filePath("out.pdf")};
    // Both output streams are discarded and waitForFinished(-1) has no timeout, so a timed run
    // spans the process from start to exit.
    auto run = [&exe](const QStringList& a) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(exe, a);
        p.waitForFinished(-1);
    };
    // This run is untimed and creates the database, so the three timed runs start on an existing
    // one.
    run({"--data-dir", dir.path(), "backup",
         dir.filePath("first-start.db")}); // the first start creates DB.db
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(Bench::timeMs([&] { run(args); }) / 1000.0);
    return Bench::median(runs);
}

// Start to main window shown, on 200 templates, 100,000 contacts and 1,000,000 history rows.
double startupLargeDb() {
    QTemporaryDir dir;
    QStringList args{"corvane-bench", "--data-dir", dir.path()};
    Startup::openDataStore(&args);
    BenchSeam seam;
    {
        DbTransaction tx(Database::instance()->connection());
        // Copies the template with ID 1 199 times, each under a name with a three-digit
        // zero-padded index. With the original that makes 200 templates.
        for (int i = 0; i < 199; ++i)
            Database::instance()->exec("insert into Model (MDName, MDDesc, MDWidth, MDHeight, MDLeftNum, "
                                       "MDTopNum, FontSize, MDIMG, MDSET) "
                                       "select ?, MDDesc, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, "
                                       "MDIMG, MDSET from Model where ID=1",
                                       {QStringLiteral("模板%1").arg(i, 3, 10, QLatin1Char('0'))});
        TableInserter links(Database::instance()->connection(), "Links",
                            {"Type", "Man", "Mobile", "A", "IsDefault"});
        // Every tenth contact (i % 10 == 0) gets type S and the rest get R, which gives 10,000 and
        // 90,000.
        for (int i = 0; i < 100000; ++i)
            links.insert({i % 10 ? "R" : "S", QStringLiteral("联系人%1").arg(i), "13800000000", "某某路", 0});
        TableInserter bills(Database::instance()->connection(), "Bills",
                            {"PrintTime", "R_Man", "R_A", "BillBarCode"});
        const QDateTime now = QDateTime::currentDateTime();
        // Each row's print time is 90 s earlier than the last, so the million rows span 90,000,000
        // s, close to three years.
        for (int i = 0; i < 1000000; ++i)
            bills.insert({Database::dateTimeText(now.addSecs(-i * 90)), "收件人", "某某路",
                          QStringLiteral("SF%1").arg(i)});
        tx.commit();
    }
    // Closed before timing, so every timed run opens the store from disk as a fresh start would.
    Startup::closeDataStore();
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        // The timer covers opening the store, building and showing the window and one event pass.
        // Closing the store happens outside it.
        runs.push_back(Bench::timeMs([&] {
            QStringList again{"corvane-bench", "--data-dir", dir.path()};
            Startup::openDataStore(&again);
            MainWindow window;
            window.show();
            QCoreApplication::processEvents();
        }));
        Startup::closeDataStore();
    }
    return Bench::median(runs);
}

const bool registered =
    Bench::add("cli_print_1000", "s", cliPrint) && Bench::add("startup_large_db", "ms", startupLargeDb);

} // namespace
