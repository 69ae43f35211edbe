/*
 * Registers three figures: parsing 1,000 varied pasted addresses in the bench process, and the
 * seconds and peak memory of a whole `corvane print --records` run over a generated 10,000-row
 * export. The parse figure builds the pastes once, parses one outside the clock, then times five
 * passes over all of them and keeps the median. Each merge figure calls mergeOrders itself, so
 * each gets its own temporary directory, export file and data store, set up by a `backup` run
 * before the timed `print` run. The `registered` constant makes Bench::add run during static
 * initialisation.
 */
#include "Bench.h"
#include "ChildProcess.h"
#include "PastedAddress.h"
#include "SampleTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// 1,000 pastes of the forms shops meet, names, numbers and places varied.
QStringList samplePastes() {
    const QStringList cities{"浙江省杭州市西湖区", "江苏南京鼓楼区",
                             "北京市朝阳区",       "广东省 深圳市 南山区",
                             "杭州市余杭区",       "新疆维吾尔自治区乌鲁木齐市天山区",
                             "湖北省仙桃市",       "吉林省延边朝鲜族自治州延吉市"};
    QStringList pastes;
    // Formats cycle with i % 5 and places with i % 8, so for example i = 7 uses the plain
    // space-separated form with the eighth city.
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("收件人%1").arg(i);
        // Zero-padding to 8 digits keeps every mobile at 11 digits: i = 42 gives 13800000042.
        const QString mobile = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        const QString place = cities[i % cities.size()];
        // House numbers run 1 to 500 and building numbers 1 to 9, so neighbouring pastes differ in
        // both.
        const QString street = QStringLiteral("文三路%1号%2幢").arg(i % 500 + 1).arg(i % 9 + 1);
        switch (i % 5) {
        case 0:
            pastes << QStringLiteral("%1，86-%2，%3 %4，310000").arg(name, mobile, place, street);
            break;
        case 1:
            pastes << QStringLiteral("收货人：%1\n手机号码：%2\n所在地区：%3\n详细地址：%4")
                          .arg(name, mobile, place, street);
            break;
        case 2:
            pastes << QStringLiteral("%1 %2 %3%4").arg(name, mobile, place, street);
            break;
        case 3:
            pastes << QStringLiteral("%3%4\n%1\n+86 %2转1234").arg(name, mobile, place, street);
            break;
        default:
            pastes << QStringLiteral("订单号：37%1 收件人 %2 联系电话 0571-8888%3 收货地址 %4%5 邮编：310012")
                          .arg(i, 17, 10, QLatin1Char('0'))
                          .arg(name)
                          .arg(i % 10000, 4, 10, QLatin1Char('0'))
                          .arg(place, street);
        }
    }
    return pastes;
}

double parseAddresses() {
    const QStringList pastes = samplePastes();
    // Parsing once before timing keeps the one-time load out of all five runs.
    PastedAddress::parse(pastes.first()); // the division data loaded once, before the clock
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run)
        runs.push_back(Bench::timeMs([&pastes] {
            for (const QString& p : pastes)
                PastedAddress::parse(p);
        }));
    return Bench::median(runs);
}

// A marketplace export of 10,000 rows: every fourth order has a second goods line with
// the receiver left blank, as exports write it.
void writeExport(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("订单编号,买家会员名,收货人姓名,收货地址 ,联系手机,宝贝标题 ,宝贝总数量,订单备注\n");
    int order = 0;
    for (int row = 0; row < 10000; ++row) {
        // Every row with row % 4 == 3 reuses the current order number without incrementing it, so
        // 2,500 of the 10,000 rows are extra goods lines and 7,500 orders remain.
        if (row % 4 == 3) {
            f.write(QStringLiteral("=\"37%1\",,,,,配件%2,1,\n")
                        .arg(order, 17, 10, QLatin1Char('0'))
                        .arg(row)
                        .toUtf8());
            continue;
        }
        // Incremented before writing, so order numbers start at 1 and the first continuation row
        // (row 3) belongs to order 3.
        ++order;
        f.write(
            QStringLiteral(
                "=\"37%1\",buyer%1,收件人%1,浙江省 杭州市 西湖区 文三路%2号,'138%3,保温杯%4,%5,尽快发货\n")
                .arg(order, 17, 10, QLatin1Char('0'))
                .arg(order % 500 + 1)
                .arg(order, 8, 10, QLatin1Char('0'))
                .arg(row % 7)
                .arg(row % 3 + 1)
                .toUtf8());
    }
}

ChildProcess::Run runCorvane(const QStringList& args) {
    // The application binary is looked up beside the bench executable.
    return ChildProcess::measure(QDir(QCoreApplication::applicationDirPath()).filePath("corvane"), args);
}

// `corvane print --records` of the export to PDF on the sample template, whole process.
ChildProcess::Run mergeOrders() {
    // The directory and everything in it are removed when this function returns, after both child
    // runs have finished.
    QTemporaryDir dir;
    writeExport(dir.filePath("orders.csv"));
    // This run only prepares the data directory; its measurement is discarded.
    runCorvane({"--data-dir", dir.path(), "backup", dir.filePath("first-start.db")}); // creates DB.db
    return runCorvane({"--data-dir", dir.path(), "print", "--template", SampleTemplate::Name, "--records",
                       dir.filePath("orders.csv"), "--sender-default", "--pdf", dir.filePath("out.pdf")});
}

// Each merge figure reruns mergeOrders, so the export is written and printed once for the time and
// again for the memory figure.
const bool registered = Bench::add("parse_address_1000", "ms", parseAddresses) &&
                        Bench::add("merge_orders_10000", "s", [] { return mergeOrders().seconds; }) &&
                        Bench::add("merge_orders_10000_peak_rss", "MB", [] { return mergeOrders().peakMb; });

} // namespace
