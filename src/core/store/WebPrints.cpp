/*
 * Records and looks up which history rows a web page's print task has already printed, in the
 * WebPrints table joined to Bills by bill ID. mark writes rows inside the caller's transaction,
 * printedOf answers a task that is sent again, and onlyThese narrows a history listing to such
 * bills.
 */
#include "WebPrints.h"

#include "Database.h"
#include "ListQuery.h"

#include <QSqlQuery>

namespace WebPrints {

// One insert per printed row; an empty list writes nothing.
void mark(QSqlDatabase db, const QList<Printed>& rows, const QString& taskId, const QString& origin) {
    for (const Printed& row : rows)
        Database::repeat(db,
                         QStringLiteral("insert into WebPrints (BillID, TaskID, DocumentID, Number, Origin) "
                                        "values (?, ?, ?, ?, ?)"),
                         {row.billId, taskId, row.documentId, row.number, origin});
}

QHash<QString, QString> printedOf(QSqlDatabase db, const QString& taskId) {
    QHash<QString, QString> printed;
    // Rows whose history row was deleted since no longer count.
    QSqlQuery q =
        Database::run(db,
                      QStringLiteral("select w.DocumentID, w.Number from WebPrints w join Bills b on "
                                     "b.ID = w.BillID where w.TaskID=?"),
                      {taskId});
    // A document met more than once keeps the number of the last row read, since insert replaces
    // the earlier value.
    while (q.next())
        printed.insert(q.value(0).toString(), q.value(1).toString());
    return printed;
}

void onlyThese(ListQuery& query) {
    // Restricts the list to bills with a WebPrints row from any task, not only one task.
    query.where.prepend(QStringLiteral(" and (ID in (select BillID from WebPrints))"));
}

} // namespace WebPrints
