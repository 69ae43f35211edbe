/*
 * Two spreadsheet figures. importContacts grows the sample contact workbook to 10,000 rows with
 * distinct names and mobiles and writes it as .xls. It then times loading and confirming the
 * import in a fresh dialog, five times. readSheet300k writes a 300,000-row .xlsx order sheet and
 * times the reader alone over three runs.
 */
#include "Bench.h"
#include "BenchStore.h"
#include "ContactImportDialog.h"
#include "ImportWorkbooks.h"
#include "SpreadsheetReader.h"
#include "SpreadsheetWriter.h"
#include "Startup.h"

#include <QTemporaryDir>

namespace {

// Preview plus import of a 10,000-row contact workbook (.xls), as the window does them.
double importContacts() {
    BenchStore store;
    SheetOut sheet = ImportWorkbooks::linkExcel();
    // The first sample row is the template for every row. Only columns 0 and 2 change, so the
    // other cells repeat 10,000 times.
    const QVariantList sample = sheet.rows.first();
    sheet.rows.clear();
    for (int i = 0; i < 10000; ++i) {
        QVariantList row = sample;
        row[0] = QStringLiteral("联系人%1").arg(i);
        row[2] = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        sheet.rows.append(row);
    }
    const QString path = store.path("contacts.xls");
    SpreadsheetWriter::write(path, sheet);
    std::vector<double> times;
    // Each run gets a new dialog, but all five import into the same store. Later runs meet the
    // contacts that earlier runs added.
    for (int run = 0; run < 5; ++run) {
        ContactImportDialog window;
        times.push_back(Bench::timeMs([&] {
            window.loadWorkbook(path);
            window.confirmImport();
        }));
    }
    return Bench::median(times);
}

// The reader alone on an order export of 300,000 rows (.xlsx): texts, phones, amounts.
double readSheet300k() {
    QTemporaryDir dir;
    SheetOut sheet;
    sheet.headers = {"订单号", "收件人", "手机", "地址", "数量", "金额", "备注"};
    sheet.rows.reserve(300000);
    // Rows mix strings and doubles, so the reader meets both text and numeric cells. The last
    // column is an empty string.
    for (int i = 0; i < 300000; ++i)
        sheet.rows.append({QStringLiteral("2026%1").arg(i, 10, 10, QLatin1Char('0')),
                           QStringLiteral("收件人%1").arg(i),
                           QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')),
                           QStringLiteral("浙江省杭州市西湖区文三路%1号").arg(i % 997), double(i % 7 + 1),
                           (i % 1000) * 1.25, QString()});
    const QString path = dir.filePath("orders.xlsx");
    SpreadsheetWriter::write(path, sheet);
    std::vector<double> times;
    for (int run = 0; run < 3; ++run)
        times.push_back(Bench::timeMs([&] { SpreadsheetReader::read(path); }));
    return Bench::median(times);
}

const bool registered = Bench::add("import_contacts_10k", "ms", importContacts);
const bool registeredRead = Bench::add("read_sheet_300k_rows", "ms", readSheet300k);

} // namespace
