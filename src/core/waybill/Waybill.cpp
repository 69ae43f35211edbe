#include "Waybill.h"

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

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>

Waybill::Waybill() {
    m_record.OnNewRecord = [this](MemDataSet& ds) {
        const QString stamp = Seam::Current().Now().toString(QStringLiteral("yyyyMMddHHmmss"));
        ds.SetValue(QStringLiteral("T_Y"), stamp.mid(0, 4));
        ds.SetValue(QStringLiteral("T_M"), stamp.mid(4, 2));
        ds.SetValue(QStringLiteral("T_D"), stamp.mid(6, 2));
        ds.SetValue(QStringLiteral("T_HH"), stamp.mid(8, 2));
        ds.SetValue(QStringLiteral("T_MM"), stamp.mid(10, 2));
        ds.SetValue(QStringLiteral("T_SS"), stamp.mid(12, 2));
        ds.SetValue(QStringLiteral("PrintMan"), m_printedBy);
    };
    m_record.BeforePost = [this](MemDataSet& ds) {
        // The records of a batch share one text per second instead of a copy each.
        if (const QString now = Database::DateTimeText(Seam::Current().Now()); now != m_postedAt)
            m_postedAt = now;
        ds.SetValue(QStringLiteral("CreateTime"), m_postedAt);
        ds.SetValue(QStringLiteral("PrintTime"), m_postedAt);
    };
    QObject::connect(&m_record, &MemDataSet::CurrentChanged, &m_record, [this] {
        if (!m_filling)
            ShowLabels();
    });
}

Waybill::~Waybill() = default;

void Waybill::PrepareDataSet() {
    TableRows::CreateEmpty(m_record, QStringLiteral("Bills"));
    m_held.setRecord(&m_record);
}

void Waybill::LoadOptions() {
    m_printedBy = Options::PrintedBy.read();
    m_newWaybillKind = Options::NewWaybill.read();
    m_afterPrint = Options::AfterPrint.read();
}

void Waybill::DropTemplate() noexcept {
    m_template.reset();
    m_templateId = 0;
    m_templateName.clear();
    m_layout = ReportPage();
    BindCopyFields();
}

void Waybill::SetTemplate(std::unique_ptr<WaybillTemplate> model, int templateId,
                          const QString& templateName) {
    DropTemplate();
    m_held.setRecord(&m_record);
    ReturnNumbers();
    m_held.findNumberItem(nullptr);
    m_template = std::move(model);
    if (!m_template)
        return;
    m_templateId = templateId;
    m_templateName = templateName;
    BindCopyFields();
    m_layout = ReportComposer::ComposeRecords(*m_template, &m_record);
    m_held.findNumberItem(m_template.get());
    ShowLabels();
}

void Waybill::StartNew() {
    // The tick boxes stay as they are shown from one waybill to the next (保价 ticked once
    // for a day's parcels).
    QList<std::pair<QString, QVariant>> ticks;
    if (m_template && m_record.RecordCount() > 0)
        for (const TemplateItem* item : m_template->Items)
            if (item->Type == QLatin1String("C") && m_record.HasField(item->FieldName))
                ticks.append({item->FieldName, m_record.Value(item->FieldName)});
    m_numbers.clear();
    m_orders.clear();
    m_printed.clear();
    m_record.EmptyDataSet();
    m_record.Append();
    for (const auto& [field, value] : std::as_const(ticks))
        m_record.SetValue(field, value);
}

ReportPage Waybill::Compose() const {
    if (!m_template)
        return {};
    return ReportComposer::ComposeRecords(*m_template, &m_record, m_numbers);
}

void Waybill::ReturnNumbers() {
    m_held.giveBack();
    m_numbers.clear();
    ShowLabels();
}

void Waybill::ShowLabels() {
    if (m_template)
        Q_EMIT LabelsChanged();
}

