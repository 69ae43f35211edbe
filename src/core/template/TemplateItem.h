#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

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

    int autoTypeId = 0;
    QString fieldCopy;
    QString fieldName;
    QString text;
    QPointer<QObject> control;
    int dataType = 0;
    QString type =
        QStringLiteral("E"); // as stored: "E" entry field, "C" tick box, "L" fixed text, "I" picture
    QString barShowText = QStringLiteral("N");
    double barZoom = 1.0;
    bool autoShrink = true;
    QString barKind; // empty: text
    int rotate = 0;
    // The background as stored. The entry surface shows fields of the sender, receiver
    // and payment groups in their group's colour whatever it is, so the widget's colour
    // is not the item's.
    std::optional<int> color;
    // A tick box is shown and printed in the application's font; the font its section
    // stores is kept here and saved again as it was.
    std::optional<ItemSettings> storedFont;
};
