/*
 * Nests write transactions per connection through a per-thread map keyed by connection name. The
 * first guard opened on a connection issues BEGIN and becomes the outermost; later guards only
 * raise the depth. An inner commit gives its depth back, while an inner rollback dooms the
 * transaction. The outermost commit checks the doom and any refusal noted through noteRefusal
 * before sending COMMIT, and rolls back and throws if either is set.
 */
#include "store/WriteTransaction.h"

#include "store/DbError.h"
#include "store/ServerSession.h"
#include "store/Sql.h"

#include <QHash>
#include <QSqlQuery>

namespace {
// Shared by all guards nested on one connection; depth counts the guards still open.
struct OpenState {
    int depth = 0;
    bool doomed = false;
    bool refusedOnServer = false; // the server aborted the transaction
    // Lets noteRefusal find the open states of the connection whose statement failed.
    const QSqlDriver *driver = nullptr;
};
// Keyed by connection name: one user-interface thread plus test threads that
// each use their own connection.
QHash<QString, OpenState> &openStates()
{
    // Each thread sees only its own map.
    thread_local QHash<QString, OpenState> states;
    return states;
}
} // namespace

WriteTransaction::WriteTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    OpenState &state = openStates()[m_db.connectionName()];
    // If BEGIN throws, depth stays 0 and no guard counts as open.
    if (state.depth == 0) {
        Sql::execDirect(m_db, Sql::isSqlite(m_db) ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        // Reset, so a doom or refusal left from an earlier transaction does not carry over.
        state.doomed = false;
        state.refusedOnServer = false;
        state.driver = m_db.driver();
        m_outermost = true;
    }
    ++state.depth;
}

WriteTransaction::~WriteTransaction()
{
    if (!m_done)
        rollback();
}

bool WriteTransaction::isActive(const QSqlDatabase &db)
{
    const auto it = openStates().constFind(db.connectionName());
    return it != openStates().constEnd() && it->depth > 0;
}

void WriteTransaction::noteRefusal(const QSqlDriver *driver)
{
    // Only the driver is known when a statement is refused, so every open transaction on that
    // driver is marked.
    for (OpenState &state : openStates()) {
        if (state.depth > 0 && state.driver == driver)
            state.refusedOnServer = true;
    }
}

void WriteTransaction::commit()
{
    if (m_done)
        return;
    OpenState &state = openStates()[m_db.connectionName()];
    // An inner commit only gives its depth back; the outermost guard decides.
    if (!m_outermost) {
        m_done = true;
        --state.depth;
        return;
    }
    if (state.doomed) {
        rollback();
        throw DbError(QStringLiteral("The transaction was rolled back by a failed inner operation."));
    }
    // The server answers COMMIT of a transaction that a refused statement
    // aborted with a silent rollback: that is an error here.
    if (state.refusedOnServer || ServerSession::transactionAborted(m_db)) {
        rollback();
        throw DbError(QStringLiteral("current transaction is aborted, commands ignored until end of transaction block"),
            QStringLiteral("25P02"));
    }
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("COMMIT"))) {
        // The error is taken before ROLLBACK runs on the same connection.
        const DbError error = DbError::fromQuery(query);
        rollback();
        throw error;
    }
    m_done = true;
    state.depth = 0;
}

void WriteTransaction::rollback() noexcept
{
    m_done = true;
    OpenState &state = openStates()[m_db.connectionName()];
    if (!m_outermost) {
        // For example, outer at depth 1 and inner at depth 2: an inner guard left uncommitted
        // drops depth to 1, and the outer commit then rolls back and throws.
        state.doomed = true;
        --state.depth;
        return;
    }
    state.depth = 0;
    state.doomed = false;
    QSqlQuery query(m_db);
    // The result is ignored, since rollback must not throw.
    query.exec(QStringLiteral("ROLLBACK"));
}
