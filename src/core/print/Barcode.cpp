/*
 * Turns text into a grid of dark and light modules with zint, then sizes and paints that grid so
 * every module is a whole number of device dots. encode fills a Symbol or sets its error;
 * moduleSize picks the largest dot-aligned module that fits the room; paint calls moduleSize,
 * centres the symbol on the dot grid and draws it. kindOf and storedName convert between Kind and
 * the names templates keep.
 */
#include "Barcode.h"

#include <QPainter>
#include <cmath>
#include <memory>
#include <zint.h>

namespace Barcode {

std::optional<Kind> kindOf(const QString& stored) {
    // Surrounding blanks and case are ignored: " qr " gives Kind::QR.
    const QString s = stored.trimmed().toUpper();
    if (s == QLatin1String("CODE128"))
        return Kind::Code128;
    if (s == QLatin1String("QR"))
        return Kind::QR;
    if (s == QLatin1String("PDF417"))
        return Kind::PDF417;
    return std::nullopt;
}

QString storedName(Kind kind) {
    switch (kind) {
    case Kind::Code128:
        return QStringLiteral("CODE128");
    case Kind::QR:
        return QStringLiteral("QR");
    case Kind::PDF417:
        return QStringLiteral("PDF417");
    }
    return {};
}

Symbol encode(Kind kind, const QString& text) {
    Symbol out;
    if (text.isEmpty()) {
        out.error = QStringLiteral("没有内容");
        return out;
    }
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol) {
        out.error = QStringLiteral("条码库不可用");
        return out;
    }
    symbol->symbology = kind == Kind::Code128 ? BARCODE_CODE128
                        : kind == Kind::QR    ? BARCODE_QRCODE
                                              : BARCODE_PDF417;
    // Text is UTF-8 bytes: Chinese in a QR or PDF417 code reads back as it was written.
    symbol->input_mode = DATA_MODE;
    const QByteArray data = text.toUtf8();
    // The UTF-8 byte count equals the UTF-16 length only when every character is below U+0080, so
    // "AB1" passes and "单号1" (7 bytes, 3 characters) is refused.
    if (kind == Kind::Code128 && data.size() != text.size()) {
        out.error = QStringLiteral("Code 128 只能编码字母、数字和符号");
        return out;
    }
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                   int(data.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still used.
    if (rc >= ZINT_ERROR) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    out.rows = symbol->rows;
    out.columns = symbol->width;
    out.linear = kind == Kind::Code128;
    // One bool per module, row by row; column c of row r is bit c % 8 of byte c / 8, so column 10
    // is bit 2 of byte 1.
    out.modules.resize(qsizetype(out.rows) * out.columns);
    // encoded_data holds each row's modules as bits, lowest bit first.
    for (int r = 0; r < out.rows; ++r)
        for (int c = 0; c < out.columns; ++c)
            out.modules[r * out.columns + c] = (symbol->encoded_data[r][c / 8] >> (c % 8)) & 1;
    return out;
}

double moduleSize(const Symbol& symbol, const QSizeF& room, const Grid& grid) {
    if (!symbol.isValid() || grid.dot <= 0)
        return 0;
    double fit = room.width() / symbol.columns;
    if (!symbol.linear)
        fit = std::min(fit, room.height() / symbol.rows);
    // Whole dots only: a 21-module QR in a 200×200 room with dot 4 gives fit 9.52, floor(2.38) = 2
    // dots, module 8; the 1e-9 keeps an exact multiple such as 12 / 4 from losing a dot to
    // rounding.
    const double module = std::floor(fit / grid.dot + 1e-9) * grid.dot;
    // Below minModule the symbol does not fit: with minModule 10, that 8-pixel module yields 0.
    return module + 1e-9 >= grid.minModule ? module : 0;
}

bool paint(QPainter& painter, const QRectF& room, const Symbol& symbol, const Grid& grid) {
    const double module = moduleSize(symbol, room.size(), grid);
    if (module <= 0)
        return false;
    const double width = module * symbol.columns;
    // A linear code's bars run the full room height; a matrix code gets square modules.
    const double height = symbol.linear ? room.height() : module * symbol.rows;
    // Whole dots from the room's edge keep every bar edge on the dot grid.
    const double left = room.left() + std::floor((room.width() - width) / 2 / grid.dot) * grid.dot;
    const double top =
        room.top() + (symbol.linear ? 0 : std::floor((room.height() - height) / 2 / grid.dot) * grid.dot);
    const double rowHeight = symbol.linear ? height : module;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // Antialiasing off so rectangle edges are not blended across the dot boundaries.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int r = 0; r < symbol.rows; ++r) {
        // Each run of adjacent dark modules in a row becomes one rectangle, so a wide bar has no
        // seams between its modules.
        for (int c = 0; c < symbol.columns;) {
            if (!symbol.at(r, c)) {
                ++c;
                continue;
            }
            int end = c;
            while (end < symbol.columns && symbol.at(r, end))
                ++end;
            painter.drawRect(QRectF(left + c * module, top + r * rowHeight, (end - c) * module, rowHeight));
            c = end;
        }
    }
    painter.restore();
    return true;
}

} // namespace Barcode
