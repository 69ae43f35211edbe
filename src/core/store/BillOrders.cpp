/*
 * Stores and reads the link between printed history rows (table Bills) and the order numbers they
 * came from, in table BillOrders. mark writes the pairs inside the caller's transaction, and
 * printedBefore and shipped read them back in slices of at most Database::ListSlice bound values
 * per statement. againQuestion turns printedBefore's result into the prompt, and orderExpression
 * gives the same lookup as a subquery for a statement over Bills. Both readers choose the printed
 * number through numberAt: the pool's BillNo, else the BillBarCode column selected right after it.
 */
#include "BillOrders.h"

#include "Database.h"

#include <QSet>
#include <QSqlQuery>

namespace BillOrders {

namespace {

// Turns each value into a QVariant, so a slice of strings or of ids can serve directly as the bind
// list.
template <typename T> QVariantList binds(const QList<T>& values) {
    return QVariantList(values.cbegin(), values.cend());
}

// The number a history row printed: the pool's (BillNo), else the one scanned in.
QString numberAt(const QSqlQuery& q, int billNo) {
    // Both callers select BillNo and then BillBarCode, so billNo + 1 is the scanned-in number; a
    // null BillNo reads as empty and falls through to it.
    const QString pool = q.value(billNo).toString();
    return pool.isEmpty() ? q.value(billNo + 1).toString() : pool;
}

} // namespace

void mark(QSqlDatabase db, const QList<std::pair<qint64, QString>>& billOrders) {
    // Each pair is a bill ID and its order number; empty orders are skipped here and not passed to
    // the statement.
    for (const auto& [bill, order] : billOrders)
        if (!order.isEmpty())
            Database::repeat(db, QStringLiteral("insert into BillOrders (BillID, OrderNo) values (?, ?)"),
                             {bill, order});
}

QList<Printed> printedBefore(QSqlDatabase db, const QStringList& orders) {
    // Drops empty and repeated orders while keeping first-seen order, so each order is bound once
    // and sits in exactly one slice.
    QStringList wanted;
    for (const QString& o : orders)
        if (!o.isEmpty() && !wanted.contains(o))
            wanted << o;
    QList<Printed> printed;
    QSet<QString> seen;
    for (qsizetype at = 0; at < wanted.size(); at += Database::ListSlice) {
        const QStringList slice = wanted.mid(at, Database::ListSlice);
        QSqlQuery q = Database::run(
            db,
            QStringLiteral(
                "select o.OrderNo, b.PrintTime, b.BillNo, b.BillBarCode from BillOrders o join Bills b "
                "on b.ID = o.BillID where o.OrderNo in (%1) order by b.PrintTime desc, b.ID desc")
                .arg(Database::marks(slice.size())),
            binds(slice));
        // Rows arrive latest print first, so the first row for an order is its latest print;
        // `seen` skips its older prints.
        while (q.next()) {
            const QString order = q.value(0).toString();
            if (seen.contains(order))
                continue;
            seen.insert(order);
            printed.append({order, q.value(1).toString(), numberAt(q, 2)});
        }
    }
    // Each slice is ordered on its own, so this re-sorts the merged list latest first. It compares
    // the PrintTime text, which holds as time order only as far as that text sorts like time.
    std::sort(printed.begin(), printed.end(),
              [](const Printed& a, const Printed& b) { return a.printTime > b.printTime; });
    return printed;
}

QString againQuestion(const QList<Printed>& printed) {
    if (printed.isEmpty())
        return {};
    const Printed& p = printed.first();
    // With two printed orders the text names the latest one and adds "；另有 1 个订单也已打印过" before the
    // question; an empty number shows as （无）.
    QString text = QStringLiteral("订单 %1 已于 %2 打印，单号 %3")
                       .arg(p.order, p.printTime, p.number.isEmpty() ? QStringLiteral("（无）") : p.number);
    if (printed.size() > 1)
        text += QStringLiteral("；另有 %1 个订单也已打印过").arg(printed.size() - 1);
    return text + QStringLiteral("，是否再打印？");
}

QString orderExpression() {
    // Correlated on Bills.ID, so it only works inside a statement whose from clause names Bills.
    return QStringLiteral("(select o.OrderNo from BillOrders o where o.BillID = Bills.ID)");
}

QList<Shipped> shipped(QSqlDatabase db, const QList<qint64>& billIds) {
    QList<Shipped> list;
    for (qsizetype at = 0; at < billIds.size(); at += Database::ListSlice) {
        const QList<qint64> slice = billIds.mid(at, Database::ListSlice);
        // The inner join leaves out bills with no BillOrders row; rows come in bill ID order
        // within each slice, and slices follow the order of billIds.
        QSqlQuery q = Database::run(db,
                                    QStringLiteral("select o.OrderNo, b.ModelID, b.ModelName, b.BillNo, "
                                                   "b.BillBarCode from BillOrders o join Bills "
                                                   "b on b.ID = o.BillID where b.ID in (%1) order by b.ID")
                                        .arg(Database::marks(slice.size())),
                                    binds(slice));
        while (q.next()) {
            const QString number = numberAt(q, 3);
            // A row whose pool number and scanned number are both empty has nothing to ship with
            // and is dropped.
            if (!number.isEmpty())
                list.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), number});
        }
    }
    return list;
}

} // namespace BillOrders