QList<std::pair<int, QString>> Waybill::LabelTexts() const {
    QList<std::pair<int, QString>> texts;
    if (!m_template)
        return texts;
    ReportPage layout = m_layout;
    layout.numbers = m_numbers;
    const int row = m_record.CurrentRow();
    for (const ReportObject& o : std::as_const(layout.objects))
        if (o.item >= 0 && o.item < m_template->Items.size() && (o.number || !o.dataField.isEmpty()) &&
            m_template->Items[o.item]->Type == QLatin1String("L"))
            texts.append({o.item, layout.TextOf(o, row)});
    return texts;
}

QString Waybill::NumberField() const {
    return m_held.hasNumberItem() ? m_held.numberField() : QString();
}

void Waybill::SpreadTicks() {
    m_record.Post();
    if (!m_template || m_record.RecordCount() < 2)
        return;
    const int current = m_record.CurrentRow();
    QList<std::pair<int, QVariant>> ticks; // field, the shown waybill's value
    for (const TemplateItem* item : m_template->Items)
        if (item->Type == QLatin1String("C") && m_record.HasField(item->FieldName))
            ticks.append({m_record.FieldIndex(item->FieldName),
                          m_record.ValueAt(current, m_record.FieldIndex(item->FieldName))});
    if (ticks.isEmpty())
        return;
    {
        // The boxes bound to the set follow once, not at every record.
        const QSignalBlocker quiet(&m_record);
        for (int row = 0; row < m_record.RecordCount(); ++row) {
            m_record.SetCurrentRow(row);
            for (const auto& [field, value] : std::as_const(ticks))
                if (m_record.ValueAt(row, field).toString() != value.toString()) {
                    m_record.Edit();
                    m_record.SetFieldValue(field, value);
                }
            m_record.Post();
        }
        m_record.SetCurrentRow(current);
    }
    m_record.Refresh();
}

void Waybill::NewDoc() {
    const QString rule = m_newWaybillKind.toUpper();
    if (rule == QLatin1String("OP2"))
        NewSender();
    else if (rule == QLatin1String("OP3"))
        NewDfltValue();
    else if (rule == QLatin1String("OP4"))
        NewDftAdd();
    else
        NewEmpty();
}

void Waybill::NewEmpty() {
    StartNew();
    StartDoc();
}

void Waybill::NewSender() {
    StartNew();
    FillDefaultSender();
    StartDoc();
}

void Waybill::NewDfltValue() {
    StartNew();
    if (m_template)
        DefaultValues::LoadDefaultValues(*m_template, m_record);
    StartDoc();
}

void Waybill::NewDftAdd() {
    StartNew();
    if (m_template)
        DefaultValues::LoadDefaultValues(*m_template, m_record);
    FillDefaultSender();
    StartDoc();
}

void Waybill::FillDefaultSender() {
    MemDataSet sender;
    Contacts::LoadDefaultSender(sender);
    if (sender.RecordCount() > 0)
        FillContact(sender, QStringLiteral("S_"));
}

void Waybill::FillContact(MemDataSet& contact, const QString& prefix) {
    contact.First();
    ContactFill::FillFromContact(contact, m_record, prefix);
}

void Waybill::StartDoc() {
    if (m_template && m_held.hasNumberItem()) {
        ReturnNumbers();
        Assign(NumberPool::Draw(Database::Instance()->Connection(), false));
    }
    m_held.fillFixedTexts(m_template.get());
}

void Waybill::StartBatchDoc(const QString& code) {
    if (m_template && m_held.hasNumberItem()) {
        Assign(code);
    }
    m_held.fillFixedTexts(m_template.get());
}

void Waybill::Assign(const QString& code) {
    m_held.add(code);
    AssignGiven(code);
}

void Waybill::AssignGiven(const QString& code) {
    const int row = std::max(0, m_record.CurrentRow());
    if (m_numbers.size() <= row)
        m_numbers.resize(row + 1);
    m_numbers[row] = code;
    if (m_record.HasField(m_held.numberField())) {
        m_record.Edit();
        m_record.SetValue(m_held.numberField(), code);
    }
    if (!m_filling)
        ShowLabels();
}

