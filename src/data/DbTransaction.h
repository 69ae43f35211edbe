#pragma once

#include <QSqlDatabase>

// Writes that belong together: everything since construction is rolled back unless
// Commit() was reached.
class DbTransaction {
public:
    explicit DbTransaction(QSqlDatabase db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    void Commit();

private:
    QSqlDatabase m_db;
    bool m_open = false;
};
