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

bool SystemDialog(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

PrintCommands::PrinterChooser& Chooser() {
    static PrintCommands::PrinterChooser chooser = SystemDialog;
    return chooser;
}

QPageLayout LayoutOf(const ReportPage& page) {
    return QPageLayout(ReportRenderer::PageSizeOf(page), QPageLayout::Portrait, QMarginsF());
}

} // namespace

void PrintCommands::setPrinterChooser(PrinterChooser chooser) {
    Chooser() = chooser ? std::move(chooser) : SystemDialog;
}

bool PrintCommands::Print(const ReportPage& page, QWidget* parent, const QString& preselect) {
    return printRecords(page, parent, preselect) == page.PageCount();
}

int PrintCommands::printRecords(const ReportPage& composed, QWidget* parent, const QString& preselect,
                                PrintJobs::JobRecorder* recorder) {
    if (recorder && !recorder->Prepare())
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("快递单"));
    printer.setFullPage(true);
    printer.setPageLayout(LayoutOf(composed));
    // As previewed: a queue without colour information would otherwise get everything in
    // grey, the calibration sheet's red crosshairs too. The dialog may still choose grey.
    printer.setColorMode(QPrinter::Color);
    // The template's own printer, preselected; straight to it when the template says so.
    const QString remembered =
        preselect.isEmpty() ? PrinterMemory::PrinterFor(composed.templateId) : preselect;
    const bool known = !remembered.isEmpty() && !QPrinterInfo::printerInfo(remembered).isNull();
    if (known)
        printer.setPrinterName(remembered);
    const bool direct = known && preselect.isEmpty() && PrinterMemory::Direct(composed.templateId);
    if (!direct && !Chooser()(printer, parent))
        return 0;
    if (printer.outputFormat() == QPrinter::NativeFormat && !printer.printerName().isEmpty())
        PrinterMemory::Remember(composed.templateId, printer.printerName());
    // The waybill's paper, whatever the dialog proposed: the values must land in the boxes.
    printer.setFullPage(true);
    printer.setPageLayout(LayoutOf(composed));
    ReportPage page = composed;
    if (composed.calibrated)
        page.calibration =
            Calibration::Load(Database::Instance()->Connection(), printer.printerName(), composed.templateId);

    const int total = page.PageCount() * std::max(1, page.copies);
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
    const int sent = PrintJobs::Send(
        printer, page,
        [&progress](int pages, int all) {
            if (!progress)
                return true;
            progress->setValue(pages);
            progress->setLabelText(
                QStringLiteral("正在打印第 %1 页，共 %2 页…").arg(std::min(pages + 1, all)).arg(all));
            QApplication::processEvents();
            return !progress->wasCanceled();
        },
        &cuts, PrintJobs::Bars(printer), recorder);
    progress.reset();
    if (recorder && !recorder->Outcome().isEmpty())
        ShowWarning(recorder->Outcome());
    if (sent == 0)
        return 0;
    if (const QString warning = ReportRenderer::CutWarning(cuts); !warning.isEmpty())
        ShowWarning(warning);
    return sent;
}

int PrintCommands::printBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    return printRecords(page, parent, {}, recorder);
}

int PrintCommands::previewBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    return Preview(page, parent, recorder);
}

int PrintCommands::Preview(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    PreviewDialog preview(page, recorder, parent);
    preview.exec();
    return preview.printedRecords();
}

int PrintCommands::designBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder) {
    return Preview(page, parent, recorder);
}
