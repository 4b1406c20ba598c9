// Door-opening record collection: what a data card or data collector carries
// ends up in OpenDoorRecord, completed from the rooms, key kinds and journal.
#include "cards/collection/DoorRecordCollection.h"
#include "cards/collection/ReadDataCard_Form.h"
#include "cards/doorrecords/DoorRecordQuery.h"
#include "lock/Encoder.h"
#include "outside/hotellock/HotelLock.h"
#include "store/AppState.h"
#include "store/DbError.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/LockTestSupport.h"
#include "tests/kit/ScriptedPrompts.h"

#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Builds one simulated door record. The date is fixed at 2024-03-05, hour 14; only the minute and
// the sixth time word vary. Card-number words not given read as 0, because QList::value returns a
// default-constructed int when the index is out of range.
HLSim_DoorRecord record(int building, int floor, int room, int cardType, QList<int> cardNo = { 1, 0, 0, 0 },
    int minute = 0, int secondWord = 0)
{
    // Value-initialised, so every field not set below is zero.
    HLSim_DoorRecord r {};
    r.building = int16_t(building);
    r.floor = int16_t(floor);
    r.room = int16_t(room);
    r.cardType = int16_t(cardType);
    // The time words are year, month, day, hour, minute and a sixth word. The tests pass that
    // sixth word to check that the stored opening time drops it.
    const int16_t time[6] = { 2024, 3, 5, 14, int16_t(minute), int16_t(secondWord) };
    std::copy(time, time + 6, r.time);
    for (int i = 0; i < 4; ++i)
        r.cardNo[i] = int16_t(cardNo.value(i));
    return r;
}

// One collected OpenDoorRecord row as read back by stored(). openTime keeps its seconds so tests
// can check that they come out as zero.
struct StoredRow {
    QString roomStr, rom, openTime, cardTypeStr, holder, maker;
    int cardType = 0;
};

} // namespace

