#pragma once

#include "Barcode.h"
#include "PrintJobs.h"
#include "ReportPage.h"

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Prints or previews the open waybill(s), composed from the template and the records:
// hands the page to the printer or to the preview window. Each answers how many records,
// from the first, were sent to a printer (an export is not a print). A recorder, when
// given, is asked before the printer is chosen and records each job as it leaves.
class PrintCommands {
public:
    static int printBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder);
    static int previewBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder);
    // There is no report designer: the composed page opens in the preview.
    static int designBill(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder);
    static int preview(const ReportPage& page, QWidget* parent, PrintJobs::JobRecorder* recorder = nullptr);

    // The template's printer preselected (or printed to directly when its template says
    // so), else the print dialog; then every sheet at the printer's resolution on paper
    // the size of the page, with no margins and the printer's calibration for the
    // template; progress and cancel for more than one sheet. A printer named in
    // `preselect` is offered in the dialog instead of the template's own.
    static bool print(const ReportPage& page, QWidget* parent, const QString& preselect = {});
    // The same for a batch, which goes out in jobs (PrintJobs): answers how many records,
    // from the first, were sent: all, none, or those of the jobs before a cancel.
    static int printRecords(const ReportPage& page, QWidget* parent, const QString& preselect = {},
                            PrintJobs::JobRecorder* recorder = nullptr);

    // Chooses and sets up the printer; false when the user cancelled. Tests replace the
    // system print dialog through this.
    using PrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
    static void setPrinterChooser(PrinterChooser chooser);
};
