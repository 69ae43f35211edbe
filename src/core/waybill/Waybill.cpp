#include "Waybill.h"

#include "CodeNotes.h"
#include "ContactFill.h"
#include "DbError.h"
#include "DbTransaction.h"
#include "DefaultValues.h"
#include "ReportComposer.h"
#include "Reprint.h"
#include "Seam.h"
#include "Database.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"
#include "TableInserter.h"
#include "Settings.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSet>

Waybill::Waybill()
{
    CDS.OnNewRecord = [this](MemDataSet& ds) {
        const QString stamp = Seam::Current().Now().toString(QStringLiteral("yyyyMMddHHmmss"));
        ds.SetValue(QStringLiteral("T_Y"), stamp.mid(0, 4));
        ds.SetValue(QStringLiteral("T_M"), stamp.mid(4, 2));
        ds.SetValue(QStringLiteral("T_D"), stamp.mid(6, 2));
        ds.SetValue(QStringLiteral("T_HH"), stamp.mid(8, 2));
        ds.SetValue(QStringLiteral("T_MM"), stamp.mid(10, 2));
        ds.SetValue(QStringLiteral("T_SS"), stamp.mid(12, 2));
        ds.SetValue(QStringLiteral("PrintMan"), FPrintMan);
    };
    CDS.BeforePost = [this](MemDataSet& ds) {
        // The records of a batch share one text per second instead of a copy each.
        if (const QString now = Database::DateTimeText(Seam::Current().Now()); now != m_postedAt)
            m_postedAt = now;
        ds.SetValue(QStringLiteral("CreateTime"), m_postedAt);
        ds.SetValue(QStringLiteral("PrintTime"), m_postedAt);
    };
    QObject::connect(&CDS, &MemDataSet::CurrentChanged, &CDS, [this] {
        if (!m_filling)
            ShowLabels();
    });
}

Waybill::~Waybill() = default;

void Waybill::PrepareDataSet()
{
    CDS.CreateFromQuery(Database::Instance()->Connection(), QStringLiteral("select * from Bills where 1=2"));
    FDocMan.FDataSet = &CDS;
}

void Waybill::LoadOptions()
{
    const QString ini = QStringLiteral("config.ini");
    const QString section = QStringLiteral("option");
    FPrintMan = ReadIniStr(ini, section, QStringLiteral("PrintMan"), QString());
    FNewDocType = ReadIniStr(ini, section, QStringLiteral("NewDocType"), QStringLiteral("OP2"));
    FAfterPrint = ReadIniStr(ini, section, QStringLiteral("AfterPrint"), QStringLiteral("OP2"));
}

void Waybill::DropTemplate() noexcept
{
    m_template.reset();
    FModelID = 0;
    FModelName.clear();
    m_layout = ReportPage();
    BindCopyFields();
}

void Waybill::SetTemplate(std::unique_ptr<WaybillTemplate> model, int modelId, const QString& modelName)
{
    DropTemplate();
    FDocMan.FDataSet = &CDS;
    ReturnNumbers();
    FDocMan.FindCodeItem(nullptr);
    m_template = std::move(model);
    if (!m_template)
        return;
    FModelID = modelId;
    FModelName = modelName;
    BindCopyFields();
    m_layout = ReportComposer::ComposeRecords(*m_template, &CDS);
    FDocMan.FindCodeItem(m_template.get());
    ShowLabels();
}

void Waybill::StartNew()
{
    // The tick boxes stay as they are shown from one waybill to the next (保价 ticked once
    // for a day's parcels).
    QList<std::pair<QString, QVariant>> ticks;
    if (m_template && CDS.RecordCount() > 0)
        for (const TemplateItem* item : m_template->Items)
            if (item->Type == QLatin1String("C") && CDS.HasField(item->FieldName))
                ticks.append({item->FieldName, CDS.Value(item->FieldName)});
    m_numbers.clear();
    m_printed.clear();
    CDS.EmptyDataSet();
    CDS.Append();
    for (const auto& [field, value] : std::as_const(ticks))
        CDS.SetValue(field, value);
}

