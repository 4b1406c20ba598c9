// Check-in: the card issue with its counter, journal row and stay, the
// loss-report supersession, and the check-in window driven as the operator does.
#include "desk/checkin/CheckIn.h"
#include "desk/checkin/GuestQuickIn_Form.h"
#include "desk/DeskWindows.h"
#include "DeskInSupport.h"
#include "lock/Identifiers.h"
#include "store/DbError.h"
#include "store/StoredText.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/TarvaneApplication.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

// Fixed clock for the tests. Its 27 seconds show that card times are cut to the minute while stay
// rows keep the seconds.
const QDateTime Now(QDate(2024, 3, 5), QTime(14, 10, 27));

// Builds a moment in March 2024 from the day of the month, so at(6, 12, 0) is 6 March 12:00.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// Default request for the rule tests: it starts at Now and ends 6 March 12:00:27. Its explanation
// is "x" plus the door-plate, so room 1315 journals "x1315".
CheckInRequest request(const QString &roomStr, bool applyLossReport = false)
{
    CheckInRequest r;
    r.roomStr = roomStr;
    r.start = Now;
    r.end = at(6, 12, 0, 27);
    r.applyLossReport = applyLossReport;
    r.guestName = QStringLiteral("Li");
    r.guestId = QStringLiteral("G-1");
    r.explanation = QStringLiteral("x") + roomStr;
    return r;
}

// Makes every new stay row fail, as a database refusing the insert would.
void refuseStays(const DeskInHotel &desk)
{
    // PostgreSQL triggers must call a separate plpgsql function, so one is created first, while
    // SQLite raises inside the trigger body. Either way the text "stay refused" reaches the
    // caller, and the window test looks for it in the error prompt.
    if (desk.hotel.isPostgres()) {
        Sql::execDirect(desk.db(),
            QStringLiteral("CREATE FUNCTION refuse_stay() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN RAISE EXCEPTION 'stay refused'; END $$"));
        Sql::execDirect(desk.db(),
            QStringLiteral("CREATE TRIGGER refuse_stay BEFORE INSERT ON GuestInRecord "
                           "FOR EACH ROW EXECUTE FUNCTION refuse_stay()"));
    } else {
        Sql::execDirect(desk.db(),
            QStringLiteral("CREATE TRIGGER refuse_stay BEFORE INSERT ON GuestInRecord "
                           "BEGIN SELECT RAISE(ABORT, 'stay refused'); END"));
    }
}

} // namespace

