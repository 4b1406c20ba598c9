// The card journal, closing the stays of a cancelled card, and a card issue
// driven through the encoder as the card windows drive it; both dialects.
#include "lock/CardIssue.h"
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "tests/kit/Dialects.h"
#include "tests/kit/LockTestSupport.h"
#include "tests/kit/TestEnv.h"

#include <QtTest>

#include <memory>

namespace {

// Fixed time set on the Clock in initTestCase. journalRows expects it as InputTime, and
// overrideStays expects it as the LeaveTime of each stay it closes.
const QDateTime Now(QDate(2024, 3, 5), QTime(9, 7, 0));

struct JournalRow {
    QVariantList values;
};

// The journal row with that Rom, as (CardType, RoomStr, enOverride, Holder, Explain, MakeUser, MakeName,
// Floor, District, Buiding, StartTime, EndTime, InputTime).
QVariantList journalRow(const QSqlDatabase &db, const QString &rom)
{
    // Looks rows up by Rom, the identity the journal stores for a card, so each test row names the
    // Rom it expects.
    QSqlQuery query = Sql::exec(db,
        QStringLiteral("SELECT CardType, RoomStr, enOverride, Holder, Explain, MakeUser, "
                       "MakeName, Floor, District, Buiding, StartTime, EndTime, InputTime "
                       "FROM MakeCardRecord WHERE Rom = ?"),
        { rom });
    // With no row this returns an empty list, so a missing journal entry fails the QCOMPARE
    // against the 13 expected values.
    if (!query.next())
        return {};
    QVariantList row;
    // Each column is converted by index so that it compares equal to the expected list. Columns 10
    // to 12 become datetimes, columns 1 and 3 to 6 become strings, and the rest become ints. A
    // NULL stays an invalid QVariant, so an expected none matches only a NULL column.
    for (int i = 0; i < 13; ++i) {
        const QVariant v = query.value(i);
        if (v.isNull())
            row << QVariant();
        else if (i >= 10)
            row << Sql::readDateTime(v);
        else if (i == 1 || (i >= 3 && i <= 6))
            row << v.toString();
        else
            row << v.toInt();
    }
    // A second row with the same Rom appends a fourteenth value, so the comparison also fails when
    // the card was journalled twice.
    if (query.next())
        row << QStringLiteral("second row");
    return row;
}

// Adds a stay from 2024-03-04 12:00 to 2024-03-06 12:00, a span that contains Now. The tests treat
// enOverride 0 as a live stay and 1 as one already closed.
void addStay(const QSqlDatabase &db, int room, const QString &roomStr, const QString &rom, int enOverride)
{
    Sql::exec(db,
        QStringLiteral("INSERT INTO GuestInRecord (Room, RoomStr, Rom, GuestInTime, GuestLeaveTime, enOverride) "
                       "VALUES (?, ?, ?, '2024-03-04 12:00:00', '2024-03-06 12:00:00', ?)"),
        { room, roomStr, rom, enOverride });
}

} // namespace

// Every data-driven test runs once per dialect that Dialects provides. The fixture rooms are added
// to each database once, before any test runs.
class TestJournal : public QObject {
    Q_OBJECT

private:
    // Owns the per-dialect databases for the whole run. cleanupTestCase releases them.
    std::unique_ptr<Dialects> m_dialects;

private Q_SLOTS:
    void initTestCase()
    {
        // The operator set here must come back as MakeUser and MakeName in every journal row.
        SystemSettings.Staffer = QStringLiteral("op1");
        SystemSettings.StafferName = QStringLiteral("操作员一");
        SystemSettings.LanguageID = 2052;
        // The clock is fixed before any row is written, so InputTime and the closing LeaveTime can
        // be compared with Now exactly.
        Clock::set(Now);
        m_dialects = std::make_unique<Dialects>();
        for (const QString &dialect : m_dialects->names()) {
            const QSqlDatabase db = m_dialects->db(dialect);
            // The third argument is the room code that prefixes a guest card's Rom. For example,
            // "010315" followed by "00000005" gives the guest row's "01031500000005", and "020206"
            // prefixes the Rom in issueThroughEncoder.
            addRoom(db, QStringLiteral("1315"), 1315, QStringLiteral("010315"), 1, 3, 15, 5);
            addRoom(db, QStringLiteral("2206"), 2206, QStringLiteral("020206"), 2, 2, 6, 0);
        }
    }

