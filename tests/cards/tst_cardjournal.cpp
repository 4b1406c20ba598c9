// The card journal browser: whole-day bounds, the card type filter, the
// position shown, pruning rows older than two months and who may prune.
#include "cards/journal/CardJournalQuery.h"
#include "cards/journal/MC_R_From.h"
#include "store/Clock.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Defaults to noon, so rows made from a bare date sit well inside their day.
QDateTime at(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Rom is fixed; StartTime equals the input time and EndTime is one day later. An empty holder
// becomes a typed null string, so the row stores NULL.
void addJournalRow(const QSqlDatabase &db, int cardType, const QDateTime &inputTime, const QString &holder = {})
{
    Sql::exec(db,
        QStringLiteral("INSERT INTO MakeCardRecord (CardType, Rom, Holder, MakeUser, MakeName, InputTime, "
                       "StartTime, EndTime) VALUES (?, ?, ?, 'admin', 'Admin', ?, ?, ?)"),
        { cardType, QStringLiteral("0A00012C"), holder.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : holder,
            Sql::dateTimeValue(inputTime), Sql::dateTimeValue(inputTime), Sql::dateTimeValue(inputTime.addDays(1)) });
}

// Reads column 2 of a browse query, the holder, and sorts it so row order does not affect the
// compare.
QStringList holders(QSqlQuery query)
{
    QStringList found;
    while (query.next())
        found << query.value(2).toString();
    found.sort();
    return found;
}

// Reads the table directly, bypassing the browse filters, to see what pruning left.
QStringList journalHolders(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT Holder FROM MakeCardRecord"));
    QStringList found;
    while (query.next())
        found << query.value(0).toString();
    found.sort();
    return found;
}

} // namespace

class TestCardJournal : public QObject {
    Q_OBJECT

private:
    // A fresh hotel on the row's dialect; null when the server is not configured.
    std::unique_ptr<HotelFixture> hotel()
    {
        QFETCH(bool, postgres);
        if (postgres && !HotelFixture::postgresConfigured())
            return nullptr;
        return std::make_unique<HotelFixture>(postgres);
    }

private Q_SLOTS:
    // Clears any fixed time set by a test, so it does not leak into the next one.
    void cleanup() { Clock::reset(); }

    // Each of these three tests runs once per dialect row.
    void wholeDayBounds_data() { addDialectRows(); }
    void wholeDayBounds();
    void cardTypeFilter_data() { addDialectRows(); }
    void cardTypeFilter();
    void pruneKeepsTheLastTwoMonths_data() { addDialectRows(); }
    void pruneKeepsTheLastTwoMonths();

    void windowOpensOnTodayOfAllTypes();
    void choosingATypeSearchesAtOnce();
    void positionFollowsTheCurrentRow();
    void endKeyReachesTheLastRow();
    void translatedMessagesNameAllTypes();
    void pruneAsksThenDeletes();
    void pruneRight_data();
    void pruneRight();
};

void TestCardJournal::wholeDayBounds()
{
    const auto fixture = hotel();
    if (!fixture)
        QSKIP("no PostgreSQL server configured");
    const QSqlDatabase db = fixture->db();
    // Four rows straddle the bounds: one second before the start day, the first second of it, the
    // last second of the end day and the first second after.
    addJournalRow(db, 5, at(2024, 3, 4, 23, 59, 59), QStringLiteral("before"));
    addJournalRow(db, 5, at(2024, 3, 5, 0, 0, 0), QStringLiteral("first"));
    addJournalRow(db, 10, at(2024, 3, 6, 23, 59, 59), QStringLiteral("last"));
    addJournalRow(db, 5, at(2024, 3, 7, 0, 0, 0), QStringLiteral("after"));
    // Inside the range, but with type 77 absent from CardType, so browse and count leave it out.
    addJournalRow(db, 77, at(2024, 3, 5), QStringLiteral("no such type"));

    // No type given means all types.
    const CardJournal::Filter both { QDate(2024, 3, 5), QDate(2024, 3, 6), std::nullopt };
    QCOMPARE(holders(CardJournal::browse(db, both)), (QStringList { "first", "last" }));
    QCOMPARE(CardJournal::count(db, both), 2);

    const CardJournal::Filter oneDay { QDate(2024, 3, 6), QDate(2024, 3, 6), std::nullopt };
    QCOMPARE(holders(CardJournal::browse(db, oneDay)), QStringList { "last" });

    // A start later than the end matches nothing and raises no error.
    const CardJournal::Filter reversed { QDate(2024, 3, 6), QDate(2024, 3, 5), std::nullopt };
    QCOMPARE(CardJournal::count(db, reversed), 0);
    QVERIFY(!CardJournal::browse(db, reversed).next());
}

