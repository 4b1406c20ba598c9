/*
 * Runs each data-module test once for every dialect Dialects names, after init has emptied five
 * tables in each dialect's database. open() builds a new Tdm and attaches the shared named
 * connection, either to the SQLite test file through configureConnection or through the test
 * server helper, then returns dm(). Tests drive the module's DataSource objects, table models and
 * list fills, then check what was stored with rows(), a raw count through dm().conn(). cleanup
 * drops the module; lostServerConnection also ends server sessions to exercise reopenIfLost.
 */
#include "tests/kit/Dialects.h"

#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/ServerSession.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/DataWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QtTest>

#include <memory>

// The data module on both dialects: table objects, their data sources and
// the list fill.
class tst_DataModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    // Feeds only the dialect column, so the same rows serve every per-dialect test.
    void roomTypeStates_data() { dialectRows(); }
    void roomTypeStates();
    void refusedRowIsKept_data() { dialectRows(); }
    void refusedRowIsKept();
    void tableObjects_data() { dialectRows(); }
    void tableObjects();
    void listItems_data();
    void listItems();
    void fillIsQuiet_data() { dialectRows(); }
    void fillIsQuiet();
    void tableObjectLetsGoOfItsRows();
    void lostServerConnection();

private:
    void dialectRows();
    Tdm &open(const QString &dialect);
    int rows(const QString &sql);

    std::unique_ptr<Dialects> m_dialects;
    // A new module per test from open(); cleanup releases it.
    std::unique_ptr<Tdm> m_dm;
};

void tst_DataModule::initTestCase()
{
    m_dialects = std::make_unique<Dialects>();
}

void tst_DataModule::cleanupTestCase()
{
    m_dialects.reset();
}

void tst_DataModule::init()
{
    for (const QString &dialect : m_dialects->names()) {
        const QSqlDatabase db = m_dialects->db(dialect);
        // RoomState is not in this list, so its seed rows stay for tableObjects to count.
        for (const char *table : { "RoomType", "RoomInfo", "District", "Operator", "MakeCardRecord" })
            Sql::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(table));
    }
}

void tst_DataModule::cleanup()
{
    m_dm.reset();
}

void tst_DataModule::dialectRows()
{
    QTest::addColumn<QString>("dialect");
    for (const QString &dialect : m_dialects->names())
        QTest::newRow(qPrintable(dialect)) << dialect;
}

Tdm &tst_DataModule::open(const QString &dialect)
{
    m_dm = std::make_unique<Tdm>();
    const QString name = QString::fromLatin1(Tdm::ConnectionName);
    if (dialect == QLatin1String("sqlite")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_dialects->sqlitePath());
        if (!db.open())
            qFatal("cannot open the test database");
        configureConnection(db);
    } else {
        m_dialects->server()->open(name);
    }
    // Callers use the returned module; rows() also goes through dm().conn().
    return dm();
}

int tst_DataModule::rows(const QString &sql)
{
    QSqlQuery query = Sql::exec(dm().conn(), sql);
    // -1 marks a query that returned no row, so it never passes as a count of 0.
    return query.next() ? query.value(0).toInt() : -1;
}

