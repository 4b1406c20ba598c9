/*
 * Exercises operator administration at two levels: the OperatorAdmin rules for adding, first
 * passwords and deletion, run on embedded SQLite and, where configured, on PostgreSQL, and the
 * TOperator_Form window driven by mouse clicks and typing. openHotel gives each test a fresh
 * database holding two administrators with every right and a clerk with check-in and check-out
 * only. It also gives each test a fresh ScriptedPrompts, which records every message and input box
 * and replays the answers queued before a click. Other desks are opened with ConnectionParameters,
 * either on the main thread or on two threads that meet at a latch. The checks read rows back
 * through findOperator, count or plain SQL.
 */
#include "setup/operators/Operator_Form.h"
#include "setup/operators/OperatorAdmin.h"
#include "setup/SetupWindows.h"
#include "store/DataModule.h"
#include "store/Operators.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include "store/Connection.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>

#include <latch>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Builds expected Chinese texts from the source's UTF-8 bytes.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// What a second desk needs to open its own connection on the same database.
struct ConnectionParameters {
    // Plain values copied from an open connection, so a new connection can be built on another
    // thread; Qt ties each QSqlDatabase to the thread that created it.
    QString driver, host, database, user, password;
    int port = 0;

    explicit ConnectionParameters(const QSqlDatabase &db)
        : driver(db.driverName())
        , host(db.hostName())
        , database(db.databaseName())
        , user(db.userName())
        , password(db.password())
        , port(db.port())
    {
    }

    // Registers a connection under the given name, which must not already be in use; the caller
    // closes it and calls removeDatabase with the same name. A failed open throws
    // std::runtime_error carrying the driver's error text, which the thread test collects as a
    // failure.
    QSqlDatabase open(const QString &name) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setHostName(host);
        db.setPort(port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        if (!db.open())
            throw std::runtime_error(db.lastError().text().toStdString());
        configureConnection(db);
        return db;
    }
};

// Counts rows whose OperatorManage flag is set; with the seeded operators it starts at 2.
int administrators(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT count(*) FROM Operator WHERE OperatorManage"));
    query.next();
    return query.value(0).toInt();
}

// Returns 0 when findOperator finds no operator with this login.
int idOf(const QSqlDatabase &db, const QString &login)
{
    const std::optional<OperatorRow> row = findOperator(db, login);
    return row ? row->id : 0;
}

// Finds a control by object name, for boxes the form exposes only by name; a missing one aborts
// the whole test run with qFatal instead of failing one test.
template <typename T> T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// Clicks a box on its indicator: a box stretched by its layout ignores clicks
// beyond its caption.
void tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

} // namespace

