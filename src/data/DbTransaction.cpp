/*
 * Scope guard for a database transaction: construction begins it or throws AppError, Commit ends
 * it, and destruction before a successful Commit rolls it back.
 */
#include "DbTransaction.h"

#include "AppError.h"

#include <QSqlError>

DbTransaction::DbTransaction(QSqlDatabase db) : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw AppError(QStringLiteral("数据库错误：%1").arg(m_db.lastError().text()));
    m_open = true;
}

DbTransaction::~DbTransaction()
{
    if (m_open)
        m_db.rollback();
}

void DbTransaction::Commit()
{
    if (!m_db.commit())
        throw AppError(QStringLiteral("数据库错误：%1").arg(m_db.lastError().text()));
    m_open = false;
}