bool Waybill::FillBatch(const MemDataSet& records, const std::function<bool(int)>& progress,
                        const QStringList& given) {
    m_withoutNumber = 0;
    // Fields a record gives are typed in (entry items) or copied from; those of number,
    // fixed-text and the other typed items are made for each record, and so are pure copies.
    QSet<QString> entered;
    QStringList sources;
    if (m_template)
        for (const TemplateItem* item : m_template->Items) {
            if (item->DataType == 0)
                entered.insert(item->FieldName.toLower());
            else if (item->DataType == 1 && m_record.HasField(item->FieldCopy) &&
                     !sources.contains(item->FieldCopy, Qt::CaseInsensitive))
                sources << item->FieldCopy;
        }
    QSet<QString> excluded;
    if (m_template)
        for (const TemplateItem* item : m_template->Items) {
            const QString field = item->FieldName.toLower();
            const bool given = entered.contains(field) || sources.contains(field, Qt::CaseInsensitive);
            if (item->DataType != 0 && !(item->DataType == 1 && given))
                excluded.insert(field);
        }
    m_record.EmptyDataSet();
    m_printed.clear();
    m_orders.clear();
    ReturnNumbers();
    const int columns = std::min(m_record.FieldCount(), records.FieldCount());
    // The columns a record gives, told once for the whole batch.
    QList<int> copied;
    for (int f = 0; f < columns; ++f)
        if (!m_record.FieldAt(f).readOnly && !excluded.contains(records.FieldAt(f).name.toLower()))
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
        const qsizetype toDraw =
            records.RecordCount() -
            std::count_if(given.cbegin(), given.cend(), [](const QString& g) { return !g.isEmpty(); });
        if (numbered && toDraw > 0) {
            draws.emplace(Database::Instance()->Connection());
            drawn = NumberPool::DrawMany(Database::Instance()->Connection(), int(toDraw));
        }
        m_withoutNumber = numbered ? int(toDraw - drawn.size()) : 0;
        int nextDrawn = 0;
        for (int row = 0; row < records.RecordCount(); ++row) {
            if (progress && !progress(row)) {
                m_filling = false;
                m_record.Refresh();
                NumberPool::SetFlags(Database::Instance()->Connection(), drawn.mid(nextDrawn),
                                     QStringLiteral("N"));
                NewDoc();
                if (draws)
                    draws->Commit();
                return false;
            }
            m_record.Append();
            // The copies follow once the record holds every value it was given, as they
            // follow what is typed on a single waybill.
            for (const QString& source : std::as_const(sources))
                m_copying.insert(source.toLower());
            for (int f : std::as_const(copied))
                m_record.SetFieldValue(f, records.ValueAt(row, f));
            m_copying.clear();
            for (const QString& source : std::as_const(sources))
                if (!m_record.Text(source).isEmpty())
                    CopyFieldChange(source);
            if (const QString preset = given.value(row); numbered && !preset.isEmpty()) {
                AssignGiven(preset);
                m_held.fillFixedTexts(m_template.get());
            } else {
                StartBatchDoc(drawn.value(nextDrawn++));
            }
            m_record.Post();
        }
        if (draws)
            draws->Commit();
        if (m_record.RecordCount() > 0)
            m_record.First();
    }
    m_record.Refresh();
    return true;
}

void Waybill::BindCopyFields() {
    for (int f = 0; f < m_record.FieldCount(); ++f)
        m_record.SetFieldChangeHook(m_record.FieldAt(f).name, nullptr);
    if (!m_template)
        return;
    for (const TemplateItem* item : m_template->Items)
        if (item->DataType == 1 && m_record.HasField(item->FieldCopy))
            m_record.SetFieldChangeHook(item->FieldCopy,
                                        [this](MemDataSet&, const QString& f) { CopyFieldChange(f); });
}

