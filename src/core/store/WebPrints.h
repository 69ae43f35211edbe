#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

struct ListQuery;

// Which history rows the print service printed for a web page, kept in table WebPrints
// beside Bills: the task and document the page named, the number printed and the page's
// origin. A page sending a task again (after the service was stopped half-way) is told
// which documents are on paper already instead of getting them twice.
namespace WebPrints {

struct Printed {
    qint64 billId = 0;
    QString documentId;
    QString number;
};
// Part of the caller's transaction (the one that writes those history rows).
void mark(QSqlDatabase db, const QList<Printed>& rows, const QString& taskId, const QString& origin);
// The documents of that task printed before: document ID to the number printed.
QHash<QString, QString> printedOf(QSqlDatabase db, const QString& taskId);
// The history list narrowed to those rows.
void onlyThese(ListQuery& query);

} // namespace WebPrints
