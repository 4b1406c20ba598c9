/*
 * Holds the program's one named connection and the table models, data sources and shared query
 * built on it. All of these are created lazily on first request and owned by a Tables record
 * inside the Tdm singleton. DataSource wraps a manual-submit table model in an
 * Inactive/Browse/Edit/Insert state machine, so a window edits one row at a time and stores or
 * drops it with post or cancel. When a server connection is found lost, reopenIfLost drops the
 * cached statements, clears each model while remembering its table and column captions, then
 * reopens and reconfigures the connection and restores the models in place, so windows keep their
 * pointers.
 */
#include "store/DataModule.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Districts.h"
#include "store/Rooms.h"
#include "store/ServerSession.h"
#include "store/Sql.h"
#include "store/StoredText.h"
#include "store/WriteTransaction.h"

#include <QHash>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <stdexcept>

namespace {

// The data module registered by the constructor; dm() and reopenLostConnection reach it here, and
// the destructor clears it only if it still points at that object.
Tdm *s_instance = nullptr;

// Reads every row of a table object, so that no SQLite statement stays open
// and pins an old snapshot of the file.
void fetchAll(QSqlTableModel *model)
{
    // The model fetches in batches; the loop ends only when canFetchMore reports that the last row
    // is read.
    while (model->canFetchMore())
        model->fetchMore();
}

void selectAll(QSqlTableModel *model)
{
    // A failed select becomes a DbError carrying the model's error; fetchAll runs only after a
    // successful select.
    if (!model->select())
        throw DbError(model->lastError());
    fetchAll(model);
}

// A room type needs a title before it is stored.
class RoomTypeDataSource : public DataSource {
public:
    using DataSource::DataSource;

protected:
    QString beforePost(int row) override
    {
        // Refuses a null or empty Title; the returned text reaches the operator through refused().
        const int column = model()->fieldIndex(QStringLiteral("Title"));
        const QVariant title = model()->data(model()->index(row, column));
        if (title.isNull() || title.toString().isEmpty())
            return QStringLiteral("请输入房号！");
        return {};
    }
};

} // namespace

DataSource::DataSource(QSqlTableModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
}

void DataSource::open()
{
    // Opening twice does nothing: only an Inactive source selects, and the first row becomes
    // current, or -1 for an empty table.
    if (m_state != Inactive)
        return;
    selectAll(m_model);
    m_row = m_model->rowCount() > 0 ? 0 : -1;
    setState(Browse);
}

void DataSource::edit(int row)
{
    open();
    // Editing the row already being edited keeps its changes; moving to another row first drops
    // the pending changes with cancel.
    if (m_state == Insert || m_state == Edit) {
        if (row == m_row)
            return;
        cancel();
    }
    m_row = row;
    setState(Edit);
}

void DataSource::append()
{
    open();
    if (m_state == Insert || m_state == Edit)
        cancel();
    const int row = m_model->rowCount();
    // The new row lives only in the model's cache until post submits it.
    if (!m_model->insertRow(row))
        throw DbError(m_model->lastError());
    m_row = row;
    setState(Insert);
}

bool DataSource::post()
{
    if (m_state != Edit && m_state != Insert)
        return true;
    // A non-empty refusal leaves the model unsubmitted and the source in Edit or Insert.
    if (const QString refusal = beforePost(m_row); !refusal.isEmpty()) {
        Q_EMIT refused(refusal);
        return false;
    }
    // A refused row stays cached in its state, so the operator can put it right or cancel.
    if (!m_model->submitAll())
        throw DbError(m_model->lastError());
    // submitAll reselects the table on success; reading it whole and clamping keeps the current
    // row inside the new row count, or -1 when the table is empty.
    fetchAll(m_model);
    m_row = qMin(m_row, m_model->rowCount() - 1);
    setState(Browse);
    return true;
}

void DataSource::cancel()
{
    if (m_state != Edit && m_state != Insert)
        return;
    // revertAll drops every cached change, an appended row included, so the row count can shrink:
    // appending row 3 to a table of 3 rows and then cancelling clamps the current row back to 2.
    m_model->revertAll();
    m_row = qMin(m_row, m_model->rowCount() - 1);
    setState(Browse);
}

QString DataSource::beforePost(int)
{
    return {};
}

