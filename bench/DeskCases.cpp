/*
 * Times the front-desk and card-window operations. Each case runs the program's own function on
 * hotel.db and, when the hotel has a raw SQLite connection, sends the same statement texts through
 * that connection; compare then turns both timing lists into one CaseResult with a note. The raw
 * side prepares its statements once, before the timed runs, so those runs measure only binding,
 * stepping and reading. The raw runs check their row counts against the program's run and throw
 * std::runtime_error on any difference, so a mismatched comparison stops the case instead of
 * reporting a figure.
 */
#include "bench/DeskCases.h"

#include "cards/collection/DoorRecordCollection.h"
#include "cards/journal/CardJournalQuery.h"
#include "desk/checkin/CheckIn.h"
#include "lock/CardData.h"
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "outside/hotellock/HotelLock.h"
#include "store/CardCounters.h"
#include "store/CardJournal.h"
#include "store/Clock.h"
#include "store/Connection.h"
#include "store/DatabaseCopy.h"
#include "store/DoorRecords.h"
#include "store/Rooms.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "store/Stays.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray stamp(const QDateTime &moment)
{
    // The text that Sql::dateTimeValue makes of a moment, as UTF-8, so the raw statements bind
    // times in the same form as the program's statements.
    return Sql::dateTimeValue(moment).toString().toUtf8();
}

// The moment as a card carries it: to the minute.
QDateTime onCard(const QDateTime &moment)
{
    int16_t time[6] = {};
    // Going to the card's six-part time and back drops whatever a card cannot hold, so the raw
    // path stores the same shortened start and end as the card the program writes.
    DateTimeToCardTime(moment, time);
    return CardTimeToDateTime(time);
}

double elapsedMs(const QElapsedTimer &timer)
{
    // Nanoseconds to milliseconds as a double: 1,500,000 ns gives 1.5.
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename Function> Function simulatorCall(const char *name)
{
    // The library is opened by the encoder's own path, so these calls reach the same simulator the
    // program's encoder uses; QLibrary's destructor does not unload the library, so the resolved
    // pointer stays usable after library goes out of scope.
    QLibrary library(Encoder::libraryPath());
    const auto function = reinterpret_cast<Function>(library.resolve(name));
    // A missing export throws at once, naming the function, before the case starts any run.
    if (!function)
        throw std::runtime_error(std::string("the encoder simulator has no ") + name);
    return function;
}

} // namespace

DeskRepeats DeskRepeats::quick()
{
    // Smaller counts for a quick run; all five fields are set here, so the defaults in the
    // declaration apply only to a full run.
    DeskRepeats r;
    r.checkIn = 100;
    r.picker = 50;
    r.journal = 3;
    r.prune = 1;
    r.collect = 1;
    return r;
}

