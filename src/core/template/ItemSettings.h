#pragma once

#include <QString>
#include <optional>

// One item of a template as its settings section holds it. Reading leaves the optional
// values empty where the section stores none (or one to be ignored); writing writes them
// as 0 or empty.
struct ItemSettings {
    QString section;                    // "S01_R_Man", "S01_Label", ...
    QString type = QStringLiteral("E"); // "E" entry field, "C" tick box, "L" fixed text, "I" picture
    int width = 0;
    int height = 0;
    int top = 0;
    int left = 0;
    QString fieldName;
    int tabOrder = 0;

    QString alignment; // "L", "C" or "R"; empty: not stored or not one of these
    std::optional<QString> fontName;
    std::optional<int> fontSize;
    std::optional<int> fontColor; // 0x00BBGGRR; negative values are system colours
    std::optional<int> color;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    int dataType = 0; // 0 entry, 1 copy, 2 number, 3 fixed text, 4 picture
    int autoTypeID = 0;
    QString text;
    QString fieldCopy;
    QString barShowText = QStringLiteral("N");
    double barZoom = 1.0;
    // A value too long for the item is set smaller (down to 6 pt); stored only when off
    // ("AutoShrink=N"), so templates without the key shrink.
    bool autoShrink = true;
    // Drawn as this barcode ("CODE128", "QR", "PDF417") instead of text; empty: text.
    QString barKind;
    int rotate = 0; // 0, 90, 180 or 270 degrees
    // An address item's region: "Boxes" (printed in its block's 省/市/区 boxes, left out of
    // the address), "Address" (printed in the address); empty: as the template's items say
    // (boxes when it has the block's 省 box). Stored only when chosen; other programs
    // ignore the key.
    QString addressRegion;

    // Whether the section is an item at all: a section of another type is skipped.
    bool isItem() const {
        return type == QLatin1String("E") || type == QLatin1String("C") || type == QLatin1String("L") ||
               type == QLatin1String("I");
    }
};
