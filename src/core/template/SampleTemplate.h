#pragma once

#include <QSqlDatabase>
#include <QString>

// The template a new database starts with, so that a new user can fill and print at
// once: a generic waybill form drawn by the program (23 x 12.7 cm) with items for the
// sender, the receiver and the goods.
namespace SampleTemplate {
inline const QString Name = QStringLiteral("示例快递单");
// Adds the template and names it as "default" in "config.ini"; answers its ID.
int install(QSqlDatabase db);
} // namespace SampleTemplate