// Tests for card issue through issueCheckInCard, checkInCard and SetRoomState, the data-driven
// ones running once per dialect row.
class TestCheckIn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test runs under the fixed clock, so a stay's check-in time equals Now. cleanup hands
    // the real clock back.
    void init() { Clock::set(Now); }
    void cleanup() { Clock::reset(); }

    void issueRecordsCounterJournalAndStay_data() { addDialectRows(); }
    void issueRecordsCounterJournalAndStay()
    {
        QFETCH(bool, postgres);
        DeskInHotel desk(postgres);
        desk.hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        // Starting the room counter at 300 shows that the card takes the counter's value before it
        // is raised to 301. 300 is hex 12C, so it appears as 0000012C in the stay's Rom and at the
        // end of the journal's Rom. On the card it appears as CardNo words 44 and 1, since 44 + 1
        // × 256 = 300.
        Sql::exec(desk.db(), QStringLiteral("UPDATE RoomInfo SET CardSn = 300"));
        desk.sim->PutBlankCard();
        CheckInRequest r = request(QStringLiteral("1315"));
        // A name of blanks counts as no name, so both the journal's Holder and the stay's
        // GuestName come back null.
        r.guestName = QStringLiteral("   ");

        // A return of 1 means the card was written. Encoder faults return negative codes instead,
        // as encoderFailureRecordsNothing shows.
        QCOMPARE(issueCheckInCard(r, dm().conn()), int16_t(1));

        QCOMPARE(desk.cardSn(QStringLiteral("1315")), 301);
        QSqlQuery journal = Sql::exec(desk.db(),
            QStringLiteral("SELECT CardType, Rom, RoomStr, enOverride, Holder, Explain FROM MakeCardRecord"));
        QVERIFY(journal.next());
        QCOMPARE(journal.value(0).toInt(), 4);
        // The journal's Rom puts 01, 03 and 15, the building, floor and room given to addRoom,
        // before the eight hex digits of the card number.
        QCOMPARE(journal.value(1).toString(), QStringLiteral("0103150000012C"));
        QCOMPARE(journal.value(2).toString(), QStringLiteral("1315"));
        QCOMPARE(journal.value(3).toInt(), 1);
        QVERIFY(journal.value(4).isNull());
        QCOMPARE(journal.value(5).toString(), QStringLiteral("x1315"));
        QVERIFY(!journal.next());

        QSqlQuery stay = Sql::exec(desk.db(),
            QStringLiteral("SELECT GuestName, GuestID, Room, Rom, GuestInTime, GuestLeaveTime, InputUser, MakeName, "
                           "enOverride, CardCounts, LeaveTime FROM GuestInRecord"));
        QVERIFY(stay.next());
        QVERIFY(stay.value(0).isNull());
        QCOMPARE(stay.value(1).toString(), QStringLiteral("G-1"));
        QCOMPARE(stay.value(2).toInt(), 1315);
        QCOMPARE(stay.value(3).toString(), QStringLiteral("0000012C"));
        QCOMPARE(Sql::readDateTime(stay.value(4)), Now);
        QCOMPARE(Sql::readDateTime(stay.value(5)), at(6, 12, 0, 27));
        // InputUser and MakeName come from the operator signed in on the desk, not from the
        // request.
        QCOMPARE(stay.value(6).toString(), QStringLiteral("op1"));
        QCOMPARE(stay.value(7).toString(), QString::fromUtf8("前台一"));
        // The new stay is live: enOverride is 0, LeaveTime is empty and one card is counted.
        QCOMPARE(stay.value(8).toInt(), 0);
        QCOMPARE(stay.value(9).toInt(), 1);
        QVERIFY(stay.value(10).isNull());
        QVERIFY(!stay.next());

        // The card carries the room block, the number and the times to the minute.
        const TCardData card = desk.sim->card();
        QCOMPARE(card.CardNo[0], int16_t(44));
        QCOMPARE(card.CardNo[1], int16_t(1));
        QCOMPARE(card.Room[0], int16_t(15));
        QCOMPARE(card.Building, int16_t(1));
        QCOMPARE(card.Floor[0], int16_t(3));
        QCOMPARE(card.Override, int16_t(1));
        // Seconds are dropped on the card: Now's 14:10:27 becomes 14:10, the end's 12:00:27
        // becomes 12:00, and the sixth time word is 0. The stay row above keeps the full seconds.
        QCOMPARE(CardTimeToDateTime(card.StartTime), at(5, 14, 10));
        QCOMPARE(CardTimeToDateTime(card.EndTime), at(6, 12, 0));
        QCOMPARE(card.StartTime[5], int16_t(0));
    }

    void furtherCardCountsOnLiveStay_data() { addDialectRows(); }
    // A second issue for a room with a live stay adds to that stay instead of opening another.
    // CardCounts goes to 2, while the name Li and the Rom of the first card are kept. That first
    // card is number 0 from the fresh counter, hence 00000000.
    void furtherCardCountsOnLiveStay()
    {
        QFETCH(bool, postgres);
        DeskInHotel desk(postgres);
        desk.hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        desk.sim->PutBlankCard();
        QCOMPARE(issueCheckInCard(request(QStringLiteral("1315")), dm().conn()), int16_t(1));
        CheckInRequest second = request(QStringLiteral("1315"));
        second.guestName = QStringLiteral("Wang");
        // The first card lies on the encoder again: it is cleared and rewritten.
        QCOMPARE(issueCheckInCard(second, dm().conn()), int16_t(1));

        QCOMPARE(desk.hotel.count(QStringLiteral("GuestInRecord")), 1);
        QCOMPARE(desk.scalar(QStringLiteral("SELECT CardCounts FROM GuestInRecord")).toInt(), 2);
        QCOMPARE(desk.scalar(QStringLiteral("SELECT GuestName FROM GuestInRecord")).toString(), QStringLiteral("Li"));
        QCOMPARE(desk.scalar(QStringLiteral("SELECT Rom FROM GuestInRecord")).toString(), QStringLiteral("00000000"));
        QCOMPARE(desk.journalRows(), 2);
        // Each issue raises the counter and writes a journal row, even when no stay row is added.
        QCOMPARE(desk.cardSn(QStringLiteral("1315")), 2);

        // A stay whose count has no value counts its first card too.
        Sql::exec(desk.db(), QStringLiteral("UPDATE GuestInRecord SET CardCounts = NULL"));
        // A null count is taken as one card already issued, so this issue raises it to 2 rather
        // than 1.
        QCOMPARE(issueCheckInCard(second, dm().conn()), int16_t(1));
        QCOMPARE(desk.scalar(QStringLiteral("SELECT CardCounts FROM GuestInRecord")).toInt(), 2);
    }

    // Each dialect gets four encoder faults, each paired with the code issueCheckInCard must
    // return: -1 without a card, -2 without an encoder, and -15 when writing or clearing fails.
    void encoderFailureRecordsNothing_data()
    {
        addDialectColumn();
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code");
        for (const bool postgres : { false, true }) {
            if (postgres && !HotelFixture::postgresConfigured())
                continue;
            const char *dialect = postgres ? "postgres" : "sqlite";
            QTest::addRow("%s: no card", dialect) << postgres << "no card" << -1;
            QTest::addRow("%s: no encoder", dialect) << postgres << "no encoder" << -2;
            QTest::addRow("%s: write fails", dialect) << postgres << "write fails" << -15;
            QTest::addRow("%s: clear fails", dialect) << postgres << "clear fails" << -15;
        }
    }
    void encoderFailureRecordsNothing()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, failure);
        QFETCH(int, code);
        DeskInHotel desk(postgres);
        desk.hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        // An overlapping live stay: the supersession asked for is kept whatever the encoder answers.
        desk.addStay(QStringLiteral("1315"), at(5, 9, 0), at(6, 12, 0));
        // Card number 3 makes the card on the encoder a written one, so the clear step is reached
        // before the write, which the clear-fails row needs.
        TCardData written = guestCard(CardNumber { 3, 0, 0, 0, 0 }, 1, 3, 15);
        desk.sim->PutCard(written.words());
        if (failure == QLatin1String("no card"))
            desk.sim->TakeCard();
        else if (failure == QLatin1String("no encoder"))
            desk.sim->SetConnected(0);
        else if (failure == QLatin1String("write fails"))
            desk.sim->FailNext("MakeGuestCard", -15);
        else
            desk.sim->FailNext("ClearCardData", -15);

        QCOMPARE(issueCheckInCard(request(QStringLiteral("1315"), true), dm().conn()), int16_t(code));

        // No encoder fault raises the counter, writes a journal row or adds a stay. The old stay
        // is still the only row, and it is closed.
        QCOMPARE(desk.cardSn(QStringLiteral("1315")), 0);
        QCOMPARE(desk.journalRows(), 0);
        QCOMPARE(desk.hotel.count(QStringLiteral("GuestInRecord")), 1);
        QCOMPARE(desk.liveStays(QStringLiteral("1315")), 0);
    }

    void failedStayRollsBackCard_data() { addDialectRows(); }
    void failedStayRollsBackCard()
    {
        QFETCH(bool, postgres);
        DeskInHotel desk(postgres);
        desk.hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        desk.sim->PutBlankCard();
        refuseStays(desk);
        // The refused stay insert surfaces as a DbError rather than a return code.
        QVERIFY_THROWS_EXCEPTION(DbError, (void)issueCheckInCard(request(QStringLiteral("1315")), dm().conn()));
        // The counter and journal writes vanish with the refused stay, so all three are undone
        // together.
        QCOMPARE(desk.journalRows(), 0);
        QCOMPARE(desk.cardSn(QStringLiteral("1315")), 0);
        // The connection is usable afterwards.
        QCOMPARE(desk.hotel.count(QStringLiteral("GuestInRecord")), 0);
    }

    void doorPlateWithQuote_data() { addDialectRows(); }
    void doorPlateWithQuote()
    {
        QFETCH(bool, postgres);
        DeskInHotel desk(postgres);
        // The quote in 8'01 must reach the database as part of the door-plate.
        const QString room = QStringLiteral("8'01");
        desk.hotel.addRoom(room, 8, 0, 1);
        desk.hotel.addRoom(QStringLiteral("801"), 8, 1, 1);
        desk.addStay(room, at(5, 9, 0), at(6, 12, 0));
        desk.addStay(QStringLiteral("801"), at(5, 9, 0), at(6, 12, 0));
        desk.sim->PutBlankCard();
        QCOMPARE(issueCheckInCard(request(room, true), dm().conn()), int16_t(1));
        // Only that room's old stay was closed, and the live one counted is the new stay.
        QCOMPARE(desk.liveStays(room), 1);
        // Three rows: the two old stays plus the new one. The stay of 801 is left live.
        QCOMPARE(desk.hotel.count(QStringLiteral("GuestInRecord")), 3);
        QCOMPARE(desk.liveStays(QStringLiteral("801")), 1);
        QCOMPARE(desk.cardSn(room), 1);
    }

    // Which older stays of the room a new card from 5 March 14:10 to 6 March 12:00 closes.
    void supersession_data()
    {
        // Each row is one older stay, plus whether the new card closes it.
        addDialectColumn();
        QTest::addColumn<QString>("roomStr");
        QTest::addColumn<QDateTime>("in");
        QTest::addColumn<QDateTime>("plannedLeave");
        QTest::addColumn<QDateTime>("leave");
        QTest::addColumn<int>("enOverride");
        QTest::addColumn<bool>("closed");
        const QDateTime none;
        for (const bool postgres : { false, true }) {
            if (postgres && !HotelFixture::postgresConfigured())
                continue;
            const char *d = postgres ? "postgres" : "sqlite";
            const auto row = [&](const char *name, const char *room, const QDateTime &in, const QDateTime &planned,
                                 const QDateTime &leave, int over, bool closed) {
                QTest::addRow("%s: %s", d, name)
                    << postgres << QString::fromLatin1(room) << in << planned << leave << over << closed;
            };
            // The comparisons run at whole hours. A planned leave of 14:59 falls in the start's 14
            // o'clock hour and is kept, while 15:00 lies past it and is closed. Likewise a
            // check-in at 12:30 on 6 March shares the end's hour and is kept, while 11:59 is
            // closed.
            row("live, overlapping", "1315", at(5, 9, 0), at(6, 12, 0), none, 0, true);
            row("planned leave in the start's hour", "1315", at(5, 9, 0), at(5, 14, 59), none, 0, false);
            row("planned leave at the next hour", "1315", at(5, 9, 0), at(5, 15, 0), none, 0, true);
            // The planned leave of 5 March 12:00 ends before the new start at 14:10, so the stays
            // do not overlap.
            row("overdue", "1315", at(4, 9, 0), at(5, 12, 0), none, 0, false);
            row("other room", "2206", at(5, 9, 0), at(6, 12, 0), none, 0, false);
            // A stay already marked with enOverride 1 is left alone even though its dates overlap.
            row("already closed", "1315", at(5, 9, 0), at(6, 12, 0), at(5, 13, 0), 1, false);
            row("check-in in the end's hour", "1315", at(6, 12, 30), at(7, 12, 0), none, 0, false);
            row("check-in the hour before the end", "1315", at(6, 11, 59), at(7, 12, 0), none, 0, true);
            // A stay with a LeaveTime but enOverride 0 is closed only when more hour boundaries
            // lie between check-in and leaving than the recycle value of 24. 4 March 10:00 to 5
            // March 16:00 spans 30 and is closed, while 5 March 0:00 to 16:00 spans 16 and is
            // kept.
            row("left later, longer than recycle", "1315", at(4, 10, 0), at(6, 12, 0), at(5, 16, 0), 0, true);
            row("left later, within recycle", "1315", at(5, 0, 0), at(6, 12, 0), at(5, 16, 0), 0, false);
            // Day and month must not swap: 3 May lies after the new end.
            row("check-in on 3 May", "1315", QDateTime(QDate(2024, 5, 3), QTime(9, 0)),
                QDateTime(QDate(2024, 5, 4), QTime(9, 0)), none, 0, false);
        }
    }
    void supersession()
    {
        QFETCH(bool, postgres);
        QFETCH(QString, roomStr);
        QFETCH(QDateTime, in);
        QFETCH(QDateTime, plannedLeave);
        QFETCH(QDateTime, leave);
        QFETCH(int, enOverride);
        QFETCH(bool, closed);
        DeskInHotel desk(postgres);
        desk.hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        desk.hotel.addRoom(QStringLiteral("2206"), 2, 2, 6);
        desk.addStay(roomStr, in, plannedLeave, leave, enOverride);
        // Read before the check-in so that a kept row can be shown to keep its LeaveTime, whether
        // empty or set.
        const QDateTime leaveBefore
            = Sql::readDateTime(desk.scalar(QStringLiteral("SELECT LeaveTime FROM GuestInRecord")));

        CheckInRequest r = request(QStringLiteral("1315"), true);
        r.end = at(6, 12, 0, 40);
        // checkInCard builds the card from the request without touching the encoder.
        const TCardData card = checkInCard(r, desk.db());
        // With recycle 24, SetRoomState returns 1 when it closed the one older stay and 0 when it
        // left it.
        QCOMPARE(SetRoomState(QStringLiteral("1315"), card, 24, desk.db()), closed ? 1 : 0);

        QSqlQuery stay = Sql::exec(desk.db(), QStringLiteral("SELECT enOverride, LeaveTime FROM GuestInRecord"));
        QVERIFY(stay.next());
        QCOMPARE(stay.value(0).toInt(), closed ? 1 : enOverride);
        // A closed stay gets enOverride 1 and a LeaveTime of Now, the new card's start.
        QCOMPARE(Sql::readDateTime(stay.value(1)), closed ? Now : leaveBefore);
    }

    // The same 16-boundary stay from the recycle rows flips at the recycle value, on the default
    // dialect only.
    void recycleSettingCounts()
    {
        DeskInHotel desk;
        desk.hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        // Sixteen hour boundaries between check-in and leaving.
        desk.addStay(QStringLiteral("1315"), at(5, 0, 0), at(6, 12, 0), at(5, 16, 0));
        const TCardData card = checkInCard(request(QStringLiteral("1315"), true), desk.db());
        // 16 boundaries do not exceed 16, so nothing closes and the stay is still open for the
        // next call. With 15 the stay is closed.
        QCOMPARE(SetRoomState(QStringLiteral("1315"), card, 16, desk.db()), 0);
        QCOMPARE(SetRoomState(QStringLiteral("1315"), card, 15, desk.db()), 1);
    }
};

