#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

class QSqlTableModel;

// A table model's data source: the state of the row being edited, as the
// windows that append and edit rows through table objects see it.
class DataSource : public QObject {
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };
    Q_ENUM(State)

    DataSource(QSqlTableModel *model, QObject *parent = nullptr);

    QSqlTableModel *model() const { return m_model; }
    State state() const { return m_state; }
    int currentRow() const { return m_row; }

    void open(); // selects the table when not yet open; Browse
    void edit(int row);
    void append(); // a new row at the end, current, Insert
    // Stores the current row. False (and the row stays in its state) when the
    // before-post check refuses it, after refused(); throws DbError when the
    // database does.
    bool post();
    void cancel();

Q_SIGNALS:
    void stateChanged(DataSource::State state);
    // The before-post check refused the current row; text tells the operator why.
    void refused(const QString &text);

protected:
    // Runs before a row is stored: empty lets it be stored, otherwise the
    // reason it may not.
    virtual QString beforePost(int row);
    void setState(State state);

private:
    QSqlTableModel *m_model;
    State m_state = Inactive;
    int m_row = -1;
};

// The data module: the one connection of the program and what hangs on it.
class Tdm : public QObject {
    Q_OBJECT
public:
    static constexpr auto ConnectionName = "conn";

    Tdm();
    ~Tdm() override;

    QSqlDatabase conn() const;
    // The shared query for one-off statements.
    QSqlQuery &other_adoq();

    // Table objects, opened (selected) on first use, manual submit.
    QSqlTableModel *Operator_ado();
    QSqlTableModel *RoomType_ado();
    QSqlTableModel *RoomState_ado();
    QSqlTableModel *Groups_ado();
    QSqlTableModel *MakeCardRecord_ado();
    DataSource *Operator_Ds();
    DataSource *RoomType_Ds();

    // Column 0 of the kind's statement (4 buildings, 5 floors, 6 districts),
    // in the database's order.
    QStringList GetDataTypeItems(int kind);

    // Called after the connection was closed and opened again (restore):
    // drops the table objects and the shared query, then emits connectionReopened().
    void notifyConnectionReopened();

    // Before an operation: a server connection found lost (a statement met
    // the loss, or the server's farewell waits unread) is opened again with
    // the same settings, and the table objects and the
    // statements kept for the session are made anew on it (the table objects
    // stay the same objects, emptied of unsaved edits). The statement that met
    // the loss is never run again. Nothing on SQLite, nothing while a write
    // transaction is open. False while the server stays away: the operation's
    // first statement then fails with the driver's text, and the next
    // operation tries again.
    bool reopenIfLost();

Q_SIGNALS:
    void connectionReopened();

private:
    struct Tables;
    std::unique_ptr<Tables> m_tables;
    std::unique_ptr<QSqlQuery> m_otherQuery;
    bool m_connectionLost = false;
};

// The data module of the run, created at start-up.
Tdm &dm();

// Tdm::reopenIfLost on the run's data module, when there is one.
void reopenLostConnection();
