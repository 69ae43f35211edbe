/*
 * Sends a composed page to a printer or opens it in the preview. printRecords first asks the
 * recorder to prepare. It then picks the printer: the one remembered for the template, printed to
 * directly when the template says so, or otherwise through the replaceable chooser. It forces the
 * waybill's own paper and the chosen printer's calibration, then hands the page to PrintJobs::send
 * with a progress callback that can cancel. print and printBill go through printRecords, and the
 * preview entry points open a modal PreviewDialog and answer its printed record count.
 */
#include "PrintCommands.h"

#include "Database.h"
#include "Messages.h"
#include "PreviewDialog.h"
#include "PrintJobs.h"
#include "PrinterMemory.h"
#include "ReportRenderer.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>

namespace {

bool systemDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

// A function-local static: it starts as the system dialog and keeps whatever setPrinterChooser
// last set for every later print.
PrintCommands::PrinterChooser& chooser() {
    static PrintCommands::PrinterChooser chooser = systemDialog;
    return chooser;
}

// Portrait at the page's own size with zero margins, so the whole sheet is the page.
QPageLayout layoutOf(const ReportPage& page) {
    return QPageLayout(ReportRenderer::pageSizeOf(page), QPageLayout::Portrait, QMarginsF());
}

} // namespace

void PrintCommands::setPrinterChooser(PrinterChooser choose) {
    // An empty chooser puts the system dialog back.
    chooser() = choose ? std::move(choose) : systemDialog;
}

bool PrintCommands::print(const ReportPage& page, QWidget* parent, const QString& preselect) {
    // True only when every record went out: 3 of 4 after a cancel gives false.
    return printRecords(page, parent, preselect) == page.pageCount();
}

int PrintCommands::printRecords(const ReportPage& composed, QWidget* parent, const QString& preselect,
                                PrintJobs::JobRecorder* recorder) {
    // A recorder that does not prepare stops the print before any dialog opens, and 0 records are
    // reported.
    if (recorder && !recorder->prepare())
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("快递单"));
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(composed));
    // As previewed: a queue without colour information would otherwise get everything in
    // grey, the calibration sheet's red crosshairs too. The dialog may still choose grey.
    printer.setColorMode(QPrinter::Color);
    // The template's own printer, preselected; straight to it when the template says so.
    const QString remembered =
        preselect.isEmpty() ? PrinterMemory::printerFor(composed.templateId) : preselect;
    // A remembered name with no installed printer behind it is ignored, so the printer name is not
    // set and direct printing is off.
    const bool known = !remembered.isEmpty() && !QPrinterInfo::printerInfo(remembered).isNull();
    if (known)
        printer.setPrinterName(remembered);
    // Direct printing needs a known printer taken from the template's memory, so an explicit
    // preselect always shows the dialog.
    const bool direct = known && preselect.isEmpty() && PrinterMemory::direct(composed.templateId);
    if (!direct && !chooser()(printer, parent))
        return 0;
    // Only a native printer is remembered, so a file output chosen in the dialog leaves the
    // template's printer as it was.
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        PrinterMemory::remember(composed.templateId, printer.printerName());
    // The waybill's paper, whatever the dialog proposed: the values must land in the boxes.
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(composed));
    ReportPage page = composed;
    // Calibration is looked up for the printer finally chosen and stored in a copy, so the
    // caller's page is left as it was.
    if (composed.calibrated)
        page.calibration =
            Calibration::load(Database::instance()->connection(), printer.printerName(), composed.templateId);

    // Counts sheets, not records: 4 records at 2 copies make 8 sheets, and a copies value below 1
    // counts as 1.
    const int total = page.pageCount() * std::max(1, page.copies);
    std::unique_ptr<QProgressDialog> progress;
    if (total > 1) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在打印…"), QStringLiteral("取消"), 0,
                                                     total, parent);
        progress->setWindowTitle(QStringLiteral("打印"));
        progress->setWindowModality(Qt::ApplicationModal);
        // A batch that goes out in jobs shows its progress at once: the cancel button is there from the
        // start.
        progress->setMinimumDuration(total > PrintJobs::MaxPages ? 0 : 300);
    }
    QList<ReportRenderer::Cut> cuts;
    const int sent = PrintJobs::send(
        printer, page,
        [&progress](int pages, int all) {
            if (!progress)
                return true;
            progress->setValue(pages);
            // The label names the next sheet, capped at the total, so after the last of 8 it reads
            // 8 of 8, not 9.
            progress->setLabelText(
                QStringLiteral("正在打印第 %1 页，共 %2 页…").arg(std::min(pages + 1, all)).arg(all));
            // Lets a click on the cancel button register between sheets.
            QApplication::processEvents();
            return !progress->wasCanceled();
        },
        &cuts, PrintJobs::bars(printer), recorder);
    progress.reset();
    // Shown before the check on sent, so the recorder's outcome appears even when no record went
    // out.
    if (recorder && !recorder->outcome().isEmpty())
        showWarning(recorder->outcome());
    if (sent == 0)
        return 0;
    // The overflow items of every sheet sent are gathered and warned about once.
    if (const QString warning = ReportRenderer::cutWarning(cuts); !warning.isEmpty())
        showWarning(warning);
    return sent;
}

int PrintCommands::printBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    return printRecords(page, parent, {}, recorder);
}

int PrintCommands::previewBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    return preview(page, parent, recorder);
}

int PrintCommands::preview(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    // The answer is 0 when the preview was closed without printing or only exported.
    PreviewDialog preview(page, recorder, parent);
    preview.exec();
    return preview.printedRecords();
}

int PrintCommands::designBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    return preview(page, parent, recorder);
}