void TestCardJournal::cardTypeFilter()
{
    const auto fixture = hotel();
    if (!fixture)
        QSKIP("no PostgreSQL server configured");
    const QSqlDatabase db = fixture->db();
    // A quote inside the title tests that the filter value is bound rather than pasted into the
    // SQL.
    const QString quoted = QStringLiteral("O'Brien's 卡");
    Sql::exec(db, QStringLiteral("INSERT INTO CardType (ID, C_Title) VALUES (99, ?)"), { quoted });
    addJournalRow(db, 99, at(2024, 3, 5), QStringLiteral("quoted"));
    addJournalRow(db, 5, at(2024, 3, 5), QStringLiteral("floor"));

    // Titles come in ID order, so the new ID 99 lands last.
    QCOMPARE(cardTypeTitles(db).last(), quoted);
    QCOMPARE(cardTypeTitles(db).first(), QStringLiteral("清除卡")); // ID order

    const CardJournal::Filter onlyQuoted { QDate(2024, 3, 5), QDate(2024, 3, 5), quoted };
    QCOMPARE(holders(CardJournal::browse(db, onlyQuoted)), QStringList { "quoted" });
    QCOMPARE(CardJournal::count(db, onlyQuoted), 1);
    const CardJournal::Filter floorCards { QDate(2024, 3, 5), QDate(2024, 3, 5), QStringLiteral("楼层卡") };
    QCOMPARE(holders(CardJournal::browse(db, floorCards)), QStringList { "floor" });
}

void TestCardJournal::pruneKeepsTheLastTwoMonths()
{
    const auto fixture = hotel();
    if (!fixture)
        QSKIP("no PostgreSQL server configured");
    const QSqlDatabase db = fixture->db();
    // 2023-03-10 minus two months is 2023-01-10; the cutoff is the day before, 2023-01-09.
    const QDate cutoff = pruneCutoff(QDate(2023, 3, 10));
    QCOMPARE(cutoff, QDate(2023, 1, 9));
    addJournalRow(db, 4, at(2022, 12, 31), QStringLiteral("old guest"));
    // Rows up to the last second of the cutoff day are removed; midnight of 2023-01-10 is kept.
    addJournalRow(db, 10, at(2023, 1, 9, 23, 59, 59), QStringLiteral("last pruned"));
    addJournalRow(db, 10, at(2023, 1, 10, 0, 0, 0), QStringLiteral("first kept"));
    addJournalRow(db, 5, at(2023, 3, 10), QStringLiteral("today"));

    // prune returns the number of rows deleted: the two oldest here.
    QCOMPARE(CardJournal::prune(db, cutoff), 2);
    QCOMPARE(journalHolders(db), (QStringList { "first kept", "today" }));
}

void TestCardJournal::windowOpensOnTodayOfAllTypes()
{
    ScriptedPrompts prompts;
    HotelFixture fixture;
    fixture.addOperator(QStringLiteral("admin"), QStringLiteral("pw"), operatorRightColumns());
    SystemSettings.Staffer = QStringLiteral("admin");
    // Fixes "today" as 2024-03-05, the date both pickers open on.
    Clock::set(at(2024, 3, 5, 15));
    addJournalRow(fixture.db(), 5, at(2024, 3, 5, 9), QStringLiteral("floor"));
    addJournalRow(fixture.db(), 10, at(2024, 3, 5, 10), QStringLiteral("master"));
    // From the day before, so the opening search excludes it.
    addJournalRow(fixture.db(), 10, at(2024, 3, 4, 10), QStringLiteral("yesterday"));

    TMC_R_From form;
    QCOMPARE(form.objectName(), QStringLiteral("MC_R_From"));
    QCOMPARE(form.windowTitle(), QStringLiteral("查询发卡记录"));
    QCOMPARE(form.DateStart_Dtp->date(), QDate(2024, 3, 5));
    QCOMPARE(form.DateEnd_Dtp->date(), QDate(2024, 3, 5));
    // One entry per card type plus the all-types entry, which is selected and sits last.
    QCOMPARE(form.CardType_CB->count(), cardTypeTitles(fixture.db()).size() + 1);
    QCOMPARE(form.CardType_CB->currentIndex(), form.CardType_CB->count() - 1);
    // Enter triggers Search; Delete never becomes the default.
    QVERIFY(form.Check_Bt->isDefault());
    QVERIFY(!form.DeleteOldData_Bt->autoDefault());

    QCOMPARE(form.rowCount(), 2);
    // The panel reads current row over total, counting from 1.
    QCOMPARE(form.StatusPanels[0]->text(), QStringLiteral("1/2"));
    QCOMPARE(form.DBGrid1->currentIndex().row(), 0);
    QCOMPARE(form.MC_S_ADO->headerData(TMC_R_From::InputTime, Qt::Horizontal).toString(), QStringLiteral("发卡时间"));
    QCOMPARE(form.MC_S_ADO->headerData(TMC_R_From::C_Title, Qt::Horizontal).toString(), QStringLiteral("卡种类"));
    // Column 3 has no name constant but is hidden as well.
    for (int column : { int(TMC_R_From::Rom), int(TMC_R_From::StartTime), int(TMC_R_From::Explain), 3 })
        QVERIFY(form.DBGrid1->isColumnHidden(column));
    for (int column : { int(TMC_R_From::C_Title), int(TMC_R_From::Holder), int(TMC_R_From::EndTime) })
        QVERIFY(!form.DBGrid1->isColumnHidden(column));
    QVERIFY(prompts.asked.isEmpty());
}

