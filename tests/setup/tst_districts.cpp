/*
 * Drives district setup from two sides: the Districts::add and remove rules called directly on an
 * embedded or a PostgreSQL hotel, and the TDistrictSetting_Form window clicked and typed into like
 * a user. Each test builds its own HotelFixture through openHotel, and init and cleanup recreate
 * and drop the ScriptedPrompts, so a test never sees answers queued by another. Rows are seeded
 * with plain SQL and read back through districts() and the grid model, so the checks compare what
 * the window shows with what the table holds. Answers such as answerOk are queued before the click
 * that raises a message, and the recorded questions are checked afterwards.
 */
#include "setup/districts/DistrictSetting_Form.h"
#include "setup/districts/DistrictSetup.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/TarvaneApplication.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
// Builds the expected Chinese titles and messages from the source's UTF-8 bytes.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

class TestDistricts : public QObject {
    Q_OBJECT

private:
    // Replaced in openHotel and released in cleanup; the helpers below dereference it, so they may
    // run only after openHotel.
    std::unique_ptr<HotelFixture> m_hotel;
    // Made fresh in init, so answers queued in one test never reach the next.
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // If the open fails, QVERIFY records the failure and returns from this helper only, so the
    // calling test keeps running.
    void openHotel(bool postgres)
    {
        m_hotel = std::make_unique<HotelFixture>(postgres);
        QVERIFY(m_hotel->isOpen());
    }

    // Seeds rows with plain SQL, bypassing Districts::add, each with the notes "zone N"; for
    // example {5, 1, 2} is inserted in that order, so a test can show that the grid sorts by
    // number and not by insertion order.
    void addDistricts(const QList<int> &numbers)
    {
        for (const int n : numbers)
            Sql::exec(m_hotel->db(), QStringLiteral("INSERT INTO District (DistrictNumber, Notes) VALUES (?, ?)"),
                { n, QStringLiteral("zone %1").arg(n) });
    }

    // Number and notes in number order; NULL notes shown as "<null>".
    QStringList districts() const
    {
        // Each row comes out as "number/notes", e.g. "3/" for empty notes against "3/<null>" for
        // NULL, so a test can tell empty text from a missing value.
        QSqlQuery query = Sql::exec(
            m_hotel->db(), QStringLiteral("SELECT DistrictNumber, Notes FROM District ORDER BY DistrictNumber"));
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString() + QLatin1Char('/')
                    + (query.value(1).isNull() ? QStringLiteral("<null>") : query.value(1).toString());
        return rows;
    }

    // Reads column 0 of the form's RoomInfo_ado model row by row, so it reports the order the
    // window displays, not the order of the table.
    static QStringList gridNumbers(TDistrictSetting_Form *form)
    {
        QStringList numbers;
        for (int r = 0; r < form->RoomInfo_ado->rowCount(); ++r)
            numbers << form->RoomInfo_ado->index(r, 0).data().toString();
        return numbers;
    }

    // Shown, so that enabled states and focusWidget reflect a visible window.
    std::unique_ptr<TDistrictSetting_Form> makeForm()
    {
        auto form = std::make_unique<TDistrictSetting_Form>();
        form->show();
        return form;
    }

    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Shared by the embedded and server slots: a repeated number is refused, empty notes are
    // accepted, and notes with a quote come back unchanged.
    void runAddRule(bool postgres)
    {
        openHotel(postgres);
        const QSqlDatabase db = m_hotel->db();
        QCOMPARE(Districts::add(db, QStringLiteral("2"), QStringLiteral("a'b")), Districts::AddResult::Added);
        QCOMPARE(Districts::add(db, QStringLiteral("2"), QStringLiteral("again")), Districts::AddResult::Duplicate);
        // A null QString as notes is read back as "3/", not "3/<null>", so empty notes are stored
        // as empty text.
        QCOMPARE(Districts::add(db, QStringLiteral("3"), QString()), Districts::AddResult::Added);
        QCOMPARE(districts(), QStringList({ QStringLiteral("2/a'b"), QStringLiteral("3/") }));
        // The test fails if add returns at all: a text that does not parse as an integer must
        // throw ConversionError.
        try {
            Districts::add(db, QStringLiteral("2 or 1=1"), QString());
            QFAIL("a text that is no number was taken");
        } catch (const ConversionError &error) {
            QCOMPARE(error.text(), QStringLiteral("“2 or 1=1”不是有效的整数"));
        }
        // Still two rows, so the refused text added nothing.
        QCOMPARE(m_hotel->count(QStringLiteral("District")), 2);
        Districts::remove(db, 2);
        QCOMPARE(districts(), QStringList { QStringLiteral("3/") });
    }

private Q_SLOTS:
    void init() { m_prompts = std::make_unique<ScriptedPrompts>(); }
    void cleanup()
    {
        m_prompts.reset();
        m_hotel.reset();
    }

    void addRuleEmbedded() { runAddRule(false); }
    // Skipped rather than failed where HotelFixture reports no PostgreSQL server.
    void addRuleServer()
    {
        if (!HotelFixture::postgresConfigured())
            QSKIP("no PostgreSQL server configured");
        runAddRule(true);
    }

