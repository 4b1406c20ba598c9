/*
 * Checks the hotel database schema that both dialects build, by running SQL against each one and
 * comparing what comes back. Most checks come as a data function that adds rows through
 * Dialects::newRows and a test function that fetches the connection for the row's dialect. The
 * data rows carry the dialect in their first column, and a few hand-made rows name "sqlite" for
 * cases that only the embedded file takes or refuses. Tests that write open a WriteTransaction and
 * never commit it, so each row starts from the seeded database. The desk-time test needs a test
 * server and is skipped without one, and main sets the process time zone before anything reads it.
 */
#include "tests/kit/Dialects.h"

#include "store/DbError.h"
#include "store/Migrations.h"
#include "store/Schema.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

// The hotel database as both dialects build it.
class tst_Schema : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void columns_data();
    void columns();
    void seedRows_data();
    void seedRows();
    void defaults_data();
    void defaults();
    void refusals_data();
    void refusals();
    void uniqueIndexes_data();
    void uniqueIndexes();
    void indexPerLookup_data();
    void indexPerLookup();
    void dateDiff_data();
    void dateDiff();
    void dateDiffRefusals_data();
    void dateDiffRefusals();
    void desksTimeOnServerOfAnotherZone();
    void splitScript_data();
    void splitScript();
    void newDatabaseFile();

private:
    // Created in initTestCase and reset in cleanupTestCase; every data and test function reads it,
    // which works because QtTest calls initTestCase before any test's data function.
    std::unique_ptr<Dialects> m_dialects;
};

namespace {
// Takes the list by value and lower-cases each entry, so columns compares names without regard to
// case: Postgres reports "roomstr" where the expected list says "RoomStr".
QStringList lowered(QStringList list)
{
    for (QString &s : list)
        s = s.toLower();
    return list;
}

// Reads every remaining row and keeps only its first column; a query with no rows gives an empty
// list.
QVariantList column(QSqlQuery query)
{
    QVariantList values;
    while (query.next())
        values << query.value(0);
    return values;
}
} // namespace

void tst_Schema::initTestCase()
{
    m_dialects = std::make_unique<Dialects>();
}

void tst_Schema::cleanupTestCase()
{
    m_dialects.reset();
}

void tst_Schema::columns_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("expected");
    // The right flags that follow the six base columns of Operator; their order counts, because
    // columns compares whole lists.
    const QStringList rights { "CheckIn", "CheckOut", "ClearCard", "TimeCard", "LostCard", "EmergentCard", "MasterCard",
        "BuildingCard", "FloorCard", "DistrictCard", "SystemInfo", "OperatorManage", "DataCard", "RoomType", "RoomInfo",
        "DistrictInfo" };
    // The expected column names of each table in their stored order, misspellings such as
    // "Buiding" and "Rom" included, since they are the real column names.
    const QList<QPair<QString, QStringList>> tables {
        { "RoomInfo",
            { "Room", "RoomStr", "SystemRoomStr", "Buiding", "Floor", "RoomNumber", "RoomTypeStr", "District",
                "RoomState", "CardSn", "RecID" } },
        { "RoomType", { "ID", "Title", "Size", "Piece" } },
        { "RoomStateType", { "ID", "State_Title" } },
        { "District", { "DistrictNumber", "Notes", "RecID" } },
        { "GuestInRecord",
            { "ID", "GuestName", "GuestID", "Room", "RoomStr", "Rom", "GuestInTime", "GuestLeaveTime", "LeaveTime",
                "enOverride", "InputUser", "InputTime", "MakeName", "CardCounts" } },
        { "MakeCardRecord",
            { "CardType", "Rom", "RoomStr", "Room", "Buiding", "Floor", "District", "Holder", "Explain", "MakeUser",
                "MakeName", "StartTime", "EndTime", "enOverride", "InputTime", "RecID" } },
        { "CardType", { "ID", "C_Title" } },
        { "AllCardSn", { "CardType", "CardSn", "RecID" } },
        { "KeyKindTable", { "KeyID", "KeyKind", "RecID" } },
        { "OpenDoorRecord",
            { "RoomStr", "Rom", "OpenTime", "CardType", "CardTypeStr", "CardHolderStr", "MakeName", "RecID" } },
        { "Operator", QStringList { "ID", "Staffer", "StafferName", "Pass", "Branch", "GroupID" } + rights },
        { "Groups", { "ID", "GroupName" } },
        { "SchemaVersion", { "Version" } },
    };
    // One row per table and dialect, named after the table; the lambda supplies only the table and
    // expected columns.
    for (const auto &[table, expected] : tables)
        m_dialects->newRows(qPrintable(table), [&](QTestData &row) { row << table << expected; });
}