void TestCardJournal::choosingATypeSearchesAtOnce()
{
    ScriptedPrompts prompts;
    HotelFixture fixture;
    Clock::set(at(2024, 3, 5, 15));
    addJournalRow(fixture.db(), 5, at(2024, 3, 5, 9), QStringLiteral("floor"));
    addJournalRow(fixture.db(), 10, at(2024, 3, 5, 10), QStringLiteral("master"));
    TMC_R_From form;
    QCOMPARE(form.rowCount(), 2);

    // Choosing a type searches at once, without pressing Search.
    form.CardType_CB->setCurrentIndex(form.CardType_CB->findText(QStringLiteral("总控卡")));
    QCOMPARE(form.rowCount(), 1);
    QCOMPARE(form.MC_S_ADO->data(form.MC_S_ADO->index(0, TMC_R_From::Holder)).toString(), QStringLiteral("master"));
    QCOMPARE(form.MC_S_ADO->data(form.MC_S_ADO->index(0, TMC_R_From::InputTime)).toString(),
        QStringLiteral("2024-03-05 10:00:00"));
    QCOMPARE(form.StatusPanels[0]->text(), QStringLiteral("1/1"));

    // A later start than end finds nothing.
    form.DateStart_Dtp->setDate(QDate(2024, 3, 6));
    QTest::mouseClick(form.Check_Bt, Qt::LeftButton);
    QCOMPARE(form.rowCount(), 0);
    QCOMPARE(form.StatusPanels[0]->text(), QStringLiteral("0/0"));
}

void TestCardJournal::positionFollowsTheCurrentRow()
{
    ScriptedPrompts prompts;
    HotelFixture fixture;
    Clock::set(at(2024, 3, 5, 15));
    for (int hour = 1; hour <= 3; ++hour)
        addJournalRow(fixture.db(), 5, at(2024, 3, 5, hour));
    TMC_R_From form;
    // Moving to the third row updates the position to 3/3.
    form.DBGrid1->setCurrentIndex(form.MC_S_ADO->index(2, TMC_R_From::Holder));
    QCOMPARE(form.StatusPanels[0]->text(), QStringLiteral("3/3"));
    // A new search starts again at the first row.
    QTest::mouseClick(form.Check_Bt, Qt::LeftButton);
    QCOMPARE(form.DBGrid1->currentIndex().row(), 0);
    QCOMPARE(form.StatusPanels[0]->text(), QStringLiteral("1/3"));
}

