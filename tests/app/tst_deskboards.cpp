#include "app/MainForm.h"
#include "desk/checkout/CheckOut.h"
#include "store/AppState.h"
#include "store/Operators.h"
#include "store/OtherDesks.h"
#include "store/Settings.h"
#include "store/Stays.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/CardWrite.h"
#include "ui/WindowRegistry.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Two desks on one database: desk A is the main window on the data module's
// connection, desk B another connection writing what its windows write. On
// the server desk A's timer is stopped, so that only the notification can
// bring B's change; on the file the timer's tick brings it.
class TestDeskBoards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void othersChangesReachTheBoard_data();
    void othersChangesReachTheBoard();
    void othersChange_leavesOwnFlagAndTurn();
    void burstOfChanges_fewRebuilds_data();
    void burstOfChanges_fewRebuilds();
    void modalWindowOpen_boardRebuiltBehindIt_data();
    void modalWindowOpen_boardRebuiltBehindIt();

private:
    // Skips without a server; desksOpen() is false then, or when a check failed.
    void openDesks(bool postgres);
    bool desksOpen() const { return m_deskA && !QTest::currentTestFailed(); }
    // Lets desk A take in B's change: the event loop on the server, one tick on the file.
    bool boardShows(const std::function<bool()> &shown, bool postgres);
    int imageOf(const QString &roomStr) const;

    std::unique_ptr<HotelFixture> m_hotel;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TMainForm> m_deskA;
    QSqlDatabase m_deskB;
};

void TestDeskBoards::init()
{
    SystemSettings = TSystemSettings();
    RoomsChanged = false;
    clearProgramEndRequest();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_prompts->setAnswerAll(true);
    windowRegistry().clear();
}

void TestDeskBoards::cleanup()
{
    m_deskA.reset();
    m_deskB = QSqlDatabase();
    windowRegistry().clear();
    m_prompts.reset();
    m_hotel.reset();
    RoomsChanged = false;
}

void TestDeskBoards::openDesks(bool postgres)
{
    m_hotel = std::make_unique<HotelFixture>(postgres);
    if (!m_hotel->isOpen())
        QSKIP("no PostgreSQL server configured");
    m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
    m_hotel->addRoom(QStringLiteral("102"), 1, 1, 2);
    m_hotel->addRoom(QStringLiteral("103"), 1, 1, 3);
    m_hotel->addStay(QStringLiteral("102"));
    m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("1"), operatorRightColumns());
    m_deskB = m_hotel->openSecondDesk(QStringLiteral("desk-b"));
    SystemSettings.Staffer = QStringLiteral("admin");
    m_deskA = std::make_unique<TMainForm>();
    if (postgres)
        m_deskA->Timer1->stop();
    else
        m_deskA->Timer1->setInterval(3600 * 1000); // ticks come from the test
    QCOMPARE(imageOf(QStringLiteral("101")), 0);
    QCOMPARE(imageOf(QStringLiteral("102")), 2);
}

bool TestDeskBoards::boardShows(const std::function<bool()> &shown, bool postgres)
{
    if (!postgres)
        m_deskA->Timer1Timer();
    return QTest::qWaitFor(shown, 10000);
}

int TestDeskBoards::imageOf(const QString &roomStr) const
{
    for (const BoardItem &item : m_deskA->boardItems()) {
        if (item.roomStr == roomStr)
            return item.imageIndex;
    }
    return -1;
}

void TestDeskBoards::othersChangesReachTheBoard_data()
{
    addDialectColumn();
    QTest::addColumn<QString>("change");
    for (const char *change : { "check-in", "check-out", "card cancel", "room added" }) {
        QTest::newRow(qPrintable(QStringLiteral("sqlite: ") + QLatin1String(change))) << false << change;
        if (HotelFixture::postgresConfigured())
            QTest::newRow(qPrintable(QStringLiteral("postgresql: ") + QLatin1String(change))) << true << change;
    }
}

