#pragma once

#include "HeldNumbers.h"
#include "MemDataSet.h"
#include "ReportPage.h"
#include "UnrecordedPrints.h"

#include <QSet>
#include <QVariantMap>

#include <optional>

class WaybillTemplate;

// The open waybill of the main window: the record dataset m_record with the columns of
// Bills, its waybill numbers, the new-waybill rules and the history write.
class Waybill : public QObject {
    Q_OBJECT
public:
    Waybill();
    ~Waybill() override;
    Waybill(const Waybill&) = delete;
    Waybill& operator=(const Waybill&) = delete;

    // m_record takes the columns of Bills; empty.
    void prepareDataSet();
    // PrintMan, NewDocType and AfterPrint from "config.ini".
    void loadOptions();

    // The template the waybill is filled on, owned here; nothing: none is chosen.
    WaybillTemplate* waybillTemplate() const { return m_template.get(); }
    // The waybill takes this template (its controls built for a window, if any): the one
    // before is dropped first (nothing refers to it any more), then the numbers held for it
    // go back; copy items bound, the number item looked up. No number is drawn here.
    // AppError when the numbers cannot go back now: the waybill is then left without a
    // template, the numbers still held (they go back with the next template or at exit).
    void setTemplate(std::unique_ptr<WaybillTemplate> model, int templateId, const QString& templateName);
    // The template dropped without a word to the database (a window closing).
    void dropTemplate() noexcept;

    // F2: by NewDocType, case ignored (OP2 default sender, OP3 saved values, OP4 both,
    // anything else blank).
    void newDoc();
    void newEmpty();
    void newSender();
    void newDfltValue();
    void newDftAdd();
    void startDoc();

    // An export from a store that cannot be written draws no numbers: its pages show none.
    void drawNoNumbers() { m_drawNumbers = false; }

    // The batch records replace the open waybill: each is appended (stamped), takes the
    // batch record's columns by position except those of typed items (copy, number,
    // fixed text, ...), which are produced again, and gets its own number: the one `given`
    // holds for it (a number the sender already has: never held, never given back), else
    // one drawn. A cancelled build (progress answers false) gives the numbers back and
    // starts a new waybill.
    bool fillBatch(const MemDataSet& records, const std::function<bool(int done)>& progress = {},
                   const QStringList& given = {});
    // Records of the last FillBatch that got no number because the pool ran out.
    int withoutNumber() const { return m_withoutNumber; }
    // The message for them ("自动获取编码失败…" with the count), empty when there are none.
    QString withoutNumberMessage() const;

    // Every record of the set as the template prints it, each with its own number.
    ReportPage compose() const;
    // What the fixed-text items that copy a field or show the number say for the current
    // record, by item: a window shows them so.
    QList<std::pair<int, QString>> labelTexts() const;
    // The field the template's number goes into; empty: the template takes none.
    QString numberField() const;
    // The tick boxes of the waybill shown go into every waybill of a batch: one set of boxes
    // is on screen, and every waybill printed carries what it shows.
    void spreadTicks();
    // The number each record drew ("" where the pool had none), in record order.
    const QStringList& numbers() const { return m_numbers; }
    // The marketplace order each record of a batch prints for ("" where none), in record
    // order; kept with the history rows when printed. A new waybill or batch has none.
    // `againAgreed`: the user was asked about those printed before and said to print them
    // again (the batch window asks before anything is drawn).
    void setOrderNumbers(const QStringList& orders, bool againAgreed = false) {
        m_orders = orders;
        m_againAgreed = againAgreed;
    }
    const QStringList& orderNumbers() const { return m_orders; }
    // Orders among these records printed before (none new to the printer reprinted as is);
    // empty when the user already agreed to print them again.
    QString ordersAgainQuestion() const;
    // Numbers still held go back to the pool and are shown no more.
    void returnNumbers();

    // The default sender (if any) into the sender fields.
    void fillDefaultSender();
    // A picked contact's first record into the sender ("S_") or receiver ("R_") fields.
    void fillContact(MemDataSet& contact, const QString& prefix);

