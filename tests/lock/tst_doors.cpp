// The simulator's virtual locks: which cards open which doors and when, what
// the function cards do to a lock, and how the records reach the encoder.
#include "outside/hotellock/HotelLock.h"
#include "tests/kit/TestEnv.h"

#include <QProcess>
#include <QtTest>

#include <array>
#include <memory>
#include <vector>

namespace {

using Time = std::array<int16_t, 6>;

// Fields mirror the words put() writes; the defaults are a type 4 card (the "guest" rows below)
// for building 1, floor 11, room 1, valid from 2030-05-01 09:00 to 2030-05-02 12:00, with override
// 1.
struct Card {
    int16_t type = 4;
    int16_t number = 1;
    int16_t building = 1, floor = 11, room = 1, district = 0;
    int16_t override = 1;
    Time start { 2030, 5, 1, 9, 0, 0 };
    Time end { 2030, 5, 2, 12, 0, 0 };
};

// Lays the card on the encoder, as the desk program would have written it.
void put(const Card &c)
{
    // Zero-initialised, so every word put() does not set reaches the encoder as 0.
    int16_t w[HL_CARD_WORDS] {};
    w[HL_CARDNO_OFFSET] = c.number;
    w[HL_BUILDING_OFFSET] = c.building;
    // The room block holds the room, then the building and floor in the next two words, so the
    // floor is written here and again at HL_FLOOR_OFFSET.
    w[HL_ROOM_OFFSET] = c.room;
    w[HL_ROOM_OFFSET + 1] = c.building;
    w[HL_ROOM_OFFSET + 2] = c.floor;
    w[HL_FLOOR_OFFSET] = c.floor;
    w[HL_DISTRICT_OFFSET] = c.district;
    w[HL_CARDTYPE_OFFSET] = c.type;
    w[HL_OVERRIDE_OFFSET] = c.override;
    // Each time is copied as six words, year first, to match the Time layout.
    std::copy(c.start.begin(), c.start.end(), w + HL_STARTTIME_OFFSET);
    std::copy(c.end.begin(), c.end.end(), w + HL_ENDTIME_OFFSET);
    // QVERIFY in a void helper records the failure and returns from put() only; the calling test
    // goes on.
    QVERIFY(HLSim_PutCard(w));
}

struct Door {
    int building = 1, floor = 11, room = 1, district = 0;
};

// Sets the lock's clock before the card is presented, so the answer is judged at `at`. The
// default, 2030-05-01 15:00, lies inside a default Card's window. Returns the HLSim answer code.
int present(const Card &card, const Door &door, const Time &at = { 2030, 5, 1, 15, 0, 0 })
{
    put(card);
    HLSim_SetLockClock(door.building, door.floor, door.room, at.data());
    return HLSim_PresentCard(door.building, door.floor, door.room, door.district);
}

std::vector<HLSim_DoorRecord> records(const Door &door)
{
    // The buffer holds 4000 records, twice the 2000 a lock keeps (aLockKeepsItsLast2000Records),
    // and is then shrunk to the count the lock reports.
    std::vector<HLSim_DoorRecord> out(4000);
    out.resize(static_cast<size_t>(HLSim_GetLockRecords(door.building, door.floor, door.room, out.data(), 4000)));
    return out;
}

std::vector<int> refusals(const Door &door)
{
    HLSim_Refusal out[64];
    // At most 64 refusals are read; the loop bound takes the smaller of n and 64.
    const int n = HLSim_GetLockRefusals(door.building, door.floor, door.room, out, 64);
    std::vector<int> answers;
    for (int i = 0; i < std::min(n, 64); ++i)
        answers.push_back(out[i].answer);
    return answers;
}

// The door records the encoder hands out after ReadDataCard: room and card number.
std::vector<std::pair<int, int>> readFromEncoder()
{
    int16_t data[9] {};
    std::vector<std::pair<int, int>> out;
    // No data card read gives an empty list rather than stale records.
    if (ReadDataCard(data) != 1)
        return out;
    int16_t building, floor, unused1, unused2, room[7], type, time[6], buf[9];
    // Only the first word of the room block and the first word of buf are kept; the tests compare
    // them with the room and the card number.
    while (ReadOneOpenDoorRecord(&building, &floor, &unused1, &unused2, room, &type, time, buf) == 1)
        out.emplace_back(room[0], buf[0]);
    return out;
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry these types in the data tables.
Q_DECLARE_METATYPE(Card)
Q_DECLARE_METATYPE(Door)
Q_DECLARE_METATYPE(Time)

class TestDoors : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> m_env;

private Q_SLOTS:
    void init()
    {
        // init() runs before every test function and every data row, so each row starts with a
        // fresh environment and locks with no records.
        m_env = std::make_unique<TestEnv>();
        HLSim_SetStateFile(nullptr);
    }
    void cleanup() { m_env.reset(); }

    void scopeOfEachCard_data()
    {
        QTest::addColumn<Card>("card");
        QTest::addColumn<Door>("door");
        QTest::addColumn<int>("answer");
        // Builds a card of the given type and scope; district defaults to 0, which the
        // non-district rows use.
        const auto card = [](int16_t type, int16_t building, int16_t floor, int16_t room, int16_t district = 0) {
            Card c;
            c.type = type, c.building = building, c.floor = floor, c.room = room, c.district = district;
            return c;
        };
        // A guest card must match building, floor and room. The next three rows change each one
        // alone and all are refused.
        QTest::newRow("guest, own room") << card(4, 1, 11, 1) << Door { 1, 11, 1 } << int(HLSim_Opened);
        QTest::newRow("guest, next room") << card(4, 1, 11, 1) << Door { 1, 11, 2 } << int(HLSim_WrongRoom);
        QTest::newRow("guest, same room of another building")
            << card(4, 1, 11, 1) << Door { 2, 11, 1 } << int(HLSim_WrongRoom);
        QTest::newRow("guest, same room of another floor")
            << card(4, 1, 11, 1) << Door { 1, 12, 1 } << int(HLSim_WrongRoom);
        // A floor card (type 5, room 0) opens any room of its floor, but only in its own building.
        QTest::newRow("floor, any room of it") << card(5, 1, 11, 0) << Door { 1, 11, 7 } << int(HLSim_Opened);
        QTest::newRow("floor, another floor") << card(5, 1, 11, 0) << Door { 1, 12, 1 } << int(HLSim_WrongRoom);
        QTest::newRow("floor, its floor in another building")
            << card(5, 1, 11, 0) << Door { 2, 11, 1 } << int(HLSim_WrongRoom);
        // A building card (type 8) needs only the building to match.
        QTest::newRow("building, any floor") << card(8, 2, 0, 0) << Door { 2, 15, 3 } << int(HLSim_Opened);
        QTest::newRow("building, another building") << card(8, 2, 0, 0) << Door { 1, 11, 1 } << int(HLSim_WrongRoom);
        // A district card (type 6) is judged by the door's district, passed to HLSim_PresentCard,
        // not by its building.
        QTest::newRow("district, its lock") << card(6, 0, 0, 0, 3) << Door { 4, 1, 1, 3 } << int(HLSim_Opened);
        QTest::newRow("district, another") << card(6, 0, 0, 0, 3) << Door { 4, 1, 1, 2 } << int(HLSim_WrongRoom);
        // Master (10) and emergency (3) cards open a door, 9-9-9, that none of their scope words
        // names.
        QTest::newRow("master") << card(10, 0, 0, 0) << Door { 9, 9, 9 } << int(HLSim_Opened);
        QTest::newRow("emergency") << card(3, 0, 0, 0) << Door { 9, 9, 9 } << int(HLSim_Opened);
        QTest::newRow("blank") << card(HL_BLANK_CARD_TYPE, 1, 11, 1) << Door { 1, 11, 1 } << int(HLSim_BlankCard);
    }

    void scopeOfEachCard()
    {
        QFETCH(Card, card);
        QFETCH(Door, door);
        QFETCH(int, answer);
        QCOMPARE(present(card, door), answer);
        // An opening is a door record; a refusal is not, and is kept apart.
        QCOMPARE(records(door).size(), size_t(answer == HLSim_Opened ? 1 : 0));
        QCOMPARE(refusals(door), answer == HLSim_Opened ? std::vector<int> {} : std::vector<int> { answer });
    }

    // The lock's clock against the card's times, to the minute, both ends included.
    void validity_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<Time>("at");
        QTest::addColumn<int>("answer");
        // 08:59:59 is refused, yet 12:00:30 still opens: the times are compared by minute, so any
        // second of the end minute is valid.
        QTest::newRow("a minute before the start") << 4 << Time { 2030, 5, 1, 8, 59, 59 } << int(HLSim_NotYetValid);
        QTest::newRow("the start minute") << 4 << Time { 2030, 5, 1, 9, 0, 0 } << int(HLSim_Opened);
        QTest::newRow("the end minute") << 10 << Time { 2030, 5, 2, 12, 0, 30 } << int(HLSim_Opened);
        QTest::newRow("a minute after the end") << 10 << Time { 2030, 5, 2, 12, 1, 0 } << int(HLSim_Expired);
        // An emergency card ignores both ends of its window.
        QTest::newRow("emergency, years later") << 3 << Time { 2035, 1, 1, 0, 0, 0 } << int(HLSim_Opened);
        QTest::newRow("emergency, before its start") << 3 << Time { 2029, 1, 1, 0, 0, 0 } << int(HLSim_Opened);
    }

