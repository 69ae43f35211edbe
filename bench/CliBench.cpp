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
double CliPrint() {
    QTemporaryDir dir;
    QFile csv(dir.filePath("r.csv"));
    csv.open(QIODevice::WriteOnly);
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
    auto run = [&exe](const QStringList& a) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(exe, a);
        p.waitForFinished(-1);
    };
    run({"--data-dir", dir.path(), "backup",
         dir.filePath("first-start.db")}); // the first start creates DB.db
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(Bench::TimeMs([&] { run(args); }) / 1000.0);
    return Bench::Median(runs);
}

// Start to main window shown, on 200 templates, 100,000 contacts and 1,000,000 history rows.
double StartupLargeDb() {
    QTemporaryDir dir;
    QStringList args{"corvane-bench", "--data-dir", dir.path()};
    Startup::OpenDataStore(&args);
    BenchSeam seam;
    {
        DbTransaction tx(Database::Instance()->Connection());
        for (int i = 0; i < 199; ++i)
            Database::Instance()->Exec("insert into Model (MDName, MDDesc, MDWidth, MDHeight, MDLeftNum, "
                                       "MDTopNum, FontSize, MDIMG, MDSET) "
                                       "select ?, MDDesc, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, "
                                       "MDIMG, MDSET from Model where ID=1",
                                       {QStringLiteral("模板%1").arg(i, 3, 10, QLatin1Char('0'))});
        TableInserter links(Database::Instance()->Connection(), "Links",
                            {"Type", "Man", "Mobile", "A", "IsDefault"});
        for (int i = 0; i < 100000; ++i)
            links.Insert({i % 10 ? "R" : "S", QStringLiteral("联系人%1").arg(i), "13800000000", "某某路", 0});
        TableInserter bills(Database::Instance()->Connection(), "Bills",
                            {"PrintTime", "R_Man", "R_A", "BillBarCode"});
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < 1000000; ++i)
            bills.Insert({Database::DateTimeText(now.addSecs(-i * 90)), "收件人", "某某路",
                          QStringLiteral("SF%1").arg(i)});
        tx.Commit();
    }
    Startup::CloseDataStore();
    std::vector<double> runs;
    for (int i = 0; i < 5; ++i) {
        runs.push_back(Bench::TimeMs([&] {
            QStringList again{"corvane-bench", "--data-dir", dir.path()};
            Startup::OpenDataStore(&again);
            MainWindow window;
            window.show();
            QCoreApplication::processEvents();
        }));
        Startup::CloseDataStore();
    }
    return Bench::Median(runs);
}

const bool registered = Bench::Register("cli_print_1000", "s", CliPrint) &&
                        Bench::Register("startup_large_db", "ms", StartupLargeDb);

} // namespace