void tst_Schema::columns()
{
    QFETCH(QString, dialect);
    QFETCH(QString, table);
    QFETCH(QStringList, expected);
    const QSqlDatabase db = m_dialects->db(dialect);
    // Postgres keeps these table names in lower case, so it is asked for "roominfo" while SQLite
    // is asked for "RoomInfo".
    const QSqlRecord record = db.record(Sql::isPostgres(db) ? table.toLower() : table);
    QStringList actual;
    for (int i = 0; i < record.count(); ++i)
        actual << record.fieldName(i);
    // Both sides are lowered, so only spelling and order must match.
    QCOMPARE(lowered(actual), lowered(expected));
}

void tst_Schema::seedRows_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");
    // Card-type titles in ID order, with IDs 1, 2, 3, 4, 5, 6, 8, 10, 12 and 14; CardType and
    // KeyKindTable must both hold exactly this list.
    const QStringList titles { "1 清除卡", "2 校时卡", "3 应急卡", "4 客人卡", "5 楼层卡", "6 区域卡", "8 楼号卡",
        "10 总控卡", "12 终止卡", "14 采集启动卡" };
    m_dialects->newRows("room states", [](QTestData &row) {
        // The ID and title are joined with || into one text so that each row compares as a single
        // string, e.g. "0 正常".
        row << "SELECT ID || ' ' || State_Title FROM RoomStateType ORDER BY ID" << QStringList { "0 正常", "1 维修" };
    });
    m_dialects->newRows("card types",
        [&](QTestData &row) { row << "SELECT ID || ' ' || C_Title FROM CardType ORDER BY ID" << titles; });
    m_dialects->newRows("key kinds",
        [&](QTestData &row) { row << "SELECT KeyID || ' ' || KeyKind FROM KeyKindTable ORDER BY KeyID" << titles; });
    m_dialects->newRows("counters", [](QTestData &row) {
        // The seeded counters belong to card types 1 to 7, 9 and 13, each starting at 0; this is
        // not the ID list of CardType.
        row << "SELECT CardType || ' ' || CardSn FROM AllCardSn ORDER BY CardType"
            << QStringList { "1 0", "2 0", "3 0", "4 0", "5 0", "6 0", "7 0", "9 0", "13 0" };
    });
    m_dialects->newRows("schema version", [](QTestData &row) {
        // The fresh database records the version the code was built for.
        row << "SELECT Version FROM SchemaVersion" << QStringList { QString::number(CurrentSchemaVersion) };
    });
    m_dialects->newRows("no operators, rooms or groups", [](QTestData &row) {
        // A sum of 0 means all three tables start empty.
        row << "SELECT (SELECT count(*) FROM Operator) + (SELECT count(*) FROM RoomInfo) + (SELECT count(*) FROM "
               "Groups)"
            << QStringList { "0" };
    });
}

void tst_Schema::seedRows()
{
    QFETCH(QString, dialect);
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QStringList actual;
    // Each value goes through toString, so a Postgres bigint count and a SQLite integer both
    // compare as "0".
    for (const QVariant &v : column(Sql::exec(m_dialects->db(dialect), sql)))
        actual << v.toString();
    QCOMPARE(actual, expected);
}

