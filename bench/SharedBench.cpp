/*
 * Checks number drawing across stations: four `corvane print` processes run at once against one
 * PostgreSQL database, and the figure is their wall time. The block seeds the shared store with a
 * template holding only the number item and a pool of 5,000 numbers. Each station then gets its
 * own directory and a CSV of 1,000 receivers. After timing, the store is reopened through a
 * settings override to count the saved bills.
 */
#include "Bench.h"
#include "BenchStore.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

// Four stations, each a `corvane print` of 1,000 waybills with the number item, started
// at once on one PostgreSQL database: seconds until the last is done; -1 when any number
// was given twice or a station failed.
double drawFourStations() {
    // The settings are copied inside the block so the connection details survive the BenchStore
    // that ends with it.
    DbSettings shared;
    {
        BenchStore store(true);
        shared = DbSettings::current();
        Database::instance()->exec(
            "insert into Model (MDName, MDWidth, MDHeight, MDLeftNum, MDTopNum, FontSize, MDSET) values "
            "('带单号', 20, 10, 0, 0, 12, ?)",
            {QStringLiteral("[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nWidth=300\r\nHeight=30\r\n")});
        // Generates B000001 to B005000, 5,000 numbers for 4,000 waybills.
        Database::instance()->exec("insert into CODES (CODE, FLAG, TP) select 'B' || lpad(g::text, 6, '0'), "
                                   "'N', 0 from generate_series(1, 5000) g");
    }
    QTemporaryDir dirs[4];
    const QString exe = QDir(QCoreApplication::applicationDirPath()).filePath("corvane");
    std::vector<std::unique_ptr<QProcess>> stations;
    for (int s = 0; s < 4; ++s) {
        QFile csv(dirs[s].filePath("r.csv"));
        csv.open(QIODevice::WriteOnly);
        csv.write("联系人,手机,地址\n");
        // Receiver names are s * 1000 + i, so station 2 writes 收件人2000 to 收件人2999 and names stay
        // distinct across stations.
        for (int i = 0; i < 1000; ++i)
            csv.write(QStringLiteral("收件人%1,139%2,某路%1号\n")
                          .arg(s * 1000 + i)
                          .arg(i, 8, 10, QLatin1Char('0'))
                          .toUtf8());
        csv.close();
    }
    const double ms = Bench::timeMs([&] {
        for (int s = 0; s < 4; ++s) {
            auto p = std::make_unique<QProcess>();
            // Child output is discarded so it cannot block the pipes.
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setStandardErrorFile(QProcess::nullDevice());
            p->start(exe,
                     {"--data-dir", dirs[s].path(), "--database", shared.url(), "print", "--template",
                      "带单号", "--receivers", dirs[s].filePath("r.csv"), "--set", "S_Man=寄", "--set",
                      "S_Tel=1", "--set", "S_A=a", "--pdf", dirs[s].filePath("out.pdf"), "--as-printed"});
            stations.push_back(std::move(p));
        }
        for (auto& p : stations)
            p->waitForFinished(-1);
    });
    bool ok = true;
    for (auto& p : stations)
        ok = ok && p->exitCode() == 0;
    // The override sends the check's store at the shared database instead of a local one.
    DbSettings::setOverride(shared);
    QStringList args{"corvane-bench", "--data-dir", dirs[0].path()};
    Startup::openDataStore(&args);
    // Both counts must be 4,000: every waybill saved once and no number shared.
    ok = ok && Database::instance()->scalar("select count(distinct BillNo) from Bills").toInt() == 4000 &&
         Database::instance()->scalar("select count(*) from Bills").toInt() == 4000;
    Startup::closeDataStore();
    DbSettings::setOverride(std::nullopt);
    // Milliseconds become seconds; -1 marks a failed station or a bad count.
    return ok ? ms / 1000.0 : -1;
}

const bool registered = Bench::add("pg_draw_4x1000", "s", drawFourStations);

} // namespace
