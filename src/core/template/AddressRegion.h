#pragma once

#include "ItemSettings.h"

#include <QList>
#include <QString>

// Where a template's address items print their block's region (province, city and
// district), so that it stands once on the page: in the block's 省/市/区 boxes, or in the
// address.
namespace AddressRegion {

// The region boxes of a block a template may have.
enum Box { Province = 1, City = 2, District = 4 };

// Whether the item is an entry field of a block's address ("R_A", "S_A").
bool isAddress(const ItemSettings& item);
// The block an address item belongs to: "R_" or "S_".
QString blockOf(const ItemSettings& address);
// The boxes the items give the block: entry fields of its S, X and Z.
int boxes(const QList<ItemSettings>& items, const QString& block);
// Whether the address prints the region in the boxes: as chosen for it, else when the
// block has its 省 box (a label's big 市/区 sorting boxes alone leave it in the address).
bool inBoxes(const ItemSettings& address, int boxes);

} // namespace AddressRegion
