#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "Calibration.h"

class MemDataSet;

// A report page as the print, the preview and the exports share it: a page in
// millimetres with objects placed in report pixels (96 per inch), printed once per record
// of its dataset.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 12;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct ReportObject {
    enum class Kind { Text, Picture, Barcode };
    Kind kind = Kind::Text;
    QString name;
    QRect bounds;             // report pixels
    bool alignClient = false; // covers the whole page
    bool printable = true;

    // Text and barcode: a fixed text, or the value of dataField in the record printed.
    QString text;
    QString dataField;
    bool number = false; // shows the number the record drew (the template's number item is a fixed-text item)
    int item = -1;       // the template item it comes from (its place in the template's items)
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wordWrap = true;
    int lineSpacing = 6;    // report pixels between lines
    bool autoShrink = true; // a value too long is set smaller, down to 6 pt
    // An address item ("R_A", "S_A"): its block's region stands once on the page, in the
    // block's 省/市/区 boxes (regionBoxes: AddressFields::Box, those the template has) or in
    // the address. Empty: the value as it is.
    QString regionBlock; // "R_", "S_"
    bool regionInBoxes = false;
    int regionBoxes = 0;

    // Picture: stretched over the bounds, aspect ratio not kept.
    QImage picture;

    // Barcode: the code (CODE128, QR, PDF417), its text below the bars when showText.
    QString barKind;
    bool showText = true;
    int rotate = 0; // 0, 90, 180, 270 degrees clockwise about the bounds' centre
};

struct ReportPage {
    static constexpr double PixelsPerInch = 96.0;

    QString name = QStringLiteral("DefaultPage");
    double widthMm = 100; // the paper, to a tenth of a millimetre
    double heightMm = 100;
    const MemDataSet* dataSet = nullptr; // one page per record; none: one page
    QList<ReportObject> objects;
    int templateId = 0;      // the template the page was composed from
    int copies = 1;          // sheets per record when printed, each record's together
    QStringList numbers;     // the number each record drew, for a number item that has no field
    Calibration calibration; // of the printer it goes to
    bool calibrated = true;  // false: printed as it is (the calibration sheet measures the raw printer)

    int pageCount() const;
    const ReportObject* find(const QString& objectName) const;
    // What a text or barcode object shows on the page of that record.
    QString textOf(const ReportObject& object, int record) const;
    QSizeF sizeInches() const { return QSizeF(widthMm / 25.4, heightMm / 25.4); }
};
