#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which waybill field each column of a workbook fills, told from its title: the titles
// of the big marketplaces' order exports, the program's own import titles and the field
// captions and keys, matched after trimming blanks and folding full-width letters. An
// empty key leaves the column out. The user's changes are remembered per set of titles.
namespace ColumnMapping {

// The order number: it joins the goods lines of one order; no waybill field holds it.
inline const QString OrderNo = QStringLiteral("OrderNo");

struct Target {
    QString key;
    QString caption;
};
// Every field a column may fill, in the order the field boxes list them: receiver,
// sender, goods, amounts, order number, free fields.
const QList<Target>& targets();
// The fifteen receiver fields only (the address book's columns).
const QList<Target>& contactTargets();
QString captionOf(const QString& key);

// "收货地址 " and "收货地址" alike; "（件）" as "(件)".
QString normalTitle(const QString& title);
// The field a title stands for; empty when unknown.
QString keyOfTitle(const QString& title);
// One key per title: what the user chose for this set of titles before, else the
// built-in table.
QStringList propose(const QStringList& titles);
void remember(const QStringList& titles, const QStringList& keys);

// A mapping file: section [map], lines TITLE=FIELDKEY. Titles it does not name keep the
// built-in mapping; a key that names no field is an error (AppError). An empty key
// leaves the column out.
QStringList fromMapFile(const QString& path, const QStringList& titles);

// A mapping that fills no receiver name, phone or address is refused (AppError naming
// the titles expected).
void requireReceiver(const QStringList& keys);
// Whether the mapping fills more than the receiver's fields.
bool fillsMoreThanReceiver(const QStringList& keys);

} // namespace ColumnMapping