    // How the records of a print are recorded.
    struct PrintChoice {
        bool history = true; // history rows written
        // Why they print without history although it is on (a check failed and the user
        // chose to print anyway): noted on their numbers, which are used all the same.
        QString reason;
    };
    // Records [first, first + count) went to the printer, at printTime: in one transaction
    // their numbers become used and their history rows are written, or, for a record
    // printed before with the same number and unchanged (a reprint), the print count of
    // its history rows goes up. They count as printed from then on. Throws AppError
    // (LostConnection when the shared server went away) with nothing of it written.
    void recordPrinted(int first, int count, const PrintChoice& choice, const QString& printTime);
    // The records are the documents of a web page's task (document IDs in record order):
    // their history rows are marked with the task, the document and the page's origin,
    // and a number the page gave that is free in the pool becomes used.
    void setWebTask(const QString& task, const QString& origin, const QStringList& documents) {
        m_webTask = task;
        m_webOrigin = origin;
        m_webDocuments = documents;
    }
    // What RecordPrinted writes of those records, as the journal of the print keeps it
    // until it is written: the numbers of new records, their history rows when written,
    // their orders and web marks.
    UnrecordedPrints::Record journal(int first, int count, const PrintChoice& choice,
                                     const QString& printTime) const;
    // The records counted as printed although the database did not take their record yet
    // (kept aside): their numbers are no longer held by this waybill.
    void markKeptAside(int first, int count);

    // Whether the record went to a printer, and whether it would be printed again as it was
    // (same number, content unchanged since): a reprint, only on a template with a number.
    bool wasPrinted(int row) const;
    bool printedAsIs(int row) const;
    bool isReprint(int row) const;
    // Printed records that were changed since become new waybills: each gets a new number
    // (as F2 draws one) and prints as a new waybill.
    void renewChanged();
    // Printed records from the first; all of them.
    int printedCount() const;
    // The printed records from the first leave the set (a batch stopped part-way); the rest
    // keep their numbers, to be printed again.
    void dropPrinted();

    // The record dataset: the columns of Bills, one record, or one per waybill of a batch.
    MemDataSet& record() { return m_record; }
    const MemDataSet& record() const { return m_record; }
    int templateId() const { return m_templateId; }
    QString templateName() const { return m_templateName; }
    bool hasNumberItem() const { return m_held.hasNumberItem(); }
    // Options read by LoadOptions: who prints, what F2 starts with, what follows a print.
    QString printedBy() const { return m_printedBy; }
    QString newWaybillKind() const { return m_newWaybillKind; }
    QString afterPrint() const { return m_afterPrint; }

Q_SIGNALS:
    // LabelTexts changed.
    void labelsChanged();
    // Another template or none: what showed the one before must let go of it now.
    void templateChanged();

private:
    void startNew();
    void bindCopyFields();
    void copyFieldChange(const QString& field);
    // As StartDoc for a batch record, with the number drawn for it (empty: the pool ran
    // out); the numbers of earlier records stay held.
    void startBatchDoc(const QString& code);
    // The drawn number becomes the current record's.
    void assign(const QString& code);
    // A number the record came with: shown and printed, but not the waybill's to give back.
    void assignGiven(const QString& code);
    // What the history row of a record holds in that column (the print's time, template).
    QVariant historyValue(int row, int field, const QString& printTime) const;
    // The history rows of those records; answers their IDs in order.
    QList<qint64> writeHistory(const QList<int>& rows, const QString& printTime);
    // What a record says, its number and times aside: a printed record is changed when this is.
    QByteArray content(int row) const;
    QString numberOf(int row) const { return m_numbers.value(row); }
    // The numbers of the records among these that are not reprints.
    QStringList newNumbers(int first, int count) const;
    // The fixed-text items that copy a field or show the number have new texts to show.
    void showLabels();

    MemDataSet m_record;
    HeldNumbers m_held;
    int m_templateId = 0;
    QString m_templateName;
    QString m_printedBy;
    QString m_newWaybillKind = QStringLiteral("OP2");
    QString m_afterPrint = QStringLiteral("OP2");
    std::unique_ptr<WaybillTemplate> m_template;
    QSet<QString> m_copying; // fields of the copy chain being followed
    int m_withoutNumber = 0;
    bool m_filling = false; // a batch is being filled: the labels show its first record once done
    bool m_drawNumbers = true;
    QStringList m_numbers;
    QStringList m_orders;
    bool m_againAgreed = false;
    // Records that went to a printer: what they said then and their history rows.
    struct Printed {
        QByteArray content;
        QList<qint64> bills;
    };
    QList<std::optional<Printed>> m_printed;
    QString m_webTask;
    QString m_webOrigin;
    QStringList m_webDocuments;
    QString m_postedAt;  // the time the last record was posted
    ReportPage m_layout; // the template's items, for what its labels show
};