    void cleanupTestCase()
    {
        m_dialects.reset();
        Clock::reset();
    }

    // Each row gives a card type, holder and explanation, the Rom the card should be journalled
    // under, and the expected RoomStr, Holder, Explain, Floor, District and Buiding. Only the
    // guest Rom starts with a room code. The others start with the card type as two hex digits (5
    // gives "05", 10 gives "0A"), followed by "000005".
    void journalRows_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<int>("cardType");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("explanation");
        QTest::addColumn<QString>("rom");
        QTest::addColumn<QVariantList>("columns"); // RoomStr, Holder, Explain, Floor, District, Buiding
        const QVariant none;
        for (const QString &dialect : m_dialects->names()) {
            const auto row = [&](const char *name, int cardType, const char *holder, const char *explanation,
                                 const char *rom, const QVariantList &columns) {
                QTest::addRow("%s: %s", qPrintable(dialect), name)
                    << dialect << cardType << QString::fromUtf8(holder) << QString::fromUtf8(explanation)
                    << QString(rom) << columns;
            };
            // The guest card fills RoomStr from room 15 of building 1, floor 3. Word 0 of the room
            // block is not used for Floor, District or Buiding.
            row("guest", 4, "Li", "", "01031500000005", { "1315", "Li", "", none, none, none });
            // A holder of spaces only is journalled as NULL. The 15 from word 0 of the room block
            // lands in Floor here, in District for type 6 and in Buiding for type 8.
            row("floor", 5, "   ", "lobby", "05000005", { none, none, "lobby", 15, none, none });
            // An empty holder is also NULL, while an empty explanation is stored as an empty
            // string.
            row("district", 6, "", "", "06000005", { none, none, "", none, 15, none });
            // A holder with text is kept untrimmed, surrounding spaces included.
            row("building", 8, " Wang ", "x", "08000005", { none, " Wang ", "x", none, none, 15 });
            row("master", 10, "张三", "", "0A000005", { none, QString::fromUtf8("张三"), "", none, none, none });
        }
    }
    // Besides the per-row columns, this checks the fixed parts of every row: the type, enOverride
    // taken from card.Override, the operator, the card's start and end times, and InputTime equal
    // to Now.
    void journalRows()
    {
        QFETCH(QString, dialect);
        QFETCH(int, cardType);
        QFETCH(QString, holder);
        QFETCH(QString, explanation);
        QFETCH(QString, rom);
        QFETCH(QVariantList, columns);
        const QSqlDatabase db = m_dialects->db(dialect);
        // The room block carries 15 in word 0: the room number, or the floor,
        // district or building the special-card window put there.
        TCardData card = guestCard(CardNumber { 5, 0, 0, 0, 0 }, 1, 3, 15);
        // Only the type changes between rows, so every row shares card number 5 and the same room
        // block.
        card.CardType[0] = int16_t(cardType);
        card.Override = 1;
        WriteCardJournal(card, holder, explanation, db);
        // The order follows journalRow's select list. The 1 is the Override set just above.
        const QVariantList expected { cardType, columns[0], 1, columns[1], columns[2], QStringLiteral("op1"),
            QStringLiteral("操作员一"), columns[3], columns[4], columns[5], QDateTime(QDate(2024, 3, 5), QTime(12, 0)),
            QDateTime(QDate(2024, 3, 6), QTime(12, 0)), Now };
        QCOMPARE(journalRow(db, rom), expected);
    }

    // As the card windows write: a card refused by the encoder leaves no journal row and no counter step.
    void issueThroughEncoder_data()
    {
        // Three outcomes per dialect. Code 1 is a written card. Code -1 means no blank card was
        // put on the simulator. Code -15 means a card is present but the next MakeGuestCard is
        // armed to fail.
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("failFunction");
        QTest::addColumn<int>("code");
        for (const QString &dialect : m_dialects->names()) {
            QTest::addRow("%s: written", qPrintable(dialect)) << dialect << QString() << 1;
            QTest::addRow("%s: no card", qPrintable(dialect)) << dialect << QString() << -1;
            QTest::addRow("%s: write fails", qPrintable(dialect)) << dialect << "MakeGuestCard" << -15;
        }
    }
    void issueThroughEncoder()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, failFunction);
        QFETCH(int, code);
        const QSqlDatabase db = m_dialects->db(dialect);
        TestEnv env;
        Simulator sim(env, EncoderFiles::LibraryOnly);
        // Only the no-card row leaves the encoder empty. The failing row still needs a card, so
        // that its -15 comes from the armed fault.
        if (code != -1)
            sim.PutBlankCard();
        if (!failFunction.isEmpty())
            sim.FailNext(failFunction.toUtf8().constData(), code);
        // The journal is emptied first, so the count afterwards holds only this issue's row.
        Sql::exec(db, QStringLiteral("DELETE FROM MakeCardRecord"));
        // The room's CardSn is read before the issue, so the step it takes can be measured.
        const QVariant counter = scalar(db, QStringLiteral("SELECT CardSn FROM RoomInfo WHERE RoomStr = '2206'"));

        CardNumber issued;
        {
            // The issue object lives only in this block. On a failed write it is dropped without
            // recordCard or commit, and the checks below show that this leaves neither a journal
            // row nor a CardSn step.
            auto issue = CardIssue::forRoom(QStringLiteral("2206"), db);
            // The number is taken from the issue before writing, so the card carries the number
            // the issue hands out.
            issued = issue.CardNo();
            TCardData card = guestCard(issued, 2, 2, 6);
            const int16_t result = WriteGuestCard(card);
            QCOMPARE(int(result), code);
            if (result == Encoder::Success) {
                issue.recordCard(card, QString(), QString());
                issue.commit();
            }
        }

        const int journal = scalar(db, QStringLiteral("SELECT COUNT(*) FROM MakeCardRecord")).toInt();
        const int advanced = scalar(db, QStringLiteral("SELECT CardSn FROM RoomInfo WHERE RoomStr = '2206'")).toInt()
            - counter.toInt();
        // A journal row and a counter step both appear on success, and neither appears on -1 or
        // -15.
        QCOMPARE(journal, code == 1 ? 1 : 0);
        QCOMPARE(advanced, code == 1 ? 1 : 0);
        if (code == 1) {
            // The number on the card is the one journalled.
            const TCardData written = sim.card();
            // Both the identity text built from the issued number and the Rom journalled from the
            // written card's number must equal room code "020206" plus the number text.
            QCOMPARE(CardIdentityText(written, db), QStringLiteral("020206") + CardNoText(issued.data()));
            QCOMPARE(scalar(db, QStringLiteral("SELECT Rom FROM MakeCardRecord")).toString(),
                QStringLiteral("020206") + CardNoText(written.CardNo));
        }
    }

    void overrideStays_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<bool>("ok");
        for (const QString &dialect : m_dialects->names()) {
            QTest::addRow("%s: OK", qPrintable(dialect)) << dialect << true;
            QTest::addRow("%s: Cancel", qPrintable(dialect)) << dialect << false;
        }
    }
    // Four stays are added: two live stays of card "0000012C", one of that card already closed,
    // and one live stay of another card. Only the two live stays of the card may be listed and
    // closed.
    void overrideStays()
    {
        QFETCH(QString, dialect);
        QFETCH(bool, ok);
        const QSqlDatabase db = m_dialects->db(dialect);
        Sql::exec(db, QStringLiteral("DELETE FROM GuestInRecord"));
        addStay(db, 1315, QStringLiteral("1315"), QStringLiteral("0000012C"), 0);
        addStay(db, 2206, QStringLiteral("2206"), QStringLiteral("0000012C"), 0);
        addStay(db, 3101, QStringLiteral("3101"), QStringLiteral("0000012C"), 1); // closed already
        addStay(db, 4101, QStringLiteral("4101"), QStringLiteral("0000012D"), 0); // another card

        // The card window asks (OK/Cancel, critical) and closes them on OK.
        const int16_t number[4] = { 44, 1, 0, 0 };
        // With no room given, every live stay whose Rom matches is listed, in insertion order
        // here.
        const QStringList rooms = LiveStaysOfCard(number, std::nullopt, db);
        QCOMPARE(rooms, QStringList({ QStringLiteral("1315"), QStringLiteral("2206") }));
        QCOMPARE(CloseStaysTitle(), QStringLiteral("注销卡"));
        QCOMPARE(CloseStaysQuestion(rooms), QStringLiteral("以下房间有使用此卡的在住记录：1315,2206。是否退房？"));
        // On Cancel nothing is closed, and all three live stays stay open.
        if (ok)
            QCOMPARE(CloseStaysOfCard(number, std::nullopt, db), 2);

        // Ordered by ID so the open rooms collect in insertion order for the final comparison.
        QSqlQuery stays = Sql::exec(db,
            QStringLiteral("SELECT Room, enOverride, LeaveTime FROM GuestInRecord "
                           "ORDER BY ID"));
        QList<int> open;
        while (stays.next()) {
            if (stays.value(1).toInt() == 0)
                open << stays.value(0).toInt();
            if (ok && (stays.value(0).toInt() == 1315 || stays.value(0).toInt() == 2206))
                QCOMPARE(Sql::readDateTime(stays.value(2)), Now); // the Clock's time, bound
        }
        QCOMPARE(open, ok ? QList<int> { 4101 } : QList<int>({ 1315, 2206, 4101 }));
    }

    // Guest card numbers count per room: the given room's stay alone is listed and closed.
    void overrideStaysOfOneRoom_data() { m_dialects->addRows(); }
    // Both stays carry Rom "00000000" because guest numbers repeat between rooms. Passing room
    // 1315 limits both listing and closing to that room's stay.
    void overrideStaysOfOneRoom()
    {
        QFETCH(QString, dialect);
        const QSqlDatabase db = m_dialects->db(dialect);
        Sql::exec(db, QStringLiteral("DELETE FROM GuestInRecord"));
        addStay(db, 1315, QStringLiteral("1315"), QStringLiteral("00000000"), 0);
        addStay(db, 2206, QStringLiteral("2206"), QStringLiteral("00000000"), 0);

        const int16_t number[4] = { 0, 0, 0, 0 };
        const QStringList rooms = LiveStaysOfCard(number, QStringLiteral("1315"), db);
        QCOMPARE(CloseStaysQuestion(rooms), QStringLiteral("以下房间有使用此卡的在住记录：1315。是否退房？"));
        QCOMPARE(CloseStaysOfCard(number, QStringLiteral("1315"), db), 1);
        // Only 2206's stay is still open afterwards.
        QCOMPARE(scalar(db, QStringLiteral("SELECT Room FROM GuestInRecord WHERE enOverride = 0")).toInt(), 2206);

        // Without a live stay there is nothing to ask.
        QVERIFY(LiveStaysOfCard(number, QStringLiteral("1315"), db).isEmpty());
        // A second close finds no live stay and reports 0 rather than failing.
        QCOMPARE(CloseStaysOfCard(number, QStringLiteral("1315"), db), 0);
    }

    // The library's pattern is filled, never formatted: "%n" and a second "%s" stay text.
    void overridePatternIsNotFormatted()
    {
        // Places the test-text build of the message library in this environment's Dll/2052 folder,
        // so CloseStaysQuestion takes its pattern from there. The expected text shows the room
        // list placed in the pattern while "%n" and a later "%s" come through as text.
        TestEnv env;
        QDir().mkpath(env.programFile(QStringLiteral("Dll/2052")));
        QVERIFY(
            QFile::copy(QDir::cleanPath(TestEnv::binDir() + QStringLiteral("/../stubs/lockmsg/Dll/2052/libLockMsg.so")),
                env.programFile(QStringLiteral("Dll/2052/libLockMsg.so"))));
        // Only the sqlite database is needed, since the check concerns the message text, not the
        // SQL.
        const QSqlDatabase db = m_dialects->db(QStringLiteral("sqlite"));
        Sql::exec(db, QStringLiteral("DELETE FROM GuestInRecord"));
        addStay(db, 1315, QStringLiteral("1315"), QStringLiteral("00000001"), 0);
        const int16_t number[4] = { 1, 0, 0, 0 };
        QCOMPARE(CloseStaysQuestion(LiveStaysOfCard(number, std::nullopt, db)), QStringLiteral("%n 1315 %s"));
    }
};

QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
