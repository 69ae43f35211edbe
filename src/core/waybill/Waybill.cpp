/*
 * Holds the open waybill, a Bills-shaped record set with one record, or one per receiver in a
 * batch, together with its template, the numbers drawn for it and what has been printed.
 * setTemplate composes the layout and finds the number item. newDoc starts a record by the
 * new-waybill option and draws a number, while fillBatch fills many records and draws their
 * numbers in one transaction. Hooks on the set stamp each new record, set times and complete
 * addresses on post, and carry values along the template's copy items. recordPrinted marks numbers
 * used and writes history in one transaction, and m_printed keeps a content hash per row so edited
 * rows can be told from reprints.
 */
#include "Waybill.h"

#include "AddressFields.h"
#include "BillOrders.h"
#include "CodeNotes.h"
#include "ContactFill.h"
#include "Contacts.h"
#include "Database.h"
#include "DbError.h"
#include "DbTransaction.h"
#include "DefaultValues.h"
#include "NumberPool.h"
#include "Options.h"
#include "ReportComposer.h"
#include "Reprint.h"
#include "Seam.h"
#include "TableInserter.h"
#include "TableRows.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"
#include "WebPrints.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>

Waybill::Waybill() {
    // Runs for each appended record; the 14-character stamp is cut at fixed offsets: four digits
    // of year, then two each for month, day, hour, minute and second.
    m_record.onNewRecord = [this](MemDataSet& ds) {
        const QString stamp = Seam::current().now().toString(QStringLiteral("yyyyMMddHHmmss"));
        ds.setValue(QStringLiteral("T_Y"), stamp.mid(0, 4));
        ds.setValue(QStringLiteral("T_M"), stamp.mid(4, 2));
        ds.setValue(QStringLiteral("T_D"), stamp.mid(6, 2));
        ds.setValue(QStringLiteral("T_HH"), stamp.mid(8, 2));
        ds.setValue(QStringLiteral("T_MM"), stamp.mid(10, 2));
        ds.setValue(QStringLiteral("T_SS"), stamp.mid(12, 2));
        ds.setValue(QStringLiteral("PrintMan"), m_printedBy);
    };
    m_record.beforePost = [this](MemDataSet& ds) {
        // The records of a batch share one text per second instead of a copy each.
        if (const QString now = Database::dateTimeText(Seam::current().now()); now != m_postedAt)
            m_postedAt = now;
        ds.setValue(QStringLiteral("CreateTime"), m_postedAt);
        ds.setValue(QStringLiteral("PrintTime"), m_postedAt);
        // However the waybill was filled (typed, picked, pasted, imported, sent by a web
        // page), it is printed and kept with its phones in one form and the region of a
        // whole address in its 省/市/区.
        AddressFields::complete(ds, QStringLiteral("S_"));
        AddressFields::complete(ds, QStringLiteral("R_"));
    };
    // Labels follow the newly current record, except while fillBatch fills (m_filling); it redraws
    // once at the end.
    QObject::connect(&m_record, &MemDataSet::currentChanged, &m_record, [this] {
        if (!m_filling)
            showLabels();
    });
}

Waybill::~Waybill() {
    // What shows the template lets go of it first.
    dropTemplate();
}

void Waybill::prepareDataSet() {
    TableRows::createEmpty(m_record, QStringLiteral("Bills"));
    m_held.setRecord(&m_record);
}

void Waybill::loadOptions() {
    m_printedBy = Options::PrintedBy.read();
    m_newWaybillKind = Options::NewWaybill.read();
    m_afterPrint = Options::AfterPrint.read();
}

void Waybill::dropTemplate() noexcept {
    // Moving the template out first leaves bindCopyFields with none, so it only clears hooks; the
    // old template lives until the function ends, after templateChanged was emitted.
    const std::unique_ptr<WaybillTemplate> old = std::move(m_template);
    m_templateId = 0;
    m_templateName.clear();
    m_layout = ReportPage();
    bindCopyFields();
    if (old)
        Q_EMIT templateChanged();
}