void Waybill::CopyFieldChange(const QString& field) {
    // A copy chain stops at a field it has already visited: an item copying its own field,
    // or two copying each other, would otherwise never end.
    if (!m_template || m_copying.contains(field.toLower()))
        return;
    m_copying.insert(field.toLower());
    const auto leave = qScopeGuard([this, &field] { m_copying.remove(field.toLower()); });
    const QString text = m_record.Text(field);
    bool labels = false;
    for (const TemplateItem* item : m_template->Items) {
        if (item->DataType != 1 || item->FieldCopy.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (item->Type == QLatin1String("L"))
            labels = true;
        else if (item->Type == QLatin1String("E") && m_record.HasField(item->FieldName))
            m_record.SetValue(item->FieldName, text);
    }
    if (labels && !m_filling)
        ShowLabels();
}

bool Waybill::WasPrinted(int row) const {
    return m_printed.value(row).has_value();
}

bool Waybill::PrintedAsIs(int row) const {
    return WasPrinted(row) && m_printed.value(row)->content == Content(row);
}

bool Waybill::IsReprint(int row) const {
    return m_held.hasNumberItem() && !NumberOf(row).isEmpty() && PrintedAsIs(row);
}

QByteArray Waybill::Content(int row) const {
    // When and by whom it is printed, and its number, are not what the waybill says.
    static const QSet<QString> aside{"createtime", "printtime", "printman", "t_y", "t_m",
                                     "t_d",        "t_hh",      "t_mm",     "t_ss"};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int f = 0; f < m_record.FieldCount(); ++f) {
        const QString name = m_record.FieldAt(f).name.toLower();
        if (aside.contains(name) || name.compare(m_held.numberField(), Qt::CaseInsensitive) == 0)
            continue;
        hash.addData(name.toUtf8());
        hash.addData(QByteArrayView("\x1f"));
        hash.addData(m_record.ValueAt(row, f).toString().toUtf8());
        hash.addData(QByteArrayView("\x1e"));
    }
    return hash.result();
}

void Waybill::RenewChanged() {
    m_record.Post();
    const int current = m_record.CurrentRow();
    for (int row = 0; row < m_record.RecordCount(); ++row) {
        if (!WasPrinted(row) || PrintedAsIs(row))
            continue;
        m_printed[row].reset();
        if (!m_held.hasNumberItem())
            continue;
        // Its old number is on the parcel that went out; this one is another waybill.
        m_record.SetCurrentRow(row);
        Assign(NumberPool::Draw(Database::Instance()->Connection(), false));
        m_record.Post();
    }
    if (current >= 0 && current < m_record.RecordCount())
        m_record.SetCurrentRow(current);
}

int Waybill::PrintedCount() const {
    int printed = 0;
    while (printed < m_record.RecordCount() && WasPrinted(printed))
        ++printed;
    return printed;
}

void Waybill::DropPrinted() {
    const int rows = PrintedCount();
    if (rows == 0 || rows == m_record.RecordCount())
        return;
    m_numbers = m_numbers.mid(rows);
    m_printed = m_printed.mid(rows);
    m_orders = m_orders.mid(rows);
    {
        // The bound boxes show the first unprinted waybill once, not every step between.
        const QSignalBlocker quiet(&m_record);
        for (int row = 0; row < rows; ++row) {
            m_record.First();
            m_record.Delete();
        }
        m_record.First();
    }
    m_record.Refresh();
}

QStringList Waybill::NewNumbers(int first, int count) const {
    QStringList codes;
    for (int row = first; row < first + count; ++row)
        if (!IsReprint(row) && !NumberOf(row).isEmpty())
            codes << NumberOf(row);
    return codes;
}

QList<QVariantMap> Waybill::NewHistoryRows(int first, int count, const QString& printTime) const {
    QList<QVariantMap> bills;
    for (int row = first; row < first + count; ++row) {
        if (IsReprint(row))
            continue;
        QVariantMap bill;
        for (int f = 0; f < m_record.FieldCount(); ++f) {
            const QVariant value = HistoryValue(row, f, printTime);
            if (!m_record.FieldAt(f).readOnly && !value.isNull())
                bill.insert(m_record.FieldAt(f).name, value);
        }
        bills << bill;
    }
    return bills;
}