ReportPage Waybill::Compose() const
{
    if (!m_template)
        return {};
    return ReportComposer::ComposeRecords(*m_template, &CDS, m_numbers);
}

void Waybill::ReturnNumbers()
{
    FDocMan.ReturnCodes();
    m_numbers.clear();
    ShowLabels();
}

void Waybill::ShowLabels()
{
    if (m_template)
        Q_EMIT LabelsChanged();
}

QList<std::pair<int, QString>> Waybill::LabelTexts() const
{
    QList<std::pair<int, QString>> texts;
    if (!m_template)
        return texts;
    ReportPage layout = m_layout;
    layout.numbers = m_numbers;
    const int row = CDS.CurrentRow();
    for (const ReportObject& o : std::as_const(layout.objects))
        if (o.item >= 0 && o.item < m_template->Items.size() && (o.number || !o.dataField.isEmpty()) &&
            m_template->Items[o.item]->Type == QLatin1String("L"))
            texts.append({o.item, layout.TextOf(o, row)});
    return texts;
}

QString Waybill::NumberField() const { return FDocMan.FHasCodeItem ? FDocMan.FCodeField : QString(); }

void Waybill::SpreadTicks()
{
    CDS.Post();
    if (!m_template || CDS.RecordCount() < 2)
        return;
    const int current = CDS.CurrentRow();
    QList<std::pair<int, QVariant>> ticks; // field, the shown waybill's value
    for (const TemplateItem* item : m_template->Items)
        if (item->Type == QLatin1String("C") && CDS.HasField(item->FieldName))
            ticks.append({CDS.FieldIndex(item->FieldName), CDS.ValueAt(current, CDS.FieldIndex(item->FieldName))});
    if (ticks.isEmpty())
        return;
    {
        // The boxes bound to the set follow once, not at every record.
        const QSignalBlocker quiet(&CDS);
        for (int row = 0; row < CDS.RecordCount(); ++row) {
            CDS.SetCurrentRow(row);
            for (const auto& [field, value] : std::as_const(ticks))
                if (CDS.ValueAt(row, field).toString() != value.toString()) {
                    CDS.Edit();
                    CDS.SetFieldValue(field, value);
                }
            CDS.Post();
        }
        CDS.SetCurrentRow(current);
    }
    CDS.Refresh();
}

void Waybill::NewDoc()
{
    const QString rule = FNewDocType.toUpper();
    if (rule == QLatin1String("OP2"))
        NewSender();
    else if (rule == QLatin1String("OP3"))
        NewDfltValue();
    else if (rule == QLatin1String("OP4"))
        NewDftAdd();
    else
        NewEmpty();
}

void Waybill::NewEmpty()
{
    StartNew();
    StartDoc();
}

void Waybill::NewSender()
{
    StartNew();
    FillDefaultSender();
    StartDoc();
}

void Waybill::NewDfltValue()
{
    StartNew();
    if (m_template)
        DefaultValues::LoadDefaultValues(*m_template, CDS);
    StartDoc();
}

void Waybill::NewDftAdd()
{
    StartNew();
    if (m_template)
        DefaultValues::LoadDefaultValues(*m_template, CDS);
    FillDefaultSender();
    StartDoc();
}

void Waybill::FillDefaultSender()
{
    MemDataSet sender;
    sender.CreateFromQuery(Database::Instance()->Connection(), QStringLiteral("select * from Links where 1=2"));
    QSqlQuery q = Database::Instance()->Query(QStringLiteral("select * from Links where Type=? and IsDefault<>0 order by ID"), {"S"});
    if (!q.next())
        return;
    sender.Append();
    for (const QString& c : ContactFill::Columns())
        sender.SetValue(c, q.value(c));
    sender.Post();
    FillContact(sender, QStringLiteral("S_"));
}