class TestOperators : public QObject {
    Q_OBJECT

private:
    // Both are reset at the start of openHotel and again in cleanup.
    std::unique_ptr<HotelFixture> m_hotel;
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // A fresh hotel with two administrators and a clerk, on the row's dialect.
    bool openHotel(bool postgres)
    {
        // Prompts are dropped first and the old hotel is closed before a new one is opened, so
        // nothing carries over from an earlier dialect row.
        m_prompts.reset();
        m_hotel.reset();
        m_hotel = std::make_unique<HotelFixture>(postgres);
        // A false result lets the dialect tests skip instead of failing, while the window tests
        // QVERIFY it.
        if (!m_hotel->isOpen())
            return false;
        m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("123456"), operatorRightColumns());
        m_hotel->addOperator(QStringLiteral("boss"), QStringLiteral("123456"), operatorRightColumns());
        m_hotel->addOperator(QStringLiteral("qiantai"), QStringLiteral("123456"),
            { QStringLiteral("CheckIn"), QStringLiteral("CheckOut") });
        // Created only after the seed inserts, so it starts with no recorded prompts.
        m_prompts = std::make_unique<ScriptedPrompts>();
        return true;
    }

    // Waits until the window is exposed, so that mouse clicks on the grid land on laid-out cells;
    // the result of the wait is ignored.
    std::unique_ptr<TOperator_Form> openForm()
    {
        auto form = std::make_unique<TOperator_Form>();
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        return form;
    }

    // Clicks the list row of the operator with this login name.
    void clickRow(TOperator_Form *form, const QString &login)
    {
        QTableView *grid = form->EmployeeInfo_DBGrid;
        QAbstractItemModel *model = grid->model();
        // The column index comes from the Operator_ado table model but is used on the grid's
        // model, so the two must share their column order.
        const int loginColumn = dm().Operator_ado()->fieldIndex(QStringLiteral("Staffer"));
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, loginColumn).data().toString() != login)
                continue;
            const QModelIndex cell = model->index(row, loginColumn);
            // The cell is scrolled into view before its visualRect gives the point to click.
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            return;
        }
        // QFAIL returns from this helper only; the calling test goes on after the failure is
        // recorded.
        QFAIL(qPrintable(QStringLiteral("no row for ") + login));
    }

    QString branchOf(const QString &login) const
    {
        QSqlQuery query
            = Sql::exec(m_hotel->db(), QStringLiteral("SELECT Branch FROM Operator WHERE Staffer = ?"), { login });
        return query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    void cleanup()
    {
        m_prompts.reset();
        m_hotel.reset();
    }

    // A new operator is stored with his rights and no password; a login name
    // taken in any case, also by another desk a moment before, is refused and
    // the connection stays usable.
    void addRules_data() { addDialectRows(); }
    // Both name checks ignore case: "ADMIN" collides with "admin", and "racer" collides with a
    // "Racer" row that another connection inserted after OperatorAdmin was built, so the check
    // reads the table at add time.
    void addRules()
    {
        QFETCH(bool, postgres);
        if (!openHotel(postgres))
            QSKIP("no PostgreSQL server configured");
        const QSqlDatabase db = m_hotel->db();
        const OperatorAdmin admin(db);
        const int before = m_hotel->count(QStringLiteral("Operator"));

        QCOMPARE(admin.add({ QStringLiteral("ADMIN"), QStringLiteral("x"), {} }), OperatorAdmin::AddResult::NameTaken);
        {
            // The other connection is opened, used and closed inside this block, so its
            // QSqlDatabase is gone before removeDatabase.
            const ConnectionParameters desk(db);
            QSqlDatabase other = desk.open(QStringLiteral("other-desk"));
            Sql::exec(other, QStringLiteral("INSERT INTO Operator (Staffer, StafferName) VALUES ('Racer', 'r')"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
        QCOMPARE(admin.add({ QStringLiteral("racer"), QStringLiteral("y"), {} }), OperatorAdmin::AddResult::NameTaken);
        // before + 1 counts only the other desk's row, so neither refused add inserted anything.
        QCOMPARE(m_hotel->count(QStringLiteral("Operator")), before + 1);

        // One flag per entry of operatorRightColumns, in that order; only OperatorManage and
        // DistrictInfo are set here.
        QList<bool> rights(operatorRightColumns().size(), false);
        rights[operatorRightColumns().indexOf(QStringLiteral("OperatorManage"))] = true;
        rights[operatorRightColumns().indexOf(QStringLiteral("DistrictInfo"))] = true;
        // Quotes in both the login and the real name must come back unchanged.
        QCOMPARE(admin.add({ QStringLiteral("a'b"), QStringLiteral("8'01"), rights }), OperatorAdmin::AddResult::Added);
        // Looked up as "A'B" to show that findOperator matches regardless of case, while the
        // stored spelling stays "a'b".
        const std::optional<OperatorRow> row = findOperator(db, QStringLiteral("A'B"));
        QVERIFY(row);
        QCOMPARE(row->staffer, QStringLiteral("a'b"));
        QCOMPARE(row->stafferName, QStringLiteral("8'01"));
        QCOMPARE(row->rights, rights);
        // A new operator has neither a password nor a Branch value until setFirstPassword runs.
        QVERIFY(row->pass.isNull());
        QVERIFY(row->branch.isNull());
    }

    // The first password is stored hashed, the row marked, and set only once.
    void firstPassword_data() { addDialectRows(); }
    // setFirstPassword stores an Argon2id hash and writes MaskedPassword into Branch. A second
    // call, once a password exists, returns false and leaves the first hash in place.
    void firstPassword()
    {
        QFETCH(bool, postgres);
        if (!openHotel(postgres))
            QSKIP("no PostgreSQL server configured");
        const QSqlDatabase db = m_hotel->db();
        const OperatorAdmin admin(db);
        QCOMPARE(admin.add({ QStringLiteral("newbie"), QStringLiteral("n"), {} }), OperatorAdmin::AddResult::Added);
        const int id = idOf(db, QStringLiteral("newbie"));
        QVERIFY(admin.setFirstPassword(id, QStringLiteral("pa'ss")));
        const OperatorRow row = *findOperator(db, QStringLiteral("newbie"));
        // The stored value is an encoded Argon2id string, not the plain text; if the check fails,
        // the message shows what was stored.
        QVERIFY2(row.pass.startsWith(QLatin1String("$argon2id$")), qPrintable(row.pass));
        QVERIFY(verifyPassword(QStringLiteral("pa'ss"), row.pass));
        // A near miss without the quote is rejected, so the hash covers the whole password.
        QVERIFY(!verifyPassword(QStringLiteral("pass"), row.pass));
        QCOMPARE(row.branch, QString::fromLatin1(MaskedPassword));

        QVERIFY(!admin.setFirstPassword(id, QStringLiteral("other")));
        QCOMPARE(findOperator(db, QStringLiteral("newbie"))->pass, row.pass);
    }

    // Deletion by ID; the last administrator stays, a clerk goes whatever the count.
    void deleteRules_data() { addDialectRows(); }
    void deleteRules()
    {
        QFETCH(bool, postgres);
        if (!openHotel(postgres))
            QSKIP("no PostgreSQL server configured");
        const QSqlDatabase db = m_hotel->db();
        const OperatorAdmin admin(db);
        // Taken before any deletion, because the clerk is removed twice below, and the second call
        // must report Missing.
        const int clerk = idOf(db, QStringLiteral("qiantai"));
        QCOMPARE(admin.remove(idOf(db, QStringLiteral("admin"))), OperatorAdmin::DeleteResult::Deleted);
        // Once "admin" has gone, "boss" holds the only OperatorManage flag and is refused.
        QCOMPARE(admin.remove(idOf(db, QStringLiteral("boss"))), OperatorAdmin::DeleteResult::LastAdministrator);
        QCOMPARE(administrators(db), 1);
        QCOMPARE(admin.remove(clerk), OperatorAdmin::DeleteResult::Deleted);
        QCOMPARE(admin.remove(clerk), OperatorAdmin::DeleteResult::Missing);
        // Only "boss" remains of the three seeded rows.
        QCOMPARE(m_hotel->count(QStringLiteral("Operator")), 1);
        // The refusal left no transaction open behind it.
        QCOMPARE(admin.add({ QStringLiteral("next"), QStringLiteral("n"), {} }), OperatorAdmin::AddResult::Added);
    }

    // Two desks delete the last two administrators at the same moment: one
    // is refused and one administrator remains.
    void concurrentDeletes_data() { addDialectRows(); }
    // Each thread opens its own connection, then waits at the latch so both removes start
    // together. Each deletes a different administrator; exactly one must succeed and the other
    // must be refused as the last administrator.
    void concurrentDeletes()
    {
        QFETCH(bool, postgres);
        if (!openHotel(postgres))
            QSKIP("no PostgreSQL server configured");
        const QSqlDatabase db = m_hotel->db();
        const ConnectionParameters parameters(db);
        // Index 0 goes to the first thread and index 1 to the second.
        const int ids[2] = { idOf(db, QStringLiteral("admin")), idOf(db, QStringLiteral("boss")) };

        // Guards results and failures, which both threads append to.
        std::mutex mutex;
        QList<OperatorAdmin::DeleteResult> results;
        QStringList failures;
        // Released only once both threads have opened their connections, so neither delete runs
        // while the other desk is still connecting.
        std::latch ready(2);
        const auto desk = [&](int index) {
            const QString name = QStringLiteral("desk-%1").arg(index);
            try {
                // The connection is created on the worker thread itself, under a name that differs
                // per thread.
                QSqlDatabase conn = parameters.open(name);
                ready.arrive_and_wait();
                const OperatorAdmin::DeleteResult result = OperatorAdmin(conn).remove(ids[index]);
                {
                    std::lock_guard lock(mutex);
                    results << result;
                }
                conn.close();
            } catch (const std::exception &error) {
                std::lock_guard lock(mutex);
                failures << QString::fromStdString(error.what());
            }
            // Runs after conn has left the try block, so no handle to this name is alive; it is
            // also reached after a failed open, which still registered the name.
            QSqlDatabase::removeDatabase(name);
        };
        std::thread first(desk, 0);
        std::thread second(desk, 1);
        first.join();
        second.join();

        // Any failed open or exception text is printed in the failure message.
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(results.count(OperatorAdmin::DeleteResult::Deleted), 1);
        QCOMPARE(results.count(OperatorAdmin::DeleteResult::LastAdministrator), 1);
        // One administrator survives on either dialect, whichever thread won.
        QCOMPARE(administrators(db), 1);
    }

    // Opening: the list shows names and the password column, never Pass, and
    // only Add is enabled.
    void formOpens()
    {
        QVERIFY(openHotel(false));
        auto form = openForm();
        QCOMPARE(form->windowTitle(), u8("操作员权限管理"));
        QTableView *grid = form->EmployeeInfo_DBGrid;
        QStringList titles;
        // Walks the header in visual order, maps each position to its logical column and keeps
        // only the visible ones, so the titles come out as the user sees them.
        for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
            const int logical = grid->horizontalHeader()->logicalIndex(visual);
            if (!grid->isColumnHidden(logical))
                titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
        }
        QCOMPARE(titles, QStringList({ u8("真实姓名"), u8("用户名"), u8("口令") }));
        // The two administrators and the clerk.
        QCOMPARE(grid->model()->rowCount(), 3);
        QVERIFY(form->Add_BT->isEnabled());
        for (QWidget *off : QList<QWidget *> { form->Save_Bt, form->Delete_Bt, form->Pass1_Edit, form->PassOk_Bt,
                 form->QuanXian_Gb, form->User_Edit, form->StafferName_Edit })
            QVERIFY2(!off->isEnabled(), qPrintable(off->objectName()));
        QCOMPARE(form->rightBoxes.size(), 16);
        QCOMPARE(child<QCheckBox>(form.get(), "Operator_CB")->text(), u8("操作员权限"));
        // Add is not autoDefault, so it does not become the button that Enter presses while an
        // edit box has focus.
        QVERIFY(!form->Add_BT->autoDefault());
    }

    // Add, names, select all, save: the states of each step and the stored row.
    void addAndSave()
    {
        QVERIFY(openHotel(false));
        auto form = openForm();
        QTest::mouseClick(form->Add_BT, Qt::LeftButton);
        QVERIFY(form->User_Edit->isEnabled() && form->StafferName_Edit->isEnabled());
        QVERIFY(!form->Add_BT->isEnabled());
        QVERIFY(!form->Save_Bt->isEnabled() && !form->QuanXian_Gb->isEnabled());
        // Add puts focus in the real-name box first.
        QCOMPARE(QApplication::focusWidget(), form->StafferName_Edit);

        form->StafferName_Edit->insert(u8("张三"));
        // A real name alone is not enough: Save and the rights group turn on only once a login
        // name is typed.
        QVERIFY(!form->Save_Bt->isEnabled());
        QTest::keyClicks(form->User_Edit, QStringLiteral("zhang"));
        QVERIFY(form->Save_Bt->isEnabled() && form->QuanXian_Gb->isEnabled());
        // Emptying a name turns nothing off again.
        form->User_Edit->clear();
        QVERIFY(form->Save_Bt->isEnabled() && form->QuanXian_Gb->isEnabled());
        QTest::keyClicks(form->User_Edit, QStringLiteral("zhang"));

        // Ticking SelectAll checks every right box; unticking it clears only SelectAll itself and
        // leaves the boxes checked.
        tick(form->SelectAll_CB);
        for (QCheckBox *box : form->rightBoxes)
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        tick(form->SelectAll_CB);
        QVERIFY(!form->SelectAll_CB->isChecked());
        for (QCheckBox *box : form->rightBoxes)
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        // Unticking Operator_CB drops OperatorManage, so the stored row has every right except
        // that one.
        tick(child<QCheckBox>(form.get(), "Operator_CB"));

        QTest::mouseClick(form->Save_Bt, Qt::LeftButton);
        QVERIFY(m_prompts->asked.isEmpty());
        const std::optional<OperatorRow> row = findOperator(m_hotel->db(), QStringLiteral("zhang"));
        QVERIFY(row);
        QCOMPARE(row->stafferName, u8("张三"));
        QVERIFY(!row->right(QStringLiteral("OperatorManage")));
        QVERIFY(row->right(QStringLiteral("CheckIn")) && row->right(QStringLiteral("DistrictInfo")));
        QVERIFY(row->pass.isNull());
        // After saving, the grid gains the new row and the form returns to idle, with its boxes
        // cleared and the rights group left enabled.
        QCOMPARE(form->EmployeeInfo_DBGrid->model()->rowCount(), 4);
        for (QCheckBox *box : form->rightBoxes)
            QVERIFY(!box->isChecked());
        QVERIFY(form->User_Edit->text().isEmpty() && form->StafferName_Edit->text().isEmpty());
        QVERIFY(!form->User_Edit->isEnabled() && !form->StafferName_Edit->isEnabled());
        QVERIFY(!form->Save_Bt->isEnabled());
        QVERIFY(form->Add_BT->isEnabled());
        QVERIFY(form->QuanXian_Gb->isEnabled());
    }

    // A login name an operator has in another case: the message, nothing
    // added, the typed values kept.
    void duplicateName()
    {
        QVERIFY(openHotel(false));
        auto form = openForm();
        QTest::mouseClick(form->Add_BT, Qt::LeftButton);
        QTest::keyClicks(form->StafferName_Edit, QStringLiteral("Other"));
        // "QianTai" differs from the seeded "qiantai" only in case.
        QTest::keyClicks(form->User_Edit, QStringLiteral("QianTai"));
        tick(child<QCheckBox>(form.get(), "CheckIn_CB"));
        m_prompts->answerOk();
        QTest::mouseClick(form->Save_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->texts(), QStringList { u8("用户名不能重复!") });
        // The message carries the application title; once it is dismissed, every typed value and
        // the ticked box remain, and focus goes back to the login box.
        QCOMPARE(m_prompts->last().title, QString::fromLatin1(ApplicationTitle));
        QCOMPARE(m_hotel->count(QStringLiteral("Operator")), 3);
        QCOMPARE(form->User_Edit->text(), QStringLiteral("QianTai"));
        QCOMPARE(form->StafferName_Edit->text(), QStringLiteral("Other"));
        QVERIFY(child<QCheckBox>(form.get(), "CheckIn_CB")->isChecked());
        QVERIFY(form->Save_Bt->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form->User_Edit);
    }

    // A click shows the row's rights, read-only; the password boxes only for
    // an operator without a password.
    void rowClick()
    {
        QVERIFY(openHotel(false));
        // Unlike the seeded operators, which were given a password, "newbie" has none.
        QCOMPARE(OperatorAdmin(m_hotel->db()).add({ QStringLiteral("newbie"), QStringLiteral("n"), {} }),
            OperatorAdmin::AddResult::Added);
        auto form = openForm();
        QTest::mouseClick(form->Add_BT, Qt::LeftButton);
        QTest::keyClicks(form->StafferName_Edit, QStringLiteral("n"));
        QTest::keyClicks(form->User_Edit, QStringLiteral("u"));
        // An add with SelectAll set is still unfinished when the row is clicked.
        form->SelectAll_CB->setChecked(true);

        // Clicking a row abandons the add: the clerk's rights are shown, SelectAll clears, the
        // group and Save go off and the login box empties, while the real-name box keeps "n".
        clickRow(form.get(), QStringLiteral("qiantai"));
        QVERIFY(!form->Pass1_Edit->isEnabled() && !form->PassOk_Bt->isEnabled());
        QVERIFY(child<QCheckBox>(form.get(), "CheckIn_CB")->isChecked());
        QVERIFY(!child<QCheckBox>(form.get(), "Operator_CB")->isChecked());
        QVERIFY(!form->SelectAll_CB->isChecked());
        QVERIFY(!form->QuanXian_Gb->isEnabled() && !form->Save_Bt->isEnabled());
        QVERIFY(form->Delete_Bt->isEnabled() && form->Add_BT->isEnabled());
        QVERIFY(form->User_Edit->text().isEmpty());
        QCOMPARE(form->StafferName_Edit->text(), QStringLiteral("n"));

        // "newbie" has no rights and no password, so every box is clear, and the password entry is
        // enabled with focus.
        clickRow(form.get(), QStringLiteral("newbie"));
        QVERIFY(form->Pass1_Edit->isEnabled() && form->PassOk_Bt->isEnabled());
        QCOMPARE(QApplication::focusWidget(), form->Pass1_Edit);
        for (QCheckBox *box : form->rightBoxes)
            QVERIFY(!box->isChecked());
    }

    // The first password: an empty or differing second entry changes
    // nothing; a matching one is stored hashed and the boxes turn off.
    void firstPasswordInWindow()
    {
        QVERIFY(openHotel(false));
        QCOMPARE(OperatorAdmin(m_hotel->db()).add({ QStringLiteral("newbie"), QStringLiteral("n"), {} }),
            OperatorAdmin::AddResult::Added);
        auto form = openForm();
        clickRow(form.get(), QStringLiteral("newbie"));
        QTest::keyClicks(form->Pass1_Edit, QStringLiteral("s3cret"));
        // The first entry box masks its text with one asterisk per character.
        QCOMPARE(form->Pass1_Edit->displayText(), QStringLiteral("******"));

        // Two failing rounds are scripted: the second-entry box is cancelled (nullopt), then
        // answered with a different text, each followed by an OK for the message that results.
        m_prompts->answerText(std::nullopt);
        m_prompts->answerOk();
        QTest::mouseClick(form->PassOk_Bt, Qt::LeftButton);
        m_prompts->answerText(QStringLiteral("s3cre"));
        m_prompts->answerOk();
        QTest::mouseClick(form->PassOk_Bt, Qt::LeftButton);
        // Recorded in order: input box, empty message, input box, mismatch message; an input box
        // records an empty text.
        QCOMPARE(m_prompts->texts(), QStringList({ QString(), u8("密码不能为空！"), QString(), u8("两次密码不符！") }));
        // Indices 0 and 2 are the input boxes: each has a hidden entry, an empty default and the
        // same title.
        for (int i : { 0, 2 }) {
            const ScriptedPrompts::Asked &input = m_prompts->asked.at(i);
            QCOMPARE(input.kind, ScriptedPrompts::Input);
            QCOMPARE(input.title, u8("请再次输入口令"));
            QVERIFY(input.defaultText.isEmpty());
            QVERIFY(input.hidden);
        }
        // Neither failure clears the first entry or stores anything.
        QCOMPARE(form->Pass1_Edit->text(), QStringLiteral("s3cret"));
        QVERIFY(findOperator(m_hotel->db(), QStringLiteral("newbie"))->pass.isNull());

        // clear drops the recorded prompts, so the count below starts from zero.
        m_prompts->clear();
        m_prompts->answerText(QStringLiteral("s3cret"));
        QTest::mouseClick(form->PassOk_Bt, Qt::LeftButton);
        // A matching entry raises no message, only the input box.
        QCOMPARE(m_prompts->asked.size(), 1);
        const OperatorRow row = *findOperator(m_hotel->db(), QStringLiteral("newbie"));
        QVERIFY(row.pass.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(verifyPassword(QStringLiteral("s3cret"), row.pass));
        QCOMPARE(row.branch, QString::fromLatin1(MaskedPassword));
        QVERIFY(form->Pass1_Edit->text().isEmpty());
        QVERIFY(!form->Pass1_Edit->isEnabled() && !form->PassOk_Bt->isEnabled());

        // Now that a password exists, clicking the row again leaves the entry off.
        clickRow(form.get(), QStringLiteral("newbie"));
        QVERIFY(!form->Pass1_Edit->isEnabled());
    }

    // Outer blanks are no part of the first password: a blank second entry
    // is empty, and entries that differ only in them agree.
    void firstPasswordOuterBlanks()
    {
        QVERIFY(openHotel(false));
        QCOMPARE(OperatorAdmin(m_hotel->db()).add({ QStringLiteral("newbie"), QStringLiteral("n"), {} }),
            OperatorAdmin::AddResult::Added);
        auto form = openForm();
        clickRow(form.get(), QStringLiteral("newbie"));
        QTest::keyClicks(form->Pass1_Edit, QStringLiteral(" s3cret"));
        // Blanks only count as an empty entry, so the empty message follows.
        m_prompts->answerText(QStringLiteral("   "));
        m_prompts->answerOk();
        QTest::mouseClick(form->PassOk_Bt, Qt::LeftButton);
        QVERIFY(findOperator(m_hotel->db(), QStringLiteral("newbie"))->pass.isNull());
        // " s3cret" and "s3cret " agree once the outer blanks are trimmed, and the stored hash
        // verifies "s3cret".
        m_prompts->answerText(QStringLiteral("s3cret "));
        QTest::mouseClick(form->PassOk_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->texts(), QStringList({ QString(), u8("密码不能为空！"), QString() }));
        QVERIFY(verifyPassword(QStringLiteral("s3cret"), findOperator(m_hotel->db(), QStringLiteral("newbie"))->pass));
    }

    // Deleting from the list: unasked; the last administrator is refused.
    void deleteInWindow()
    {
        QVERIFY(openHotel(false));
        auto form = openForm();
        clickRow(form.get(), QStringLiteral("qiantai"));
        // Delete acts on the clicked row without asking: the clerk's row leaves both the table and
        // the grid, and Delete stays off until another row is clicked.
        QTest::mouseClick(form->Delete_Bt, Qt::LeftButton);
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(branchOf(QStringLiteral("qiantai")), QStringLiteral("<none>"));
        QCOMPARE(form->EmployeeInfo_DBGrid->model()->rowCount(), 2);
        QVERIFY(!form->Delete_Bt->isEnabled());

        // Deleting "admin" leaves "boss" as the last administrator, so its deletion is refused
        // with a single message.
        clickRow(form.get(), QStringLiteral("admin"));
        QTest::mouseClick(form->Delete_Bt, Qt::LeftButton);
        clickRow(form.get(), QStringLiteral("boss"));
        m_prompts->answerOk();
        QTest::mouseClick(form->Delete_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->texts(), QStringList { u8("系统最少保留最后一个超级管理员!") });
        QCOMPARE(m_hotel->count(QStringLiteral("Operator")), 1);
        // The refused row is untouched: "boss", seeded with a password, still has MaskedPassword
        // in Branch.
        QCOMPARE(branchOf(QStringLiteral("boss")), QString::fromLatin1(MaskedPassword));
    }

    // A write the database refuses: the standard error box, nothing stored,
    // the window open with the typed values.
    void databaseError()
    {
        QVERIFY(openHotel(false));
        // This SQLite trigger aborts every insert into Operator with the given text, so the save
        // fails inside the database.
        Sql::execDirect(m_hotel->db(),
            QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Operator "
                           "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
        auto form = openForm();
        QTest::mouseClick(form->Add_BT, Qt::LeftButton);
        QTest::keyClicks(form->StafferName_Edit, QStringLiteral("n"));
        QTest::keyClicks(form->User_Edit, QStringLiteral("u"));
        m_prompts->answerOk();
        QTest::mouseClick(form->Save_Bt, Qt::LeftButton);
        // Exactly one critical box, titled with the application title and carrying the database's
        // error text.
        QCOMPARE(m_prompts->asked.size(), 1);
        QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
        QCOMPARE(m_prompts->last().title, QString::fromLatin1(ApplicationTitle));
        QVERIFY2(m_prompts->last().text.contains(QLatin1String("disk says no")), qPrintable(m_prompts->last().text));
        QCOMPARE(m_hotel->count(QStringLiteral("Operator")), 3);
        QVERIFY(form->isVisible());
        QCOMPARE(form->User_Edit->text(), QStringLiteral("u"));
        // The failed write left no transaction behind: the next one goes through.
        Sql::execDirect(m_hotel->db(), QStringLiteral("DROP TRIGGER refuse"));
        // The kept values are saved as they stand, without retyping.
        QTest::mouseClick(form->Save_Bt, Qt::LeftButton);
        QCOMPARE(m_hotel->count(QStringLiteral("Operator")), 4);
    }

    // The menu entries open the two windows through the registry; both
    // offer the capture prompt.
    void registered()
    {
        QVERIFY(openHotel(false));
        WindowRegistry registry;
        // Fills the registry with both operator windows, each under its menu key.
        registerOperatorWindows(registry);
        for (const auto &[key, name] : { std::pair { "OperatorManage_Menu", "Operator_Form" },
                 std::pair { "ChangePass_Menu", "ChangePassword_Form" } }) {
            QVERIFY2(registry.has(QLatin1String(key)), key);
            // Each factory is called with no parent and default OpenOptions; since the dialog does
            // not delete itself on close, the unique_ptr is its only owner.
            std::unique_ptr<QDialog> window(registry.factory(QLatin1String(key))(nullptr, OpenOptions {}));
            QCOMPARE(window->objectName(), QLatin1String(name));
            QVERIFY(!window->testAttribute(Qt::WA_DeleteOnClose));
            // The hidden translation capture prompt, turned down at its first box.
            window->show();
            m_prompts->clear();
            m_prompts->answerCancel();
            QTest::keyClick(window.get(), Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
            QCOMPARE(m_prompts->texts(), QStringList { u8("文件不存在，请重新选择！") });
            // Cancelling leaves the window open.
            QVERIFY(window->isVisible());
        }
    }
};

QTEST_MAIN(TestOperators)
#include "tst_operators.moc"
