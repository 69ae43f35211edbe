#pragma once

#include <QRect>
#include <QString>
#include <optional>

#include "Barcode.h"
#include "ItemSettings.h"

// The font of an item as its section stores it; empty values are not stored, and the
// item is shown and printed in the template's defaults there.
struct ItemFont {
    std::optional<QString> name; // as stored ("Arial", "宋体"), not the family shown
    std::optional<int> pointSize;
    std::optional<int> color; // 0x00BBGGRR
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// One item of a template, as its settings section describes it. The windows build the
// widgets that show it; the template is saved from these properties alone.
class TemplateItem {
public:
    // Stored as Type: "E", "C", "L", "I".
    enum class Kind { Field, TickBox, Text, Picture };
    // Where the value comes from, stored as DataType. Any other stored number is kept.
    enum class Source : int { Entry = 0, Copy = 1, Number = 2, FixedText = 3, Picture = 4 };

    // The item a stored section describes; none for a section of another type.
    static std::optional<TemplateItem> fromSettings(const ItemSettings& s);
    // The section to write, under the item's section name.
    ItemSettings settings() const;

    static std::optional<Kind> kindOf(const QString& letter);
    static QString letterOf(Kind kind);

    // Entry fields and tick boxes fill in a field of the waybill.
    bool fillsField() const { return kind == Kind::Field || kind == Kind::TickBox; }
    // Entry fields and fixed texts are shown and printed in their font; a tick box in the
    // application's font whatever its section stores, a picture in none.
    bool hasOwnFont() const { return kind == Kind::Field || kind == Kind::Text; }

    QString section; // "S01_R_Man", "S01_Label", ...
    Kind kind = Kind::Field;
    Source source = Source::Entry;
    QString fieldName; // entry fields and tick boxes
    QRect geometry;    // surface pixels (SurfaceUnits)
    int tabOrder = 0;
    Qt::Alignment alignment = Qt::AlignLeft; // horizontal only
    ItemFont font;
    // The background as stored: 0x00BBGGRR, negative for the system's colours. The entry
    // view shows fields of the sender, receiver and postcode groups in their group's
    // colour whatever it is.
    std::optional<int> color;
    QString text; // a fixed text's words, a picture's file
    QString fieldCopy;
    int autoTypeId = 0;
    bool barShowText = false;
    double barZoom = 1.0;
    // A value too long for the item is set smaller (down to 6 pt).
    bool autoShrink = true;
    std::optional<Barcode::Kind> barKind; // none: text
    int rotate = 0;                       // 0, 90, 180 or 270 degrees
    // An address item's region in its block's 省/市/区 boxes (true) or in the address;
    // none: as the template's other items say (AddressRegion::inBoxes).
    std::optional<bool> regionInBoxes;
};