// The check-in window driven through its controls.
class TestGuestQuickInForm : public QObject {
    Q_OBJECT

private:
    // The desk, the scripted message-box answers and the window under test. cleanup resets them
    // window first, so the window goes before the prompts and the database it uses.
    std::unique_ptr<DeskInHotel> m_desk;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<TGuestQuickIn_Form> m_form;

    // The door-plate is filled before show. The wait for exposure lets later key and mouse events
    // reach the window.
    void open(const QString &roomStr = QStringLiteral("1315"))
    {
        m_form = std::make_unique<TGuestQuickIn_Form>();
        m_form->se_Room1->setText(roomStr);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }

private Q_SLOTS:
    void init()
    {
        Clock::set(Now);
        m_desk = std::make_unique<DeskInHotel>();
        // Two days and a 12:00 leave time give the window's default end of 7 March 12:00 from the
        // 5 March start.
        SystemSettings.DayCount = 2;
        SystemSettings.LeaveTime = QTime(12, 0);
        m_desk->hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        m_desk->hotel.addRoom(QStringLiteral("2206"), 2, 2, 6);
        m_desk->sim->PutBlankCard();
        // The log is cleared after the blank card is put down, so checks on calls() see only what
        // the window asked of the encoder.
        m_desk->sim->ClearCallLog();
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup()
    {
        m_form.reset();
        m_prompts.reset();
        m_desk.reset();
        Clock::reset();
        // RoomsChanged is a shared flag the window sets after an issue. Clearing it keeps one
        // test's issue from blocking the next test's clicks.
        RoomsChanged = false;
    }

    void setUpAndDays()
    {
        open();
        QCOMPARE(m_form->windowTitle(), QString::fromUtf8("开房--发行客人卡"));
        QCOMPARE(m_form->Close_Bt->text(), QString::fromUtf8("关闭&C)"));
        QCOMPARE(m_form->SD_GQI_Dtp->date(), Now.date());
        QCOMPARE(m_form->ST_GQI_Dtp->time(), Now.time());
        QCOMPARE(m_form->ED_GQI_Dtp->date(), QDate(2024, 3, 7));
        QCOMPARE(m_form->ET_GQI_Dtp->time(), QTime(12, 0));
        QCOMPARE(m_form->Days_Edit->text(), QStringLiteral("2"));

        // The end date follows the days box as start date plus days: 5 gives 10 March.
        m_form->Days_Edit->setText(QStringLiteral("5"));
        QCOMPARE(m_form->ED_GQI_Dtp->date(), QDate(2024, 3, 10));
        // Empty text, a bare minus, non-numbers and 99999999 leave the end date where it was.
        for (const char *ignored : { "", "-", "x", "99999999" }) {
            m_form->Days_Edit->setText(QString::fromLatin1(ignored));
            QCOMPARE(m_form->ED_GQI_Dtp->date(), QDate(2024, 3, 10));
        }
        // Negative days count back: -1 gives 4 March.
        m_form->Days_Edit->setText(QStringLiteral("-1"));
        QCOMPARE(m_form->ED_GQI_Dtp->date(), QDate(2024, 3, 4));

        // The operator's end date rewrites the days.
        m_form->ED_GQI_Dtp->setDate(QDate(2024, 3, 8));
        // 8 March lies 3 days after the 5 March start.
        QCOMPARE(m_form->Days_Edit->text(), QStringLiteral("3"));

        // Four characters limit typing only.
        m_form->Days_Edit->clear();
        QTest::keyClicks(m_form->Days_Edit, QStringLiteral("123456"));
        QCOMPARE(m_form->Days_Edit->text(), QStringLiteral("1234"));
    }

    void issueThroughWindow()
    {
        // With the translation applied, message 2 heads the journal's explanation.
        SystemSettings.TranslationActive = true;
        open();
        // The setting is switched off before the click, yet the explanation below is the
        // translated one, so the value in force at open is what counts.
        SystemSettings.TranslationActive = false;
        m_form->E_H_GQI->setText(QStringLiteral("Li"));
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        // Success shows only in the label, with no message box, and leaves the button enabled.
        QCOMPARE(m_form->Prompt_Label->text(), QString::fromUtf8("操作成功！"));
        QVERIFY(RoomsChanged);
        QVERIFY(m_form->Confirm_Bt->isEnabled());
        QCOMPARE(m_desk->liveStays(QStringLiteral("1315")), 1);
        QCOMPARE(Sql::readDateTime(m_desk->scalar(QStringLiteral("SELECT GuestLeaveTime FROM GuestInRecord"))),
            QDateTime(QDate(2024, 3, 7), QTime(12, 0)));
        QCOMPARE(m_desk->scalar(QStringLiteral("SELECT Explain FROM MakeCardRecord")).toString(),
            QString::fromUtf8("开房发卡，房号：1315"));
        QVERIFY(m_prompts->asked.isEmpty());
        // The boxes stay as they were for a further card.
        QCOMPARE(m_form->se_Room1->text(), QStringLiteral("1315"));

        // Until the board has caught up, a further click does nothing.
        m_desk->sim->ClearCallLog();
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        QVERIFY(m_desk->sim->calls().isEmpty());
        QCOMPARE(m_desk->journalRows(), 1);
        // Clearing RoomsChanged lets the next click issue again, adding a second journal row.
        RoomsChanged = false;
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        QCOMPARE(m_desk->journalRows(), 2);
    }

    // What the operator typed comes back as typed: a door-plate with an
    // invisible mark in front is a room of its own, and a name of characters
    // outside the basic plane fills its box whole.
    void typedTextsComeBackWhole_data() { addDialectRows(); }
    void typedTextsComeBackWhole()
    {
        QFETCH(bool, postgres);
        m_desk.reset();
        // The desk made in init is dropped and rebuilt on the row's dialect, so its rooms and
        // blank card are set up again here.
        m_desk = std::make_unique<DeskInHotel>(postgres);
        // U+FEFF before 1315 makes a door-plate that looks the same but is added as a separate
        // room with room number 16.
        const QString marked = QString(QChar(0xFEFF)) + QStringLiteral("1315");
        m_desk->hotel.addRoom(QStringLiteral("1315"), 1, 3, 15);
        m_desk->hotel.addRoom(marked, 1, 3, 16);
        m_desk->sim->PutBlankCard();
        open(marked);
        const QString smile = QString::fromUtf8("🙂");
        // The name box holds 20 characters, counting a surrogate pair as one and never splitting
        // it. 19 x's plus two smileys keep one whole smiley, and 21 ideographs from outside the
        // basic plane keep 20.
        QTest::keyClicks(m_form->E_H_GQI, QString(19, QLatin1Char('x')));
        m_form->E_H_GQI->insert(smile + smile);
        m_form->GuestCode_Edit->clear();
        m_form->GuestCode_Edit->insert(QString::fromUtf8("𠀀").repeated(21));
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        QCOMPARE(m_form->Prompt_Label->text(), QString::fromUtf8("操作成功！"));

        QSqlQuery stay
            = Sql::exec(m_desk->db(), QStringLiteral("SELECT RoomStr, GuestName, GuestID FROM GuestInRecord"));
        QVERIFY(stay.next());
        QCOMPARE(StoredText::value(stay, 0).toString(), marked);
        QCOMPARE(StoredText::value(stay, 1).toString(), QString(19, QLatin1Char('x')) + smile);
        QCOMPARE(StoredText::value(stay, 2).toString(), QString::fromUtf8("𠀀").repeated(20));
        QVERIFY(!stay.next());
        // finish releases the open result set on the connection before cardSn runs its own queries
        // on it.
        stay.finish();
        // Only the marked room's counter moved, so the card went to it and not to plain 1315.
        QCOMPARE(m_desk->cardSn(QStringLiteral("1315")), 0);
        QCOMPARE(m_desk->cardSn(marked), 1);
    }

    void toleranceShiftsCardAndStay()
    {
        // 30 minutes of tolerance move both the stay's check-in, to 14:40:27, and the card's end,
        // to 7 March 12:30. The setting is put back right after the click since SystemSettings
        // outlives the test.
        SystemSettings.TimeTolerance = 30;
        open();
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        SystemSettings.TimeTolerance = 0;
        QCOMPARE(Sql::readDateTime(m_desk->scalar(QStringLiteral("SELECT GuestInTime FROM GuestInRecord"))),
            Now.addSecs(30 * 60));
        QCOMPARE(CardTimeToDateTime(m_desk->sim->card().EndTime), QDateTime(QDate(2024, 3, 7), QTime(12, 30)));
    }

    void refusals()
    {
        // An unknown door-plate is refused with one prompt, before any encoder call and without
        // setting RoomsChanged.
        open(QStringLiteral("9999"));
        m_prompts->answerOk();
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->texts(), QStringList { QString::fromUtf8("没有该房号！") });
        QVERIFY(!RoomsChanged);
        QVERIFY(m_desk->sim->calls().isEmpty());

        // A start after the end: refused, but the flag stays set.
        m_prompts->clear();
        m_form->se_Room1->setText(QStringLiteral("1315"));
        // An end date of 4 March against the 5 March start.
        m_form->ED_GQI_Dtp->setDate(QDate(2024, 3, 4));
        m_prompts->answerOk();
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->texts(), QStringList { QString::fromUtf8("日期范围无效！") });
        QCOMPARE(m_prompts->last().title, QString::fromUtf8("信息提示"));
        QVERIFY(RoomsChanged);
        QVERIFY(m_form->Confirm_Bt->isEnabled());
        QCOMPARE(m_desk->hotel.count(QStringLiteral("GuestInRecord")), 0);
        QVERIFY(m_desk->sim->calls().isEmpty());

