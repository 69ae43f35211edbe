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

// config.ini [option] SplitJobs: "Y" (default) or "N".
bool SplitEnabled();
// Records per job: every record in one job unless splitting is on, the output is a
// printer (not a file) and the sheets exceed MaxPages; never less than one record.
int RecordsPerJob(const ReportPage& page, bool toPrinter, bool split);

// The records [0, n) that went out: all of them, or those sent before the cancel or the
// failure. Progress counts the sheets of the whole batch; answering false cancels.
int Send(QPrinter& printer, const ReportPage& page, const ReportRenderer::Progress& progress = {},
         QList<ReportRenderer::Cut>* cuts = nullptr, std::optional<Barcode::Grid> bars = {});

} // namespace PrintJobs