namespace {

// The program's check-in statements, prepared once.
struct CheckInStatements {
    // Each member holds one statement prepared on the raw connection; prepareCheckIn fills all
    // nine, and runCheckIn steps and resets them on every check-in, so one set serves a whole
    // timed loop.
    std::unique_ptr<RawSqlite::Statement> block, supersede, counter, advance, names, journal, live, moreCards, stay;
};

CheckInStatements prepareCheckIn(RawSqlite &raw)
{
    CheckInStatements s;
    s.block = raw.prepare(Rooms::Text::placeOf());
    // The supersede text is built with the hour as its date part.
    s.supersede = raw.prepare(Stays::Text::supersede(DatePartToken(DatePart::Hour)));
    s.counter = raw.prepare(CardCounters::Text::ofRoom());
    s.advance = raw.prepare(CardCounters::Text::advanceRoom());
    s.names = raw.prepare(Rooms::Text::namesAt());
    s.journal = raw.prepare(CardJournal::Text::append());
    s.live = raw.prepare(Stays::Text::liveOfRoom());
    s.moreCards = raw.prepare(Stays::Text::countFurtherCard());
    s.stay = raw.prepare(Stays::Text::create());
    return s;
}

void runCheckIn(RawSqlite &raw, CheckInStatements &s, const QString &roomStr, const QDateTime &start,
    const QDateTime &end, const QString &guestName, const QString &guestId, const QString &explanation)
{
    const QByteArray key = utf8(roomStr);
    s.block->bind(1, key).step();
    // Columns 0 to 2 of the room's row give its number, building and floor; the names statement
    // below needs all three.
    const int64_t number = s.block->integer(0), building = s.block->integer(1), floor = s.block->integer(2);
    s.block->reset();

    const QByteArray cardStart = stamp(onCard(start));
    const QByteArray cardEnd = stamp(onCard(end));
    // One statement that commits on its own, as the program runs it.
    s.supersede->bind(1, stamp(Clock::now())).bind(2, key).bind(3, cardStart).bind(4, cardStart);
    // Parameter 5 takes the recycle setting as an integer and parameter 6 the card's shortened end
    // time.
    s.supersede->bind(5, int64_t(SystemSettings.Recycle)).bind(6, cardEnd).step();
    s.supersede->reset();

    // BEGIN IMMEDIATE takes the write lock before the counter is read, so no other connection can
    // read the same counter between the read and the advance and issue a card with the same
    // number.
    raw.exec("BEGIN IMMEDIATE");
    s.counter->bind(1, key).step();
    const int64_t count = s.counter->integer(0);
    s.counter->reset();
    s.advance->bind(1, key).step();
    s.advance->reset();
    s.names->bind(1, building).bind(2, floor).bind(3, number).step();
    const QByteArray foundRoomStr = s.names->text(0);
    // The card number is the counter split into a low and a high byte: a count of 300 gives 44 and
    // 1.
    const QByteArray cardNo = CardNoText(int16_t(count % 256), int16_t(count / 256), 0, 0).toUtf8();
    // The journaled Rom is the second names column followed by the card number text; the stay row
    // gets only the card number.
    const QByteArray rom = QByteArray(s.names->text(1)) + cardNo;
    s.names->reset();
    s.journal->bind(1, int64_t(GuestCardType)).bind(2, rom).bind(3, foundRoomStr).bind(4, 0).bind(5, utf8(guestName));
    s.journal->bind(6, utf8(explanation))
        .bind(7, utf8(SystemSettings.Staffer))
        .bind(8, utf8(SystemSettings.StafferName));
    // Parameters 9 to 11 are not bound on this path.
    s.journal->bind(12, cardStart).bind(13, cardEnd).bind(14, stamp(Clock::now()));
    s.journal->step();
    s.journal->reset();
    // When the room has a live stay, moreCards runs on that stay's id; otherwise a new stay row is
    // created, with the start and end as given rather than as the card carries them.
    if (s.live->bind(1, key).step()) {
        const int64_t id = s.live->integer(0);
        s.live->reset();
        s.moreCards->bind(1, id).step();
        s.moreCards->reset();
    } else {
        s.live->reset();
        s.stay->bind(1, utf8(guestName)).bind(2, utf8(guestId)).bind(3, key).bind(4, key).bind(5, cardNo);
        s.stay->bind(6, stamp(start)).bind(7, stamp(end)).bind(8, utf8(SystemSettings.Staffer));
        s.stay->bind(9, utf8(SystemSettings.StafferName)).step();
        s.stay->reset();
    }
    raw.exec("COMMIT");
}

} // namespace

void rawCheckIn(RawSqlite &raw, const QString &roomStr, const QDateTime &start, const QDateTime &end,
    const QString &guestName, const QString &guestId, const QString &explanation)
{
    // A fresh statement set is prepared on every call, which costs more than checkInCase's shared
    // set but keeps no state between calls.
    CheckInStatements statements = prepareCheckIn(raw);
    runCheckIn(raw, statements, roomStr, start, end, guestName, guestId, explanation);
}

