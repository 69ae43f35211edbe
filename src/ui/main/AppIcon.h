#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn here at any size: a waybill on a blue tile, with its carrier
// band, address lines and barcode. The window icon and the installed hicolor icons come
// from the same drawing.
namespace AppIcon {
QImage draw(int size);
// Every size the desktop asks for.
const QList<int>& sizes();
QIcon icon();
} // namespace AppIcon