void Waybill::setTemplate(std::unique_ptr<WaybillTemplate> model, int templateId,
                          const QString& templateName) {
    // Taken wholly or not at all: one that cannot be printed is refused before anything changes.
    if (model)
        model->checkPrintable();
    dropTemplate();
    m_held.setRecord(&m_record);
    // The numbers go back while the old template's number field is still known, so giveBack blanks
    // that field; findNumberItem(nullptr) then clears it, so a null model leaves no number item.
    returnNumbers();
    m_held.findNumberItem(nullptr);
    m_template = std::move(model);
    if (!m_template)
        return;
    m_templateId = templateId;
    m_templateName = templateName;
    bindCopyFields();
    // The layout is composed once per template; labelTexts reuses it with the current numbers.
    m_layout = ReportComposer::composeRecords(*m_template, &m_record);
    m_held.findNumberItem(m_template.get());
    Q_EMIT templateChanged();
    showLabels();
}

void Waybill::startNew() {
    // The tick boxes stay as they are shown from one waybill to the next (保价 ticked once
    // for a day's parcels).
    QList<std::pair<QString, QVariant>> ticks;
    // With no record yet there are no shown ticks to keep.
    if (m_template && m_record.recordCount() > 0)
        for (const TemplateItem* item : m_template->items())
            if (item->kind == TemplateItem::Kind::TickBox && m_record.hasField(item->fieldName))
                ticks.append({item->fieldName, m_record.value(item->fieldName)});
    m_numbers.clear();
    m_orders.clear();
    m_webDocuments.clear();
    m_againAgreed = false;
    m_printed.clear();
    m_record.emptyDataSet();
    // append runs onNewRecord, which stamps time and printer; the kept ticks are set on top.
    m_record.append();
    for (const auto& [field, value] : std::as_const(ticks))
        m_record.setValue(field, value);
}

ReportPage Waybill::compose() const {
    if (!m_template)
        return {};
    return ReportComposer::composeRecords(*m_template, &m_record, m_numbers);
}

void Waybill::returnNumbers() {
    m_held.giveBack();
    m_numbers.clear();
    showLabels();
}

void Waybill::showLabels() {
    if (m_template)
        Q_EMIT labelsChanged();
}

QList<std::pair<int, QString>> Waybill::labelTexts() const {
    QList<std::pair<int, QString>> texts;
    if (!m_template)
        return texts;
    // A copy of the layout takes the numbers, since this method is const and m_layout holds none.
    ReportPage layout = m_layout;
    layout.numbers = m_numbers;
    const int row = m_record.currentRow();
    // Only text items tied to a data field or to the number are reported; the bounds check skips
    // objects whose item index is not one of the template's items.
    for (const ReportObject& o : std::as_const(layout.objects))
        if (o.item >= 0 && o.item < m_template->items().size() && (o.number || !o.dataField.isEmpty()) &&
            m_template->items()[o.item]->kind == TemplateItem::Kind::Text)
            texts.append({o.item, layout.textOf(o, row)});
    return texts;
}

QString Waybill::numberField() const {
    return m_held.hasNumberItem() ? m_held.numberField() : QString();
}

