/*
 * Decides whether a block's address prints the province, city and district itself or leaves them
 * to separate boxes. boxes collects the box bits a template's entry fields give a block, and
 * inBoxes weighs an item's own choice against them.
 */
#include "AddressRegion.h"

namespace AddressRegion {

bool isAddress(const ItemSettings& item) {
    return item.type == QLatin1String("E") &&
           (item.fieldName.compare(QLatin1String("R_A"), Qt::CaseInsensitive) == 0 ||
            item.fieldName.compare(QLatin1String("S_A"), Qt::CaseInsensitive) == 0);
}

QString blockOf(const ItemSettings& address) {
    return address.fieldName.left(2).toUpper();
}

int boxes(const QList<ItemSettings>& items, const QString& block) {
    int found = 0;
    for (const ItemSettings& it : items) {
        if (it.type != QLatin1String("E") || it.fieldName.size() != 3 ||
            !it.fieldName.startsWith(block, Qt::CaseInsensitive))
            continue;
        const QChar level = it.fieldName.back().toUpper();
        // "R_S" sets Province, "R_X" City and "R_Z" District; a template with R_S and R_Z gives 1
        // | 4 = 5.
        found |= level == QLatin1Char('S')   ? Province
                 : level == QLatin1Char('X') ? City
                 : level == QLatin1Char('Z') ? District
                                             : 0;
    }
    return found;
}

bool inBoxes(const ItemSettings& address, int boxes) {
    if (!address.addressRegion.isEmpty())
        return address.addressRegion == QLatin1String("Boxes");
    // With no choice stored, boxes 6 (City and District only) leaves the region in the address.
    return (boxes & Province) != 0;
}

} // namespace AddressRegion
