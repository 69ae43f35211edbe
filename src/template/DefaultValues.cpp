/*
 * Saves and restores the values of a template's entry controls in an ini file under one section.
 * Check boxes are keyed by their hint and stored as Y or N; bound FieldEdits are keyed by their
 * data field. Line breaks are stored as a marker so each value stays on one ini line.
 */
#include "DefaultValues.h"

#include "EntrySurface.h"
#include "FieldCatalog.h"
#include "FieldEdit.h"
#include "MemDataSet.h"
#include "TItemObj.h"
#include "TPFObj.h"
#include "ZemUnit.h"

#include <QCheckBox>
#include <QRegularExpression>

namespace DefaultValues {

namespace {
const QString FileName = QStringLiteral("DefaultValues.ini");
const QString Section = QStringLiteral("Default");
} // namespace

void SaveDefaultValues(const TPFObj& model)
{
    IniDoc doc = ReadIniFile(FileName);
    for (const TItemObj* item : model.Items) {
        if (auto* box = qobject_cast<QCheckBox*>(item->Control.data()))
            doc.SetValue(Section, EntrySurface::HintOf(box), box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
        else if (auto* edit = qobject_cast<FieldEdit*>(item->Control.data()); edit && edit->IsBound())
            doc.SetValue(Section, edit->DataField(), edit->Value().replace(QLatin1String("\r\n"), QLatin1String("[#13#10]")));
    }
    WriteIniFile(FileName, doc);
}

void LoadDefaultValues(TPFObj& model)
{
    static const QRegularExpression marker(QStringLiteral("\\[#13#10\\]"), QRegularExpression::CaseInsensitiveOption);
    const IniDoc doc = ReadIniFile(FileName);
    for (TItemObj* item : model.Items) {
        if (auto* box = qobject_cast<QCheckBox*>(item->Control.data())) {
            // A missing key reads as something other than Y, so the box ends unchecked.
            box->setChecked(doc.Value(Section, EntrySurface::HintOf(box)) == QLatin1String("Y"));
        } else if (auto* edit = qobject_cast<FieldEdit*>(item->Control.data()); edit && edit->IsBound()) {
            const QString key = edit->DataField();
            QString value = doc.Value(Section, key);
            // The marker is matched case-insensitively, so stored values in either letter case
            // turn back into line breaks.
            value.replace(marker, QStringLiteral("\r\n"));
            // System fields, and fields the edit's data set lacks, keep their current values.
            if (IsSystemField(key) || !edit->DataSet()->HasField(key))
                continue;
            // Edit comes before SetValue, the same order StoreToField uses.
            edit->DataSet()->Edit();
            edit->DataSet()->SetValue(key, value);
        }
    }
}

} // namespace DefaultValues