class TestCollection : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HotelFixture> m_fx;
    std::unique_ptr<Simulator> m_sim;

    // Inserts rows directly with Rom "OLD0", "OLD1", and so on. The OLD prefix is what lets
    // oldRowsOf and stored() tell pre-existing rows from collected ones, so no collected card
    // number may begin with OLD.
    void addOldRows(const QString &roomStr, int count)
    {
        for (int i = 0; i < count; ++i)
            Sql::exec(m_fx->db(),
                QStringLiteral("Insert Into OpenDoorRecord (RoomStr, Rom, OpenTime, CardType) Values (?, ?, ?, 4)"),
                { roomStr, QStringLiteral("OLD%1").arg(i), QStringLiteral("2024-01-01 08:00:00") });
    }
    // Counts a room's rows, old and collected together. The tests get the collected count by
    // subtracting oldRowsOf from this.
    int rowsOf(const QString &roomStr) const
    {
        QSqlQuery q
            = Sql::exec(m_fx->db(), QStringLiteral("Select Count(*) From OpenDoorRecord Where RoomStr=?"), { roomStr });
        q.next();
        return q.value(0).toInt();
    }
    int oldRowsOf(const QString &roomStr) const
    {
        QSqlQuery q = Sql::exec(m_fx->db(),
            QStringLiteral("Select Count(*) From OpenDoorRecord Where RoomStr=? And Rom Like 'OLD%'"), { roomStr });
        q.next();
        return q.value(0).toInt();
    }
    // Returns only collected rows, ordered by RecID. The tests treat that order as the order in
    // which the card's records were read.
    QList<StoredRow> stored() const
    {
        QSqlQuery q = Sql::exec(m_fx->db(),
            QStringLiteral("Select RoomStr, Rom, OpenTime, CardType, CardTypeStr, CardHolderStr, MakeName "
                           "From OpenDoorRecord Where Rom Not Like 'OLD%' Order By RecID"));
        QList<StoredRow> rows;
        while (q.next()) {
            StoredRow r;
            r.roomStr = q.value(0).toString();
            r.rom = q.value(1).toString();
            r.openTime = Sql::readDateTime(q.value(2)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            r.cardType = q.value(3).toInt();
            r.cardTypeStr = q.value(4).toString();
            r.holder = q.value(5).toString();
            r.maker = q.value(6).toString();
            rows.append(r);
        }
        return rows;
    }
    // Adds a card-making journal row. Collection takes holder and maker from it only when its Rom
    // equals the card number text built for a record; see the guest-card case below, whose Rom has
    // a room prefix.
    void addJournal(int cardType, const QString &rom, const QString &holder, const QString &maker)
    {
        Sql::exec(m_fx->db(),
            QStringLiteral("Insert Into MakeCardRecord (CardType, Rom, Holder, MakeName, InputTime) "
                           "Values (?, ?, ?, ?, ?)"),
            { cardType, rom, holder, maker, QStringLiteral("2024-02-01 10:00:00") });
    }

private Q_SLOTS:
    // Each test gets a fresh fixture and simulator with two rooms. Building 8, floor 1, room 1 is
    // 8101 and room 2 is 8102, so record(8, 1, 1, ...) resolves to 8101.
    void init()
    {
        m_fx = std::make_unique<HotelFixture>();
        QVERIFY(m_fx->isOpen());
        m_sim = std::make_unique<Simulator>(m_fx->env(), EncoderFiles::LibraryOnly);
        // Starts the simulator's call log empty, so the call-order check in
        // proximityNeedsACollector sees only collection's own calls.
        m_sim->ClearCallLog();
        m_fx->addRoom(QStringLiteral("8101"), 8, 1, 1);
        m_fx->addRoom(QStringLiteral("8102"), 8, 1, 2);
    }
    void cleanup()
    {
        // The simulator is built from the fixture's env, so it is destroyed first.
        m_sim.reset();
        m_fx.reset();
    }

    // Only the first record's room loses its stored records; every record read is added.
    void replacesTheFirstRoomOnly_data()
    {
        QTest::addColumn<QList<int>>("recordRooms"); // room numbers on floor 1 of building 8; 9 = no such room
        QTest::addColumn<int>("new8101");
        QTest::addColumn<int>("old8101");
        QTest::addColumn<int>("new8102");
        QTest::addColumn<int>("old8102");
        QTest::addColumn<int>("oldUnknown");
        QTest::addColumn<int>("newUnknown");
        // Every record is for 8101, so all 5 old 8101 rows go and 3 new rows arrive. 8102's 2 old
        // rows and the 1 empty-room row are untouched.
        QTest::newRow("three of 8101") << QList<int> { 1, 1, 1 } << 3 << 0 << 0 << 2 << 1 << 0;
        QTest::newRow("8101 then 8102") << QList<int> { 1, 2 } << 1 << 0 << 1 << 2 << 1 << 0;
        // The first record is for 8102, so 8102's 2 old rows are replaced. 8101 keeps all 5 old
        // rows even though it also gains a record.
        QTest::newRow("8102 then 8101") << QList<int> { 2, 1 } << 1 << 5 << 1 << 0 << 1 << 0;
        // Room 9 resolves to no door plate, so the first record's room is the empty text. The one
        // old empty-room row is replaced, 8101 keeps its 5, and the unknown record is stored with
        // an empty RoomStr.
        QTest::newRow("unknown room first") << QList<int> { 9, 1 } << 1 << 5 << 0 << 2 << 0 << 1;
    }
    void replacesTheFirstRoomOnly()
    {
        QFETCH(QList<int>, recordRooms);
        addOldRows(QStringLiteral("8101"), 5);
        addOldRows(QStringLiteral("8102"), 2);
        // An old row with an empty door plate; only the "unknown room first" case may replace it.
        addOldRows(QString(QLatin1String("")), 1);
        std::vector<HLSim_DoorRecord> records;
        for (int room : recordRooms)
            records.push_back(record(8, 1, room, 10, { 44, 1, 0, 0 }));
        // Loads the records onto the simulated data card that CollectDoorRecords reads.
        m_sim->PutDataCard(records.data(), int(records.size()));

        const CollectionResult result = CollectDoorRecords(m_fx->db());
        QCOMPARE(result.outcome, CollectionResult::Stored);
        // The reported count includes records whose room is unknown.
        QCOMPARE(result.records, int(recordRooms.size()));

        QFETCH(int, new8101);
        QFETCH(int, old8101);
        QFETCH(int, new8102);
        QFETCH(int, old8102);
        QFETCH(int, oldUnknown);
        QFETCH(int, newUnknown);
        const QString empty = QLatin1String("");
        QCOMPARE(oldRowsOf(QStringLiteral("8101")), old8101);
        QCOMPARE(rowsOf(QStringLiteral("8101")) - old8101, new8101);
        QCOMPARE(oldRowsOf(QStringLiteral("8102")), old8102);
        QCOMPARE(rowsOf(QStringLiteral("8102")) - old8102, new8102);
        QCOMPARE(oldRowsOf(empty), oldUnknown);
        QCOMPARE(rowsOf(empty) - oldUnknown, newUnknown);
        // No NULL door-plate numbers: an unknown room is stored as empty text.
        QCOMPARE(m_fx->count(QStringLiteral("OpenDoorRecord")),
            old8101 + new8101 + old8102 + new8102 + oldUnknown + newUnknown);
    }

    // Card number text, key kind, holder and maker of each kind of card.
    void completesEachRow()
    {
        // Rom 0A00012C is the card number text of the master-card record below. It is type 10 as
        // 0A, then cardNo[2] as 00, then cardNo[1]=1 and cardNo[0]=44 as 012C, which is 300. The
        // quote in the holder checks that the text is stored unaltered.
        addJournal(10, QStringLiteral("0A00012C"), QStringLiteral("王'五"), QStringLiteral("admin"));
        // A guest card's journal Rom is building 08, floor 01, room 01, followed by the card's
        // 00000005. That is why the bare number on the next row does not match.
        addJournal(4, QStringLiteral("08010100000005"), QStringLiteral("张三"), QStringLiteral("前台"));
        // A journal row of the guest card's bare number belongs to no card.
        addJournal(4, QStringLiteral("00000006"), QStringLiteral("wrong"), QStringLiteral("wrong"));
        const HLSim_DoorRecord records[] = {
            record(8, 1, 1, 10, { 44, 1, 0, 0 }, 5, 45), // master card 300
            record(8, 1, 1, 4, { 5, 0, 0, 0 }, 6), // guest card of 8101
            record(8, 1, 1, 4, { 6, 0, 0, 0 }, 7), // guest card without a journal row
            record(8, 1, 2, 7, { 1, 2, 3, 0 }, 8), // a type missing from the key kinds
        };
        m_sim->PutDataCard(records, 4);
        QCOMPARE(CollectDoorRecords(m_fx->db()).outcome, CollectionResult::Stored);

        // stored() skips the OLD rows, so the four rows here are exactly the four records, in card
        // order.
        const QList<StoredRow> rows = stored();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].roomStr, QStringLiteral("8101"));
        QCOMPARE(rows[0].rom, QStringLiteral("0A00012C"));
        QCOMPARE(rows[0].cardType, 10);
        QCOMPARE(rows[0].cardTypeStr, QString::fromUtf8("总控卡"));
        QCOMPARE(rows[0].holder, QString::fromUtf8("王'五"));
        QCOMPARE(rows[0].maker, QStringLiteral("admin"));
        QCOMPARE(rows[0].openTime, QStringLiteral("2024-03-05 14:05:00")); // the seconds word is dropped

        QCOMPARE(rows[1].rom, QStringLiteral("00000005")); // a guest card keeps its fourth word
        QCOMPARE(rows[1].cardTypeStr, QString::fromUtf8("客人卡"));
        QCOMPARE(rows[1].holder, QString::fromUtf8("张三"));
        QCOMPARE(rows[1].maker, QString::fromUtf8("前台"));

        QCOMPARE(rows[2].holder, QStringLiteral("None"));
        QCOMPARE(rows[2].maker, QStringLiteral("None"));

        QCOMPARE(rows[3].roomStr, QStringLiteral("8102"));
        // For a non-guest type the text is the type followed by cardNo[2], cardNo[1] and cardNo[0]
        // as hex pairs. Type 7 with {1, 2, 3, 0} gives 07 03 02 01.
        QCOMPARE(rows[3].rom, QStringLiteral("07030201"));
        QCOMPARE(rows[3].cardTypeStr, QStringLiteral("None"));
        // Every stored time ends in :00, even the one whose record carried 45 in its sixth time
        // word.
        for (const StoredRow &row : rows)
            QVERIFY2(row.openTime.endsWith(QLatin1String(":00")), qPrintable(row.openTime));
    }

    // Proximity installations read from an infrared data collector, found first.
    void proximityNeedsACollector()
    {
        const HLSim_DoorRecord records[] = { record(8, 1, 2, 10, { 44, 1, 0, 0 }) };
        // With the proximity device type, collection must find a data collector before it reads
        // anything.
        m_sim->SetDeviceType(ProximityDeviceType);
        m_sim->PutDataCard(records, 1);
        QCOMPARE(CollectDoorRecords(m_fx->db()).outcome, CollectionResult::NoCollector);
        // Without a collector, collection stops before ReadDataCard is ever called.
        QVERIFY(!m_sim->calls().contains(QStringLiteral("ReadDataCard")));
        QCOMPARE(m_fx->count(QStringLiteral("OpenDoorRecord")), 0);

        m_sim->AttachCollector(records, 1);
        m_sim->ClearCallLog();
        QCOMPARE(CollectDoorRecords(m_fx->db()).outcome, CollectionResult::Stored);
        // Once a collector is attached, the calls run in this order: parameters, collector
        // detection, then the read.
        QCOMPARE(m_sim->calls().mid(0, 3),
            (QStringList {
                QStringLiteral("GetParameter"), QStringLiteral("Detect_EncoderA"), QStringLiteral("ReadDataCard") }));
        QCOMPARE(rowsOf(QStringLiteral("8102")), 1);

        // Any other device reads the card without looking for a collector.
        m_sim->SetDeviceType(2);
        m_sim->PutDataCard(records, 1);
        m_sim->ClearCallLog();
        QCOMPARE(CollectDoorRecords(m_fx->db()).outcome, CollectionResult::Stored);
        QVERIFY(!m_sim->calls().contains(QStringLiteral("Detect_EncoderA")));
    }

    // A card that cannot be read, or carries nothing, leaves the table as it was.
    void unreadableCardTouchesNothing_data()
    {
        QTest::addColumn<QString>("failing"); // "" = no card, "empty" = a data card without records
        QTest::newRow("no card") << QString();
        QTest::newRow("empty data card") << QStringLiteral("empty");
        QTest::newRow("ReadDataCard fails") << QStringLiteral("ReadDataCard");
        QTest::newRow("first record fails") << QStringLiteral("ReadOneOpenDoorRecord");
    }
    void unreadableCardTouchesNothing()
    {
        QFETCH(QString, failing);
        addOldRows(QStringLiteral("8101"), 2);
        const HLSim_DoorRecord records[] = { record(8, 1, 1, 10) };
        if (failing == QLatin1String("empty"))
            m_sim->PutDataCard(records, 0);
        else if (!failing.isEmpty()) {
            m_sim->PutDataCard(records, 1);
            // Makes the next call of the named simulator function fail with code -15.
            m_sim->FailNext(failing.toUtf8().constData(), -15);
        }
        const CollectionResult result = CollectDoorRecords(m_fx->db());
        // Every case, including a card that holds zero records, ends as EncoderFailed rather than
        // Stored with nothing.
        QCOMPARE(result.outcome, CollectionResult::EncoderFailed);
        QVERIFY(result.code != Encoder::Success);
        // Both old 8101 rows survive, so no room lost rows when no record was read.
        QCOMPARE(oldRowsOf(QStringLiteral("8101")), 2);
        QCOMPARE(m_fx->count(QStringLiteral("OpenDoorRecord")), 2);
    }

    // A refused insert keeps the old rows and adds none.
    void databaseErrorKeepsOldRows()
    {
        addOldRows(QStringLiteral("8101"), 3);
        // The trigger aborts the insert of Rom 0A000003, the third record (type 10, cardNo {3, 0,
        // 0, 0}). Collection therefore fails partway through the card.
        Sql::execDirect(m_fx->db(),
            QStringLiteral("CREATE TRIGGER refuse_third BEFORE INSERT ON OpenDoorRecord WHEN NEW.Rom = '0A000003' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const HLSim_DoorRecord records[] = { record(8, 1, 1, 10, { 1, 0, 0, 0 }), record(8, 1, 1, 10, { 2, 0, 0, 0 }),
            record(8, 1, 1, 10, { 3, 0, 0, 0 }) };
        m_sim->PutDataCard(records, 3);
        // The database error leaves CollectDoorRecords as a DbError exception, not as an outcome
        // value.
        QVERIFY_THROWS_EXCEPTION(DbError, CollectDoorRecords(m_fx->db()));
        // The three old rows are back and neither of the first two records is kept, so the
        // deletion and the inserts were undone together.
        QCOMPARE(oldRowsOf(QStringLiteral("8101")), 3);
        QCOMPARE(m_fx->count(QStringLiteral("OpenDoorRecord")), 3);
    }

    // A full card of ten thousand records in one transaction, in read order.
    void manyRecords()
    {
        std::vector<HLSim_DoorRecord> records;
        // Record i alternates between 8101 and 8102 and is a guest card (type 4) when i is
        // divisible by 3. Its number is i split into a low byte and a high byte.
        for (int i = 0; i < 10000; ++i)
            records.push_back(record(8, 1, 1 + i % 2, i % 3 == 0 ? 4 : 10, { i % 256, i / 256, 0, 0 }, i % 60));
        m_sim->PutDataCard(records.data(), int(records.size()));
        const CollectionResult result = CollectDoorRecords(m_fx->db());
        QCOMPARE(result.outcome, CollectionResult::Stored);
        QCOMPARE(result.records, 10000);
        const QList<StoredRow> rows = stored();
        QCOMPARE(rows.size(), 10000);
        // i = 0 is divisible by 3, so it is a guest card, and number 0 gives 00000000.
        QCOMPARE(rows.first().rom, QStringLiteral("00000000"));
        QCOMPARE(rows.last().rom, QStringLiteral("0000270F")); // 9999 = 0x270F, a guest card
        // 1 + i % 2 is 2 for every odd i, which is 5000 of the 10000 records.
        QCOMPARE(rowsOf(QStringLiteral("8102")), 5000);
    }

    // The same collection, and the browser's look-up and deletion, on the server.
    void serverDialect()
    {
        if (!HotelFixture::postgresConfigured())
            QSKIP("no PostgreSQL server configured");
        // Drops the local fixture and simulator, in that order, and rebuilds both against the
        // configured server.
        m_sim.reset();
        m_fx.reset();
        m_fx = std::make_unique<HotelFixture>(true);
        QVERIFY(m_fx->isOpen());
        m_sim = std::make_unique<Simulator>(m_fx->env(), EncoderFiles::LibraryOnly);
        m_fx->addRoom(QStringLiteral("8101"), 8, 1, 1);
        m_fx->addRoom(QStringLiteral("8102"), 8, 1, 2);
        addOldRows(QStringLiteral("8101"), 2);
        addOldRows(QStringLiteral("8102"), 1);
        addJournal(4, QStringLiteral("08010100000005"), QStringLiteral("张三"), QStringLiteral("前台"));
        const HLSim_DoorRecord records[]
            = { record(8, 1, 1, 4, { 5, 0, 0, 0 }, 1, 33), record(8, 1, 2, 10, { 44, 1, 0, 0 }, 2) };
        m_sim->PutDataCard(records, 2);
        QCOMPARE(CollectDoorRecords(m_fx->db()).outcome, CollectionResult::Stored);
        const QList<StoredRow> rows = stored();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].holder, QString::fromUtf8("张三"));
        QCOMPARE(rows[0].openTime, QStringLiteral("2024-03-05 14:01:00"));
        QCOMPARE(rows[1].rom, QStringLiteral("0A00012C"));
        // The first record is for 8101, so only 8101's old rows are replaced; 8102 keeps its one
        // old row.
        QCOMPARE(oldRowsOf(QStringLiteral("8101")), 0);
        QCOMPARE(oldRowsOf(QStringLiteral("8102")), 1);

        // For 8102 the browser's look-up returns the old row and then the collected one.
        const QList<DoorRecordRow> shown = DoorRecords::find(m_fx->db(), QStringLiteral("8102"));
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().rom, QStringLiteral("0A00012C"));
        QCOMPARE(shown.last().openTime, QDateTime(QDate(2024, 3, 5), QTime(14, 2)));
        // Deleting the old row by its record id leaves the collected row.
        DoorRecords::remove(m_fx->db(), shown.first().recId);
        QCOMPARE(rowsOf(QStringLiteral("8102")), 1);
    }

    // The window: its status line, no Esc, and the board flag left alone.
    void windowShowsTheOutcome()
    {
        // Queues answers for the form's message boxes so a box does not block the test.
        ScriptedPrompts prompts;
        TReadDataCard_Form form;
        QCOMPARE(form.windowTitle(), QString::fromUtf8("读采集卡"));
        auto *button = form.findChild<QPushButton *>(QStringLiteral("ReadDataCard_Bt"));
        auto *label = form.findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(button && label);
        QCOMPARE(button->text(), QString::fromUtf8("读卡"));
        QVERIFY(!button->autoDefault());
        QVERIFY(label->text().isEmpty());

        // The flag is set here so that a change by the form would show. It is checked after a
        // successful read, and after a failed read once it has been cleared.
        RoomsChanged = true;
        QTest::mouseClick(button, Qt::LeftButton);
        // No card is loaded, so this click fails.
        QCOMPARE(label->text(), QString::fromUtf8("操作失败或无开锁记录！"));

        const HLSim_DoorRecord records[] = { record(8, 1, 1, 10) };
        m_sim->PutDataCard(records, 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(label->text(), QString::fromUtf8("操作成功！"));
        QVERIFY(RoomsChanged);
        RoomsChanged = false;

        m_sim->SetDeviceType(ProximityDeviceType);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(label->text(), QString::fromUtf8("无数据采集器！"));
        QVERIFY(!RoomsChanged);

        // A database error reaches the operator as the standard error box.
        m_sim->SetDeviceType(2);
        m_sim->PutDataCard(records, 1);
        // Dropping the table makes the next insert raise a database error.
        Sql::execDirect(m_fx->db(), QStringLiteral("DROP TABLE OpenDoorRecord"));
        // Queues OK for the error box that the click is expected to raise.
        prompts.answerOk();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.last().icon, QMessageBox::Critical);

        form.show();
        // Esc is not allowed to close this window.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
    }
};

QTEST_MAIN(TestCollection)
#include "tst_collection.moc"
