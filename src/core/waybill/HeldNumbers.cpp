#include "HeldNumbers.h"

#include "AppError.h"
#include "MemDataSet.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"

#include <QDebug>
#include <QSet>

HeldNumbers::~HeldNumbers()
{
    try {
        SetFlags(Held(nullptr), QStringLiteral("N"));
    } catch (const AppError& e) {
        qWarning("单号没有退回号码池，下次启动时退回：%s", e.what());
    }
}

QStringList HeldNumbers::Held(const QSet<QString>* among) const
{
    QStringList codes;
    for (const auto& doc : FDocs)
        if (!doc->Code.isEmpty() && (!among || among->contains(doc->Code)))
            codes << doc->Code;
    return codes;
}

void HeldNumbers::SetFlags(const QStringList& codes, const QString& flag) const
{
    if (!codes.isEmpty())
        NumberPool::SetFlags(FDocs.front()->Connection, codes, flag);
}

void HeldNumbers::MarkUsed(const QSet<QString>& codes) { SetFlags(Held(&codes), QStringLiteral("Y")); }

void HeldNumbers::Forget(const QSet<QString>& codes)
{
    std::erase_if(FDocs, [&codes](const std::unique_ptr<NumberPool>& doc) { return doc->Code.isEmpty() || codes.contains(doc->Code); });
}

void HeldNumbers::ReturnCodes()
{
    const QStringList held = Held(nullptr);
    SetFlags(held, QStringLiteral("N"));
    FDocs.clear();
    // FCodeField is still the field the numbers were shown in (the template's before a change).
    if (FDataSet && FDataSet->HasField(FCodeField) && FDataSet->RecordCount() > 0 &&
        held.contains(FDataSet->Text(FCodeField))) {
        FDataSet->Edit();
        FDataSet->SetValue(FCodeField, QString());
    }
}

void HeldNumbers::FindCodeItem(const WaybillTemplate* model)
{
    FHasCodeItem = false;
    FCodeField.clear();
    if (!model)
        return;
    for (const TemplateItem* item : model->Items) {
        if (item->DataType != 2)
            continue;
        FHasCodeItem = true;
        FCodeField = item->FieldName;
    }
}

void HeldNumbers::FillFixedTexts(const WaybillTemplate* model)
{
    if (!model || !FDataSet)
        return;
    for (const TemplateItem* item : model->Items) {
        if (item->DataType != 3 || item->Type != QLatin1String("E") || !FDataSet->HasField(item->FieldName))
            continue;
        FDataSet->Edit();
        FDataSet->SetValue(item->FieldName, item->Text);
    }
}
