#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QTimer>

#include <optional>

// What a desk learns of the changes other desks make to the rooms and stays.
// On the server the desk listens on the channel the schema's triggers notify
// and hears of another session's commit at once; on the embedded file it asks
// the file, when it looks, whether another connection committed.
class OtherDesks : public QObject {
    Q_OBJECT
public:
    static constexpr auto Channel = "tarvane_rooms";
    // How long a first notification waits for the rest of its burst.
    static constexpr int GatherMs = 150;

    // Listens on db's connection (by its name, so that it follows a reopen).
    explicit OtherDesks(const QSqlDatabase &db, QObject *parent = nullptr);

    // The embedded file: true when another connection committed since the
    // last look (the first look compares with construction). Always false on
    // the server, which reports through changed().
    bool committedSinceLastLook();

public Q_SLOTS:
    // The connection was opened again: listens anew and reports one change,
    // since what happened meanwhile went unheard.
    void connectionReopened();

Q_SIGNALS:
    // The server told of another session's change; once per burst, from the
    // event loop.
    void changed();

private:
    QSqlDatabase database() const;
    void listen();
    void notified(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);
    std::optional<qint64> dataVersion() const;

    QString m_connectionName;
    QTimer m_gather;
    QMetaObject::Connection m_driverConnection;
    std::optional<qint64> m_dataVersion;
};
