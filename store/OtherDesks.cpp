#include "store/OtherDesks.h"

#include "store/DbError.h"
#include "store/ServerSession.h"
#include "store/Sql.h"

#include <QSqlQuery>

OtherDesks::OtherDesks(const QSqlDatabase &db, QObject *parent)
    : QObject(parent)
    , m_connectionName(db.connectionName())
{
    // Single-shot, and notified() never restarts it, so the first notification of a burst fixes
    // when changed() fires, GatherMs later.
    m_gather.setSingleShot(true);
    m_gather.setInterval(GatherMs);
    connect(&m_gather, &QTimer::timeout, this, &OtherDesks::changed);
    listen();
    m_dataVersion = dataVersion();
}

QSqlDatabase OtherDesks::database() const
{
    // False keeps the lookup from opening a closed connection; a closed or removed one makes
    // listen() and dataVersion() do nothing.
    return QSqlDatabase::database(m_connectionName, false);
}

void OtherDesks::listen()
{
    const QSqlDatabase db = database();
    if (!Sql::isPostgres(db) || !db.isOpen())
        return;
    QSqlDriver *driver = db.driver();
    // Drops the earlier driver connection so a second listen() does not deliver each notification
    // to notified() twice.
    disconnect(m_driverConnection);
    m_driverConnection = connect(driver, &QSqlDriver::notification, this, &OtherDesks::notified);
    // A closed session forgets what it listened to; an open one keeps it.
    const QString channel = QString::fromLatin1(Channel);
    if (!driver->subscribedToNotifications().contains(channel))
        driver->subscribeToNotification(channel);
}

void OtherDesks::notified(const QString &name, QSqlDriver::NotificationSource, const QVariant &payload)
{
    if (name != QLatin1String(Channel))
        return;
    // The payload is the writing session's process id: the desk's own
    // changes are on its board already.
    const int ownSession = ServerSession::identity(database()).backendPid;
    // A backend pid of 0 means the own session is unknown, so then every notification counts.
    if (ownSession != 0 && payload.toString() == QString::number(ownSession))
        return;
    if (!m_gather.isActive())
        m_gather.start();
}

void OtherDesks::connectionReopened()
{
    listen();
    // Rebased so the first committedSinceLastLook() after a reopen compares with the new
    // connection's counter.
    m_dataVersion = dataVersion();
    if (Sql::isPostgres(database()))
        m_gather.start();
}

bool OtherDesks::committedSinceLastLook()
{
    const std::optional<qint64> version = dataVersion();
    // Without a version (server, closed file, failed query) the stored one is kept, so the next
    // successful look still compares with it.
    if (!version)
        return false;
    // False when no version was stored before, such as after a failed read at construction.
    const bool changed = m_dataVersion && *version != *m_dataVersion;
    m_dataVersion = version;
    return changed;
}

std::optional<qint64> OtherDesks::dataVersion() const
{
    const QSqlDatabase db = database();
    if (!Sql::isSqlite(db) || !db.isOpen())
        return std::nullopt;
    try {
        QSqlQuery query = Sql::exec(db, QStringLiteral("PRAGMA data_version"));
        if (query.next())
            return query.value(0).toLongLong();
    } catch (const DbError &) {
        // Asked again at the next look.
    }
    return std::nullopt;
}
