/*
 * Splits a report page's records into printer jobs and paints them through QPrinter, telling a
 * JobRecorder before each job starts, before it is handed over and after. send loops over jobs of
 * recordsPerJob records, each with its own title and, on a real printer, a random mark the print
 * scheduler can be searched by later. A refused progress, a failed begin or new page, or a
 * refusing recorder stops the print after the current job. sendTo builds a full-page, margin-free
 * QPrinter for a named printer and calls send.
 */
#include "PrintJobs.h"
#include "Options.h"

#include <QPainter>
#include <QPrinter>
#include <QUuid>

namespace PrintJobs {

Barcode::Grid bars(const QPrinter& printer) {
    const double dpi = printer.resolution();
    return printer.outputFormat() == QPrinter::PdfFormat ? ReportRenderer::thermalGrid(dpi)
                                                         : ReportRenderer::printerGrid(dpi);
}

bool splitEnabled() {
    return Options::SplitJobs.read();
}

int recordsPerJob(const ReportPage& page, bool toPrinter, bool split) {
    const int records = page.pageCount();
    const int copies = std::max(1, page.copies);
    // 500 records of 3 copies on a printer with splitting on make 1500 sheets, over 200, so jobs
    // of 200 / 3 = 66 records; more than 200 copies still give one record per job.
    if (!toPrinter || !split || records * copies <= MaxPages)
        return std::max(1, records);
    return std::max(1, MaxPages / copies);
}

int send(QPrinter& printer, const ReportPage& page, const ReportRenderer::Progress& progress,
         QList<ReportRenderer::Cut>* cuts, std::optional<Barcode::Grid> bars, JobRecorder* recorder) {
    const int records = page.pageCount();
    const int copies = std::max(1, page.copies);
    const int sheets = records * copies;
    // Only NativeFormat output counts as a printer, so PDF output always goes as one job.
    const int perJob = recordsPerJob(page, printer.outputFormat() == QPrinter::NativeFormat, splitEnabled());
    const QString name = printer.docName();
    int sent = 0;
    bool stopped = false;
    while (sent < records && !stopped) {
        const int count = std::min(perJob, records - sent);
        QString title = perJob < records
                            ? QStringLiteral("%1（第 %2-%3 张）").arg(name).arg(sent + 1).arg(sent + count)
                            : name;
        // A program killed while handing the job over can ask the scheduler about it by
        // this mark at its next start.
        JobRecorder::Destination to;
        if (printer.outputFormat() == QPrinter::NativeFormat) {
            // '#' and eight hex digits of a fresh UUID, appended to the title.
            to = {printer.printerName(),
                  QLatin1Char('#') + QUuid::createUuid().toString(QUuid::Id128).left(8)};
            title += QLatin1Char(' ') + to.titleMark;
        }
        printer.setDocName(title);
        if (recorder && !recorder->starting(sent, count, to)) {
            stopped = true;
            break;
        }
        QPainter painter;
        int painted = 0; // records of this job with at least their first sheet painted
        for (int r = 0; r < count && !stopped; ++r) {
            if (progress && !progress((sent + r) * copies, sheets)) {
                stopped = true;
                break;
            }
            // The painter opens on the first record, so a job stopped before any record is never
            // begun.
            if (r == 0 && !painter.begin(&printer)) {
                stopped = true;
                break;
            }
            const double dpi = printer.logicalDpiX();
            for (int c = 0; c < copies; ++c) {
                // Every sheet after the job's first needs a new page; the copies of one record are
                // consecutive sheets.
                if ((r > 0 || c > 0) && !printer.newPage()) {
                    stopped = true;
                    break;
                }
                if (c == 0)
                    ++painted;
                // Cuts are collected from the first copy of each record only.
                ReportRenderer::paintPage(painter, page, sent + r, dpi, true, c == 0 ? cuts : nullptr, bars);
            }
        }
        // What was painted goes out when the job ends, cancelled or not: it counts.
        if (recorder)
            recorder->handing(sent, painted);
        // Ending the painter hands the job to the system queue, which is why handing is called
        // before it and handed after.
        if (painter.isActive() && !painter.end())
            stopped = true;
        if (recorder && !recorder->handed(sent, painted))
            stopped = true;
        // Only records with a painted sheet count; a stop leaves painted below count and ends the
        // loop.
        sent += painted;
    }
    // The caller's document name is restored after the per-job titles.
    printer.setDocName(name);
    if (progress && !stopped)
        progress(sheets, sheets);
    return sent;
}

int sendTo(const QString& printerName, const ReportPage& page, const ReportRenderer::Progress& progress,
           QList<ReportRenderer::Cut>* cuts, JobRecorder* recorder) {
    QPrinter device(QPrinter::HighResolution);
    device.setPrinterName(printerName);
    device.setDocName(QStringLiteral("快递单"));
    device.setFullPage(true);
    device.setPageLayout(QPageLayout(ReportRenderer::pageSizeOf(page), QPageLayout::Portrait, QMarginsF()));
    return send(device, page, progress, cuts, bars(device), recorder);
}

} // namespace PrintJobs
