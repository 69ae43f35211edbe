#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ItemSettings.h"

// One item of a template. Owns the control that shows it (created by the entry surface).
class TemplateItem {
public:
    TemplateItem() = default;
    ~TemplateItem();
    TemplateItem(const TemplateItem&) = delete;
    TemplateItem& operator=(const TemplateItem&) = delete;
    // The item a stored section describes, without a control yet.
    static TemplateItem* fromSettings(const ItemSettings& s);

    int AutoTypeID = 0;
    QString FieldCopy;
    QString FieldName;
    QString Text;
    QPointer<QObject> Control;
    int DataType = 0;
    QString Type =
        QStringLiteral("E"); // as stored: "E" entry field, "C" tick box, "L" fixed text, "I" picture
    QString BarShowText = QStringLiteral("N");
    double BarZoom = 1.0;
    bool AutoShrink = true;
    QString BarKind; // empty: text
    int Rotate = 0;
};
