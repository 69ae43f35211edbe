#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn here at any size: a waybill on a blue tile, with its carrier
// band, address lines and barcode. The window icon and the installed hicolor icons come
// from the same drawing.
namespace AppIcon {
QImage Draw(int size);
// Every size the desktop asks for.
const QList<int>& Sizes();
QIcon Icon();
} // namespace AppIcon