CaseResult checkInCase(OpenHotel &hotel, const QString &name, int repeats)
{
    const int rooms = hotel.size.rooms();
    int next = 0;
    // Rooms are taken with a stride of 7919 modulo the room count, so consecutive check-ins land
    // far apart: with 1000 rooms the indexes run 0, 919, 838. The counter next is shared by both
    // sides, so each side continues the sequence where the last check-in left it, and no room
    // repeats before all have been visited when the room count shares no factor with 7919.
    auto pick = [&] { return roomPlace(hotel.size, int((qint64(next++) * 7919) % rooms)).roomStr; };
    const QDateTime start = Clock::now();
    const QDateTime end = start.addDays(1);
    const QString guestName = QStringLiteral("王小明");
    const QString guestId = QStringLiteral("110101199001011234");

    auto checkInOne = [&] {
        CheckInRequest request;
        request.roomStr = pick();
        request.start = start;
        request.end = end;
        request.applyLossReport = true;
        request.guestName = guestName;
        request.guestId = guestId;
        request.explanation = QStringLiteral("发客人卡") + request.roomStr;
        // Each timed check-in goes through issueCheckInCard, which also writes the card on the
        // simulator; any code other than 1 stops the case and reports that code.
        const int16_t code = issueCheckInCard(request, hotel.db);
        if (code != 1)
            throw std::runtime_error("the encoder simulator refused the guest card: " + std::to_string(code));
    };
    std::optional<CheckInStatements> statements;
    std::function<void()> rawCheckInOne;
    // Without a raw connection, rawCheckInOne stays an empty function and statements stays unset.
    if (hotel.raw) {
        statements = prepareCheckIn(*hotel.raw);
        rawCheckInOne = [&] {
            const QString roomStr = pick();
            runCheckIn(
                *hotel.raw, *statements, roomStr, start, end, guestName, guestId, QStringLiteral("发客人卡") + roomStr);
        };
    }
    const auto [ours, raw] = timeTurns(repeats, checkInOne, rawCheckInOne);

    // The simulator's share: the same card written alone.
    std::vector<double> encoderMs;
    {
        CheckInRequest request;
        request.roomStr = pick();
        request.start = start;
        request.end = end;
        // One card is built once and then written on its own, at most 50 times, so the note can
        // say how much of a check-in the simulator's write takes.
        TCardData card = checkInCard(request, hotel.db);
        QElapsedTimer timer;
        for (int i = 0; i < std::min(repeats, 50); ++i) {
            timer.start();
            (void)WriteGuestCard(card);
            encoderMs.push_back(elapsedMs(timer));
        }
    }
    const double encoderMedian = median(encoderMs);

    CaseResult result = compare(name, ours, raw);
    setThroughput(result, raw);
    result.note = QStringLiteral("loss report applied; encoder simulator %1 ms of it").arg(encoderMedian, 0, 'f', 3);
    // The raw path writes no card, so the encoder median is taken off before dividing: a 4.0 ms
    // check-in with a 1.5 ms write against a 0.5 ms raw check-in gives (4.0 − 1.5) / 0.5 = 5.00.
    if (!raw.empty())
        result.note
            += QStringLiteral("; without it ratio=%1").arg((result.medianMs - encoderMedian) / median(raw), 0, 'f', 2);
    // The round-trip count runs one more real check-in, so the hotel gains one more card after the
    // timed runs.
    countRoundTrips(hotel, result, checkInOne);
    return result;
}