void TestDeskBoards::othersChangesReachTheBoard()
{
    QFETCH(bool, postgres);
    QFETCH(QString, change);
    openDesks(postgres);
    if (!desksOpen())
        return;
    std::function<bool()> shown;
    if (change == QLatin1String("check-in")) {
        m_hotel->addStay(QStringLiteral("101"), false, m_deskB);
        shown = [&] { return imageOf(QStringLiteral("101")) == 2; };
    } else if (change == QLatin1String("check-out")) {
        QCOMPARE(quickCheckOut({ QStringLiteral("102") }, m_deskB), 1);
        shown = [&] { return imageOf(QStringLiteral("102")) == 0; };
    } else if (change == QLatin1String("card cancel")) {
        QCOMPARE(Stays::closeOfCard(
                     m_deskB, QStringLiteral("00000000"), QStringLiteral("102"), QDateTime::currentDateTime()),
            1);
        shown = [&] { return imageOf(QStringLiteral("102")) == 0; };
    } else {
        m_hotel->addRoom(QStringLiteral("104"), 1, 1, 4, 0, m_deskB);
        shown = [&] { return imageOf(QStringLiteral("104")) == 0; };
    }
    QVERIFY(boardShows(shown, postgres));
    QVERIFY(!RoomsChanged);
}

// Desk A has just started a card write (its turn set the flag) when B's
// check-in arrives: the board shows it, but only A's own tick releases A's
// next card write.
void TestDeskBoards::othersChange_leavesOwnFlagAndTurn()
{
    openDesks(true);
    if (!desksOpen())
        return;
    QPushButton button;
    {
        CardWriteTurn first(&button);
        QVERIFY(first);
    }
    QVERIFY(RoomsChanged);
    m_hotel->addStay(QStringLiteral("101"), false, m_deskB);
    QVERIFY(boardShows([&] { return imageOf(QStringLiteral("101")) == 2; }, true));
    QVERIFY(RoomsChanged);
    QVERIFY(!CardWriteTurn(&button));
    m_deskA->Timer1Timer();
    QVERIFY(!RoomsChanged);
    QVERIFY(CardWriteTurn(&button));
}

void TestDeskBoards::burstOfChanges_fewRebuilds_data()
{
    addDialectRows();
}

void TestDeskBoards::burstOfChanges_fewRebuilds()
{
    QFETCH(bool, postgres);
    openDesks(postgres);
    if (!desksOpen())
        return;
    for (int number = 4; number <= 13; ++number)
        m_hotel->addRoom(QString::number(100 + number), 1, 1, number, 0, m_deskB);
    QSignalSpy rebuilt(m_deskA.get(), &TMainForm::boardRebuilt);
    for (int number = 4; number <= 13; ++number)
        m_hotel->addStay(QString::number(100 + number), false, m_deskB);
    QVERIFY(boardShows([&] { return imageOf(QStringLiteral("113")) == 2; }, postgres));
    // Anything still on its way comes in now.
    QTest::qWait(OtherDesks::GatherMs * 4);
    QVERIFY2(rebuilt.count() <= 3, qPrintable(QString::number(rebuilt.count())));
}

void TestDeskBoards::modalWindowOpen_boardRebuiltBehindIt_data()
{
    addDialectRows();
}

// B checks a guest in while desk A's check-in window is open: the board
// behind it shows the room occupied before the window closes.
void TestDeskBoards::modalWindowOpen_boardRebuiltBehindIt()
{
    QFETCH(bool, postgres);
    bool shownBehind = false;
    windowRegistry().add(QStringLiteral("CheckIn_Menu"), [&](QWidget *parent, const OpenOptions &) {
        auto *dialog = new QDialog(parent);
        QTimer::singleShot(0, dialog, [&, dialog] {
            m_hotel->addStay(QStringLiteral("101"), false, m_deskB);
            shownBehind = QTest::qWaitFor([&] { return imageOf(QStringLiteral("101")) == 2; }, 10000);
            dialog->reject();
        });
        return dialog;
    });
    openDesks(postgres);
    if (!desksOpen())
        return;
    if (!postgres)
        m_deskA->Timer1->start(50);
    m_deskA->action(QStringLiteral("CheckIn_Menu"))->trigger();
    QVERIFY(shownBehind);
}

QTEST_MAIN(TestDeskBoards)
#include "tst_deskboards.moc"
