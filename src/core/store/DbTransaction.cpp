/*
 * Counts open transactions per connection name in a static hash. The first one on a connection
 * issues the begin and is the only one that commits or rolls back. Nested ones just raise and
 * lower the count, so an inner commit does nothing on the server.
 */
#include "DbTransaction.h"

#include "Database.h"
#include "DbError.h"
#include "SqlDialect.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Open transactions per connection name (all on the GUI thread).
QHash<QString, int>& depths() {
    static QHash<QString, int> depth;
    return depth;
}

} // namespace

DbTransaction::DbTransaction(QSqlDatabase db) : m_db(std::move(db)) {
    // operator[] creates a zero entry for a new connection name.
    int& depth = depths()[m_db.connectionName()];
    if (depth == 0) {
        // Through the data module: a shared database's lost connection is opened again here.
        Database::run(m_db, SqlDialect::beginWrite(m_db));
        m_outer = true;
    }
    ++depth;
    m_open = true;
}

// Without commit(), the count is lowered. ROLLBACK is issued only by the outer transaction, when
// the count reaches zero; its result is not checked. An uncommitted inner transaction rolls
// nothing back itself.
DbTransaction::~DbTransaction() {
    if (!m_open)
        return;
    if (--depths()[m_db.connectionName()] == 0 && m_outer) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

// If COMMIT fails, the throw comes before the count is lowered and m_open stays true. The
// destructor then lowers the count to zero and sends ROLLBACK.
void DbTransaction::commit() {
    if (!m_open)
        return;
    int& depth = depths()[m_db.connectionName()];
    if (m_outer) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            if (Database::connectionLost(m_db, q.lastError()))
                throw LostConnection(
                    QStringLiteral("与数据库服务器的连接在保存时中断，无法确认这一步是否已经保存。"
                                   "请在服务器恢复后查看。\n（%1）")
                        .arg(q.lastError().text().trimmed()));
            throw dbError(q.lastError());
        }
    }
    --depth;
    m_open = false;
}

// value() returns 0 for an unknown name without adding an entry.
bool DbTransaction::active(const QSqlDatabase& db) {
    return depths().value(db.connectionName()) > 0;
}