void Waybill::FillContact(MemDataSet& contact, const QString& prefix)
{
    contact.First();
    ContactFill::FillFromContact(contact, CDS, prefix);
}

void Waybill::StartDoc()
{
    if (m_template && FDocMan.FHasCodeItem) {
        ReturnNumbers();
        auto doc = std::make_unique<NumberPool>(Database::Instance()->Connection());
        doc->AllocCode(false);
        Assign(std::move(doc));
    }
    FDocMan.FillFixedTexts(m_template.get());
}

void Waybill::StartBatchDoc(const QString& code)
{
    if (m_template && FDocMan.FHasCodeItem) {
        auto doc = std::make_unique<NumberPool>(Database::Instance()->Connection());
        doc->Code = code;
        Assign(std::move(doc));
    }
    FDocMan.FillFixedTexts(m_template.get());
}

void Waybill::Assign(std::unique_ptr<NumberPool> doc)
{
    const QString code = doc->Code;
    FDocMan.AddDoc(std::move(doc));
    const int row = std::max(0, CDS.CurrentRow());
    if (m_numbers.size() <= row)
        m_numbers.resize(row + 1);
    m_numbers[row] = code;
    if (CDS.HasField(FDocMan.FCodeField)) {
        CDS.Edit();
        CDS.SetValue(FDocMan.FCodeField, code);
    }
    if (!m_filling)
        ShowLabels();
}

