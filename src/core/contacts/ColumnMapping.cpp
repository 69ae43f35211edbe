#include "ColumnMapping.h"

#include "AppError.h"
#include "FieldCatalog.h"
#include "IniDoc.h"
#include "LiveFiles.h"
#include "Settings.h"
#include "TextEncoding.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>

namespace ColumnMapping {

namespace {

const QString Settings = QStringLiteral("config.ini");
const QString Section = QStringLiteral("ColumnMap");

// Titles of order exports and of the program's own workbooks, by field.
const struct {
    const char* key;
    const char* titles;
} BuiltIn[] = {
    {"R_Man", "收货人姓名|收货人|收件人|收件人姓名|客户姓名|买家姓名|收货人名称|收件人名称|姓名|联系人"},
    {"R_Mobile", "联系手机|手机|收件人手机号|收件人手机|收货人手机|收货人手机号|手机号码|手机号|买家手机号|"
                 "收货人联系方式"},
    {"R_Tel", "联系电话|固定电话|电话|收件人电话|收货人电话|座机"},
    {"R_A",
     "收货地址|客户地址|详细地址|地址|收件地址|收件人地址|收货人地址|街道地址|街道|乡镇/街道|收货人详细地址"},
    {"R_S", "省|省份|收货省份|收件省|所在省|收货人省份|地址(省)"},
    {"R_X", "市|收货城市|收件市|所在市|收货人城市|地址(市)"},
    {"R_Z", "区|区县|县区|收件区县|所在区|收货人区县|地址(镇)"},
    {"R_X", "城市|收货人所在城市"},
    {"R_PostCode", "邮编|邮政编码|收货人邮编"},
    {"R_Comp", "公司名称|公司|收件公司|收货人公司|单位"},
    {"R_Oth01", "备注01|备注"},
    {"R_Oth02", "备注02"},
    {"R_Oth03", "备注03"},
    {"R_Oth04", "备注04"},
    {"R_Oth05", "备注05"},
    {"IT_Name", "宝贝标题|商品名称|货品标题|选购商品|商品标题|货品名称|宝贝名称|商品|物品名称|商品简称"},
    {"IT_Num", "宝贝总数量|商品数量(件)|数量|订购数量|商品数量|购买数量|宝贝数量|件数|物品数量|商品总数量"},
    {"IT_Weight", "重量|商品重量|重量(kg)|包裹重量|订单重量"},
    {"Amount", "代收货款|代收金额|货款金额"},
    {"BX_Amount", "保价金额|保价|声明价值"},
    {"OrderNo", "订单编号|订单号|主订单编号|平台订单号|订单id"},
    {"OT11", "订单备注|买家留言|商家备注|商家备忘|卖家备注|买家备注|卖家备忘"},
};

// Short titles that name a field but may as well mean something else ("备注" beside
// "备注01", "公司" beside "公司名称"): a column titled so fills its field only when no column
// names that field by one of its exact titles.
const char* const Aliases[] = {"备注", "公司", "单位", "城市", "姓名", "电话",
                               "商品", "数量", "件数", "重量", "保价"};

bool isAlias(const QString& title) {
    static const QSet<QString> aliases = [] {
        QSet<QString> set;
        for (const char* a : Aliases)
            set.insert(normalTitle(QString::fromUtf8(a)));
        return set;
    }();
    return aliases.contains(normalTitle(title));
}

// The built-in key of each title: an exact title wins its field over an alias.
QStringList builtIn(const QStringList& titles) {
    QStringList keys;
    for (const QString& t : titles)
        keys << keyOfTitle(t);
    // 城市 is the receiver's city (市), except in the program's own contact workbook, which
    // has its 地址(市) beside it and means the destination by 城市.
    const QString city = normalTitle(QStringLiteral("城市"));
    if (keys.count(QStringLiteral("R_X")) > 1)
        for (int i = 0; i < titles.size(); ++i)
            if (normalTitle(titles[i]) == city)
                keys[i] = QStringLiteral("R_City");
    for (int i = 0; i < titles.size(); ++i) {
        if (keys[i].isEmpty() || !isAlias(titles[i]))
            continue;
        for (int j = 0; j < titles.size(); ++j)
            if (j != i && keys[j] == keys[i] && !isAlias(titles[j])) {
                keys[i].clear();
                break;
            }
    }
    return keys;
}

QList<Target> build(bool contactsOnly) {
    QList<Target> list;
    for (const FieldCatalog::Entry& e : FieldCatalog::entries()) {
        const bool contact = e.group == QLatin1String("RCV");
        if (contactsOnly && !contact)
            continue;
        if (e.system || e.group == QLatin1String("CK") || e.group == QLatin1String("POST"))
            continue;
        if (e.key == QLatin1String("BillNo") || e.key == QLatin1String("BillBarCode") ||
            e.key.startsWith(QLatin1String("CD")))
            continue;
        if (e.key == QLatin1String("OT01"))
            list.append({OrderNo, QStringLiteral("订单编号")});
        // "备注01" names a receiver column too: the free fields carry their key.
        const bool free = e.key.startsWith(QLatin1String("OT"));
        list.append({e.key, free ? QStringLiteral("%1(%2)").arg(e.caption, e.key) : e.caption});
    }
    return list;
}

const QHash<QString, QString>& titleIndex() {
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        // Captions and keys of the fields first, so the marketplace titles win a clash
        // ("收件人" is the receiver's name in both).
        for (const Target& t : targets()) {
            h.insert(normalTitle(t.caption), t.key);
            h.insert(normalTitle(t.key), t.key);
            if (const QString designer = ::captionOf(t.key); !designer.isEmpty())
                h.insert(normalTitle(designer), t.key); // the designer's caption ("备注01" of OT11)
        }
        for (const auto& b : BuiltIn)
            for (const QString& title : QString::fromUtf8(b.titles).split(QLatin1Char('|')))
                h.insert(normalTitle(title), QString::fromUtf8(b.key));
        return h;
    }();
    return index;
}

// The remembered mapping's settings key: the titles as a set.
QStringList sortedTitles(const QStringList& titles) {
    QStringList sorted;
    for (const QString& t : titles)
        sorted << normalTitle(t);
    sorted.sort();
    return sorted;
}

QString setKey(const QStringList& sorted) {
    const QByteArray digest =
        QCryptographicHash::hash(sorted.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    return QStringLiteral("T") + QString::fromLatin1(digest);
}

// The field key as the list spells it; empty when no column may fill that key.
QString canonicalKey(const QString& key) {
    for (const Target& t : targets())
        if (t.key.compare(key, Qt::CaseInsensitive) == 0)
            return t.key;
    return {};
}

} // namespace

const QList<Target>& targets() {
    static const QList<Target> targets = build(false);
    return targets;
}

const QList<Target>& contactTargets() {
    static const QList<Target> targets = build(true);
    return targets;
}

QString captionOf(const QString& key) {
    for (const Target& t : targets())
        if (t.key == key)
            return t.caption;
    return {};
}

QString normalTitle(const QString& title) {
    QString out;
    out.reserve(title.size());
    for (QChar c : title) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        if (c.isSpace() || u == 0x3000 || u == 0xFEFF)
            continue;
        out += c.toLower();
    }
    return out;
}

