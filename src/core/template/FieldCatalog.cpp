/*
 * Builds the waybill field vocabulary once and looks entries up by key without case. build fills
 * the list in catalogue order, entries keeps it in a function-local static, and find maps a
 * lower-cased key to its position in that list. The free functions outside the namespace wrap find
 * and answer empty or false for unknown keys.
 */
#include "FieldCatalog.h"

#include <QHash>

namespace FieldCatalog {

namespace {

// The counts come to 101: 15 for each of the sender and receiver sides, 18 document fields, 20
// custom fields, 20 tick boxes, 3 postcodes, 3 barcodes and 7 system fields.
QList<Entry> build() {
    QList<Entry> list;
    auto add = [&list](const QString& key, const QString& caption, const char* group, const char* pick = "",
                       bool system = false) {
        list.append(Entry{key, caption, QLatin1String(group), QLatin1String(pick), system});
    };
    // Only the person and company fields get the side's pick kind; the other fields of a side
    // carry none.
    auto contact = [&add](const QString& p, const QString& side, const QString& man, const QString& city,
                          const char* group, const char* pick) {
        add(p + "Man", man, group, pick);
        add(p + "City", city, group);
        add(p + "S", side + "(省)", group);
        add(p + "X", side + "(市)", group);
        add(p + "Z", side + "(镇)", group);
        add(p + "A", side + "(地址)", group);
        add(p + "Comp", side + "(公司)", group, pick);
        add(p + "Tel", side + "(电话)", group);
        add(p + "Mobile", side + "(手机)", group);
        add(p + "PostCode", side + "(区号)", group);
        // Remark numbers are zero-padded to two digits: i = 3 gives "S_Oth03".
        for (int i = 1; i <= 5; ++i)
            add(p + QStringLiteral("Oth%1").arg(i, 2, 10, QLatin1Char('0')),
                side + QStringLiteral("(备注%1)").arg(i, 2, 10, QLatin1Char('0')), group);
    };
    contact("S_", "寄件", "寄件人", "始发地", "SEND", "S");
    contact("R_", "收件", "收件人", "目的地", "RCV", "R");
    const char* doc[][2] = {{"IT_Name", "物品名称"}, {"IT_Num", "物品数量"}, {"IT_Pack", "包装"},
                            {"IT_Weight", "重量"},   {"IT_Volume", "体积"},  {"IT_JFWeight", "计费重量"},
                            {"PR_BZ", "包装费"},     {"PR_BX", "保险费"},    {"PR_ZX", "装卸费"},
                            {"PR_SH", "送货费"},     {"PR_SL", "上楼费"},    {"PR_DJ", "总计"},
                            {"Amount", "金额"},      {"BX_Amount", "保险"},  {"SendMan", "发货人签名"},
                            {"BillMan", "开票人"},   {"BillNo", "运单号"},   {"BillBarCode", "运单条码"}};
    for (const auto& d : doc)
        add(QString::fromUtf8(d[0]), QString::fromUtf8(d[1]), "DOC");
    const auto two = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); };
    // OT01 to OT10 are captioned as custom fields 01 to 10 and OT11 to OT20 as remarks 01 to 10,
    // so OT12 gets remark 02.
    for (int i = 1; i <= 20; ++i)
        add("OT" + two(i), i <= 10 ? "自定义" + two(i) : "备注" + two(i - 10), "USER");
    for (int i = 1; i <= 20; ++i)
        add("CK" + two(i), "勾选" + two(i), "CK");
    for (int i = 1; i <= 3; ++i)
        add("CD" + two(i), "邮编" + two(i), "POST", "P");
    // CD04 to CD06 are barcodes numbered from 01: CD05 is captioned as barcode 02.
    for (int i = 4; i <= 6; ++i)
        add("CD" + two(i), "条码" + two(i - 3), "DOC");
    const char* sys[][2] = {{"PrintMan", "[操作人]"}, {"T_Y", "[年]"},  {"T_M", "[月]"}, {"T_D", "[日]"},
                            {"T_HH", "[时]"},         {"T_MM", "[分]"}, {"T_SS", "[秒]"}};
    // Only these seven entries are flagged as system fields.
    for (const auto& s : sys)
        add(QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), "SYS", "", true);
    return list;
}

} // namespace

QString Entry::itemType() const {
    return key.startsWith(QLatin1String("CK"), Qt::CaseInsensitive) ? QStringLiteral("C")
                                                                    : QStringLiteral("E");
}

const QList<Entry>& entries() {
    static const QList<Entry> entries = build();
    return entries;
}

const Entry* find(const QString& key) {
    // The index is built on first use and stores positions. find returns pointers into the static
    // list, which stay valid for the program's lifetime.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < entries().size(); ++i)
            h.insert(entries()[i].key.toLower(), i);
        return h;
    }();
    const int i = index.value(key.toLower(), -1);
    return i < 0 ? nullptr : &entries()[i];
}

} // namespace FieldCatalog

QString captionOf(const QString& key) {
    const auto* e = FieldCatalog::find(key);
    return e ? e->caption : QString();
}

QString groupOf(const QString& key) {
    const auto* e = FieldCatalog::find(key);
    return e ? e->group : QString();
}

QString pickKindOf(const QString& key) {
    const auto* e = FieldCatalog::find(key);
    return e ? e->pickKind : QString();
}

bool isSystemField(const QString& key) {
    const auto* e = FieldCatalog::find(key);
    return e && e->system;
}

// A linear scan that answers the first entry whose caption matches without case, or an empty key
// when none does.
QString keyOfCaption(const QString& caption) {
    for (const auto& e : FieldCatalog::entries())
        if (e.caption.compare(caption, Qt::CaseInsensitive) == 0)
            return e.key;
    return {};
}