void Waybill::spreadTicks() {
    // Posting first puts the shown record's pending edits into what valueAt reads.
    m_record.post();
    if (!m_template || m_record.recordCount() < 2)
        return;
    const int current = m_record.currentRow();
    QList<std::pair<int, QVariant>> ticks; // field, the shown waybill's value
    for (const TemplateItem* item : m_template->items())
        if (item->kind == TemplateItem::Kind::TickBox && m_record.hasField(item->fieldName))
            ticks.append({m_record.fieldIndex(item->fieldName),
                          m_record.valueAt(current, m_record.fieldIndex(item->fieldName))});
    if (ticks.isEmpty())
        return;
    {
        // The boxes bound to the set follow once, not at every record.
        const QSignalBlocker quiet(&m_record);
        for (int row = 0; row < m_record.recordCount(); ++row) {
            m_record.setCurrentRow(row);
            for (const auto& [field, value] : std::as_const(ticks))
                if (m_record.valueAt(row, field).toString() != value.toString()) {
                    m_record.edit();
                    m_record.setFieldValue(field, value);
                }
            m_record.post();
        }
        m_record.setCurrentRow(current);
    }
    // Refreshed once the blocker is gone, so bound widgets catch up in one step.
    m_record.refresh();
}

void Waybill::newDoc() {
    // Case is ignored, and any other value, empty included, starts an empty waybill; OP4 fills the
    // sender after the defaults.
    const QString rule = m_newWaybillKind.toUpper();
    if (rule == QLatin1String("OP2"))
        newSender();
    else if (rule == QLatin1String("OP3"))
        newDfltValue();
    else if (rule == QLatin1String("OP4"))
        newDftAdd();
    else
        newEmpty();
}

void Waybill::newEmpty() {
    startNew();
    startDoc();
}

void Waybill::newSender() {
    startNew();
    fillDefaultSender();
    startDoc();
}

void Waybill::newDfltValue() {
    startNew();
    if (m_template)
        DefaultValues::loadDefaultValues(*m_template, m_record);
    startDoc();
}

void Waybill::newDftAdd() {
    startNew();
    if (m_template)
        DefaultValues::loadDefaultValues(*m_template, m_record);
    fillDefaultSender();
    startDoc();
}

void Waybill::fillDefaultSender() {
    MemDataSet sender;
    Contacts::loadDefaultSender(sender);
    // Without a default sender the S_ fields stay as startNew left them.
    if (sender.recordCount() > 0)
        fillContact(sender, QStringLiteral("S_"));
}

void Waybill::fillContact(MemDataSet& contact, const QString& prefix) {
    contact.first();
    ContactFill::fillFromContact(contact, m_record, prefix);
}

void Waybill::startDoc() {
    if (m_template && m_held.hasNumberItem()) {
        // The number held before is given back before a new one is drawn, so a single waybill
        // holds one number at a time.
        returnNumbers();
        assign(NumberPool::draw(Database::instance()->connection(), false));
    }
    m_held.fillFixedTexts(m_template.get());
}

void Waybill::startBatchDoc(const QString& code) {
    if (m_template && m_held.hasNumberItem()) {
        // In a batch that ran out of drawn numbers the code is empty; it is still assigned, and
        // held and forget skip empty codes.
        assign(code);
    }
    m_held.fillFixedTexts(m_template.get());
}

void Waybill::assign(const QString& code) {
    m_held.add(code);
    assignGiven(code);
}

void Waybill::assignGiven(const QString& code) {
    // With no current record the row is -1 and 0 is used. m_numbers grows to cover the row: a list
    // of size 1 reaching row 3 becomes size 4, with blanks at rows 1 and 2.
    const int row = std::max(0, m_record.currentRow());
    if (m_numbers.size() <= row)
        m_numbers.resize(row + 1);
    m_numbers[row] = code;
    if (m_record.hasField(m_held.numberField())) {
        m_record.edit();
        m_record.setValue(m_held.numberField(), code);
    }
    if (!m_filling)
        showLabels();
}