CaseResult pickerCase(
    OpenHotel &hotel, const QString &name, int building, std::optional<int> floor, bool occupied, int repeats)
{
    // The occupied flag picks one of the two status filters; the building is always set and the
    // floor only when one is given.
    const RoomListFilter filter { building, floor, occupied ? RoomStatusFilter::Occupied : RoomStatusFilter::Free };
    size_t rows = 0;
    // rows keeps the count from the program's last run; each raw run compares its list against it.
    const auto ours = timeRuns(repeats, [&] { rows = FindRoomList(filter, hotel.db).size(); });
    std::vector<double> raw;
    if (hotel.raw) {
        // The raw statement comes from RoomListStatement for the same filter, so both sides run
        // one text; parameter 2 is bound only when the filter has a floor.
        auto statement = hotel.raw->prepare(RoomListStatement(filter));
        raw = timeRuns(repeats, [&] {
            statement->bind(1, int64_t(building));
            if (floor)
                statement->bind(2, int64_t(*floor));
            // A NULL column becomes an invalid QDateTime and any other column is parsed with
            // Sql::readDateTime, so each raw run builds full RoomListRow values and does more than
            // step.
            auto moment = [&](int column) {
                return statement->isNull(column) ? QDateTime()
                                                 : Sql::readDateTime(QString::fromUtf8(statement->text(column)));
            };
            std::vector<RoomListRow> list;
            while (statement->step()) {
                RoomListRow row;
                row.room = int(statement->integer(0));
                row.roomStr = QString::fromUtf8(statement->text(1));
                row.building = int(statement->integer(2));
                row.floor = int(statement->integer(3));
                row.district = int(statement->integer(4));
                row.roomState = QString::fromUtf8(statement->text(5));
                row.guestLeaveTime = moment(6);
                row.leaveTime = moment(7);
                row.guestName = QString::fromUtf8(statement->text(8));
                row.guestId = QString::fromUtf8(statement->text(9));
                row.inputTime = moment(10);
                row.inputUser = QString::fromUtf8(statement->text(11));
                row.rom = QString::fromUtf8(statement->text(12));
                row.guestInTime = moment(13);
                list.push_back(row);
            }
            statement->reset();
            if (list.size() != rows)
                throw std::runtime_error("the raw picker listed another number of rooms");
        });
    }
    CaseResult result = compare(name, ours, raw);
    result.note = QStringLiteral("%1 rooms listed").arg(rows);
    return result;
}

CaseResult journalCase(OpenHotel &hotel, const QString &name, int repeats)
{
    // A week a month back, guest cards: what a desk asks most.
    const QDate to = hotelNow().date().addDays(-30);
    const CardJournal::Filter filter { to.addDays(-6), to, {} };
    CardJournal::Filter typed = filter;
    {
        // The card type's title is looked up by the guest card type's ID because the filter
        // selects by title; a hotel without that row throws.
        QSqlQuery title
            = Sql::exec(hotel.db, QStringLiteral("SELECT C_Title FROM CardType WHERE ID = ?"), { int(GuestCardType) });
        if (!title.next())
            throw std::runtime_error("no guest card type");
        typed.cardTypeTitle = title.value(0).toString();
    }
    int rows = 0;
    const auto ours = timeRuns(repeats, [&] {
        const int counted = CardJournal::count(hotel.db, typed);
        QSqlQuery query = CardJournal::browse(hotel.db, typed);
        int read = 0;
        while (query.next()) {
            // All 15 columns are read on every row, so the program's side pays for fetching the
            // values and not only for stepping.
            for (int column = 0; column < 15; ++column)
                (void)query.value(column);
            ++read;
        }
        // The count query and the browse query must agree, or the case throws.
        if (read != counted)
            throw std::runtime_error("the journal count and its rows differ");
        rows = read;
    });
    std::vector<double> raw;
    if (hotel.raw) {
        auto count = hotel.raw->prepare(CardJournal::Text::count(typed));
        auto select = hotel.raw->prepare(CardJournal::Text::browse(typed));
        // The raw bounds are the start of the first day and the start of the day after the last, a
        // half-open range: a week ending on day D runs up to D+1 at 00:00.
        const QByteArray from = stamp(QDateTime(typed.from, QTime(0, 0)));
        const QByteArray until = stamp(QDateTime(typed.to.addDays(1), QTime(0, 0)));
        const QByteArray title = utf8(*typed.cardTypeTitle);
        raw = timeRuns(repeats, [&] {
            count->bind(1, from).bind(2, until).bind(3, title).step();
            const int64_t counted = count->integer(0);
            count->reset();
            select->bind(1, from).bind(2, until).bind(3, title);
            QList<QStringList> grid;
            // Each row becomes a QStringList of 15 UTF-8 texts, the raw counterpart of reading
            // every column.
            while (select->step()) {
                QStringList values;
                for (int column = 0; column < 15; ++column)
                    values << QString::fromUtf8(select->text(column));
                grid.append(values);
            }
            select->reset();
            // The raw rows must match both the raw count and the program's row count.
            if (grid.size() != counted || grid.size() != rows)
                throw std::runtime_error("the raw journal search read another number of rows");
        });
    }
    CaseResult result = compare(name, ours, raw);
    result.note = QStringLiteral("%1 rows of 7 days").arg(rows);
    // Round trips are counted for the count and the browse alone; the rows are stepped through but
    // their values are not read.
    countRoundTrips(hotel, result, [&] {
        (void)CardJournal::count(hotel.db, typed);
        QSqlQuery query = CardJournal::browse(hotel.db, typed);
        while (query.next()) { }
    });
    return result;
}