    void validity()
    {
        QFETCH(int, type);
        QFETCH(Time, at);
        QFETCH(int, answer);
        Card card;
        card.type = static_cast<int16_t>(type);
        QCOMPARE(present(card, Door {}, at), answer);
    }

    // A loss report shuts out the room's older guest cards, a clear card every
    // older guest card, a stop card every older card but emergency cards.
    void cardsMadeVoid()
    {
        // Every presentation happens at 15:00 on 2030-05-01. The replacement has override 0 and
        // starts at 10:00, so presenting it acts as a loss report. The lost card starts at 09:00,
        // before 10:00, and is refused. The extended card starts at 10:00 with override 1 and
        // still opens.
        const Door door;
        Card lost;
        lost.number = 1;
        Card replacement = lost;
        replacement.number = 2;
        replacement.override = 0;
        replacement.start = { 2030, 5, 1, 10, 0, 0 };
        Card extended = replacement; // read, given a later end, written with override 1
        extended.number = 3;
        extended.override = 1;
        extended.end = { 2030, 5, 3, 12, 0, 0 };
        Card master;
        master.type = 10;
        master.start = { 2030, 4, 1, 0, 0, 0 };
        Card emergency = master;
        emergency.type = 3;

        QCOMPARE(present(lost, door), int(HLSim_Opened));
        QCOMPARE(present(replacement, door), int(HLSim_Opened));
        QCOMPARE(present(lost, door), int(HLSim_VoidAfterLossReport));
        QCOMPARE(present(extended, door), int(HLSim_Opened));
        // The report acts at its own lock only.
        QCOMPARE(present(lost, Door { 1, 11, 2 }), int(HLSim_WrongRoom));

        // The clear card starts at 11:00. The extended card (start 10:00) is older and refused,
        // while the master card, not a guest card, still opens.
        Card clear;
        clear.type = 1;
        clear.start = { 2030, 5, 1, 11, 0, 0 };
        QCOMPARE(present(clear, door), int(HLSim_GuestCardsVoided));
        QCOMPARE(present(extended, door), int(HLSim_VoidAfterClearCard));
        QCOMPARE(present(master, door), int(HLSim_Opened));

        // The stop card shares the clear card's 11:00 start. The master card (April start) is
        // refused, the emergency card is exempt, and a master card starting at 12:00 opens.
        Card stop = clear;
        stop.type = 12;
        QCOMPARE(present(stop, door), int(HLSim_CardsStopped));
        QCOMPARE(present(master, door), int(HLSim_VoidAfterStopCard));
        QCOMPARE(present(emergency, door), int(HLSim_Opened));
        Card newMaster = master;
        newMaster.start = { 2030, 5, 1, 12, 0, 0 };
        QCOMPARE(present(newMaster, door), int(HLSim_Opened));

        // Six openings count as records: lost, replacement, extended, master, emergency and
        // newMaster. The clear and stop cards add neither a record nor a refusal. The room-2
        // refusal belongs to another lock, so three refusals remain.
        HLSim_LockState state {};
        QVERIFY(HLSim_GetLockState(1, 11, 1, &state));
        QCOMPARE(state.known, 1);
        QCOMPARE(Time(std::to_array(state.lossVoidBefore)), replacement.start);
        QCOMPARE(Time(std::to_array(state.stopVoidBefore)), clear.start);
        QCOMPARE(state.records, 6);
        QCOMPARE(refusals(door),
            std::vector<int>({ HLSim_VoidAfterLossReport, HLSim_VoidAfterClearCard, HLSim_VoidAfterStopCard }));
    }