void tst_Schema::defaults_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("expected");
    m_dialects->newRows("room: state 0, counter 0", [](QTestData &row) {
        // Only the placement columns are given; "0 0 1" means RoomState and CardSn default to 0
        // and the LEFT JOIN finds state 0 in RoomStateType.
        row << "INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber) VALUES ('101', 1, 1, 1)"
            << "SELECT RoomState || ' ' || CardSn || ' ' || (RoomStateType.ID IS NOT NULL) FROM RoomInfo "
               "LEFT JOIN RoomStateType ON RoomStateType.ID = RoomInfo.RoomState"
            << "0 0 1";
    });
    m_dialects->newRows("stay: live, one card", [](QTestData &row) {
        // With only a door-plate given, the stay must default to live (enOverride 0) and one card.
        row << "INSERT INTO GuestInRecord (RoomStr) VALUES ('101')"
            << "SELECT enOverride || ' ' || CardCounts FROM GuestInRecord"
            << "0 1";
    });
    m_dialects->newRows("counter: 0", [](QTestData &row) {
        // Card type 20 is not among the seeded counters, so the insert adds a row and CardSn takes
        // its default.
        row << "INSERT INTO AllCardSn (CardType) VALUES (20)"
            << "SELECT CardSn FROM AllCardSn WHERE CardType = 20"
            << "0";
    });
    m_dialects->newRows("operator: no rights, no group", [](QTestData &row) {
        // "1 0": GroupID stays NULL and all four sampled rights default to false, so their OR is
        // false.
        row << "INSERT INTO Operator (Staffer) VALUES ('a')"
            << "SELECT (GroupID IS NULL) || ' ' || (CheckIn OR CheckOut OR SystemInfo OR DistrictInfo) FROM Operator"
            << "1 0";
    });
}

void tst_Schema::defaults()
{
    QFETCH(QString, dialect);
    QFETCH(QString, insert);
    QFETCH(QString, select);
    QFETCH(QString, expected);
    const QSqlDatabase db = m_dialects->db(dialect);
    WriteTransaction tx(db); // left uncommitted: rolled back
    Sql::exec(db, insert);
    QSqlQuery query = Sql::exec(db, select);
    QVERIFY(query.next());
    // Only the first row is read; the expected text is built for one inserted row.
    QString actual = query.value(0).toString();
    // The server writes booleans as true/false.
    actual.replace(QLatin1String("true"), QLatin1String("1")).replace(QLatin1String("false"), QLatin1String("0"));
    QCOMPARE(actual, expected);
}

void tst_Schema::refusals_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("sql");
    // Statements that both dialects must refuse: missing or empty door-plate, missing floor, text
    // where a number belongs, NULL in defaulted columns, and date-times that are no valid date.
    const QList<QPair<const char *, QString>> cases {
        { "room without door-plate",
            "INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber) VALUES (NULL, 1, 1, 1)" },
        { "room with empty door-plate",
            "INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber) VALUES ('', 1, 1, 1)" },
        { "room without floor", "INSERT INTO RoomInfo (RoomStr, Buiding, RoomNumber) VALUES ('102', 1, 1)" },
        { "room number as text",
            "INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber) VALUES ('103', 1, 1, 'abc')" },
        { "room counter NULL",
            "INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber, CardSn) VALUES ('104', 1, 1, 1, NULL)" },
        { "room type without title", "INSERT INTO RoomType (Size) VALUES (2)" },
        { "stay override NULL", "INSERT INTO GuestInRecord (RoomStr, enOverride) VALUES ('101', NULL)" },
        { "operator right NULL", "INSERT INTO Operator (Staffer, CheckIn) VALUES ('b', NULL)" },
        { "date-time not a date", "INSERT INTO GuestInRecord (GuestInTime) VALUES ('abc')" },
        { "date-time with a day that does not exist",
            "INSERT INTO GuestInRecord (GuestInTime) VALUES ('2023-02-29 10:00:00')" },
    };
    // One row per case and dialect; the three rows below exist for SQLite alone.
    for (const auto &[name, sql] : cases)
        m_dialects->newRows(name, [&](QTestData &row) { row << sql; });
    // The embedded file keeps one text form only, so that text order stays time order.
    QTest::newRow("sqlite: date-time with T")
        << "sqlite"
        << "INSERT INTO GuestInRecord (GuestInTime) VALUES ('2024-01-01T10:00:00')";
    // SQLite only: a date-time without seconds has a text form of its own, so it is refused like
    // the T form.
    QTest::newRow("sqlite: date-time without seconds")
        << "sqlite"
        << "INSERT INTO GuestInRecord (GuestInTime) VALUES ('2024-01-01 10:00')";
    // SQLite only: a right may hold 0 or 1 and nothing else, so 2 is refused.
    QTest::newRow("sqlite: right 2") << "sqlite"
                                     << "INSERT INTO Operator (Staffer, CheckIn) VALUES ('c', 2)";
}