bool Waybill::fillBatch(const MemDataSet& records, const std::function<bool(int)>& progress,
                        const QStringList& given) {
    // Reset so withoutNumberMessage speaks only of this batch.
    m_withoutNumber = 0;
    // Fields a record gives are typed in (entry items) or copied from; those of number,
    // fixed-text and the other typed items are made for each record, and so are pure copies.
    QSet<QString> entered;
    QStringList sources;
    if (m_template)
        for (const TemplateItem* item : m_template->items()) {
            if (item->source == TemplateItem::Source::Entry)
                entered.insert(item->fieldName.toLower());
            else if (item->source == TemplateItem::Source::Copy && m_record.hasField(item->fieldCopy) &&
                     !sources.contains(item->fieldCopy, Qt::CaseInsensitive))
                sources << item->fieldCopy;
        }
    // A field is kept from the records when an entry item types it, or when a copy item targets it
    // and the field is also typed or copied from; every other item's field is made per record.
    QSet<QString> excluded;
    if (m_template)
        for (const TemplateItem* item : m_template->items()) {
            const QString field = item->fieldName.toLower();
            const bool given = entered.contains(field) || sources.contains(field, Qt::CaseInsensitive);
            if (item->source != TemplateItem::Source::Entry &&
                !(item->source == TemplateItem::Source::Copy && given))
                excluded.insert(field);
        }
    m_record.emptyDataSet();
    m_printed.clear();
    m_orders.clear();
    m_webDocuments.clear();
    m_againAgreed = false;
    returnNumbers();
    // Values are matched by position, not by name, so records must have the Bills columns in the
    // same order; only the exclusion check uses names.
    const int columns = std::min(m_record.fieldCount(), records.fieldCount());
    // The columns a record gives, told once for the whole batch.
    QList<int> copied;
    for (int f = 0; f < columns; ++f)
        if (!m_record.fieldAt(f).readOnly && !excluded.contains(records.fieldAt(f).name.toLower()))
            copied << f;
    {
        // The boxes bound to the set would redraw at every value of every record; they
        // show the first record once, when the batch is complete.
        const QSignalBlocker quiet(&m_record);
        m_filling = true;
        const auto filled = qScopeGuard([this] { m_filling = false; });
        // The batch's numbers are drawn together, in one transaction with the batch: a
        // few statements instead of several per waybill, and a program killed while
        // filling leaves none of them held.
        std::optional<DbTransaction> draws;
        QStringList drawn;
        const bool numbered = m_template && m_held.hasNumberItem() && m_drawNumbers;
        // Rows with a given number need no draw: 10 records with 3 given numbers draw 7.
        const qsizetype toDraw =
            records.recordCount() -
            std::count_if(given.cbegin(), given.cend(), [](const QString& g) { return !g.isEmpty(); });
        if (numbered && toDraw > 0) {
            draws.emplace(Database::instance()->connection());
            drawn = NumberPool::drawMany(Database::instance()->connection(), int(toDraw));
        }
        // The pool may hold fewer: drawing 7 and getting 5 leaves 2 waybills without a number,
        // which withoutNumberMessage reports.
        m_withoutNumber = numbered ? int(toDraw - drawn.size()) : 0;
        int nextDrawn = 0;
        for (int row = 0; row < records.recordCount(); ++row) {
            // On cancel, the drawn numbers not yet assigned go back as "N", and newDoc gives back
            // the assigned ones too when there is a number item. m_filling is cleared first so the
            // fresh waybill shows its labels; the commit keeps the flags.
            if (progress && !progress(row)) {
                m_filling = false;
                m_record.refresh();
                NumberPool::setFlags(Database::instance()->connection(), drawn.mid(nextDrawn),
                                     QStringLiteral("N"));
                newDoc();
                if (draws)
                    draws->commit();
                return false;
            }
            m_record.append();
            // The copies follow once the record holds every value it was given, as they
            // follow what is typed on a single waybill.
            for (const QString& source : std::as_const(sources))
                m_copying.insert(source.toLower());
            for (int f : std::as_const(copied))
                m_record.setFieldValue(f, records.valueAt(row, f));
            m_copying.clear();
            for (const QString& source : std::as_const(sources))
                if (!m_record.text(source).isEmpty())
                    copyFieldChange(source);
            // A given number is shown but never added to held, so this waybill never flags it or
            // gives it back. Without a number item it is ignored and the record takes an empty
            // drawn code.
            if (const QString preset = given.value(row); numbered && !preset.isEmpty()) {
                assignGiven(preset);
                m_held.fillFixedTexts(m_template.get());
            } else {
                // drawn.value past the end yields an empty code, so this record gets no number.
                startBatchDoc(drawn.value(nextDrawn++));
            }
            m_record.post();
        }
        // The draws commit together with the filled batch.
        if (draws)
            draws->commit();
        if (m_record.recordCount() > 0)
            m_record.first();
    }
    m_record.refresh();
    return true;
}

