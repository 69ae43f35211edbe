#include "StockLabels.h"

#include "ItemNames.h"
#include "WaybillTemplate.h"

#include <algorithm>
#include <cmath>

namespace StockLabels {

namespace {

int px(double mm) {
    return int(std::lround(mm * 3.8));
}

// Places items in millimetres on a label of a given width.
class Builder {
public:
    explicit Builder(double widthMm) : m_width(widthMm) {}

    ItemSettings& field(const char* key, double x, double y, double w, double h, int size,
                        bool bold = false) {
        ItemSettings it;
        it.type = QStringLiteral("E");
        it.fieldName = QString::fromLatin1(key);
        place(it, x, y, w, h, size, bold);
        it.tabOrder = m_tab++;
        return add(it);
    }
    ItemSettings& number(const char* kind, double x, double y, double w, double h, bool showText) {
        ItemSettings& it = field("BillNo", x, y, w, h, 10);
        it.dataType = 2;
        it.barKind = QString::fromLatin1(kind);
        it.barShowText = showText ? QStringLiteral("Y") : QStringLiteral("N");
        return it;
    }
    void text(const QString& text, double x, double y, double w, double h, int size) {
        ItemSettings it;
        it.type = QStringLiteral("L");
        it.fieldName = QStringLiteral("Label");
        it.text = text;
        it.dataType = 3;
        place(it, x, y, w, h, size, true);
        add(it);
    }
    double right(double x) const { return m_width - 2 - x; } // width from x to the right margin
    QList<ItemSettings> items() const { return m_items; }

private:
    static void place(ItemSettings& it, double x, double y, double w, double h, int size, bool bold) {
        it.left = px(x);
        it.top = px(y);
        it.width = px(w);
        it.height = px(h);
        it.alignment = QStringLiteral("L");
        it.fontName = QStringLiteral("黑体");
        it.fontSize = size;
        it.fontColor = 0x010101; // black (a stored 0 would read as "no colour")
        it.color = -16777211;    // the window colour
        it.bold = bold;
    }
    ItemSettings& add(ItemSettings it) {
        it.section = m_names.newName(it.fieldName);
        m_items.append(it);
        return m_items.last();
    }

    double m_width;
    int m_tab = 0;
    ItemNames m_names;
    QList<ItemSettings> m_items;
};

Layout label(double widthMm, double heightMm) {
    Builder b(widthMm);
    const double full = widthMm - 4;
    const double half = full / 2;
    // The stub takes the bottom; the main part is laid out for 112 mm and pressed together
    // on shorter labels (long labels give the receiver's address more room instead).
    const double stubHeight = heightMm >= 140 ? 36 : 30;
    const double stub = heightMm - stubHeight;
    const double k = std::min(1.0, (stub - 2) / 112.0);
    auto y = [k](double mm) { return mm * k; };
    // Destination line, in the large bold type of the hand-written "大头笔".
    b.field("R_X", 2, y(2), half, y(10), 22, true);
    b.field("R_Z", 2 + half, y(2), half, y(10), 22, true);
    b.number("CODE128", 4, y(13), full - 4, y(20), true);
    // Receiver: name and phones large, the whole address below.
    b.text(QStringLiteral("收"), 2, y(35), 7, y(7), 16);
    b.field("R_Man", 10, y(35), half - 8, y(7), 14, true);
    b.field("R_Mobile", 2 + half, y(35), half, y(7), 14, true);
    b.field("R_Tel", 10, y(42), b.right(10), y(5), 10);
    const double third = (full - 8) / 3;
    b.field("R_S", 10, y(47.5), third, y(5.5), 11);
    b.field("R_X", 10 + third, y(47.5), third, y(5.5), 11);
    b.field("R_Z", 10 + 2 * third, y(47.5), third, y(5.5), 11);
    const double extra = stub - 2 - 112; // room a long label gives the address
    b.field("R_A", 10, y(53), b.right(10), y(12) + std::max(0.0, extra), 11);
    double top = y(66) + std::max(0.0, extra);
    // Sender, smaller.
    b.text(QStringLiteral("寄"), 2, top, 7, y(7), 12);
    b.field("S_Man", 10, top, half - 8, y(5), 9);
    b.field("S_Mobile", 2 + half, top, half, y(5), 9);
    b.field("S_S", 10, top + y(5), third, y(4.5), 8);
    b.field("S_X", 10 + third, top + y(5), third, y(4.5), 8);
    b.field("S_Z", 10 + 2 * third, top + y(5), third, y(4.5), 8);
    b.field("S_A", 10, top + y(9.5), b.right(10), y(6), 8);
    top += y(17);
    // Goods and remark beside the QR code of the number, which ends above the cut line.
    const double qr = std::min({22.0, widthMm * 0.25, stub - 5 - top});
    b.text(QStringLiteral("物品"), 2, top, 8, y(6), 9);
    b.field("IT_Name", 10, top, full - qr - 20, y(6), 10);
    b.field("IT_Num", widthMm - qr - 12, top, 8, y(6), 10);
    b.text(QStringLiteral("备注"), 2, top + y(7), 8, y(6), 9);
    b.field("OT11", 10, top + y(7), full - qr - 10, std::max(y(6), qr - y(7)), 9);
    b.number("QR", widthMm - 2 - qr, top, qr, qr, false);
    // The stub the receiver keeps: the number again, receiver and goods.
    const double row = (stubHeight - 18) / 3;
    b.text(QStringLiteral("- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -"), 2, stub - 4,
           full, 4, 8);
    b.number("CODE128", 4, stub, full - 4, 14, true);
    b.field("R_Man", 2, stub + 16, half, row, 10, true);
    b.field("R_Mobile", 2 + half, stub + 16, half, row, 10, true);
    // The stub has no 省/市/区 boxes: its address carries the region.
    b.field("R_A", 2, stub + 16 + row, full, row, 9).addressRegion = QStringLiteral("Address");
    b.field("IT_Name", 2, stub + 16 + 2 * row, full, row, 9);
    return {widthMm / 10, heightMm / 10, b.items()};
}

} // namespace

const QStringList& names() {
    static const QStringList names{QStringLiteral("标签100x150"), QStringLiteral("标签100x180"),
                                   QStringLiteral("标签76x130")};
    return names;
}

Layout layoutOf(const QString& name) {
    if (name == names()[0])
        return label(100, 150);
    if (name == names()[1])
        return label(100, 180);
    if (name == names()[2])
        return label(76, 130);
    return {};
}

void installAll(QSqlDatabase db) {
    for (const QString& name : names()) {
        const Layout layout = layoutOf(name);
        WaybillTemplate model(-1, db);
        model.templateName = name;
        model.templateDesc = QStringLiteral("热敏电子面单标签，不带底图。可在模板设计中修改。");
        model.pageWidthCm = layout.widthCm;
        model.pageHeightCm = layout.heightCm;
        model.fontSize = 10;
        model.setItems(layout.items);
        model.saveToTemplate();
    }
}

} // namespace StockLabels