void tst_Schema::refusals()
{
    QFETCH(QString, dialect);
    QFETCH(QString, sql);
    const QSqlDatabase db = m_dialects->db(dialect);
    WriteTransaction tx(db);
    // Sql::exec reports a refused statement by throwing DbError; a statement that runs makes the
    // check fail, and the open transaction drops what it stored.
    QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(db, sql));
}

void tst_Schema::uniqueIndexes_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Same door-plate '201' with a different system number and room number, so the door-plate
    // alone must clash.
    m_dialects->newRows("door-plate", [](QTestData &row) {
        row << "INSERT INTO RoomInfo (RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber) VALUES ('201', '010201', 1, "
               "2, 1)"
            << "INSERT INTO RoomInfo (RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber) VALUES ('201', '010202', 1, "
               "2, 2)";
    });
    // A different door-plate '202' but the first row's system number '010201'.
    m_dialects->newRows("system room number", [](QTestData &row) {
        row << "INSERT INTO RoomInfo (RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber) VALUES ('201', '010201', 1, "
               "2, 1)"
            << "INSERT INTO RoomInfo (RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber) VALUES ('202', '010201', 1, "
               "2, 1)";
    });
    m_dialects->newRows("district number", [](QTestData &row) {
        row << "INSERT INTO District (DistrictNumber) VALUES (3)"
            << "INSERT INTO District (DistrictNumber) VALUES (3)";
    });
    // No first insert is needed: the seeded counters already hold card type 4, so "SELECT 1" only
    // fills the column and the insert clashes with the seed.
    m_dialects->newRows("counter code", [](QTestData &row) {
        row << "SELECT 1"
            << "INSERT INTO AllCardSn (CardType, CardSn) VALUES (4, 7)";
    });
    // 'Admin' and 'aDMIN' must clash, so login names are unique regardless of case; indexPerLookup
    // checks the matching lower(Staffer) lookup.
    m_dialects->newRows("login name in another case", [](QTestData &row) {
        row << "INSERT INTO Operator (Staffer) VALUES ('Admin')"
            << "INSERT INTO Operator (Staffer) VALUES ('aDMIN')";
    });
}

void tst_Schema::uniqueIndexes()
{
    QFETCH(QString, dialect);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QSqlDatabase db = m_dialects->db(dialect);
    // Not committed either, so both inserts are rolled back when the test returns.
    WriteTransaction tx(db);
    // The first statement must succeed; if it throws, the exception is not caught here and the row
    // fails.
    Sql::exec(db, first);
    try {
        Sql::exec(db, second);
        // Reached only when the second insert was taken without error.
        QFAIL("the second row was stored");
    } catch (const DbError &error) {
        // Any other refusal, such as a NOT NULL failure, does not count; the message shows the
        // driver text and native code to tell which constraint fired.
        QVERIFY2(error.isUniqueViolation(), qPrintable(error.text() + " / " + error.nativeCode()));
    }
}

