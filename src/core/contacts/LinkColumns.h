#pragma once

#include <QStringList>

// The address-book columns as the lists show them, after the name column.
namespace LinkColumns {
inline QStringList fields() {
    return {"Comp",     "Mobile", "City",  "A",     "Tel",   "S",     "X",      "Z",
            "PostCode", "Oth01",  "Oth02", "Oth03", "Oth04", "Oth05", "CrtTime"};
}
inline QStringList titles() {
    return {"公司名称", "手机",   "城市",   "地址",   "电话",   "地址(省)", "地址(市)", "地址(镇)",
            "邮编",     "备注01", "备注02", "备注03", "备注04", "备注05",   "创建时间"};
}
// Found by name, company, address or phone (mobile or landline).
inline QStringList searchColumns() {
    return {"man", "comp", "A", "Mobile", "Tel"};
}
} // namespace LinkColumns
