#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The order number of each printed waybill that came from an order export, kept in table
// BillOrders beside Bills: shown and searched in the history, asked about before an
// order is printed again, listed for the marketplaces' bulk shipping.
namespace BillOrders {

// Part of the caller's transaction (the one that writes those history rows); rows
// without an order number are skipped.
void mark(QSqlDatabase db, const QList<std::pair<qint64, QString>>& billOrders);

struct Printed {
    QString order;
    QString printTime;
    QString number; // the waybill number printed (the pool's, else the one scanned in)
};
// The orders among these printed before, latest print first, once each.
QList<Printed> printedBefore(QSqlDatabase db, const QStringList& orders);
// "订单 … 已于 … 打印，单号 …，是否再打印？"; empty for none.
QString againQuestion(const QList<Printed>& printed);

// A history row's order number, as an expression over Bills for a list's statement.
QString orderExpression();

// What the bulk-shipping list needs of these history rows: the order, the template that
// printed it (its carrier is the 物流公司) and the waybill number; rows without an order
// number or a waybill number left out.
struct Shipped {
    QString order;
    int templateId = 0;
    QString templateName;
    QString number;
};
QList<Shipped> shipped(QSqlDatabase db, const QList<qint64>& billIds);

} // namespace BillOrders