void tst_Schema::indexPerLookup_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("index"); // empty: any index
    // Each lookup the program makes, paired with the index name its plan must show.
    const QList<QPair<QString, QString>> lookups {
        { "SELECT * FROM GuestInRecord WHERE RoomStr = '101' AND enOverride = 0", "GuestInRecord_RoomStr" },
        { "SELECT * FROM GuestInRecord WHERE Rom = '0102030A' AND enOverride = 0", "GuestInRecord_Rom" },
        { "SELECT * FROM GuestInRecord WHERE Room = 1 AND enOverride = 0", "GuestInRecord_LiveRoom" },
        { "SELECT * FROM MakeCardRecord WHERE InputTime >= '2024-01-01 00:00:00' AND InputTime < '2024-02-01 "
          "00:00:00'",
            "MakeCardRecord_InputTime" },
        { "SELECT * FROM MakeCardRecord WHERE CardType = 4 AND Rom = '0102030A' ORDER BY InputTime DESC",
            "MakeCardRecord_Card" },
        { "SELECT * FROM MakeCardRecord WHERE CardType IN (4) AND InputTime >= '2024-01-01 00:00:00' AND InputTime "
          "< '2024-01-08 00:00:00'",
            "MakeCardRecord_TypeTime" },
        { "SELECT * FROM OpenDoorRecord WHERE RoomStr = '101'", "OpenDoorRecord_RoomStr" },
        { "SELECT * FROM RoomInfo WHERE Buiding = 1 AND Floor = 2 AND RoomNumber = 3", "RoomInfo_Place" },
        { "SELECT * FROM RoomInfo WHERE Room = 1", "RoomInfo_Room" },
        { "SELECT * FROM RoomInfo WHERE RoomStr = '101'", "" },
        { "SELECT * FROM AllCardSn WHERE CardType = 4", "" },
        { "SELECT * FROM Operator WHERE lower(Staffer) = lower('Admin')", "Operator_Staffer" },
    };
    // Rows are named from the table and the condition: for "SELECT * FROM RoomInfo WHERE Room = 1"
    // the text before " WHERE" ends in "RoomInfo" and the text after "WHERE " is "Room = 1",
    // giving "RoomInfo Room = 1".
    for (const auto &[lookup, index] : lookups)
        m_dialects->newRows(qPrintable(lookup.section(QLatin1String(" WHERE"), 0, 0).section(' ', -1) + " "
                                + lookup.section(QLatin1String("WHERE "), 1)),
            [&](QTestData &row) { row << lookup << index; });
}