    void addsInNumberOrder()
    {
        openHotel(false);
        addDistricts({ 5, 1, 2 });
        auto form = makeForm();
        QCOMPARE(form->windowTitle(), u8("区域设置"));
        QCOMPARE(gridNumbers(form.get()), QStringList({ "1", "2", "5" }));
        // At opening, the number box and Save are disabled until Add is clicked.
        QVERIFY(!form->Dn_Edit->isEnabled());
        QVERIFY(!form->Save_Bt->isEnabled());

        click(form->Add_Bt);
        QVERIFY(form->Dn_Edit->isEnabled() && form->Notes_Edit->isEnabled());
        // While a district is being added, Add and Delete are off, and Save waits for a typed
        // number.
        QVERIFY(!form->Add_Bt->isEnabled() && !form->Delete_Bt->isEnabled() && !form->Save_Bt->isEnabled());
        QCOMPARE(form->focusWidget(), form->Dn_Edit);
        QTest::keyClicks(form->Dn_Edit, QStringLiteral("3"));
        QVERIFY(form->Save_Bt->isEnabled());
        click(form->Save_Bt);

        // A valid save raises no message at all.
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(gridNumbers(form.get()), QStringList({ "1", "2", "3", "5" }));
        QCOMPARE(districts().at(2), QStringLiteral("3/")); // empty notes stay empty text
        QVERIFY(form->Dn_Edit->text().isEmpty() && !form->Dn_Edit->isEnabled());
        QVERIFY(form->Add_Bt->isEnabled() && !form->Delete_Bt->isEnabled() && !form->Save_Bt->isEnabled());
    }

    // Each row holds the typed number, the one message expected and its icon: a repeated number
    // gets NoIcon, while text that is no integer gets Critical.
    void refusedNumbersKeepTheTexts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::newRow("repeated") << "2" << u8("区域号不能重复!") << QMessageBox::NoIcon;
        QTest::newRow("letters") << "ab"
                                 << "“ab”不是有效的整数" << QMessageBox::Critical;
        QTest::newRow("quote") << "8'01"
                               << "“8'01”不是有效的整数" << QMessageBox::Critical;
    }
    // For every refused number, the table and the grid stay unchanged, and both typed texts remain
    // in their boxes for the user to correct.
    void refusedNumbersKeepTheTexts()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        QFETCH(QMessageBox::Icon, icon);
        openHotel(false);
        addDistricts({ 1, 2, 5 });
        const QStringList before = districts();
        auto form = makeForm();
        click(form->Add_Bt);
        QTest::keyClicks(form->Dn_Edit, number);
        form->Notes_Edit->setText(QStringLiteral("east wing"));
        // Queued before the click, so the single message Save raises gets its answer.
        m_prompts->answerOk();
        click(form->Save_Bt);
        QCOMPARE(m_prompts->texts(), QStringList { message });
        QCOMPARE(m_prompts->last().icon, icon);
        QCOMPARE(districts(), before);
        QCOMPARE(gridNumbers(form.get()), QStringList({ "1", "2", "5" }));
        QCOMPARE(form->Dn_Edit->text(), number);
        QCOMPARE(form->Notes_Edit->text(), QStringLiteral("east wing"));
    }

    // Another connection stores number 7 after the form has loaded its grid and the user has typed
    // 7, so the duplicate has to be caught against the database at save time.
    void numberStoredByAnotherDeskMeanwhile()
    {
        openHotel(false);
        auto form = makeForm();
        click(form->Add_Bt);
        QTest::keyClicks(form->Dn_Edit, QStringLiteral("7"));
        {
            // A second named SQLite connection on the same database file inserts the row; the
            // block ends its QSqlDatabase handle before removeDatabase, which Qt expects.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-desk"));
            other.setDatabaseName(m_hotel->databaseFile());
            QVERIFY(other.open());
            Sql::exec(other, QStringLiteral("INSERT INTO District (DistrictNumber, Notes) VALUES (7, 'theirs')"));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
        m_prompts->answerOk();
        click(form->Save_Bt);
        QCOMPARE(m_prompts->texts(), QStringList { u8("区域号不能重复!") });
        // The other connection's row keeps its notes "theirs", and the form added nothing.
        QCOMPARE(districts(), QStringList { QStringLiteral("7/theirs") });
    }

    // With no row clicked, Delete removes the first district in number order, 2 here although 4
    // was inserted first, without asking, and leaves the room that refers to district 2 in place.
    void deleteRightAfterOpeningTakesTheFirstDistrict()
    {
        openHotel(false);
        addDistricts({ 4, 2, 9 });
        Sql::exec(m_hotel->db(),
            QStringLiteral("INSERT INTO RoomInfo (Room, RoomStr, SystemRoomStr, Buiding, Floor, "
                           "RoomNumber, District) VALUES (101, '101', '010101', 1, 1, 1, 2)"));
        auto form = makeForm();
        click(form->Delete_Bt);
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(gridNumbers(form.get()), QStringList({ "4", "9" }));
        QCOMPARE(m_hotel->count(QStringLiteral("RoomInfo")), 1); // only the district row goes
        QVERIFY(!form->Save_Bt->isEnabled());

        // Esc does not close this window.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &escape);
        QVERIFY(form->isVisible());
    }
};

QTEST_MAIN(TestDistricts)
#include "tst_districts.moc"
