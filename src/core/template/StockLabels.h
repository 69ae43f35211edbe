#pragma once

#include "ItemSettings.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

// Neutral layouts of today's thermal e-waybill labels (no carrier names or logos): the
// waybill number as a large Code 128 at the top and again on the stub, a destination line
// in large bold type, the receiver in large type with phones and the whole address, the
// sender, goods and remark, and a QR code of the number. No background picture.
namespace StockLabels {

// "标签100x150", "标签100x180", "标签76x130".
const QStringList& names();

struct Layout {
    double widthCm = 0;
    double heightCm = 0;
    QList<ItemSettings> items;
};
// The layout of one of the Names(); an empty layout for any other name.
Layout layoutOf(const QString& name);

// Adds every stock label as a template of the same name (a first start).
void installAll(QSqlDatabase db);

} // namespace StockLabels