void tst_Schema::indexPerLookup()
{
    QFETCH(QString, dialect);
    QFETCH(QString, lookup);
    QFETCH(QString, index);
    const QSqlDatabase db = m_dialects->db(dialect);
    const bool server = Sql::isPostgres(db);
    // The server would scan a table this small whatever its indexes.
    if (server)
        Sql::execDirect(db, QStringLiteral("SET enable_seqscan = off"));
    QStringList plan;
    QSqlQuery query(db); // not prepared: the server prepares no EXPLAIN
    // Postgres gives one plan line per row in column 0; SQLite's EXPLAIN QUERY PLAN gives its plan
    // text in column 3.
    QVERIFY(query.exec((server ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + lookup));
    while (query.next())
        plan << query.value(server ? 0 : 3).toString();
    if (server)
        Sql::execDirect(db, QStringLiteral("RESET enable_seqscan"));
    const QString text = plan.join(QLatin1Char('\n'));
    // Some step of the plan must name an index.
    QVERIFY2(text.contains(QLatin1String("index"), Qt::CaseInsensitive), qPrintable(text));
    // Rejects a Postgres sequential scan, and a SQLite plan that is nothing but a bare SCAN of one
    // table.
    QVERIFY2(!text.contains(QLatin1String("Seq Scan")) && !text.contains(QRegularExpression("^SCAN \\w+$")),
        qPrintable(text));
    // The index is named case-insensitively because Postgres reports index names in lower case.
    if (!index.isEmpty())
        QVERIFY2(text.contains(index, Qt::CaseInsensitive), qPrintable(text));
}

void tst_Schema::dateDiff_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QVariant>("expected");
    // A null from or to pointer stands for a NULL argument.
    struct Case {
        const char *name, *unit, *from, *to;
        QVariant expected;
    };
    // Units come in any letter case and several spellings (d, dd, day; h, hh, hour; n, mi,
    // minute). DateDiff counts boundaries crossed, not elapsed time: 23:59:59 to 00:00:00 is one
    // day, and 28 Feb 10:00 to 1 Mar 09:00 in 2024 crosses the 29th and the 1st, giving 2 although
    // under 48 hours pass. An end before the start gives a negative count.
    const QList<Case> cases {
        { "a second past midnight is a day", "d", "2024-05-01 23:59:59", "2024-05-02 00:00:00", 1 },
        { "the same day", "dd", "2024-05-01 00:00:00", "2024-05-01 23:59:59", 0 },
        { "backwards", "day", "2024-05-03 12:00:00", "2024-05-01 12:00:00", -2 },
        { "across a leap day", "DAY", "2024-02-28 10:00:00", "2024-03-01 09:00:00", 2 },
        { "across a year", "Dd", "2023-12-31 23:00:00", "2024-01-01 01:00:00", 1 },
        { "a minute to the hour", "h", "2024-05-01 10:59:00", "2024-05-01 11:00:00", 1 },
        { "within the hour", "hh", "2024-05-01 10:00:00", "2024-05-01 10:59:59", 0 },
        { "hours across midnight", "HOUR", "2024-05-01 22:30:00", "2024-05-02 01:10:00", 3 },
        { "hours backwards", "Hh", "2024-05-01 11:00:00", "2024-05-01 10:59:59", -1 },
        { "a second to the minute", "n", "2024-05-01 10:00:59", "2024-05-01 10:01:00", 1 },
        { "minutes across a day", "MI", "2024-05-01 23:58:30", "2024-05-02 00:02:00", 4 },
        { "minutes backwards", "Minute", "2024-05-01 10:05:00", "2024-05-01 10:00:00", -5 },
        { "no start", "d", nullptr, "2024-05-01 10:00:00", QVariant() },
        { "no end", "n", "2024-05-01 10:00:00", nullptr, QVariant() },
    };
    for (const Case &c : cases)
        m_dialects->newRows(c.name, [&](QTestData &row) {
            // A null pointer becomes a null QString, which dateDiff binds as NULL.
            row << QString::fromLatin1(c.unit) << QString::fromLatin1(c.from) << QString::fromLatin1(c.to)
                << c.expected;
        });
    // SQLite only: DateDiff takes a bare date and a time without seconds, and 1 May to 3 May gives
    // 2 days.
    QTest::newRow("sqlite: date without time") << "sqlite"
                                               << "d"
                                               << "2024-05-01"
                                               << "2024-05-03 00:00" << QVariant(2);
}

void tst_Schema::dateDiff()
{
    QFETCH(QString, dialect);
    QFETCH(QString, unit);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QVariant, expected);
    const QSqlDatabase db = m_dialects->db(dialect);
    // On Postgres each date is bound as text and cast to timestamp; SQLite takes the bound text as
    // it is.
    const QString cast = Sql::isPostgres(db) ? QStringLiteral("CAST(? AS timestamp)") : QStringLiteral("?");
    // A null variant of QString type, so a NULL argument is still bound as text.
    const QVariant nullText(QMetaType(QMetaType::QString));
    // %1 is filled twice, so the same cast wraps both dates.
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT DateDiff(?, %1, %1)").arg(cast),
        { unit, from.isNull() ? nullText : from, to.isNull() ? nullText : to });
    QVERIFY(query.next());
    // A NULL date must give NULL; otherwise the count is compared as a 64-bit integer, whatever
    // integer type the driver returns.
    if (expected.isNull())
        QVERIFY(query.value(0).isNull());
    else
        QCOMPARE(query.value(0).toLongLong(), expected.toLongLong());
}

