#pragma once

#include "ReportRenderer.h"

class QPrinter;

// A batch sent to a printer in jobs of at most MaxPages sheets, in order, so the printer
// starts while later pages are still being drawn. A printer job cannot be withdrawn once
// painting began (the system queue gets what was painted when the job ends), so a cancel
// or a failure ends the job after the last whole waybill and stops the rest: the records
// answered are exactly those the printer was sent.
namespace PrintJobs {

constexpr int MaxPages = 200;

// What a print records of each job as it leaves (the numbers on it, its history), so that
// nothing reaches the printer without its record.
class JobRecorder {
public:
    virtual ~JobRecorder() = default;
    // Before the printer is chosen: false when nothing is to be printed after all.
    virtual bool prepare() { return true; }
    // Where a job goes: the print scheduler's queue and a mark found in the job's title
    // there only (both empty when the job goes to a file).
    struct Destination {
        QString printer;
        QString titleMark;
    };
    // Records [first, first + count) are about to be drawn as one job; false stops the
    // print before anything of it is drawn.
    virtual bool starting(int first, int count, const Destination& to) = 0;
    // The job, with the records [first, first + count) drawn, is about to be handed to the
    // printer (count may be less than begun when the user stopped, or 0: nothing drawn).
    virtual void handing(int first, int count) = 0;
    // The job was handed to the printer (or its hand-over failed after it was drawn: it
    // may have gone out, and counts as printed). False stops the print.
    virtual bool handed(int first, int count) = 0;
    // What the user should be told once the print is over; empty: nothing.
    virtual QString outcome() const { return {}; }
};

// The dot grid of barcode modules on that printer (a PDF ends up on some printer: its bars
// keep to a thermal printer's dots).
Barcode::Grid bars(const QPrinter& printer);

// config.ini [option] SplitJobs: "Y" (default) or "N".
bool splitEnabled();
// Records per job: every record in one job unless splitting is on, the output is a
// printer (not a file) and the sheets exceed MaxPages; never less than one record.
int recordsPerJob(const ReportPage& page, bool toPrinter, bool split);

// The records [0, n) that went out: all of them, or those sent before the cancel or the
// failure. Progress counts the sheets of the whole batch; answering false cancels.
int send(QPrinter& printer, const ReportPage& page, const ReportRenderer::Progress& progress = {},
         QList<ReportRenderer::Cut>* cuts = nullptr, std::optional<Barcode::Grid> bars = {},
         JobRecorder* recorder = nullptr);

// Every sheet of the page onto that installed printer, on paper of the page's size, as
// Send does (the printer's own dot grid for the bars).
int sendTo(const QString& printerName, const ReportPage& page, const ReportRenderer::Progress& progress = {},
           QList<ReportRenderer::Cut>* cuts = nullptr, JobRecorder* recorder = nullptr);

} // namespace PrintJobs
