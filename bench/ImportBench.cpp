#include "Bench.h"
#include "BenchStore.h"
#include "ContactImportDialog.h"
#include "ImportWorkbooks.h"
#include "SpreadsheetWriter.h"
#include "Startup.h"

#include <QTemporaryDir>

namespace {

// Preview plus import of a 10,000-row contact workbook (.xls), as the window does them.
double ImportContacts() {
    BenchStore store;
    SheetOut sheet = ImportWorkbooks::LinkExcel();
    const QVariantList sample = sheet.rows.first();
    sheet.rows.clear();
    for (int i = 0; i < 10000; ++i) {
        QVariantList row = sample;
        row[0] = QStringLiteral("联系人%1").arg(i);
        row[2] = QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
        sheet.rows.append(row);
    }
    const QString path = store.Path("contacts.xls");
    SpreadsheetWriter::Write(path, sheet);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        ContactImportDialog window;
        times.push_back(Bench::TimeMs([&] {
            window.LoadWorkbook(path);
            window.ConfirmImport();
        }));
    }
    return Bench::Median(times);
}

const bool registered = Bench::Register("import_contacts_10k", "ms", ImportContacts);

} // namespace