void tst_Schema::dateDiffRefusals_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("sql");
    m_dialects->newRows("unknown unit", [](QTestData &row) {
        // 'week' is no unit either dialect takes; the subquery supplies a real timestamp so only
        // the unit is at fault.
        row << "SELECT DateDiff('week', InputTime, InputTime) FROM (SELECT CAST('2024-01-01 00:00:00' AS "
               "timestamp) AS InputTime) t";
    });
    // SQLite only: an unpadded month and day, a T separator, month 13 and a word are all refused
    // as DateDiff arguments.
    for (const char *text : { "2024-1-1 10:00:00", "2024-01-01T10:00:00", "2024-13-01 10:00:00", "yesterday" })
        QTest::newRow(qPrintable(QStringLiteral("sqlite: ") + QLatin1String(text)))
            << "sqlite" << QStringLiteral("SELECT DateDiff('d', '%1', '2024-01-01 10:00:00')").arg(QLatin1String(text));
}

void tst_Schema::dateDiffRefusals()
{
    QFETCH(QString, dialect);
    QFETCH(QString, sql);
    const QSqlDatabase db = m_dialects->db(dialect);
    // The error may show only when the row is fetched, so the block calls next() and turns a query
    // error into DbError itself.
    QVERIFY_THROWS_EXCEPTION(DbError, {
        QSqlQuery query = Sql::exec(db, sql);
        query.next();
        if (query.lastError().isValid())
            throw DbError::fromQuery(query);
    });
}

// The desk is in Shanghai, the server keeps UTC: what the desk stores and
// what the database stamps are both the desk's clock.
void tst_Schema::desksTimeOnServerOfAnotherZone()
{
    // Needs the server dialect; runs against SQLite alone are skipped.
    if (!m_dialects->server())
        QSKIP("no test server");
    // main set TZ before the application started, so the desk's zone must be Shanghai here.
    QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Shanghai"));
    const QSqlDatabase admin = m_dialects->server()->open(QStringLiteral("zone-admin"), true);
    // The database's default zone becomes UTC through an admin connection, opened before the desk
    // connection that should be affected.
    Sql::execDirect(admin, QStringLiteral("ALTER DATABASE %1 SET TimeZone = 'UTC'").arg(m_dialects->server()->name()));
    const QSqlDatabase db = m_dialects->server()->open(QStringLiteral("zone-desk"));
    QSqlQuery zone = Sql::exec(db, QStringLiteral("SELECT current_setting('TimeZone')"));
    QVERIFY(zone.next());
    // The desk's session still reports Shanghai, so the zone used is the desk's and not the
    // database default.
    QCOMPARE(zone.value(0).toString(), QStringLiteral("Asia/Shanghai"));
    // Frees the result before the transaction begins.
    zone.finish();

    WriteTransaction tx(db);
    // A check-in at 08:30:15 desk time.
    const QDateTime guestIn(QDate(2024, 3, 1), QTime(8, 30, 15));
    QSqlQuery insert
        = Sql::prepare(db, QStringLiteral("INSERT INTO GuestInRecord (RoomStr, GuestInTime) VALUES ('9', ?)"));
    Sql::bindDateTime(insert, 0, guestIn);
    Sql::exec(insert);
    QSqlQuery read = Sql::exec(db,
        QStringLiteral("SELECT GuestInTime, InputTime, CAST(GuestInTime AS text) FROM "
                       "GuestInRecord WHERE RoomStr = '9'"));
    QVERIFY(read.next());
    QCOMPARE(Sql::readDateTime(read.value(0)), guestIn);
    // The stored text keeps the desk's wall clock; a shift to UTC would show 00:30:15.
    QCOMPARE(read.value(2).toString(), QStringLiteral("2024-03-01 08:30:15"));
    // InputTime is not inserted, so it is the database's own stamp; read in desk time it lies
    // within two minutes of now, whereas an eight-hour shift would give a drift of 28800 seconds.
    const qint64 drift = Sql::readDateTime(read.value(1)).secsTo(QDateTime::currentDateTime());
    QVERIFY2(qAbs(drift) < 120, qPrintable(QString::number(drift)));
}

