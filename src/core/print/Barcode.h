#pragma once

#include <QRectF>
#include <QString>
#include <QVector>
#include <optional>

class QPainter;

// Barcodes of waybill numbers and texts, encoded by zint and drawn module by module, each
// module a whole number of the printer's dots, so the bars keep their widths on any device.
namespace Barcode {

enum class Kind { Code128, QR, PDF417 };
// "CODE128", "QR", "PDF417" (any case); nothing for anything else.
std::optional<Kind> kindOf(const QString& stored);
QString storedName(Kind kind);

struct Symbol {
    int rows = 0;
    int columns = 0;
    bool linear = false;   // one row of bars, as high as the room
    QVector<bool> modules; // rows × columns, row by row
    QString error;         // why the text cannot be encoded
    bool isValid() const { return error.isEmpty() && rows > 0 && columns > 0; }
    bool at(int row, int column) const { return modules[row * columns + column]; }
};
Symbol encode(Kind kind, const QString& text);

// The grid modules snap to: a dot of this many device pixels, and a module never thinner
// than minModule device pixels.
struct Grid {
    double dot = 1;
    double minModule = 1;
};
// The module size the symbol takes in that room, or 0 when it cannot fit.
double moduleSize(const Symbol& symbol, const QSizeF& room, const Grid& grid);
// The symbol centred in the room at that module size. False (nothing drawn) when it
// cannot fit.
bool paint(QPainter& painter, const QRectF& room, const Symbol& symbol, const Grid& grid);

} // namespace Barcode
