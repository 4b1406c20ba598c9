/*
 * Runs one card issue inside a single write transaction that the constructor opens. The same
 * constructor reads the card number under a lock, and each of the three factories picks which
 * counter it reads, if any. Callers then fill the card, write it, and call recordCard, then
 * alsoRecord for their own statements, and commit last. After recordCard has set the written
 * number, any DbError thrown through alsoRecord, including one from commit, is rethrown as
 * notRecorded carrying that number.
 */
#include "lock/CardIssue.h"

#include "lock/CardOperations.h"
#include "lock/Identifiers.h"
#include "store/CardCounters.h"
#include "store/DbError.h"
#include "store/Sql.h"

#include <algorithm>

CardIssue CardIssue::forRoom(const QString &roomStr, const QSqlDatabase &db)
{
    return CardIssue(Counter::Room, roomStr, 0, db);
}

CardIssue CardIssue::forCounter(int code, const QSqlDatabase &db)
{
    return CardIssue(Counter::Code, QString(), code, db);
}

CardIssue CardIssue::withoutCounter(const QSqlDatabase &db)
{
    return CardIssue(Counter::None, QString(), 0, db);
}

// The members are initialised in declaration order, so the transaction exists before the body
// reads the counter under its lock.
CardIssue::CardIssue(Counter counter, const QString &roomStr, int code, const QSqlDatabase &db)
    : m_db(db)
    , m_counter(counter)
    , m_roomStr(roomStr)
    , m_code(code)
    , m_transaction(std::make_unique<WriteTransaction>(db))
{
    readCounterLocked();
}

CardIssue::~CardIssue() = default;

void CardIssue::readCounterLocked()
{
    if (m_counter == Counter::None)
        return;
    if (!Sql::isPostgres(m_db)) {
        // BEGIN IMMEDIATE already holds the file's write lock.
        m_cardNo = m_counter == Counter::Room ? ReadRoomCardSn(m_roomStr, m_db) : ReadTypeCardSn(m_code, m_db);
        return;
    }
    // The server advances the counter as it reads it, in one statement: the
    // row stays locked to this desk until the issue ends, and a card that is
    // not written rolls the advance back with everything else.
    const qint64 count
        = m_counter == Counter::Room ? CardCounters::takeRoom(m_db, m_roomStr) : CardCounters::takeCode(m_db, m_code);
    m_cardNo = CardNumberFromCount(count);
    // This marks that recordCard must not advance the counter again.
    m_advanced = true;
}

void CardIssue::fillCardNo(TCardData &card) const
{
    std::copy(m_cardNo.begin(), m_cardNo.end(), card.CardNo);
}

void CardIssue::recordCard(const TCardData &card, const QString &holder, const QString &explanation)
{
    // This check comes before the number is set, so a second call throws a plain DbError and not a
    // notRecorded one.
    if (m_recorded)
        throw DbError(QStringLiteral("The card of this issue was already recorded."));
    // The number is set before the statements run, so that a failed advance or journal insert is
    // reported as a card written but not recorded.
    m_writtenCardNo = CardNoText(card.CardNo);
    alsoRecord([&] {
        // When the counter already moved on at read time (PostgreSQL), it is switched to None here
        // so that it advances only once.
        switch (m_advanced ? Counter::None : m_counter) {
        case Counter::Room:
            CardCounters::advanceRoom(m_db, m_roomStr);
            break;
        case Counter::Code:
            CardCounters::advanceCode(m_db, m_code);
            break;
        case Counter::None:
            break;
        }
        WriteCardJournal(card, holder, explanation, m_db);
    });
    // The flag is set only after the statements succeed. If they throw, it stays false.
    m_recorded = true;
}

void CardIssue::alsoRecord(const std::function<void()> &statements)
{
    try {
        statements();
    } catch (const DbError &error) {
        // Before recordCard has run, errors pass through unchanged, because no card is known to be
        // written yet.
        if (m_writtenCardNo.isEmpty())
            throw;
        throw notRecorded(m_writtenCardNo, error);
    }
}

void CardIssue::commit()
{
    // Routing commit through alsoRecord means a failed commit after the write also names the card
    // to cancel.
    alsoRecord([this] { m_transaction->commit(); });
}

DbError CardIssue::notRecorded(const QString &cardNo, const DbError &cause)
{
    return DbError(
        QStringLiteral("卡已写入，但未能记录到数据库（卡号 %1），请注销此卡后重新发卡。\n%2").arg(cardNo, cause.text()),
        cause.nativeCode());
}
