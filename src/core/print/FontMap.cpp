/*
 * Maps Windows font names stored in templates to installed free families with matching metrics.
 * family looks the trimmed, lower-cased name up in a fixed table, then checks whether the mapped
 * family is installed, caching that answer per family; font wraps family in a QFont.
 */
#include "FontMap.h"

#include <QFontDatabase>
#include <QHash>

namespace FontMap {

namespace {

const QHash<QString, QString>& mapping() {
    // Liberation fonts share Arial's, Times New Roman's and Courier New's metrics; AR PL
    // UMing is a Song (宋体) face, WenQuanYi Micro Hei a Hei (黑体) face.
    static const QHash<QString, QString> map{
        {"arial", "Liberation Sans"},         {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"}, {"microsoft sans serif", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},       {"宋体", "AR PL UMing CN"},
        {"simsun", "AR PL UMing CN"},         {"新宋体", "AR PL UMing CN"},
        {"nsimsun", "AR PL UMing CN"},        {"仿宋", "AR PL UMing CN"},
        {"仿宋_gb2312", "AR PL UMing CN"},    {"fangsong", "AR PL UMing CN"},
        {"黑体", "WenQuanYi Micro Hei"},      {"simhei", "WenQuanYi Micro Hei"},
        {"微软雅黑", "WenQuanYi Micro Hei"},  {"microsoft yahei", "WenQuanYi Micro Hei"},
        {"楷体", "AR PL UMing CN"},           {"楷体_gb2312", "AR PL UMing CN"},
    };
    return map;
}

} // namespace

QString family(const QString& storedName) {
    const QString mapped = mapping().value(storedName.trimmed().toLower());
    // An unmapped name comes back unchanged, untrimmed, as stored.
    if (mapped.isEmpty())
        return storedName;
    // QFontDatabase is asked once per mapped family for the life of the process; "Arial" and
    // "Tahoma" share the Liberation Sans entry.
    static QHash<QString, bool> installed;
    auto it = installed.find(mapped);
    if (it == installed.end())
        it = installed.insert(mapped, QFontDatabase::hasFamily(mapped));
    return *it ? mapped : storedName;
}

QFont font(const QString& storedName) {
    QFont font(family(storedName));
    return font;
}

} // namespace FontMap
