/*
 * Tracks the waybill numbers held by the documents in FDocs and flags them in the pool through
 * TComDoc::SetFlags: "Y" when MarkUsed sees them used, "N" when ReturnCodes or the destructor
 * gives them back. Forget drops documents without flagging anything, so it suits numbers already
 * settled elsewhere. FindCodeItem and FillFixedTexts read the template's items to find the number
 * field and to copy fixed texts into the current record.
 */
#include "TDocMan.h"

#include "AppError.h"
#include "MemDataSet.h"
#include "TItemObj.h"
#include "TPFObj.h"

#include <QDebug>
#include <QSet>

TDocMan::~TDocMan()
{
    // A destructor must not throw, so a failed return is only logged and the numbers stay held.
    try {
        SetFlags(Held(nullptr), QStringLiteral("N"));
    } catch (const AppError& e) {
        qWarning("单号没有退回号码池，下次启动时退回：%s", e.what());
    }
}

QStringList TDocMan::Held(const QSet<QString>* among) const
{
    QStringList codes;
    for (const auto& doc : FDocs)
        if (!doc->Code.isEmpty() && (!among || among->contains(doc->Code)))
            codes << doc->Code;
    return codes;
}

void TDocMan::SetFlags(const QStringList& codes, const QString& flag) const
{
    // Skipping an empty list also keeps FDocs.front() from being read on an empty FDocs; a
    // non-empty list from Held implies at least one document.
    if (!codes.isEmpty())
        TComDoc::SetFlags(FDocs.front()->Connection, codes, flag);
}

void TDocMan::MarkUsed(const QSet<QString>& codes) { SetFlags(Held(&codes), QStringLiteral("Y")); }

void TDocMan::Forget(const QSet<QString>& codes)
{
    std::erase_if(FDocs, [&codes](const std::unique_ptr<TComDoc>& doc) { return doc->Code.isEmpty() || codes.contains(doc->Code); });
}

void TDocMan::ReturnCodes()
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

void TDocMan::FindCodeItem(const TPFObj* model)
{
    FHasCodeItem = false;
    FCodeField.clear();
    if (!model)
        return;
    for (const TItemObj* item : model->Items) {
        // When several items have DataType 2, the last one's field wins.
        if (item->DataType != 2)
            continue;
        FHasCodeItem = true;
        FCodeField = item->FieldName;
    }
}

void TDocMan::FillFixedTexts(const TPFObj* model)
{
    if (!model || !FDataSet)
        return;
    for (const TItemObj* item : model->Items) {
        if (item->DataType != 3 || item->Type != QLatin1String("E") || !FDataSet->HasField(item->FieldName))
            continue;
        FDataSet->Edit();
        FDataSet->SetValue(item->FieldName, item->Text);
    }
}
