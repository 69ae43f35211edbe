#pragma once

#include <QJsonArray>

// What a page may print with: the printers of this computer and the templates.
namespace ServiceCatalog {

// Installed printers: name, whether it is the default, and the templates calibrated for
// it; the default printer's name in `defaultPrinter`.
QJsonArray printers(QString* defaultPrinter);
// Templates: name, paper size in millimetres, whether it takes a pool number, and the
// fields it prints (key and caption).
QJsonArray templates();

} // namespace ServiceCatalog