    void timeCardSetsTheClock()
    {
        Card time;
        // A type 2 card gives the lock its end time as the new clock. Only the first five words
        // (to the minute) are compared. This lock, 3-1-1, is never presented another card, yet its
        // state is known.
        time.type = 2;
        time.end = { 2031, 2, 3, 4, 5, 0 };
        put(time);
        QCOMPARE(HLSim_PresentCard(3, 1, 1, -1), int(HLSim_ClockSet));
        HLSim_LockState state {};
        QVERIFY(HLSim_GetLockState(3, 1, 1, &state));
        QCOMPARE(std::vector<int16_t>(state.clock, state.clock + 5), std::vector<int16_t>({ 2031, 2, 3, 4, 5 }));
        QCOMPARE(state.records + state.refusals, 0);
    }

    // A collection card takes a lock's new records; the collector those of several locks.
    void recordsReachTheEncoder()
    {
        // Room 1 is opened by cards 1 and 2, room 2 by card 7.
        Card guest;
        QCOMPARE(present(guest, Door {}), int(HLSim_Opened));
        guest.number = 2;
        QCOMPARE(present(guest, Door {}), int(HLSim_Opened));
        Card other = guest;
        other.room = 2;
        other.number = 7;
        QCOMPARE(present(other, Door { 1, 11, 2 }), int(HLSim_Opened));

        Card data;
        // Type 14 is the data card. Presented at room 1, it yields room 1's two openings in order.
        data.type = 14;
        put(data);
        QCOMPARE(HLSim_PresentCard(1, 11, 1, -1), int(HLSim_RecordsTaken));
        QCOMPARE(readFromEncoder(), (std::vector<std::pair<int, int>> { { 1, 1 }, { 1, 2 } }));
        // Taken records are not taken twice; a new opening is.
        QCOMPARE(HLSim_PresentCard(1, 11, 1, -1), int(HLSim_RecordsTaken));
        // Without a fresh put() this second reading still returns two pairs. After put(data)
        // rewrites the card, only the single new opening (room 1, card 2) comes back.
        QCOMPARE(readFromEncoder().size(), size_t(2));
        QCOMPARE(present(guest, Door {}), int(HLSim_Opened));
        put(data);
        QCOMPARE(HLSim_PresentCard(1, 11, 1, -1), int(HLSim_RecordsTaken));
        QCOMPARE(readFromEncoder(), (std::vector<std::pair<int, int>> { { 1, 2 } }));

        QCOMPARE(present(guest, Door {}), int(HLSim_Opened));
        // Each call returns the count of new records: room 1 has one new opening, room 2 still has
        // card 7's, and a repeat at room 2 finds none.
        QCOMPARE(HLSim_CollectAtLock(1, 11, 1), 1);
        QCOMPARE(HLSim_CollectAtLock(1, 11, 2), 1);
        QCOMPARE(HLSim_CollectAtLock(1, 11, 2), 0);
        // After device type 3 is set, the encoder returns what both collections gathered, in the
        // order collected.
        QVERIFY(HLSim_SetDeviceType(3));
        QCOMPARE(readFromEncoder(), (std::vector<std::pair<int, int>> { { 1, 2 }, { 2, 7 } }));
        // Taking records does not remove them: room 1 still holds all four of its openings (card
        // 1, then card 2 three times).
        QCOMPARE(records(Door {}).size(), size_t(4));
    }