// The grid reads its rows in portions; Ctrl+End still lands on the last one.
void TestCardJournal::endKeyReachesTheLastRow()
{
    ScriptedPrompts prompts;
    HotelFixture fixture;
    Clock::set(at(2024, 3, 5, 15));
    {
        // A single transaction keeps 300 inserts from committing one by one.
        WriteTransaction tx(fixture.db());
        for (int second = 0; second < 300; ++second)
            addJournalRow(fixture.db(), 5, at(2024, 3, 5, 9, second / 60, second % 60));
        tx.commit();
    }
    TMC_R_From form;
    QTest::keyClick(form.DBGrid1, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End loads all remaining portions before moving, so row 299 is reached.
    QCOMPARE(form.DBGrid1->currentIndex().row(), 299);
    QCOMPARE(form.StatusPanels[0]->text(), QStringLiteral("300/300"));
}

void TestCardJournal::translatedMessagesNameAllTypes()
{
    ScriptedPrompts prompts;
    HotelFixture fixture;
    fixture.env().copyFromBin(QStringLiteral("db/Language.db"));
    // Language 2052 is read from the copied Language.db.
    SystemSettings.LanguageID = 2052;
    SystemSettings.TranslationActive = true;
    Clock::set(at(2024, 3, 5, 15));
    addJournalRow(fixture.db(), 5, at(2024, 3, 5, 9));
    TMC_R_From form;
    // Turned off only after construction, which shows the form translated its texts while being
    // built.
    SystemSettings.TranslationActive = false;
    QCOMPARE(form.CardType_CB->currentText(), QStringLiteral("所有卡类型"));
    QCOMPARE(form.StatusPanels[0]->text(), QStringLiteral("记录：1/1"));
    QVERIFY(prompts.asked.isEmpty());
}

void TestCardJournal::pruneAsksThenDeletes()
{
    ScriptedPrompts prompts;
    HotelFixture fixture;
    fixture.addOperator(QStringLiteral("admin"), QStringLiteral("pw"), operatorRightColumns());
    SystemSettings.Staffer = QStringLiteral("admin");
    Clock::set(at(2023, 3, 10, 15));
    addJournalRow(fixture.db(), 10, at(2023, 1, 9, 23, 59, 59), QStringLiteral("old"));
    addJournalRow(fixture.db(), 10, at(2023, 1, 10, 0, 0, 0), QStringLiteral("kept"));
    TMC_R_From form;
    QVERIFY(form.DeleteOldData_Bt->isEnabled());
    // The question names the cutoff date in the locale's short format; 2023-03-10 gives
    // 2023-01-09.
    const QString question = QStringLiteral("是否要删除") + QLocale().toString(QDate(2023, 1, 9), QLocale::ShortFormat)
        + QStringLiteral("以前的制卡记录?");

    // Cancel leaves both rows in place.
    prompts.answerCancel();
    QTest::mouseClick(form.DeleteOldData_Bt, Qt::LeftButton);
    QCOMPARE(prompts.last().text, question);
    QCOMPARE(prompts.last().title, QStringLiteral("信息提示"));
    QCOMPARE(prompts.last().icon, QMessageBox::Question);
    QCOMPARE(prompts.last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(journalHolders(fixture.db()), (QStringList { "kept", "old" }));

    // The start date moves back, so the search after pruning would still show any January row that
    // survived.
    form.DateStart_Dtp->setDate(QDate(2023, 1, 1));
    prompts.answerOk();
    QTest::mouseClick(form.DeleteOldData_Bt, Qt::LeftButton);
    QCOMPARE(journalHolders(fixture.db()), QStringList { "kept" });
    // Only "kept" is left, and the grid shows it because pruning searched again.
    QCOMPARE(form.rowCount(), 1); // searched again
}

void TestCardJournal::pruneRight_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("enabled");
    // admin holds only the SystemInfo right, which is enough to prune.
    QTest::newRow("settings right") << "admin" << true;
    QTest::newRow("other case") << "ADMIN" << true;
    // clerk holds every right except SystemInfo and may not prune.
    QTest::newRow("no settings right") << "clerk" << false;
    // No operator row at all also leaves the button off.
    QTest::newRow("no operator row") << "ghost" << false;
}

void TestCardJournal::pruneRight()
{
    QFETCH(QString, login);
    QFETCH(bool, enabled);
    ScriptedPrompts prompts;
    HotelFixture fixture;
    // The operators are added before the window is built, since the button's state is set at
    // construction.
    fixture.addOperator(QStringLiteral("admin"), QStringLiteral("pw"), { QStringLiteral("SystemInfo") });
    QStringList clerkRights = operatorRightColumns();
    clerkRights.removeAll(QStringLiteral("SystemInfo"));
    fixture.addOperator(QStringLiteral("clerk"), QStringLiteral("pw"), clerkRights);
    SystemSettings.Staffer = login;
    TMC_R_From form;
    QCOMPARE(form.DeleteOldData_Bt->isEnabled(), enabled);
}

QTEST_MAIN(TestCardJournal)
#include "tst_cardjournal.moc"