void Waybill::bindCopyFields() {
    // Every hook is cleared first, so those of the previous template do not linger.
    for (int f = 0; f < m_record.fieldCount(); ++f)
        m_record.setFieldChangeHook(m_record.fieldAt(f).name, nullptr);
    if (!m_template)
        return;
    for (const TemplateItem* item : m_template->items())
        if (item->source == TemplateItem::Source::Copy && m_record.hasField(item->fieldCopy))
            m_record.setFieldChangeHook(item->fieldCopy,
                                        [this](MemDataSet&, const QString& f) { copyFieldChange(f); });
}

void Waybill::copyFieldChange(const QString& field) {
    // A copy chain stops at a field it has already visited: an item copying its own field,
    // or two copying each other, would otherwise never end.
    if (!m_template || m_copying.contains(field.toLower()))
        return;
    m_copying.insert(field.toLower());
    const auto leave = qScopeGuard([this, &field] { m_copying.remove(field.toLower()); });
    // Setting a target field can run that field's own hook, so copies chain along; m_copying stops
    // a chain that returns to a field it left.
    const QString text = m_record.text(field);
    bool labels = false;
    for (const TemplateItem* item : m_template->items()) {
        if (item->source != TemplateItem::Source::Copy ||
            item->fieldCopy.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (item->kind == TemplateItem::Kind::Text)
            labels = true;
        else if (item->kind == TemplateItem::Kind::Field && m_record.hasField(item->fieldName))
            m_record.setValue(item->fieldName, text);
    }
    if (labels && !m_filling)
        showLabels();
}

bool Waybill::wasPrinted(int row) const {
    return m_printed.value(row).has_value();
}

bool Waybill::printedAsIs(int row) const {
    // The hash taken at print is compared with the row as it is now; any edit except time, printer
    // and number makes the row count as new.
    return wasPrinted(row) && m_printed.value(row)->content == content(row);
}

bool Waybill::isReprint(int row) const {
    // Without a number item or a number, every print counts as new.
    return m_held.hasNumberItem() && !numberOf(row).isEmpty() && printedAsIs(row);
}

QByteArray Waybill::content(int row) const {
    // When and by whom it is printed, and its number, are not what the waybill says.
    static const QSet<QString> aside{"createtime", "printtime", "printman", "t_y", "t_m",
                                     "t_d",        "t_hh",      "t_mm",     "t_ss"};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int f = 0; f < m_record.fieldCount(); ++f) {
        const QString name = m_record.fieldAt(f).name.toLower();
        if (aside.contains(name) || name.compare(m_held.numberField(), Qt::CaseInsensitive) == 0)
            continue;
        // Unit separators between name and value and record separators between fields keep
        // "ab"+"c" apart from "a"+"bc".
        hash.addData(name.toUtf8());
        hash.addData(QByteArrayView("\x1f"));
        hash.addData(m_record.valueAt(row, f).toString().toUtf8());
        hash.addData(QByteArrayView("\x1e"));
    }
    return hash.result();
}

