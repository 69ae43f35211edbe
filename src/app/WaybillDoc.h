#pragma once

#include "MemDataSet.h"
#include "ReportPage.h"
#include "TDocMan.h"

#include <QSet>

class TPFObj;

// The open waybill of the main window: the record dataset CDS with the columns of
// Bills, its waybill numbers, the new-waybill rules and the history write.
class WaybillDoc {
public:
    WaybillDoc();
    WaybillDoc(const WaybillDoc&) = delete;
    WaybillDoc& operator=(const WaybillDoc&) = delete;

    // CDS takes the columns of Bills; empty.
    void PrepareDataSet();
    // PrintMan, NewDocType and AfterPrint from "config.ini".
    void LoadOptions();

    // After a template was built on CDS: copy items bound, a number held for the previous
    // template returned, the number item looked up. No number is drawn here.
    void TemplateLoaded(TPFObj* model, int modelId, const QString& modelName);

    // F2: by NewDocType, case ignored (OP2 default sender, OP3 saved values, OP4 both,
    // anything else blank).
    void NewDoc();
    void NewEmpty();
    void NewSender();
    void NewDfltValue();
    void NewDftAdd();
    void StartDoc();

    // The batch records replace the open waybill: each is appended (stamped), takes the
    // batch record's columns by position except those of typed items (copy, number,
    // fixed text, ...), which are produced again, and gets its own number. A cancelled
    // build (progress answers false) gives the numbers back and starts a new waybill.
    bool FillBatch(const MemDataSet& records, const std::function<bool(int done)>& progress = {});
    // Records of the last FillBatch that got no number because the pool ran out.
    int WithoutNumber() const { return m_withoutNumber; }
    // The message for them ("自动获取编码失败…" with the count), empty when there are none.
    QString WithoutNumberMessage() const;

    // Every record of the set as the template prints it, each with its own number.
    ReportPage Compose() const;
    // The number each record drew ("" where the pool had none), in record order.
    const QStringList& Numbers() const { return m_numbers; }
    // Numbers still held go back to the pool and are shown no more.
    void ReturnNumbers();

    // The default sender (if any) into the sender fields.
    void FillDefaultSender();
    // A picked contact's first record into the sender ("S_") or receiver ("R_") fields.
    void FillContact(MemDataSet& contact, const QString& prefix);

    // After a finished print: numbers used; then, when saveBill and the checks pass, every
    // record written to Bills in one transaction. False when a check stopped the write
    // (its warning was shown) or saveBill is off.
    // `printed` records from the first went out (a batch stopped after some of its jobs):
    // only they are used and written, and they leave the set; the rest keep their
    // numbers, to be printed again. Negative: all of them.
    // When the connection to the shared server breaks, the printed records and numbers
    // are kept aside (UnrecordedPrints), a warning says so, and the answer is false: they
    // are recorded later, their numbers never given back.
    bool SaveToHistory(bool saveBill, int printed = -1);

    MemDataSet CDS;
    TDocMan FDocMan;
    TPFObj* CurPFObj = nullptr; // not owned
    int FModelID = 0;
    QString FModelName;
    QString FPrintMan;
    QString FNewDocType = QStringLiteral("OP2");
    QString FAfterPrint = QStringLiteral("OP2");

private:
    void StartNew();
    void BindCopyFields();
    void CopyFieldChange(const QString& field);
    // As StartDoc for a batch record, with the number drawn for it (empty: the pool ran
    // out); the numbers of earlier records stay held.
    void StartBatchDoc(const QString& code);
    // The drawn number becomes the current record's.
    void Assign(std::unique_ptr<TComDoc> doc);
    // What the history row of a record holds in that column (the print's time, template).
    QVariant HistoryValue(int row, int field, const QString& printTime) const;
    void WriteHistory(int rows, const QString& printTime);
    // The history rows of the first records, by column, to be kept aside.
    QList<QVariantMap> HistoryRows(int rows, const QString& printTime) const;
    // The fixed-text items that copy a field or show the number show the current record's,
    // as the page prints them.
    void ShowLabels();

    QSet<QString> m_copying; // fields of the copy chain being followed
    int m_withoutNumber = 0;
    bool m_filling = false; // a batch is being filled: the labels show its first record once done
    QStringList m_numbers;
    QString m_postedAt; // the time the last record was posted
    ReportPage m_layout; // the template's items, for what its labels show
};
