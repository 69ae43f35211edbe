/*
 * Checks that a side's name, phone and address fields are not all blank, and answers the warning
 * of the first check that fails. Fields are read as ds.text(side + "_" + suffix), so side "S" with
 * suffix "Tel" reads "S_Tel". checkContact runs the three checks on one side only; checkHistory
 * runs each check on both sides before moving to the next.
 */
#include "WaybillChecks.h"

#include "MemDataSet.h"
#include "TextTrim.h"

#include <QStringList>

namespace WaybillChecks {

namespace {

enum class Check { Name, Phone, Address };

// A group fails only when every listed field is blank after trimming; one non-blank field passes
// the whole group.
bool allEmpty(const MemDataSet& ds, const QString& prefix, const QStringList& suffixes) {
    for (const QString& s : suffixes)
        if (!trimBlanks(ds.text(prefix + s)).isEmpty())
            return false;
    return true;
}

QString run(const MemDataSet& ds, const QString& side, Check check) {
    const QString prefix = side + QLatin1Char('_');
    // Any side other than "S" is named as the receiver.
    const QString who = side == QLatin1String("S") ? QStringLiteral("寄件人") : QStringLiteral("收件人");
    switch (check) {
    case Check::Name:
        return allEmpty(ds, prefix, {"Man", "Comp"}) ? who + QStringLiteral("不能为空，未保存") : QString();
    case Check::Phone:
        return allEmpty(ds, prefix, {"Tel", "Mobile"}) ? who + QStringLiteral("电话不能为空，未保存")
                                                       : QString();
    case Check::Address:
        return allEmpty(ds, prefix, {"A", "S", "X", "Z", "City"})
                   ? who + QStringLiteral("地址相关信息不能为空，未保存")
                   : QString();
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

} // namespace

QString checkContact(const MemDataSet& waybill, const QString& side) {
    for (Check c : {Check::Name, Check::Phone, Check::Address})
        if (QString warning = run(waybill, side, c); !warning.isEmpty())
            return warning;
    return {};
}

QString checkHistory(const MemDataSet& waybill) {
    for (Check c : {Check::Name, Check::Phone, Check::Address})
        for (const char* side : {"S", "R"})
            if (QString warning = run(waybill, QLatin1String(side), c); !warning.isEmpty())
                return warning;
    return {};
}

} // namespace WaybillChecks