void DataSource::setState(State state)
{
    // stateChanged is emitted only when the state really changes.
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

struct Tdm::Tables {
    explicit Tables(Tdm *owner)
        : owner(owner)
    {
    }

    // On the server, names are folded to lower case; the table object must
    // name its table so, as it quotes the name.
    QSqlTableModel *make(const QString &table, bool select)
    {
        const QSqlDatabase db = owner->conn();
        auto *model = new StoredText::TableModel(owner, db);
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setTable(Sql::isPostgres(db) ? table.toLower() : table);
        // An unknown table leaves either an error or an empty record; in both cases the half-made
        // model is deleted before throwing, so its slot stays null.
        if (model->lastError().isValid() || model->record().isEmpty()) {
            const DbError error = model->lastError().isValid()
                ? DbError(model->lastError())
                : DbError(QStringLiteral("The table %1 cannot be opened: %2").arg(table, db.lastError().text()));
            delete model;
            throw error;
        }
        if (select) {
            try {
                selectAll(model);
            } catch (...) {
                delete model;
                throw;
            }
        }
        return model;
    }

    QSqlTableModel *table(QSqlTableModel *&slot, const QString &name, bool select)
    {
        // The first call makes the model and stores it in its slot; later calls return that same
        // object.
        if (!slot)
            slot = make(name, select);
        return slot;
    }

    QList<QSqlTableModel *> made() const
    {
        QList<QSqlTableModel *> list;
        for (QSqlTableModel *model :
            { operatorModel, roomTypeModel, roomStateModel, groupsModel, makeCardRecordModel }) {
            if (model)
                list << model;
        }
        return list;
    }

    // Before the lost session closes: unsaved edits are dropped and each
    // object lets go of its statements, which named that session's. Its
    // table and the captions a window gave the columns are kept (from the
    // first try, when opening again fails).
    void forgetSession()
    {
        for (DataSource *source : { operatorDs, roomTypeDs }) {
            if (source)
                source->cancel();
        }
        for (QSqlTableModel *model : made()) {
            // When an earlier reopen failed, the model is already cleared and knows neither its
            // table nor its captions, so the entry captured the first time is kept rather than
            // overwritten.
            if (!kept.contains(model)) {
                Kept &what = kept[model];
                what.table = model->tableName();
                for (int column = 0; column < model->columnCount(); ++column)
                    what.headers << model->headerData(column, Qt::Horizontal);
            }
            model->clear();
        }
    }

    // On the new session: each object takes its table again and reads it
    // (the journal's only receives rows).
    void renewSession()
    {
        for (QSqlTableModel *model : made()) {
            // take removes the entry, so the hash is empty again once every model is restored.
            const Kept what = kept.take(model);
            model->setTable(what.table);
            // Captions are restored only for the columns the table still has.
            for (int column = 0; column < what.headers.size() && column < model->columnCount(); ++column)
                model->setHeaderData(column, Qt::Horizontal, what.headers.at(column));
            if (model != makeCardRecordModel) {
                (void)model->select();
                fetchAll(model);
            }
        }
    }

    ~Tables()
    {
        // The data sources are deleted before the models they point at.
        delete operatorDs;
        delete roomTypeDs;
        delete operatorModel;
        delete roomTypeModel;
        delete roomStateModel;
        delete groupsModel;
        delete makeCardRecordModel;
    }

    Tdm *owner;
    QSqlTableModel *operatorModel = nullptr;
    QSqlTableModel *roomTypeModel = nullptr;
    QSqlTableModel *roomStateModel = nullptr;
    QSqlTableModel *groupsModel = nullptr;
    QSqlTableModel *makeCardRecordModel = nullptr;
    DataSource *operatorDs = nullptr;
    DataSource *roomTypeDs = nullptr;
    struct Kept {
        QString table;
        QVariantList headers;
    };
    QHash<QSqlTableModel *, Kept> kept; // while the connection is lost
};

Tdm::Tdm()
    : m_tables(std::make_unique<Tables>(this))
{
    setObjectName(QStringLiteral("dm"));
    // The newest data module becomes the one that dm() returns.
    s_instance = this;
}

Tdm::~Tdm()
{
    // The models and the shared query go before the connection is removed, so that none of them
    // still uses it.
    m_tables.reset();
    m_otherQuery.reset();
    if (s_instance == this)
        s_instance = nullptr;
    const QString name = QString::fromLatin1(ConnectionName);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        Sql::forgetStatements(db);
        db.close();
        // The local handle is emptied before removeDatabase, so that no copy of the connection is
        // left in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase Tdm::conn() const
{
    // false looks the connection up without opening it.
    return QSqlDatabase::database(QString::fromLatin1(ConnectionName), false);
}

QSqlQuery &Tdm::other_adoq()
{
    // Each user replaces the statement: the last one's rows are let go here,
    // so an unread rest never pins an old snapshot.
    if (!m_otherQuery)
        m_otherQuery = std::make_unique<QSqlQuery>(conn());
    m_otherQuery->finish();
    return *m_otherQuery;
}

QSqlTableModel *Tdm::Operator_ado()
{
    return m_tables->table(m_tables->operatorModel, QStringLiteral("Operator"), true);
}

QSqlTableModel *Tdm::RoomType_ado()
{
    return m_tables->table(m_tables->roomTypeModel, QStringLiteral("RoomType"), true);
}

QSqlTableModel *Tdm::RoomState_ado()
{
    return m_tables->table(m_tables->roomStateModel, QStringLiteral("RoomStateType"), true);
}

QSqlTableModel *Tdm::Groups_ado()
{
    return m_tables->table(m_tables->groupsModel, QStringLiteral("Groups"), true);
}

QSqlTableModel *Tdm::MakeCardRecord_ado()
{
    // The journal only receives rows through it; it is never read whole.
    return m_tables->table(m_tables->makeCardRecordModel, QStringLiteral("MakeCardRecord"), false);
}

DataSource *Tdm::Operator_Ds()
{
    if (!m_tables->operatorDs) {
        // Asking for the model creates and selects it first; the source is then opened, with row 0
        // current when the table has rows.
        m_tables->operatorDs = new DataSource(Operator_ado(), this);
        m_tables->operatorDs->setObjectName(QStringLiteral("Operator_Ds"));
        m_tables->operatorDs->open();
    }
    return m_tables->operatorDs;
}

DataSource *Tdm::RoomType_Ds()
{
    if (!m_tables->roomTypeDs) {
        m_tables->roomTypeDs = new RoomTypeDataSource(RoomType_ado(), this);
        m_tables->roomTypeDs->setObjectName(QStringLiteral("RoomType_Ds"));
        m_tables->roomTypeDs->open();
    }
    return m_tables->roomTypeDs;
}

QStringList Tdm::GetDataTypeItems(int kind)
{
    switch (kind) {
    case 4:
        return Rooms::buildings(conn());
    case 5:
        return Rooms::floors(conn());
    case 6:
        return Districts::numbers(conn());
    default:
        // Any kind other than 4, 5 or 6 throws std::invalid_argument naming the kind.
        throw std::invalid_argument("GetDataTypeItems: unknown list kind " + std::to_string(kind));
    }
}

void Tdm::notifyConnectionReopened()
{
    // Unlike reopenIfLost, this replaces the whole Tables record: every model and data source
    // handed out before is deleted, and the next request makes new ones.
    m_tables = std::make_unique<Tables>(this);
    m_otherQuery.reset();
    m_connectionLost = false;
    Q_EMIT connectionReopened();
}

bool Tdm::reopenIfLost()
{
    QSqlDatabase db = conn();
    // Only a PostgreSQL connection outside a write transaction is checked; any other connection
    // returns true untouched.
    if (!Sql::isPostgres(db) || WriteTransaction::isActive(db))
        return true;
    // m_connectionLost remembers a loss across failed attempts, so the next call reopens again
    // without probing the server first.
    if (!m_connectionLost) {
        if (!ServerSession::connectionLost(db))
            return true;
        m_connectionLost = true;
    }
    // Statements and models let go of the old session before the connection closes.
    Sql::forgetStatements(db);
    m_otherQuery.reset();
    m_tables->forgetSession();
    db.close();
    if (!db.open())
        return false;
    try {
        configureConnection(db);
    } catch (const DbError &) {
        // Lost again at once: tried anew by the next operation.
        db.close();
        return false;
    }
    m_connectionLost = false;
    // Models are restored only once the connection is open and configured.
    m_tables->renewSession();
    Q_EMIT connectionReopened();
    return true;
}

void reopenLostConnection()
{
    // Without a data module there is nothing to reopen, and the result is dropped.
    if (s_instance)
        s_instance->reopenIfLost();
}

Tdm &dm()
{
    // Called before any Tdm exists, it throws std::logic_error instead of returning a null
    // reference.
    if (!s_instance)
        throw std::logic_error("the data module has not been created");
    return *s_instance;
}