QString keyOfTitle(const QString& title) {
    return titleIndex().value(normalTitle(title));
}

QStringList propose(const QStringList& titles) {
    QStringList keys = builtIn(titles);
    const QStringList sorted = sortedTitles(titles);
    const QStringList remembered =
        readIniStr(Settings, Section, setKey(sorted), {}).split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (remembered.size() != sorted.size())
        return keys;
    // The same title twice takes the remembered keys in column order.
    QHash<QString, QStringList> byTitle;
    for (int i = 0; i < sorted.size(); ++i)
        byTitle[sorted[i]] << canonicalKey(remembered[i]);
    for (int i = 0; i < titles.size(); ++i)
        keys[i] = byTitle[normalTitle(titles[i])].takeFirst();
    return keys;
}

void remember(const QStringList& titles, const QStringList& keys) {
    QList<std::pair<QString, QString>> pairs;
    for (int i = 0; i < titles.size(); ++i)
        pairs.append({normalTitle(titles[i]), keys.value(i)});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList values;
    for (const auto& p : pairs)
        values << p.second;
    writeIniStr(Settings, Section, setKey(sortedTitles(titles)), values.join(QLatin1Char(',')));
}

QStringList fromMapFile(const QString& path, const QStringList& titles) {
    LiveFiles::refuse(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开列映射文件 %1").arg(path));
    // A few lines of titles; anything this large was chosen by mistake.
    if (f.size() > 1024 * 1024)
        throw AppError(QStringLiteral("%1 过大，不是列映射文件").arg(path));
    const IniDoc doc = IniDoc::fromText(TextEncoding::decodeLegacy(f.readAll()));
    QHash<QString, QString> given;
    bool found = false;
    for (const IniDoc::Section& s : doc.sections()) {
        if (s.name.compare(QLatin1String("map"), Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        for (const IniDoc::Entry& e : s.entries) {
            if (!e.value.isEmpty() && canonicalKey(e.value).isEmpty())
                throw AppError(QStringLiteral("列映射文件中“%1=%2”的字段名无效").arg(e.key, e.value));
            given.insert(normalTitle(e.key), canonicalKey(e.value));
        }
    }
    if (!found)
        throw AppError(QStringLiteral("列映射文件 %1 没有 [map] 节").arg(path));
    QStringList keys = builtIn(titles);
    for (int i = 0; i < titles.size(); ++i)
        if (const auto named = given.constFind(normalTitle(titles[i])); named != given.constEnd())
            keys[i] = *named;
    return keys;
}

void requireReceiver(const QStringList& keys) {
    for (const char* k : {"R_Man", "R_Mobile", "R_Tel", "R_A", "R_S", "R_X", "R_Z"})
        if (keys.contains(QLatin1String(k)))
            return;
    throw AppError(QStringLiteral("表格中没有可识别的收件人列，未导入任何数据。\n"
                                  "应至少有收件人姓名、电话或地址中的一列，例如：收货人姓名、收件人、联系人、"
                                  "联系手机、手机、联系电话、收货地址、详细地址、省、市、区。\n"
                                  "也可以在列映射中为各列选择字段。"));
}

bool fillsMoreThanReceiver(const QStringList& keys) {
    for (const QString& k : keys)
        if (!k.isEmpty() && !k.startsWith(QLatin1String("R_")))
            return true;
    return false;
}

} // namespace ColumnMapping