        // Days 0 passes the check even when the end lies before the start.
        RoomsChanged = false;
        // Days 0 puts the end back on 5 March at 12:00, earlier than the 14:10 start, yet the
        // issue goes through. RoomsChanged was cleared first so the click is not ignored.
        m_form->Days_Edit->setText(QStringLiteral("0"));
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        QCOMPARE(m_form->Prompt_Label->text(), QString::fromUtf8("操作成功！"));
    }

    void failedIssueShowsResultAfterProbe()
    {
        // With no card, the label shows the fault and nothing is journalled.
        open();
        m_desk->sim->TakeCard();
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        QCOMPARE(m_form->Prompt_Label->text(), QString::fromUtf8("无卡！"));
        const QStringList calls = m_desk->sim->calls();
        // The last two encoder calls are Detect_EncoderA and then ReadSystemPas, so the failed
        // issue is followed by a probe of the encoder.
        QVERIFY(calls.size() >= 2);
        QVERIFY2(calls.at(calls.size() - 2).startsWith(QLatin1String("Detect_EncoderA")), qPrintable(calls.join(';')));
        QVERIFY(calls.last().startsWith(QLatin1String("ReadSystemPas")));
        QVERIFY(m_form->Confirm_Bt->isEnabled());
        QCOMPARE(m_desk->journalRows(), 0);
    }

    void databaseErrorLeavesButtonEnabled()
    {
        // The trigger is set before open, so the window's own issue meets it.
        refuseStays(*m_desk);
        open();
        m_prompts->answerOk();
        QTest::mouseClick(m_form->Confirm_Bt, Qt::LeftButton);
        // The failure reaches the operator as one Critical prompt carrying the database's text.
        // The counter and journal are rolled back as in failedStayRollsBackCard.
        QCOMPARE(m_prompts->asked.size(), 1);
        QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
        QVERIFY(m_prompts->last().text.contains(QLatin1String("stay refused")));
        QVERIFY(m_form->Confirm_Bt->isEnabled());
        QCOMPARE(m_desk->journalRows(), 0);
        QCOMPARE(m_desk->cardSn(QStringLiteral("1315")), 0);
    }

    // Enter in the door-plate box neither issues a card nor closes the window.
    void keys()
    {
        open();
        // Enter in the door-plate box issues nothing.
        m_form->se_Room1->setFocus();
        QTest::keyClick(m_form->se_Room1, Qt::Key_Return);
        QTest::keyClick(m_form->se_Room1, Qt::Key_Enter);
        QVERIFY(m_desk->sim->calls().isEmpty());
        QVERIFY(m_form->isVisible());
        QVERIFY(!RoomsChanged);
        // Ctrl+Alt+F12 reaches the window before the box that has the focus.
        m_prompts->answerCancel();
        // Cancelling the file prompt from Ctrl+Alt+F12 leaves the window open.
        QTest::keyClick(m_form->se_Room1, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(m_prompts->texts(), QStringList { QString::fromUtf8("文件不存在，请重新选择！") });
        // Escape then rejects the dialog.
        QTest::keyClick(m_form->se_Room1, Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Rejected));
    }

    void openedFromBoard()
    {
        WindowRegistry registry;
        registerCheckInWindows(registry);
        OpenOptions options;
        options.roomStr = QStringLiteral("2206");
        // The factory registered under CheckIn_Menu builds the window with no parent, so
        // unique_ptr owns it here.
        std::unique_ptr<QDialog> window(registry.factory(QStringLiteral("CheckIn_Menu"))(nullptr, options));
        auto *form = qobject_cast<TGuestQuickIn_Form *>(window.get());
        QVERIFY(form);
        // The door-plate comes over from OpenOptions.
        QCOMPARE(form->se_Room1->text(), QStringLiteral("2206"));
        QCOMPARE(form->objectName(), QStringLiteral("GuestQuickIn_Form"));
        // The same registration also adds ClockRoom_Menu and CheckRoomStatus_Menu and sets
        // pickRooms.
        QVERIFY(registry.has(QStringLiteral("ClockRoom_Menu")));
        QVERIFY(registry.has(QStringLiteral("CheckRoomStatus_Menu")));
        QVERIFY(registry.pickRooms);
    }
};

int main(int argc, char **argv)
{
    // The application object exists before any window is built. Each test object lives in its own
    // block, so it is destroyed before the next class runs.
    TarvaneApplication app(argc, argv);
    int status = 0;
    {
        TestCheckIn rules;
        status |= QTest::qExec(&rules, argc, argv);
    }
    {
        TestGuestQuickInForm window;
        status |= QTest::qExec(&window, argc, argv);
    }
    // qExec returns the number of failed tests, so ORing the two results makes main non-zero when
    // either class has a failure.
    return status;
}

#include "tst_checkin.moc"
