/*
 * Installs a ready-made template. drawForm paints a waybill form with Qt and returns it as JPEG
 * bytes. items() lays entry fields and one tick box over the form's caption boxes. install stores
 * both through WaybillTemplate and records the template as the last used. Item coordinates use the
 * same surface pixels as the painted boxes, so each field sits inside the box whose caption it
 * fills.
 */
#include "SampleTemplate.h"

#include "ItemSettings.h"
#include "Options.h"
#include "WaybillTemplate.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

constexpr double WidthCm = 23.0;
constexpr double HeightCm = 12.7;

struct Box {
    QRect rect;
    const char* caption;
};

// Caption boxes of the form, in surface pixels (38 per cm).
const Box Boxes[] = {
    {{14, 60, 418, 46}, "寄件人姓名"}, {{14, 106, 418, 46}, "单位名称"},    {{14, 152, 418, 84}, "寄件地址"},
    {{14, 236, 418, 40}, "联系电话"},  {{442, 60, 418, 46}, "收件人姓名"},  {{442, 106, 418, 46}, "单位名称"},
    {{442, 152, 418, 84}, "收件地址"}, {{442, 236, 418, 40}, "联系电话"},   {{14, 286, 280, 46}, "物品名称"},
    {{294, 286, 138, 46}, "件数"},     {{442, 286, 200, 46}, "重量(公斤)"}, {{642, 286, 218, 46}, "运费(元)"},
    {{14, 332, 418, 46}, "寄件日期"},  {{442, 332, 418, 46}, "保价"},       {{14, 388, 846, 80}, "运单号"},
};

// The image is sized from the page's centimetres by WaybillTemplate::cmToPixels, so the picture
// and the items share one scale; it is returned as JPEG bytes at quality 90.
QByteArray drawForm() {
    const int w = WaybillTemplate::cmToPixels(WidthCm);
    const int h = WaybillTemplate::cmToPixels(HeightCm);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0xFF, 0xFB, 0xF0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0xC0, 0x30, 0x30);
    QFont title(QStringLiteral("WenQuanYi Micro Hei"));
    title.setPixelSize(26);
    title.setBold(true);
    p.setFont(title);
    p.setPen(ink);
    p.drawText(QRect(0, 8, w, 40), Qt::AlignCenter, QStringLiteral("快 递 运 单（示例）"));
    QFont small(QStringLiteral("WenQuanYi Micro Hei"));
    small.setPixelSize(13);
    p.setFont(small);
    p.drawText(QRect(14, 42, 418, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("寄件人信息"));
    p.drawText(QRect(442, 42, 418, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("收件人信息"));
    p.setPen(QPen(ink, 1.5));
    for (const Box& b : Boxes) {
        p.drawRect(b.rect);
        p.drawText(b.rect.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(b.caption));
    }
    // These characters fill the gaps between the date fields: T_Y spans x 110 to 170 and 年 is
    // drawn at 172 to 188, T_M spans 190 to 230 and 月 232 to 248, T_D spans 250 to 290 and 日 292
    // to 308.
    p.drawText(QRect(172, 346, 16, 26), Qt::AlignCenter, QStringLiteral("年"));
    p.drawText(QRect(232, 346, 16, 26), Qt::AlignCenter, QStringLiteral("月"));
    p.drawText(QRect(292, 346, 16, 26), Qt::AlignCenter, QStringLiteral("日"));
    // The CK01 item at (662, 347), sized 16 x 16, lies 2 px inside this 18 x 18 square at (660,
    // 345).
    p.drawRect(QRect(660, 345, 18, 18)); // the tick box of 保价
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

// Every field gets left alignment, Arial at 12 pt (the same as the model's font size set in
// install), font colour 16711680, which is StoredColor::clBlue (0xFF0000), and the window
// background; the section name is left empty for items() to fill.
ItemSettings field(const QString& key, int left, int top, int width, int height, int tab) {
    ItemSettings it;
    it.type = QStringLiteral("E");
    it.fieldName = key;
    it.left = left;
    it.top = top;
    it.width = width;
    it.height = height;
    it.tabOrder = tab;
    it.alignment = QStringLiteral("L");
    it.fontName = QStringLiteral("Arial");
    it.fontSize = 12;
    it.fontColor = 16711680;
    it.color = -16777211; // the window colour
    return it;
}

// The 24 places take tab orders 0 to 23 in the order listed. The tick box takes 24: it is built as
// a field, then retyped "C" with a 16 pt font, as NewItems gives tick boxes.
QList<ItemSettings> items() {
    struct Place {
        const char* key;
        int left, top, width, height;
    };
    // The address box holds the whole address: province, city and district on one line
    // (the picker, the imports and the paste parser fill them), the street below; the phone
    // box the mobile and, beside it, a landline where the contact has one.
    const Place places[] = {
        {"S_Man", 110, 74, 300, 26},      {"S_Comp", 110, 120, 310, 26}, {"S_S", 110, 156, 100, 24},
        {"S_X", 212, 156, 100, 24},       {"S_Z", 314, 156, 106, 24},    {"S_A", 110, 182, 310, 50},
        {"S_Mobile", 110, 244, 150, 26},  {"S_Tel", 264, 244, 156, 26},  {"R_Man", 538, 74, 300, 26},
        {"R_Comp", 538, 120, 310, 26},    {"R_S", 538, 156, 100, 24},    {"R_X", 640, 156, 100, 24},
        {"R_Z", 742, 156, 106, 24},       {"R_A", 538, 182, 310, 50},    {"R_Mobile", 538, 244, 150, 26},
        {"R_Tel", 692, 244, 156, 26},     {"IT_Name", 86, 300, 200, 26}, {"IT_Num", 340, 300, 86, 26},
        {"IT_Weight", 530, 300, 104, 26}, {"Amount", 720, 300, 132, 26}, {"T_Y", 110, 346, 60, 26},
        {"T_M", 190, 346, 40, 26},        {"T_D", 250, 346, 40, 26},     {"BillNo", 110, 412, 400, 30},
    };
    QList<ItemSettings> items;
    int tab = 0;
    for (const Place& p : places)
        items.append(field(QString::fromLatin1(p.key), p.left, p.top, p.width, p.height, tab++));
    ItemSettings tick = field(QStringLiteral("CK01"), 662, 347, 16, 16, tab++);
    tick.type = QStringLiteral("C");
    tick.fontSize = 16;
    items.append(tick);
    // Section names are given only after the list is complete, in list order, all from a single
    // ItemNames.
    ItemNames names;
    for (ItemSettings& it : items)
        it.section = names.newName(it.fieldName);
    return items;
}

} // namespace

namespace SampleTemplate {

// The picture and the items are set on the model before saveToTemplate, and rowId is read only
// after the save.
int install(QSqlDatabase db) {
    WaybillTemplate model(-1, db);
    model.templateName = Name;
    model.templateDesc = QStringLiteral("程序自带的示例模板，可在模板设计中修改或删除。");
    model.pageWidthCm = WidthCm;
    model.pageHeightCm = HeightCm;
    model.fontSize = 12;
    model.setPictureData(drawForm());
    model.setItems(items());
    model.saveToTemplate();
    Options::LastTemplate.write(Name);
    return model.rowId();
}

} // namespace SampleTemplate
