#pragma once

#include <QSqlDatabase>

// Writes that belong together: everything since construction is rolled back unless
// Commit() was reached. A transaction opened while another is open on the same
// connection joins it: only the outermost one commits, so routines that are one
// transaction on their own can be parts of a larger one (marks and history of a print).
// The write lock is taken at the start (waiting for another program's write to finish),
// so a transaction never fails half-way because another program wrote first.
class DbTransaction {
public:
    explicit DbTransaction(QSqlDatabase db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    void commit();
    // Whether a transaction is open on that connection.
    static bool active(const QSqlDatabase& db);

private:
    QSqlDatabase m_db;
    bool m_outer = false;
    bool m_open = false;
};