CaseResult pruneCase(OpenHotel &hotel, const QString &name, const QString &workDir, int repeats)
{
    // The cutoff day that takes the oldest 100,000 rows (fewer when the journal is smaller).
    QDate cutoff;
    {
        // The row at offset min(100000, journalRows) − 1 in InputTime order marks the prune's
        // reach: with a 40,000-row journal that is offset 39,999, the newest row.
        QSqlQuery query = Sql::exec(hotel.db,
            QStringLiteral("SELECT InputTime FROM MakeCardRecord ORDER BY InputTime LIMIT 1 OFFSET ?"),
            { std::min<qint64>(100000, hotel.size.journalRows) - 1 });
        if (!query.next())
            throw std::runtime_error("the journal is too small to prune");
        // The cutoff is the day before that row's date; the raw delete binds the start of the day
        // after the cutoff, so it deletes rows up to the start of that row's own day.
        cutoff = Sql::readDateTime(query.value(0)).date().addDays(-1);
    }
    // The hotel is copied once through SQLite: opening and closing the live
    // file with a plain file handle would drop this process's locks on it, and
    // the next desk to close would take its log away from under the others.
    const QString source = QDir(workDir).filePath(QStringLiteral("prune-source.db"));
    const QString copy = QDir(workDir).filePath(QStringLiteral("prune-copy.db"));
    // copyDatabase works through the SQLite handle of hotel.db; every run then takes a plain file
    // copy of that source.
    copyDatabase(Sql::sqliteHandle(hotel.db), source);
    auto freshCopy = [&] {
        // The copy and its -wal and -shm files are removed first, so no log left from the previous
        // run is applied to the fresh copy, and because QFile::copy will not overwrite an existing
        // file.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(copy + suffix);
        if (!QFile::copy(source, copy))
            throw std::runtime_error("cannot copy the hotel file");
    };

    std::vector<double> ours, raw;
    int pruned = 0;
    QElapsedTimer timer;
    for (int i = 0; i < repeats; ++i) {
        freshCopy();
        {
            // The program's connection lives in its own block so that the QSqlDatabase handle is
            // gone before removeDatabase drops the connection named "prune" for the next run.
            QSqlDatabase db = openProgramConnection(copy, QStringLiteral("prune"));
            timer.start();
            // Only the prune itself is timed; copying, opening and closing are not.
            pruned = CardJournal::prune(db, cutoff);
            ours.push_back(elapsedMs(timer));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("prune"));

        freshCopy();
        // rawCopy opens the second fresh copy and is destroyed at the end of the iteration, before
        // the next run removes the file.
        RawSqlite rawCopy(copy);
        auto remove = rawCopy.prepare(CardJournal::Text::prune());
        timer.start();
        remove->bind(1, stamp(QDateTime(cutoff.addDays(1), QTime(0, 0)))).step();
        // changes() gives the number of rows the delete removed; a count different from the
        // program's prune throws.
        const int removed = remove->changes();
        raw.push_back(elapsedMs(timer));
        if (removed != pruned)
            throw std::runtime_error("the raw prune deleted another number of rows");
    }
    // After the runs the copy, its log files and the source are removed from workDir.
    for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
        QFile::remove(copy + suffix);
    QFile::remove(source);
    CaseResult result = compare(name, ours, raw);
    result.note = QStringLiteral("%1 rows pruned (cutoff %2)").arg(pruned).arg(cutoff.toString(Qt::ISODate));
    return result;
}

