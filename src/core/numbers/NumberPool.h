#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One waybill number drawn from the pool for an open waybill.
class NumberPool {
public:
    explicit NumberPool(QSqlDatabase connection) : Connection(std::move(connection)) {}

    QSqlDatabase Connection;
    QString Code; // empty when none could be drawn

    // Draws the free number with the lowest ID and marks it "A" in one statement, so two
    // draws never hand out the same number; rows without a number are passed over. The
    // draw records this program as the number's holder in the same transaction. Says so
    // when the pool is empty, unless quiet (a batch says it once for all its waybills).
    QString AllocCode(bool quiet = false);
    void UseCode() { SetFlag(Connection, Code, QStringLiteral("Y")); }
    void ReturnCode() { SetFlag(Connection, Code, QStringLiteral("N")); }
    // Draws up to `count` numbers as AllocCode does, in as few statements as the pool
    // allows; fewer when the pool runs out. Lowest ID first.
    static QStringList AllocCodes(QSqlDatabase db, int count);

    // Every row carrying one of these numbers moves together; a number that leaves "A"
    // has no holder any more. One transaction, or part of the caller's.
    static void SetFlags(QSqlDatabase db, const QStringList& codes, const QString& flag);
    static void SetFlag(QSqlDatabase db, const QString& code, const QString& flag) { SetFlags(db, {code}, flag); }
};