void tst_DataModule::roomTypeStates()
{
    QFETCH(QString, dialect);
    DataSource *ds = open(dialect).RoomType_Ds();
    QSqlTableModel *model = ds->model();
    QCOMPARE(model, dm().RoomType_ado());
    QCOMPARE(ds->state(), DataSource::Browse);
    // Collects every state change from here on, for the sequence checked at the end of the test.
    QSignalSpy states(ds, &DataSource::stateChanged);
    const int title = model->fieldIndex(QStringLiteral("Title"));
    const int size = model->fieldIndex(QStringLiteral("Size"));

    ScriptedPrompts prompts;
    QWidget window;
    // Ties the source's refusals to a window, which is what makes a refused post show the box
    // counted below.
    showRefusals(ds, &window);
    ds->append();
    QCOMPARE(ds->state(), DataSource::Insert);
    model->setData(model->index(ds->currentRow(), size), 2);
    // No title: refused with one box, the row stays as typed.
    prompts.answerOk();
    QVERIFY(!ds->post());
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.last().text, QStringLiteral("请输入房号！"));
    QCOMPARE(prompts.last().title, QString());
    QCOMPARE(prompts.last().icon, QMessageBox::Critical);
    QCOMPARE(ds->state(), DataSource::Insert);
    QCOMPARE(model->data(model->index(ds->currentRow(), size)).toInt(), 2);
    // The refused post wrote nothing to the table.
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM RoomType")), 0);

    model->setData(model->index(ds->currentRow(), title), QStringLiteral("标准间"));
    QVERIFY(ds->post());
    QCOMPARE(ds->state(), DataSource::Browse);
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM RoomType WHERE Title = '标准间' AND Size = 2")), 1);

    // An emptied title in an edit is refused too; cancel brings the stored one back.
    ds->edit(0);
    QCOMPARE(ds->state(), DataSource::Edit);
    model->setData(model->index(0, title), QString());
    prompts.answerOk();
    QVERIFY(!ds->post());
    QCOMPARE(prompts.asked.size(), 2);
    QCOMPARE(ds->state(), DataSource::Edit);
    ds->cancel();
    QCOMPARE(ds->state(), DataSource::Browse);
    // cancel restores the stored title over the emptied one typed in the model.
    QCOMPARE(model->data(model->index(0, title)).toString(), QStringLiteral("标准间"));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM RoomType WHERE Title = '标准间'")), 1);

    QList<DataSource::State> seen;
    for (const QList<QVariant> &args : std::as_const(states))
        seen << args.at(0).value<DataSource::State>();
    // Refused posts change no state, so the two refusals add nothing between the four transitions.
    QCOMPARE(seen,
        (QList<DataSource::State> { DataSource::Insert, DataSource::Browse, DataSource::Edit, DataSource::Browse }));
}

// The database refuses a row (a login name taken): the error reaches the
// caller and the typed row is still there to put right.
void tst_DataModule::refusedRowIsKept()
{
    QFETCH(QString, dialect);
    Sql::exec(m_dialects->db(dialect), QStringLiteral("INSERT INTO Operator (Staffer) VALUES ('Admin')"));
    DataSource *ds = open(dialect).Operator_Ds();
    QSqlTableModel *model = ds->model();
    ds->append();
    const int row = ds->currentRow();
    // Differs from the stored 'Admin' only in case, so both dialects must treat login names as
    // equal regardless of case.
    model->setData(model->index(row, model->fieldIndex(QStringLiteral("Staffer"))), QStringLiteral("admin"));
    model->setData(model->index(row, model->fieldIndex(QStringLiteral("StafferName"))), QStringLiteral("王"));
    try {
        // A refusal by the database throws instead of returning false the way a missing title
        // does.
        ds->post();
        QFAIL("a second admin was stored");
    } catch (const DbError &error) {
        QVERIFY2(error.isUniqueViolation(), qPrintable(error.text()));
    }
    // The exception leaves the source in Insert with the typed values, so only the name needs
    // fixing before the next post.
    QCOMPARE(ds->state(), DataSource::Insert);
    model->setData(model->index(row, model->fieldIndex(QStringLiteral("Staffer"))), QStringLiteral("wang"));
    QVERIFY(ds->post());
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM Operator WHERE Staffer = 'wang' AND StafferName = '王'")), 1);
}

void tst_DataModule::tableObjects()
{
    QFETCH(QString, dialect);
    Tdm &data = open(dialect);
    // RoomState keeps its seed rows because init never empties it; Groups has none.
    QCOMPARE(data.RoomState_ado()->rowCount(), 2);
    QCOMPARE(data.Groups_ado()->rowCount(), 0);
    QCOMPARE(data.Operator_ado()->record().count(), 22);
    // Columns by the names the windows use, whatever case the server keeps.
    QSqlTableModel *journal = data.MakeCardRecord_ado();
    QSqlRecord row = journal->record();
    row.setValue(QStringLiteral("CardType"), 10);
    row.setValue(QStringLiteral("Rom"), QStringLiteral("0A000001"));
    row.setValue(QStringLiteral("Holder"), QStringLiteral("李"));
    // RecID and InputTime are left out of the INSERT so the database fills them; the count below
    // requires InputTime to be set.
    row.setGenerated(QStringLiteral("RecID"), false);
    row.setGenerated(QStringLiteral("InputTime"), false);
    QVERIFY2(journal->insertRecord(-1, row), qPrintable(journal->lastError().text()));
    QVERIFY2(journal->submitAll(), qPrintable(journal->lastError().text()));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM MakeCardRecord WHERE CardType = 10 AND Rom = '0A000001' "
                                 "AND Holder = '李' AND InputTime IS NOT NULL")),
        1);
}