void Waybill::renewChanged() {
    m_record.post();
    const int current = m_record.currentRow();
    for (int row = 0; row < m_record.recordCount(); ++row) {
        // Unprinted rows and rows unchanged since printing are left alone.
        if (!wasPrinted(row) || printedAsIs(row))
            continue;
        m_printed[row].reset();
        if (!m_held.hasNumberItem())
            continue;
        // Its old number is on the parcel that went out; this one is another waybill.
        m_record.setCurrentRow(row);
        assign(NumberPool::draw(Database::instance()->connection(), false));
        m_record.post();
    }
    if (current >= 0 && current < m_record.recordCount())
        m_record.setCurrentRow(current);
}

int Waybill::printedCount() const {
    int printed = 0;
    // Only the leading run counts: a printed row after an unprinted one is not included.
    while (printed < m_record.recordCount() && wasPrinted(printed))
        ++printed;
    return printed;
}

void Waybill::dropPrinted() {
    const int rows = printedCount();
    // With none printed or all printed the set stays as it is.
    if (rows == 0 || rows == m_record.recordCount())
        return;
    // Each per-row list is shifted by the same count, so it stays aligned with the records that
    // remain.
    m_numbers = m_numbers.mid(rows);
    m_printed = m_printed.mid(rows);
    m_orders = m_orders.mid(rows);
    m_webDocuments = m_webDocuments.mid(rows);
    {
        // The bound boxes show the first unprinted waybill once, not every step between.
        const QSignalBlocker quiet(&m_record);
        for (int row = 0; row < rows; ++row) {
            // Deleting the first record each time removes the printed run from the front.
            m_record.first();
            m_record.deleteCurrent();
        }
        m_record.first();
    }
    m_record.refresh();
}

QStringList Waybill::newNumbers(int first, int count) const {
    QStringList codes;
    for (int row = first; row < first + count; ++row)
        if (!isReprint(row) && !numberOf(row).isEmpty())
            codes << numberOf(row);
    return codes;
}

UnrecordedPrints::Record Waybill::journal(int first, int count, const PrintChoice& choice,
                                          const QString& printTime) const {
    UnrecordedPrints::Record r;
    r.codes = newNumbers(first, count);
    // Without history only the codes and the reason are journaled.
    if (!choice.history) {
        r.note = choice.reason;
        return r;
    }
    r.task = m_webTask;
    r.origin = m_webOrigin;
    for (int row = first; row < first + count; ++row) {
        if (isReprint(row))
            continue;
        QVariantMap bill;
        for (int f = 0; f < m_record.fieldCount(); ++f) {
            const QVariant value = historyValue(row, f, printTime);
            if (!m_record.fieldAt(f).readOnly && !value.isNull())
                bill.insert(m_record.fieldAt(f).name, value);
        }
        r.bills << bill;
        r.orders << m_orders.value(row);
        r.documents << m_webDocuments.value(row);
        r.numbers << numberOf(row);
    }
    return r;
}

void Waybill::recordPrinted(int first, int count, const PrintChoice& choice, const QString& printTime) {
    m_record.post();
    QList<int> fresh;
    QList<qint64> again;
    for (int row = first; row < first + count && row < m_record.recordCount(); ++row) {
        if (isReprint(row))
            again << m_printed.value(row)->bills;
        else
            fresh << row;
    }
    const QStringList codes = newNumbers(first, count);
    const QSet<QString> used(codes.cbegin(), codes.cend());
    QList<qint64> ids;
    {
        // The used marks and the history rows commit together: a program killed in between
        // leaves neither, never a used number without its history.
        DbTransaction tx(Database::instance()->connection());
        m_held.markUsed(used);
        if (!choice.history && !choice.reason.isEmpty())
            CodeNotes::note(Database::instance()->connection(), codes, choice.reason);
        if (choice.history) {
            ids = writeHistory(fresh, printTime);
            QList<std::pair<qint64, QString>> orders;
            // ids follow fresh's order because writeHistory inserts the rows in that order.
            for (qsizetype i = 0; i < fresh.size() && i < ids.size(); ++i)
                orders.append({ids[i], m_orders.value(fresh[i])});
            BillOrders::mark(Database::instance()->connection(), orders);
            if (!m_webTask.isEmpty()) {
                QList<WebPrints::Printed> marks;
                for (qsizetype i = 0; i < fresh.size() && i < ids.size(); ++i)
                    marks.append({ids[i], m_webDocuments.value(fresh[i]), numberOf(fresh[i])});
                WebPrints::mark(Database::instance()->connection(), marks, m_webTask, m_webOrigin);
                NumberPool::useIfFree(Database::instance()->connection(), codes);
            }
        }
        // Reprint counts commit in the same transaction as the new rows.
        Reprint::count(again);
        tx.commit();
    }
    // Forgotten only after the commit: if the transaction throws, the numbers stay held and
    // m_printed is unchanged.
    m_held.forget(used);
    if (m_printed.size() < m_record.recordCount())
        m_printed.resize(m_record.recordCount());
    for (int i = 0; i < fresh.size(); ++i)
        m_printed[fresh[i]] =
            Printed{content(fresh[i]), ids.isEmpty() ? QList<qint64>() : QList<qint64>{ids[i]}};
}

