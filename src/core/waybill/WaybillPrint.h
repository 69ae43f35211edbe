#pragma once

#include "PrintJobs.h"
#include "UnrecordedPrints.h"
#include "Waybill.h"

// One print of the open waybill's records to a printer. Before anything is sent it asks
// what must be asked (a waybill printed before with its number; a waybill the history
// would refuse); then each job is written down before it is drawn and recorded as it is
// handed to the printer (numbers used, history rows), one transaction per job. A job the
// database refuses to record is kept aside in the data directory and recorded later: a
// number on paper never goes back to the pool.
class WaybillPrint : public PrintJobs::JobRecorder {
public:
    WaybillPrint(Waybill& doc, bool saveBill);

    // Why the records may not be printed as they are: the history check of the current
    // record, when the history is on and it holds new waybills. Empty when they may.
    QString refusal() const;
    // Whether waybills printed before with their number would print again.
    bool hasReprints() const;
    // Asks about both (each defaults to 否); false: nothing is to be sent. A second call
    // (a second print from the same preview) asks again.
    bool prepare() override;
    // Print anyway without history, for the refusal's reason (the command line's
    // --no-history answers it so).
    void printWithoutHistory();

    bool starting(int first, int count, const Destination& to) override;
    void handing(int first, int count) override;
    // count 0: nothing of the job went out (also when its output could not be made).
    bool handed(int first, int count) override;
    // What to tell once the print is over: jobs kept aside, or why it stopped. Empty: nothing.
    QString outcome() const override { return m_outcome; }

    // Records handed to a printer by this print.
    int sent() const { return m_sent; }

private:
    UnrecordedPrints::Record journal(int first, int count) const;

    Waybill& m_doc;
    Waybill::PrintChoice m_choice;
    QString m_printTime;
    Destination m_destination;
    UnrecordedPrints::Job m_job;
    int m_begun = 0; // records of the job under way
    int m_sent = 0;
    bool m_keptRecorded = false;
    QString m_outcome;
};