bool Waybill::FillBatch(const MemDataSet& records, const std::function<bool(int)>& progress)
{
    m_withoutNumber = 0;
    // Fields a record gives are typed in (entry items) or copied from; those of number,
    // fixed-text and the other typed items are made for each record, and so are pure copies.
    QSet<QString> entered;
    QStringList sources;
    if (m_template)
        for (const TemplateItem* item : m_template->Items) {
            if (item->DataType == 0)
                entered.insert(item->FieldName.toLower());
            else if (item->DataType == 1 && CDS.HasField(item->FieldCopy) && !sources.contains(item->FieldCopy, Qt::CaseInsensitive))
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
    CDS.EmptyDataSet();
    m_printed.clear();
    ReturnNumbers();
    const int columns = std::min(CDS.FieldCount(), records.FieldCount());
    // The columns a record gives, told once for the whole batch.
    QList<int> copied;
    for (int f = 0; f < columns; ++f)
        if (!CDS.FieldAt(f).readOnly && !excluded.contains(records.FieldAt(f).name.toLower()))
            copied << f;
    {
        // The boxes bound to the set would redraw at every value of every record; they
        // show the first record once, when the batch is complete.
        const QSignalBlocker quiet(&CDS);
        m_filling = true;
        const auto filled = qScopeGuard([this] { m_filling = false; });
        // The batch's numbers are drawn together, in one transaction with the batch: a
        // few statements instead of several per waybill, and a program killed while
        // filling leaves none of them held.
        std::optional<DbTransaction> draws;
        QStringList drawn;
        const bool numbered = m_template && FDocMan.FHasCodeItem && m_drawNumbers;
        if (numbered) {
            draws.emplace(Database::Instance()->Connection());
            drawn = NumberPool::AllocCodes(Database::Instance()->Connection(), records.RecordCount());
        }
        m_withoutNumber = numbered ? records.RecordCount() - drawn.size() : 0;
        for (int row = 0; row < records.RecordCount(); ++row) {
            if (progress && !progress(row)) {
                m_filling = false;
                CDS.Refresh();
                NumberPool::SetFlags(Database::Instance()->Connection(), drawn.mid(row), QStringLiteral("N"));
                NewDoc();
                if (draws)
                    draws->Commit();
                return false;
            }
            CDS.Append();
            // The copies follow once the record holds every value it was given, as they
            // follow what is typed on a single waybill.
            for (const QString& source : std::as_const(sources))
                m_copying.insert(source.toLower());
            for (int f : std::as_const(copied))
                CDS.SetFieldValue(f, records.ValueAt(row, f));
            m_copying.clear();
            for (const QString& source : std::as_const(sources))
                if (!CDS.Text(source).isEmpty())
                    CopyFieldChange(source);
            StartBatchDoc(drawn.value(row));
            CDS.Post();
        }
        if (draws)
            draws->Commit();
        if (CDS.RecordCount() > 0)
            CDS.First();
    }
    CDS.Refresh();
    return true;
}

void Waybill::BindCopyFields()
{
    for (int f = 0; f < CDS.FieldCount(); ++f)
        CDS.SetFieldChangeHook(CDS.FieldAt(f).name, nullptr);
    if (!m_template)
        return;
    for (const TemplateItem* item : m_template->Items)
        if (item->DataType == 1 && CDS.HasField(item->FieldCopy))
            CDS.SetFieldChangeHook(item->FieldCopy, [this](MemDataSet&, const QString& f) { CopyFieldChange(f); });
}

void Waybill::CopyFieldChange(const QString& field)
{
    // A copy chain stops at a field it has already visited: an item copying its own field,
    // or two copying each other, would otherwise never end.
    if (!m_template || m_copying.contains(field.toLower()))
        return;
    m_copying.insert(field.toLower());
    const auto leave = qScopeGuard([this, &field] { m_copying.remove(field.toLower()); });
    const QString text = CDS.Text(field);
    bool labels = false;
    for (const TemplateItem* item : m_template->Items) {
        if (item->DataType != 1 || item->FieldCopy.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (item->Type == QLatin1String("L"))
            labels = true;
        else if (item->Type == QLatin1String("E") && CDS.HasField(item->FieldName))
            CDS.SetValue(item->FieldName, text);
    }
    if (labels && !m_filling)
        ShowLabels();
}

bool Waybill::WasPrinted(int row) const { return m_printed.value(row).has_value(); }

bool Waybill::PrintedAsIs(int row) const { return WasPrinted(row) && m_printed.value(row)->content == Content(row); }

bool Waybill::IsReprint(int row) const { return FDocMan.FHasCodeItem && !NumberOf(row).isEmpty() && PrintedAsIs(row); }

QByteArray Waybill::Content(int row) const
{
    // When and by whom it is printed, and its number, are not what the waybill says.
    static const QSet<QString> aside{"createtime", "printtime", "printman", "t_y", "t_m", "t_d", "t_hh", "t_mm", "t_ss"};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int f = 0; f < CDS.FieldCount(); ++f) {
        const QString name = CDS.FieldAt(f).name.toLower();
        if (aside.contains(name) || name.compare(FDocMan.FCodeField, Qt::CaseInsensitive) == 0)
            continue;
        hash.addData(name.toUtf8());
        hash.addData(QByteArrayView("\x1f"));
        hash.addData(CDS.ValueAt(row, f).toString().toUtf8());
        hash.addData(QByteArrayView("\x1e"));
    }
    return hash.result();
}

void Waybill::RenewChanged()
{
    CDS.Post();
    const int current = CDS.CurrentRow();
    for (int row = 0; row < CDS.RecordCount(); ++row) {
        if (!WasPrinted(row) || PrintedAsIs(row))
            continue;
        m_printed[row].reset();
        if (!FDocMan.FHasCodeItem)
            continue;
        // Its old number is on the parcel that went out; this one is another waybill.
        CDS.SetCurrentRow(row);
        auto doc = std::make_unique<NumberPool>(Database::Instance()->Connection());
        doc->AllocCode(false);
        Assign(std::move(doc));
        CDS.Post();
    }
    if (current >= 0 && current < CDS.RecordCount())
        CDS.SetCurrentRow(current);
}

int Waybill::PrintedCount() const
{
    int printed = 0;
    while (printed < CDS.RecordCount() && WasPrinted(printed))
        ++printed;
    return printed;
}

void Waybill::DropPrinted()
{
    const int rows = PrintedCount();
    if (rows == 0 || rows == CDS.RecordCount())
        return;
    m_numbers = m_numbers.mid(rows);
    m_printed = m_printed.mid(rows);
    {
        // The bound boxes show the first unprinted waybill once, not every step between.
        const QSignalBlocker quiet(&CDS);
        for (int row = 0; row < rows; ++row) {
            CDS.First();
            CDS.Delete();
        }
        CDS.First();
    }
    CDS.Refresh();
}

QStringList Waybill::NewNumbers(int first, int count) const
{
    QStringList codes;
    for (int row = first; row < first + count; ++row)
        if (!IsReprint(row) && !NumberOf(row).isEmpty())
            codes << NumberOf(row);
    return codes;
}

QList<QVariantMap> Waybill::NewHistoryRows(int first, int count, const QString& printTime) const
{
    QList<QVariantMap> bills;
    for (int row = first; row < first + count; ++row) {
        if (IsReprint(row))
            continue;
        QVariantMap bill;
        for (int f = 0; f < CDS.FieldCount(); ++f) {
            const QVariant value = HistoryValue(row, f, printTime);
            if (!CDS.FieldAt(f).readOnly && !value.isNull())
                bill.insert(CDS.FieldAt(f).name, value);
        }
        bills << bill;
    }
    return bills;
}

void Waybill::RecordPrinted(int first, int count, const PrintChoice& choice, const QString& printTime)
{
    CDS.Post();
    QList<int> fresh;
    QList<qint64> again;
    for (int row = first; row < first + count && row < CDS.RecordCount(); ++row) {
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
        FDocMan.MarkUsed(used);
        if (!choice.history && !choice.reason.isEmpty())
            CodeNotes::Note(Database::Instance()->Connection(), codes, choice.reason);
        if (choice.history)
            ids = WriteHistory(fresh, printTime);
        Reprint::Count(again);
        tx.Commit();
    }
    FDocMan.Forget(used);
    if (m_printed.size() < CDS.RecordCount())
        m_printed.resize(CDS.RecordCount());
    for (int i = 0; i < fresh.size(); ++i)
        m_printed[fresh[i]] = Printed{Content(fresh[i]), ids.isEmpty() ? QList<qint64>() : QList<qint64>{ids[i]}};
}

void Waybill::MarkKeptAside(int first, int count)
{
    const QStringList codes = NewNumbers(first, count);
    FDocMan.Forget(QSet<QString>(codes.cbegin(), codes.cend()));
    if (m_printed.size() < CDS.RecordCount())
        m_printed.resize(CDS.RecordCount());
    for (int row = first; row < first + count && row < CDS.RecordCount(); ++row)
        if (!IsReprint(row))
            m_printed[row] = Printed{Content(row), {}};
}

QVariant Waybill::HistoryValue(int row, int field, const QString& printTime) const
{
    const QString& column = CDS.FieldAt(field).name;
    if (column.compare(QLatin1String("PrintTime"), Qt::CaseInsensitive) == 0)
        return printTime;
    if (column.compare(QLatin1String("ModelID"), Qt::CaseInsensitive) == 0)
        return FModelID;
    if (column.compare(QLatin1String("ModelName"), Qt::CaseInsensitive) == 0)
        return FModelName;
    return CDS.ValueAt(row, field);
}

QList<qint64> Waybill::WriteHistory(const QList<int>& rows, const QString& printTime)
{
    QStringList columns;
    for (int f = 0; f < CDS.FieldCount(); ++f)
        columns << CDS.FieldAt(f).name;
    TableInserter bills(Database::Instance()->Connection(), QStringLiteral("Bills"), columns);
    QList<int> fields;
    for (const QString& c : bills.Columns())
        fields << CDS.FieldIndex(c);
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

QString Waybill::WithoutNumberMessage() const
{
    if (m_withoutNumber == 0)
        return {};
    return QStringLiteral("自动获取编码失败，请确认有可用的编码\n共有 %1 张快递单没有取得编码，将不带编码打印。")
        .arg(m_withoutNumber);
}