void Waybill::markKeptAside(int first, int count) {
    const QStringList codes = newNumbers(first, count);
    // Numbers kept aside leave the held list without any flag being written, so they are not given
    // back as "N".
    m_held.forget(QSet<QString>(codes.cbegin(), codes.cend()));
    if (m_printed.size() < m_record.recordCount())
        m_printed.resize(m_record.recordCount());
    for (int row = first; row < first + count && row < m_record.recordCount(); ++row)
        if (!isReprint(row))
            m_printed[row] = Printed{content(row), {}};
}

QVariant Waybill::historyValue(int row, int field, const QString& printTime) const {
    const QString& column = m_record.fieldAt(field).name;
    if (column.compare(QLatin1String("PrintTime"), Qt::CaseInsensitive) == 0)
        return printTime;
    if (column.compare(QLatin1String("ModelID"), Qt::CaseInsensitive) == 0)
        return m_templateId;
    if (column.compare(QLatin1String("ModelName"), Qt::CaseInsensitive) == 0)
        return m_templateName;
    // Printed once; each reprint adds one.
    if (column.compare(QLatin1String("PrintCount"), Qt::CaseInsensitive) == 0)
        return 1;
    return m_record.valueAt(row, field);
}

QList<qint64> Waybill::writeHistory(const QList<int>& rows, const QString& printTime) {
    QStringList columns;
    for (int f = 0; f < m_record.fieldCount(); ++f)
        columns << m_record.fieldAt(f).name;
    TableInserter bills(Database::instance()->connection(), QStringLiteral("Bills"), columns);
    QList<int> fields;
    // The inserter's own columns are used, each mapped to its index in the record.
    for (const QString& c : bills.columns())
        fields << m_record.fieldIndex(c);
    QList<qint64> ids;
    QVariantList values;
    for (int row : rows) {
        values.clear();
        for (int f : std::as_const(fields))
            values << historyValue(row, f, printTime);
        ids << bills.insert(values);
    }
    return ids;
}

QString Waybill::ordersAgainQuestion() const {
    // Once the user agreed, the question is not asked again for this waybill.
    if (m_againAgreed)
        return {};
    QStringList orders;
    for (int row = 0; row < m_record.recordCount(); ++row)
        if (!isReprint(row))
            orders << m_orders.value(row);
    return BillOrders::againQuestion(BillOrders::printedBefore(Database::instance()->connection(), orders));
}

QString Waybill::withoutNumberMessage() const {
    // Zero gives an empty text, meaning nothing to show.
    if (m_withoutNumber == 0)
        return {};
    return QStringLiteral(
               "自动获取编码失败，请确认有可用的编码\n共有 %1 张快递单没有取得编码，将不带编码打印。")
        .arg(m_withoutNumber);
}
