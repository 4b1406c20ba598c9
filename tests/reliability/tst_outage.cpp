#include "app/MainForm.h"
#include "desk/checkin/CheckIn.h"
#include "ReliabilitySupport.h"
#include "store/AppState.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "tests/kit/LockTestSupport.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/TarvaneApplication.h"

#include <QListWidget>
#include <QTest>

namespace {

// Two rooms, a guest in 102, an encoder with a blank card and the operator.
std::unique_ptr<Simulator> prepareHotel(HotelFixture &hotel)
{
    auto sim = std::make_unique<Simulator>(hotel.env());
    sim->PutBlankCard();
    addTestRooms(hotel, 2);
    hotel.addStay(QStringLiteral("102"));
    hotel.addOperator(QStringLiteral("admin"), QStringLiteral("1"), operatorRightColumns());
    SystemSettings.Staffer = QStringLiteral("admin");
    return sim;
}

CheckInRequest checkInOf101()
{
    CheckInRequest request;
    request.roomStr = QStringLiteral("101");
    request.start = QDateTime::currentDateTime();
    request.end = request.start.addDays(1);
    request.guestName = QStringLiteral("Guest");
    return request;
}

} // namespace

// The database server goes away in the middle of a session: each operation
// says so once with the database's own text, the board's timer does not pile
// up boxes, nothing is half-stored, and everything committed before is there
// once the program connects again. When the server comes back, the desk
// carries on without a restart.
class TestOutage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void serverGoneMidSession();
    void serverBackMidSession();
};

void TestOutage::serverGoneMidSession()
{
    HotelFixture hotel(true);
    if (!hotel.isOpen())
        QSKIP("no PostgreSQL server configured");
    const auto sim = prepareHotel(hotel);

    ScriptedPrompts prompts;
    prompts.setAnswerAll(true);
    auto form = std::make_unique<TMainForm>();
    QCOMPARE(form->Room_ListView->count(), 2);
    prompts.clear();

    hotel.serverAway();

    RoomsChanged = true;
    for (int tick = 0; tick < 5; ++tick)
        form->Timer1Timer();
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.last().icon, QMessageBox::Critical);
    QVERIFY(!prompts.last().text.isEmpty());
    QVERIFY(RoomsChanged);

    prompts.clear();
    const CheckInRequest request = checkInOf101();
    QVERIFY(!runGuarded([&] { (void)issueCheckInCard(request, dm().conn()); }));
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(form->close());
    form.reset();

    // The server and the program start again.
    hotel.serverBack();
    QSqlDatabase db = hotel.db();
    db.close();
    QVERIFY(db.open());
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM GuestInRecord WHERE RoomStr = '102'")).toInt(), 1);
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM GuestInRecord WHERE RoomStr = '101'")).toInt(), 0);
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM MakeCardRecord")).toInt(), 0);
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT CardSn FROM RoomInfo WHERE RoomStr = '101'")).toInt(), 0);
    // And works as before.
    QCOMPARE(issueCheckInCard(request, dm().conn()), int16_t(1));
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM MakeCardRecord")).toInt(), 1);
    qInfo("reliability: outage survived yes");
}

void TestOutage::serverBackMidSession()
{
    HotelFixture hotel(true);
    if (!hotel.isOpen())
        QSKIP("no PostgreSQL server configured");
    const auto sim = prepareHotel(hotel);

    ScriptedPrompts prompts;
    prompts.setAnswerAll(true);
    auto form = std::make_unique<TMainForm>();
    QCOMPARE(form->boardItems().first().imageIndex, 0);
    prompts.clear();

    // Stopped: the check-in meets the loss, the next one finds the server away.
    hotel.serverAway();
    const CheckInRequest request = checkInOf101();
    QVERIFY(!runGuarded([&] { (void)issueCheckInCard(request, dm().conn()); }));
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(!runGuarded([&] { (void)issueCheckInCard(request, dm().conn()); }));
    QCOMPARE(prompts.asked.size(), 2);
    RoomsChanged = true;
    for (int tick = 0; tick < 3; ++tick)
        form->Timer1Timer();
    QCOMPARE(prompts.asked.size(), 3); // the timer tells once

    // Started again: the next check-in goes through, and the board shows it.
    hotel.serverBack();
    int16_t result = 0;
    QVERIFY(runGuarded([&] { result = issueCheckInCard(request, dm().conn()); }));
    QCOMPARE(result, int16_t(1));
    QCOMPARE(prompts.asked.size(), 3);
    form->Timer1Timer();
    QVERIFY(!RoomsChanged);
    QCOMPARE(form->boardItems().first().imageIndex, 2);

    // Stored once: the failed check-ins left nothing, the good one all of it.
    const QSqlDatabase db = hotel.db();
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM GuestInRecord WHERE RoomStr = '101'")).toInt(), 1);
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM MakeCardRecord")).toInt(), 1);
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT CardSn FROM RoomInfo WHERE RoomStr = '101'")).toInt(), 1);
    QCOMPARE(scalarOf(db, QStringLiteral("SELECT count(*) FROM GuestInRecord WHERE RoomStr = '102'")).toInt(), 1);
    qInfo("reliability: reconnected yes");
}

QTEST_MAIN(TestOutage)
#include "tst_outage.moc"