CaseResult collectCase(OpenHotel &hotel, const QString &name, int records, int repeats)
{
    using PutDataCard = int (*)(const HLSim_DoorRecord *, int);
    // Both simulator functions are resolved before any record is built, so a simulator that lacks
    // them fails first.
    const auto putDataCard = simulatorCall<PutDataCard>("HLSim_PutDataCard");
    const auto putBlank = simulatorCall<int (*)()>("HLSim_PutBlankCard");

    // Guest cards of rooms spread over the hotel, opened over the last days.
    std::vector<HLSim_DoorRecord> card(static_cast<size_t>(records));
    // The fixed seed of 11 gives the same records every time the case runs.
    Random random(11);
    const int rooms = hotel.size.rooms();
    for (int i = 0; i < records; ++i) {
        const RoomPlace place = roomPlace(hotel.size, int(random.below(rooms)));
        HLSim_DoorRecord &record = card[size_t(i)];
        record = {};
        record.building = int16_t(place.building);
        record.floor = int16_t(place.floor);
        record.room = int16_t(place.number);
        record.cardType = GuestCardType;
        // Each record's time is a random second within the seven days before the hotel moment, in
        // card-time form.
        DateTimeToCardTime(hotelNow().addSecs(-qint64(random.below(7 * 86400))), record.time);
        record.cardNo[0] = int16_t(random.below(256));
        record.cardNo[1] = int16_t(random.below(4));
    }

    std::vector<double> ours;
    int stored = 0;
    QElapsedTimer timer;
    // No warm-up: one collection of a full card takes long enough on its own.
    for (int i = 0; i < repeats; ++i) {
        // Every repeat puts the data card back on the simulator, since each collection reads it; a
        // return other than 1 throws.
        if (putDataCard(card.data(), records) != 1)
            throw std::runtime_error("the simulator took no data card");
        timer.start();
        const CollectionResult collected = CollectDoorRecords(hotel.db);
        const double ms = elapsedMs(timer);
        // The collection must report Stored with exactly the number of records, so a partial
        // collection throws instead of being timed.
        if (collected.outcome != CollectionResult::Stored || collected.records != records)
            throw std::runtime_error("the data card's records were not all stored");
        stored = collected.records;
        ours.push_back(ms);
        // The desk's idle moment after the collection.
        checkpointWhileIdle(hotel.db);
    }
    // A blank card is left on the simulator after the runs.
    putBlank();

    // The raw path stores the same rows: the first room's old rows deleted,
    // every record inserted, one transaction. Its rows are read once from the
    // ones just stored, so the look-ups the program makes are not in it.
    std::vector<double> raw;
    if (hotel.raw) {
        std::vector<std::array<QByteArray, 7>> rows;
        {
            // The raw rows are read back as the last records rows by rowid, newest first, and then
            // reversed into insertion order; every column is kept as UTF-8 text.
            QSqlQuery query = Sql::exec(hotel.db,
                QStringLiteral("SELECT RoomStr, Rom, OpenTime, CardType, CardTypeStr, CardHolderStr, MakeName "
                               "FROM OpenDoorRecord ORDER BY rowid DESC LIMIT ?"),
                { records });
            while (query.next()) {
                std::array<QByteArray, 7> row;
                for (int c = 0; c < 7; ++c)
                    row[size_t(c)] = query.value(c).toString().toUtf8();
                rows.push_back(row);
            }
            std::reverse(rows.begin(), rows.end());
        }
        auto remove = hotel.raw->prepare(DoorRecords::Text::removeOfRoom());
        auto insert = hotel.raw->prepare(DoorRecords::Text::insert());
        // Each raw run is one transaction, opened with BEGIN IMMEDIATE and closed with COMMIT.
        raw = timeRuns(repeats, [&] {
            hotel.raw->exec("BEGIN IMMEDIATE");
            remove->bind(1, rows.front()[0]).step();
            remove->reset();
            for (const auto &row : rows) {
                // CardType is converted back to an integer before it is bound; the other six
                // columns are bound as text.
                insert->bind(1, row[0]).bind(2, row[1]).bind(3, row[2]).bind(4, row[3].toLongLong());
                insert->bind(5, row[4]).bind(6, row[5]).bind(7, row[6]).step();
                insert->reset();
            }
            hotel.raw->exec("COMMIT");
        });
    }
    CaseResult result = compare(name, ours, raw);
    result.note = QStringLiteral("%1 records, simulator reading included").arg(stored);
    return result;
}