void Waybill::RecordPrinted(int first, int count, const PrintChoice& choice, const QString& printTime) {
    m_record.Post();
    QList<int> fresh;
    QList<qint64> again;
    for (int row = first; row < first + count && row < m_record.RecordCount(); ++row) {
        if (IsReprint(row))
            again << m_printed.value(row)->bills;
        else
            fresh << row;
    }
    const QStringList codes = NewNumbers(first, count);
    const QSet<QString> used(codes.cbegin(), codes.cend());
    QList<qint64> ids;
    {
        // The used marks and the history rows commit together: a program killed in between
        // leaves neither, never a used number without its history.
        DbTransaction tx(Database::Instance()->Connection());
        m_held.markUsed(used);
        if (!choice.history && !choice.reason.isEmpty())
            CodeNotes::Note(Database::Instance()->Connection(), codes, choice.reason);
        if (choice.history) {
            ids = WriteHistory(fresh, printTime);
            QList<std::pair<qint64, QString>> orders;
            for (qsizetype i = 0; i < fresh.size() && i < ids.size(); ++i)
                orders.append({ids[i], m_orders.value(fresh[i])});
            BillOrders::Mark(Database::Instance()->Connection(), orders);
            if (m_historyWritten)
                m_historyWritten(fresh, ids);
        }
        Reprint::Count(again);
        tx.Commit();
    }
    m_held.forget(used);
    if (m_printed.size() < m_record.RecordCount())
        m_printed.resize(m_record.RecordCount());
    for (int i = 0; i < fresh.size(); ++i)
        m_printed[fresh[i]] =
            Printed{Content(fresh[i]), ids.isEmpty() ? QList<qint64>() : QList<qint64>{ids[i]}};
}

void Waybill::MarkKeptAside(int first, int count) {
    const QStringList codes = NewNumbers(first, count);
    m_held.forget(QSet<QString>(codes.cbegin(), codes.cend()));
    if (m_printed.size() < m_record.RecordCount())
        m_printed.resize(m_record.RecordCount());
    for (int row = first; row < first + count && row < m_record.RecordCount(); ++row)
        if (!IsReprint(row))
            m_printed[row] = Printed{Content(row), {}};
}

QVariant Waybill::HistoryValue(int row, int field, const QString& printTime) const {
    const QString& column = m_record.FieldAt(field).name;
    if (column.compare(QLatin1String("PrintTime"), Qt::CaseInsensitive) == 0)
        return printTime;
    if (column.compare(QLatin1String("ModelID"), Qt::CaseInsensitive) == 0)
        return m_templateId;
    if (column.compare(QLatin1String("ModelName"), Qt::CaseInsensitive) == 0)
        return m_templateName;
    return m_record.ValueAt(row, field);
}

QList<qint64> Waybill::WriteHistory(const QList<int>& rows, const QString& printTime) {
    QStringList columns;
    for (int f = 0; f < m_record.FieldCount(); ++f)
        columns << m_record.FieldAt(f).name;
    TableInserter bills(Database::Instance()->Connection(), QStringLiteral("Bills"), columns);
    QList<int> fields;
    for (const QString& c : bills.Columns())
        fields << m_record.FieldIndex(c);
    QList<qint64> ids;
    QVariantList values;
    for (int row : rows) {
        values.clear();
        for (int f : std::as_const(fields))
            values << HistoryValue(row, f, printTime);
        ids << bills.Insert(values);
    }
    return ids;
}

QString Waybill::OrdersAgainQuestion() const {
    QStringList orders;
    for (int row = 0; row < m_record.RecordCount(); ++row)
        if (!IsReprint(row))
            orders << m_orders.value(row);
    return BillOrders::AgainQuestion(BillOrders::PrintedBefore(Database::Instance()->Connection(), orders));
}

QString Waybill::WithoutNumberMessage() const {
    if (m_withoutNumber == 0)
        return {};
    return QStringLiteral(
               "自动获取编码失败，请确认有可用的编码\n共有 %1 张快递单没有取得编码，将不带编码打印。")
        .arg(m_withoutNumber);
}