void tst_DataModule::listItems_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    for (const QString &dialect : m_dialects->names()) {
        QTest::newRow(qPrintable(dialect + ": no rooms")) << dialect << 4 << QStringList();
        QTest::newRow(qPrintable(dialect + ": buildings")) << dialect << -4 << QStringList { "1", "2" };
        // The seeded rooms sit on floors 1, 1, 3 and 12, so the repeated 1 appears once: the fill
        // lists distinct values.
        QTest::newRow(qPrintable(dialect + ": floors")) << dialect << -5 << QStringList { "1", "3", "12" };
        QTest::newRow(qPrintable(dialect + ": districts")) << dialect << -6 << QStringList { "7", "9" };
    }
}

// A negative kind: the same list with rooms and districts stored.
void tst_DataModule::listItems()
{
    QFETCH(QString, dialect);
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    Tdm &data = open(dialect);
    // Positive kinds run on empty tables; rooms 101 and 102 share building 1 and floor 1 to test
    // duplicates.
    if (kind < 0) {
        for (const QVariantList &room :
            QList<QVariantList> { { "101", 1, 1 }, { "102", 1, 1 }, { "2301", 2, 3 }, { "1201", 1, 12 } })
            Sql::exec(data.conn(),
                QStringLiteral("INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber) VALUES (?, ?, ?, 1)"), room);
        Sql::exec(data.conn(), QStringLiteral("INSERT INTO District (DistrictNumber) VALUES (9), (7)"));
    }
    QStringList items = data.GetDataTypeItems(qAbs(kind));
    // Sorted numerically because the fill's order is not checked, and numerically so that 12
    // follows 3.
    std::sort(items.begin(), items.end(), [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    QCOMPARE(items, expected);
}

// Filling a list runs no change handler and leaves nothing chosen; a failed
// fill leaves the list as it was and its signals working.
void tst_DataModule::fillIsQuiet()
{
    QFETCH(QString, dialect);
    Tdm &data = open(dialect);
    Sql::exec(data.conn(), QStringLiteral("INSERT INTO District (DistrictNumber) VALUES (5), (6)"));
    QComboBox list;
    list.addItems({ "old", "older" });
    list.setCurrentIndex(1);
    QSignalSpy index(&list, &QComboBox::currentIndexChanged);
    QSignalSpy text(&list, &QComboBox::currentTextChanged);

    fillDataTypeList(data, 6, &list);
    QCOMPARE(list.count(), 2);
    // The fill replaces the old items and selects none, without emitting either change signal.
    QCOMPARE(list.currentIndex(), -1);
    QCOMPARE(index.count(), 0);
    QCOMPARE(text.count(), 0);
    QVERIFY(list.updatesEnabled());
    QVERIFY(!list.signalsBlocked());

    list.setCurrentIndex(0);
    // Clears the change just made, so the final count shows only the one made after the failed
    // fill.
    index.clear();
    {
        // Without commit the destructor rolls the rename back, so District exists again for later
        // tests.
        WriteTransaction tx(data.conn()); // rolled back: the table comes back
        Sql::execDirect(data.conn(), QStringLiteral("ALTER TABLE District RENAME TO District_gone"));
        QVERIFY_THROWS_EXCEPTION(DbError, fillDataTypeList(data, 6, &list));
    }
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.currentIndex(), 0);
    QVERIFY(list.updatesEnabled());
    QVERIFY(!list.signalsBlocked());
    list.setCurrentIndex(1);
    // One signal from this change proves the failed fill left the list's signals working.
    QCOMPARE(index.count(), 1);
}

// A table object longer than one fetch is read whole: a statement left with
// rows unread would hide every other desk's commit from this desk.
void tst_DataModule::tableObjectLetsGoOfItsRows()
{
    const QSqlDatabase db = m_dialects->db(QStringLiteral("sqlite"));
    {
        WriteTransaction tx(db);
        for (int i = 0; i < 300; ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO RoomType (Title) VALUES (?)"), { QString::number(i) });
        tx.commit();
    }
    Tdm &data = open(QStringLiteral("sqlite"));
    // All 300 rows are in the model, which means it fetched past the first batch.
    QCOMPARE(data.RoomType_ado()->rowCount(), 300);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-desk"));
        other.setDatabaseName(m_dialects->sqlitePath());
        QVERIFY(other.open());
        configureConnection(other);
        // A commit from a second connection; the module's query below must see it.
        Sql::exec(other, QStringLiteral("INSERT INTO District (DistrictNumber) VALUES (8)"));
        other.close();
    }
    // Removed after the block, once other is destroyed, so Qt does not warn about a connection
    // still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
    QCOMPARE(data.GetDataTypeItems(6), QStringList { "8" });
}

// A server connection that a statement found lost is opened again by the
// next operation, never by running the failed statement again. While the
// server stays away each operation fails with the driver's text and the
// next one tries again.
void tst_DataModule::lostServerConnection()
{
    if (!m_dialects->server())
        QSKIP("no test server");
    Tdm &data = open(QStringLiteral("postgresql"));
    DataSource *types = data.RoomType_Ds();
    QSqlTableModel *model = types->model();
    const int title = model->fieldIndex(QStringLiteral("Title"));
    // A caption set on the model; it is checked after the reopen to show the same model object
    // survives.
    model->setHeaderData(title, Qt::Horizontal, QStringLiteral("客房类型"));
    const auto addType = [&](const QString &name) {
        types->append();
        model->setData(model->index(types->currentRow(), title), name);
        return types->post();
    };
    QVERIFY(addType(QStringLiteral("单人间")));
    const QString districts = QStringLiteral("SELECT count(*) FROM District");
    QCOMPARE(rows(districts), 0);

    QSqlDatabase admin = m_dialects->server()->open(QStringLiteral("reopen-admin"), true);
    // Restores accepting sessions even if a check below fails, so the server stays usable for
    // later tests; dismissed once restored by hand.
    auto back = qScopeGuard([&] { m_dialects->server()->acceptSessions(true); });
    QSignalSpy reopened(&data, &Tdm::connectionReopened);
    const ServerSession::Identity lost = ServerSession::identity(data.conn());
    // The second argument makes the server wait up to 5000 ms for the session to end, so the next
    // statement meets a dead connection.
    Sql::exec(admin, QStringLiteral("SELECT pg_terminate_backend(?, 5000)"), { lost.backendPid });

    // A statement of an operation meets the loss.
    QVERIFY_THROWS_EXCEPTION(
        DbError, Sql::exec(data.conn(), QStringLiteral("INSERT INTO District (DistrictNumber) VALUES (1)")));
    QVERIFY(ServerSession::connectionLost(data.conn()));

    m_dialects->server()->acceptSessions(false);
    // With sessions refused the reopen fails and reports false, and the statement after it fails
    // with the server's refusal text.
    QVERIFY(!data.reopenIfLost());
    try {
        rows(districts);
        QFAIL("a statement ran while the server was away");
    } catch (const DbError &error) {
        QVERIFY2(
            error.text().contains(QStringLiteral("not currently accepting connections")), qPrintable(error.text()));
    }
    m_dialects->server()->acceptSessions(true);
    back.dismiss();

    QVERIFY(data.reopenIfLost());
    QCOMPARE(reopened.count(), 1);
    QVERIFY(!(ServerSession::identity(data.conn()) == lost));
    // A second call on a live connection reports success without reopening, so the signal count
    // stays at 1.
    QVERIFY(data.reopenIfLost());
    QCOMPARE(reopened.count(), 1);
    // The failed insert stays undone; the new session is the desk's, its
    // statements and table objects work, the window's captions stay.
    QCOMPARE(rows(districts), 0);
    QSqlQuery setting = Sql::exec(data.conn(), QStringLiteral("SELECT current_setting('lock_timeout')"));
    QVERIFY(setting.next());
    QCOMPARE(setting.value(0).toString(), QStringLiteral("5s"));
    QCOMPARE(types->state(), DataSource::Browse);
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->headerData(title, Qt::Horizontal).toString(), QStringLiteral("客房类型"));
    QVERIFY(addType(QStringLiteral("双人间")));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM RoomType")), 2);

    // A session the server ended while the desk was idle is opened again
    // before the next operation meets it.
    Sql::exec(admin, QStringLiteral("SELECT pg_terminate_backend(?, 5000)"),
        { ServerSession::identity(data.conn()).backendPid });
    // The loss is noticed without running a statement, so reopenIfLost can open a new session
    // before the next operation.
    QVERIFY(ServerSession::connectionLost(data.conn()));
    QVERIFY(data.reopenIfLost());
    QCOMPARE(reopened.count(), 2);
    QCOMPARE(rows(districts), 0);
}

QTEST_MAIN(tst_DataModule)
#include "tst_datamodule.moc"