    void aLockKeepsItsLast2000Records()
    {
        Card guest;
        // One opening plus 2000 more by card 1, then one by card 9, makes 2002. Presenting without
        // put() reuses the card still on the encoder.
        QCOMPARE(present(guest, Door {}), int(HLSim_Opened));
        for (int i = 1; i < 2001; ++i)
            QCOMPARE(HLSim_PresentCard(1, 11, 1, -1), int(HLSim_Opened));
        Card other = guest;
        other.number = 9;
        put(other);
        QCOMPARE(HLSim_PresentCard(1, 11, 1, -1), int(HLSim_Opened));
        const auto kept = records(Door {});
        // 2000 are kept, and the newest (card 9) is last, so the oldest records are the ones
        // dropped.
        QCOMPARE(kept.size(), size_t(2000));
        QCOMPARE(kept.back().cardNo[0], int16_t(9));
    }

    // lockctl answers through its exit status and shows the lock it left.
    void lockctlDoorAndLock()
    {
        const QString lockctl = TestEnv::binDir() + QStringLiteral("/lockctl");
        // Runs lockctl, waits up to 30 s, optionally captures stdout, and returns the exit code.
        // In these runs 0 means granted, 1 denied, and 2 a door given only building and floor.
        const auto run = [&](const QStringList &args, QByteArray *out = nullptr) {
            QProcess process;
            process.start(lockctl, args);
            process.waitForFinished(30000);
            if (out)
                *out = process.readAllStandardOutput();
            return process.exitCode();
        };
        QByteArray out;
        QCOMPARE(run({ "door", "1", "11", "1" }, &out), 1);
        QCOMPARE(run({ "blank" }), 0);
        QCOMPARE(run({ "door", "1", "11", "1" }, &out), 1);
        QCOMPARE(out, QByteArray("denied: blank\n"));
        // A master card, type 10, is written with an explicit number. The next door run also
        // passes district 4, which the lock listing then shows.
        QCOMPARE(run({ "card", "type=10", "no=0000002C" }), 0);
        QCOMPARE(run({ "door", "1", "11", "1", "district", "4" }, &out), 0);
        QCOMPARE(out, QByteArray("granted\n"));
        QCOMPARE(run({ "door", "1", "11" }), 2);
        QCOMPARE(run({ "lock", "1", "11", "1" }, &out), 0);
        QVERIFY2(out.contains("District:        4") && out.contains("master card") && out.contains("0000002C")
                && out.contains("blank card"),
            out.constData());
        HLSim_LockState state {};
        QVERIFY(HLSim_GetLockState(1, 11, 1, &state));
        // The one granted run is a record. Of the two denied door runs, only one is kept as a
        // refusal.
        QCOMPARE(state.records, 1);
        QCOMPARE(state.refusals, 1);
    }
};

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestDoors)
#include "tst_doors.moc"
