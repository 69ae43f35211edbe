#pragma once

#include <QString>
#include <QStringList>

// Several orders pasted at once (a chat, a column copied out of a spreadsheet, order
// pages one after another), one text per order, every line in exactly one of them.
// A blank line ends an order unless what came before is only a piece of one (a name, a
// phone or an address alone) and the next line completes it. Without blank lines, a line
// begins the next order when it names a receiver while the order has one ("收货人：…"),
// gives a name with a phone of its own, brings a region while the order already has an
// address, or is a name alone before the next order's phone or address.
QStringList splitOrders(const QString& text);