void tst_Schema::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // Semicolons end statements, and the text around each statement is trimmed, as is the last one
    // without a semicolon.
    QTest::newRow("plain") << "SELECT 1;\nSELECT 2" << QStringList { "SELECT 1", "SELECT 2" };
    // Semicolons inside single quotes are kept, and a doubled quote does not end the string.
    QTest::newRow("quoted ;") << "INSERT INTO t VALUES ('a;b', 'it''s;');"
                              << QStringList { "INSERT INTO t VALUES ('a;b', 'it''s;')" };
    // A semicolon inside a double-quoted name is kept too.
    QTest::newRow("quoted name") << "SELECT \"a;b\" FROM t;" << QStringList { "SELECT \"a;b\" FROM t" };
    // Line and block comments are dropped with the semicolons in them.
    QTest::newRow("comments") << "-- one; two\nSELECT 1; /* three; */ SELECT 2;\n-- four;\n"
                              << QStringList { "SELECT 1", "SELECT 2" };
    // A $$-quoted function body keeps its inner semicolons; the statement ends at the semicolon
    // after the closing $$.
    QTest::newRow("function body") << "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;"
                                      " SELECT f()"
                                   << QStringList { "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ "
                                                    "LANGUAGE plpgsql",
                                          "SELECT f()" };
    // A $x$ body ends only at $x$, so the $$ inside is plain text; $1 after it starts no quote.
    QTest::newRow("tagged body") << "SELECT $x$ a; $$ b; $x$; SELECT $1"
                                 << QStringList { "SELECT $x$ a; $$ b; $x$", "SELECT $1" };
    // Statements that are empty after trimming are not returned.
    QTest::newRow("empty statements") << " ; ;\n" << QStringList {};
}

void tst_Schema::splitScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(splitSqlScript(script), statements);
}

// A new file is built aside and named at the end; an existing one is never touched.
void tst_Schema::newDatabaseFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lock.db"));
    // Runs the tool from the test binaries folder as a separate process.
    const QString tool = QDir(TestEnv::binDir()).filePath(QStringLiteral("tarvane-newdb"));
    // Exit code 0 means the file was made.
    QCOMPARE(QProcess::execute(tool, { path }), 0);
    // Only the finished file is left, with no working file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList { "lock.db" });
    {
        // Scoped so that the connection and query are gone before removeDatabase drops the named
        // connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT Version FROM SchemaVersion"));
        QVERIFY(query.next());
        // The new file carries the current schema version.
        QCOMPARE(query.value(0).toInt(), CurrentSchemaVersion);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("made"));

    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Truncate));
    existing.write("guest data");
    existing.close();
    // The tool exits with 1 when the file already exists.
    QCOMPARE(QProcess::execute(tool, { path }), 1);
    // Both an existing file and a path whose folder does not exist make createEmbeddedDatabase
    // throw.
    QVERIFY_THROWS_EXCEPTION(DbError, createEmbeddedDatabase(path));
    QVERIFY_THROWS_EXCEPTION(DbError, createEmbeddedDatabase(dir.filePath(QStringLiteral("no/such/lock.db"))));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    // The existing file keeps its bytes.
    QCOMPARE(existing.readAll(), QByteArray("guest data"));
    // Neither failed call left a file or folder behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "lock.db" });
}

int main(int argc, char *argv[])
{
    // Set before anything reads the zone.
    qputenv("TZ", "Asia/Shanghai");
    // Created after TZ is set, before the test object runs.
    QCoreApplication app(argc, argv);
    tst_Schema test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_schema.moc"
