/*
 * Benchmark cases that time the program's own calls: reading the room board, looking up rooms and
 * journal cards, issuing guest cards, listing a card's live stays and starting up. When the hotel
 * offers a raw SQLite handle, each case also times the same statements run directly, and compare
 * sets the two side by side. Operations repeat through timeRuns or timeTurns, and countRoundTrips
 * adds one extra counted run on Postgres. The startup case relaunches this executable with
 * --startup-child and waits for "painted" on its output, the line runStartupChild's watcher prints
 * after the logon window's first paint.
 */
#include "bench/Cases.h"

#include "app/Board.h"
#include "app/LogonForm.h"
#include "app/MainForm.h"
#include "app/ProgramStart.h"
#include "bench/RoundTrips.h"
#include "lang/Translation.h"
#include "lock/CardIssue.h"
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "store/CardCounters.h"
#include "store/CardJournal.h"
#include "store/Clock.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Rooms.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "store/Stays.h"
#include "ui/TarvaneApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QListWidget>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

void countRoundTrips(OpenHotel &hotel, CaseResult &result, const std::function<void()> &operation)
{
    // Only Postgres connections are counted; on other drivers result.roundTrips keeps its earlier
    // value. The counter is reset first so the figure covers exactly one run of operation.
    if (!Sql::isPostgres(hotel.db))
        return;
    RoundTrips::reset();
    operation();
    result.roundTrips = double(RoundTrips::count());
}

// Puts a blank card on the simulator once; after that each guest card written
// lies there and is cleared by the next issue, as at a desk.
void prepareEncoder()
{
    QLibrary library(Encoder::libraryPath());
    using Reset = int (*)();
    // If the library cannot be loaded, resolve finds nothing, so that case ends in the same error.
    const auto reset = reinterpret_cast<Reset>(library.resolve("HLSim_Reset"));
    const auto putBlank = reinterpret_cast<Reset>(library.resolve("HLSim_PutBlankCard"));
    if (!reset || !putBlank)
        throw std::runtime_error(
            "the card encoder simulator is not beside the benchmark: " + Encoder::libraryPath().toStdString());
    reset();
    putBlank();
}

QSqlDatabase openProgramConnection(const QString &path, const QString &connectionName)
{
    // Each connection is added under its own name so benchmark handles stay separate from Qt's
    // default connection. Adding the same name again replaces the earlier connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    configureConnection(db);
    return db;
}

QSqlDatabase openServerConnection(const QString &database, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // Server settings come from the TARVANE_PG_* environment variables; an unset port reads as 0.
    db.setHostName(qEnvironmentVariable("TARVANE_PG_HOST"));
    db.setPort(qEnvironmentVariableIntValue("TARVANE_PG_PORT"));
    db.setUserName(qEnvironmentVariable("TARVANE_PG_USER"));
    db.setPassword(qEnvironmentVariable("TARVANE_PG_PASSWORD"));
    db.setDatabaseName(database);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    configureConnection(db);
    return db;
}

Repeats Repeats::quick()
{
    Repeats r;
    r.board = 10;
    r.boardView = 5;
    r.lookup = 200;
    r.cardIssue = 100;
    r.journalLookup = 200;
    r.override = 50;
    r.startup = 10;
    r.propagation = 6;
    return r;
}

CaseResult boardCase(
    OpenHotel &hotel, const QString &name, std::optional<int> building, std::optional<int> floor, int repeats)
{
    const BoardFilter filter { building, floor };
    qsizetype rows = 0;
    // Times readBoard, then the raw board statement with the same filter.
    const auto ours = timeRuns(repeats, [&] { rows = readBoard(hotel.db, filter).size(); });
    std::vector<double> raw;
    if (hotel.raw) {
        auto statement = hotel.raw->prepare(boardStatement(filter));
        raw = timeRuns(repeats, [&] {
            int position = 1;
            // Building and floor are bound only when present, so the placeholder numbers shift:
            // with only a floor, the floor goes to position 1.
            if (building)
                statement->bind(position++, int64_t(*building));
            if (floor)
                statement->bind(position++, int64_t(*floor));
            QList<BoardItem> items;
            while (statement->step()) {
                // A NULL in column 6 becomes state -1, and whether column 14 is non-null becomes
                // the picture's second argument. Only the name and picture index are built, and a
                // row count that differs from readBoard's throws.
                const int state = statement->isNull(6) ? -1 : int(statement->integer(6));
                items.append(BoardItem {
                    QString::fromUtf8(statement->text(0)), boardImageIndex(state, !statement->isNull(14)) });
            }
            statement->reset();
            if (items.size() != rows)
                throw std::runtime_error("the raw board read another number of rooms");
        });
    }
    CaseResult result = compare(name, ours, raw);
    result.note = QStringLiteral("%1 rooms shown").arg(rows);
    // The second raw run turns every column of every row into a QVariant. The note's ratio is the
    // program's median over this run's median: 4.0 ms against 2.5 ms gives 1.60.
    if (hotel.raw) {
        // What the driver does besides: every column of every row taken as a value.
        auto statement = hotel.raw->prepare(boardStatement(filter));
        const auto everyColumn = timeRuns(repeats, [&] {
            int position = 1;
            if (building)
                statement->bind(position++, int64_t(*building));
            if (floor)
                statement->bind(position++, int64_t(*floor));
            QVariantList values;
            while (statement->step()) {
                for (int column = 0; column < statement->columns(); ++column)
                    values.append(
                        statement->isNull(column) ? QVariant() : QVariant(QString::fromUtf8(statement->text(column))));
            }
            statement->reset();
        });
        result.note += QStringLiteral("; raw taking all %1 columns: ratio=%2")
                           .arg(statement->columns())
                           .arg(result.medianMs / median(everyColumn), 0, 'f', 2);
    }
    countRoundTrips(hotel, result, [&] { (void)readBoard(hotel.db, filter); });
    return result;
}

CaseResult boardViewCase(int repeats)
{
    // The port returns 1 and the register function is empty, so this form is built without
    // EncoderRegister.
    TMainForm form({ [] { return int16_t(1); }, {} });
    form.show();
    QCoreApplication::processEvents();
    // Each run rebuilds the list and repaints its viewport synchronously, so drawing counts in the
    // timing.
    const auto ours = timeRuns(repeats, [&] {
        form.SetRoom_LV();
        form.Room_ListView->viewport()->repaint();
    });
    CaseResult result = alone(QStringLiteral("board_view"), ours);
    result.note = QStringLiteral("%1 board items").arg(form.Room_ListView->count());
    return result;
}

CaseResult lookupCase(OpenHotel &hotel, const QString &name, int repeats)
{
    const int rooms = hotel.size.rooms();
    int next = 0;
    // Room indexes step by 7919 modulo the room count: with 100 rooms the picks are 0, 19, 38. The
    // counter is shared by the program run, the raw run and the round-trip run, so they continue
    // one sequence.
    auto pick = [&] { return roomPlace(hotel.size, int((qint64(next++) * 7919) % rooms)); };
    const auto ours = timeRuns(repeats, [&] {
        const RoomPlace place = pick();
        if (!RoomExists(place.roomStr, hotel.db))
            throw std::runtime_error("room missing");
        const RoomBlock block = LookupRoomBlock(place.roomStr, hotel.db);
        (void)ReadRoomCardSn(place.roomStr, hotel.db);
        // The block read back must lead to the same room and to a non-empty system name.
        if (LookupRoomStr(block, hotel.db) != place.roomStr || LookupSystemRoomStr(block, hotel.db).isEmpty())
            throw std::runtime_error("room block does not lead back to its room");
    });
    std::vector<double> raw;
    if (hotel.raw) {
        auto exists = hotel.raw->prepare(Rooms::Text::exists());
        auto block = hotel.raw->prepare(Rooms::Text::placeOf());
        auto counter = hotel.raw->prepare(CardCounters::Text::ofRoom());
        auto names = hotel.raw->prepare(Rooms::Text::namesAt());
        // Runs the statements behind the program's four calls, binding the room text as UTF-8.
        // Each statement is reset so it can run again with a new binding.
        raw = timeRuns(repeats, [&] {
            const QByteArray key = utf8(pick().roomStr);
            exists->bind(1, key).step();
            exists->reset();
            block->bind(1, key).step();
            const int64_t number = block->integer(0), building = block->integer(1), floor = block->integer(2);
            block->reset();
            counter->bind(1, key).step();
            counter->reset();
            // Each name is looked up on its own, as the program's two calls do.
            names->bind(1, building).bind(2, floor).bind(3, number).step();
            const QString found = QString::fromUtf8(names->text(0));
            names->reset();
            names->bind(1, building).bind(2, floor).bind(3, number).step();
            const QString system = QString::fromUtf8(names->text(1));
            names->reset();
            if (found.isEmpty() || system.isEmpty())
                throw std::runtime_error("raw room look-up found nothing");
        });
    }
    CaseResult result = compare(name, ours, raw);
    countRoundTrips(hotel, result, [&] {
        const RoomPlace place = pick();
        (void)RoomExists(place.roomStr, hotel.db);
        const RoomBlock found = LookupRoomBlock(place.roomStr, hotel.db);
        (void)ReadRoomCardSn(place.roomStr, hotel.db);
        (void)LookupRoomStr(found, hotel.db);
        (void)LookupSystemRoomStr(found, hotel.db);
    });
    return result;
}

CaseResult cardIssueCase(OpenHotel &hotel, const QString &name, int repeats)
{
    const int rooms = hotel.size.rooms();
    int next = 0;
    auto pick = [&] { return roomPlace(hotel.size, int((qint64(next++) * 7919) % rooms)); };
    // Every card is valid for one day from the clock's time when the case starts.
    const QDateTime start = Clock::now();
    const QDateTime end = start.addDays(1);
    QElapsedTimer encoderTimer;
    std::vector<double> encoderMs; // the simulator's share of each issue

    // The room's block fills the card's room, building and floor, and CardIssue supplies the card
    // number. Only a write that returns 1 is recorded and committed; the encoder's share of the
    // time is kept for the note.
    auto issueOne = [&] {
        const QString roomStr = pick().roomStr;
        if (!RoomExists(roomStr, hotel.db))
            throw std::runtime_error("room missing");
        TCardData card;
        const RoomBlock block = LookupRoomBlock(roomStr, hotel.db);
        std::copy(block.begin(), block.end(), card.Room);
        card.Building = block[1];
        card.Floor[0] = block[2];
        card.CardType[0] = GuestCardType;
        DateTimeToCardTime(start, card.StartTime);
        DateTimeToCardTime(end, card.EndTime);
        CardIssue issue = CardIssue::forRoom(roomStr, hotel.db);
        issue.fillCardNo(card);
        encoderTimer.start();
        const int16_t code = WriteGuestCard(card);
        encoderMs.push_back(double(encoderTimer.nsecsElapsed()) / 1e6);
        if (code != 1)
            throw std::runtime_error("the encoder simulator refused the guest card: " + std::to_string(code));
        issue.recordCard(card, QStringLiteral("宾客"), QStringLiteral("发客人卡") + roomStr);
        issue.commit();
    };
    std::function<void()> rawIssueOne;
    std::unique_ptr<RawSqlite::Statement> exists, block, counter, advance, names, journal;
    const QByteArray startText = utf8(Sql::dateTimeValue(start).toString());
    const QByteArray endText = utf8(Sql::dateTimeValue(end).toString());
    if (hotel.raw) {
        exists = hotel.raw->prepare(Rooms::Text::exists());
        block = hotel.raw->prepare(Rooms::Text::placeOf());
        counter = hotel.raw->prepare(CardCounters::Text::ofRoom());
        advance = hotel.raw->prepare(CardCounters::Text::advanceRoom());
        names = hotel.raw->prepare(Rooms::Text::namesAt());
        journal = hotel.raw->prepare(CardJournal::Text::append());
        // The existence check and block read come before BEGIN IMMEDIATE. Reading and advancing
        // the counter and writing the journal row sit inside it, so SQLite takes the write lock at
        // the start.
        rawIssueOne = [&] {
            const QString roomStr = pick().roomStr;
            const QByteArray key = utf8(roomStr);
            exists->bind(1, key).step();
            exists->reset();
            block->bind(1, key).step();
            const int64_t number = block->integer(0), building = block->integer(1), floor = block->integer(2);
            block->reset();
            hotel.raw->exec("BEGIN IMMEDIATE");
            counter->bind(1, key).step();
            const int64_t count = counter->integer(0);
            counter->reset();
            advance->bind(1, key).step();
            advance->reset();
            names->bind(1, building).bind(2, floor).bind(3, number).step();
            const QByteArray foundRoomStr = names->text(0);
            // The card number text takes the counter's low byte and next value: count 300 gives 44
            // and 1.
            const QByteArray rom
                = QByteArray(names->text(1)) + CardNoText(int16_t(count % 256), int16_t(count / 256), 0, 0).toUtf8();
            names->reset();
            journal->bind(1, 4).bind(2, rom).bind(3, foundRoomStr).bind(4, 0).bind(5, QByteArrayLiteral("宾客"));
            journal->bind(6, utf8(QStringLiteral("发客人卡") + roomStr)).bind(7, QByteArrayLiteral("admin"));
            journal->bind(8, QByteArrayLiteral("系统管理员"));
            journal->bind(12, startText).bind(13, endText).bind(14, startText);
            journal->step();
            journal->reset();
            hotel.raw->exec("COMMIT");
        };
    }
    const auto [ours, raw] = timeTurns(repeats, issueOne, rawIssueOne);
    const double encoderMedian = median(encoderMs);
    CaseResult result = compare(name, ours, raw);
    setThroughput(result, raw);
    result.note = QStringLiteral("encoder simulator %1 ms of it").arg(encoderMedian, 0, 'f', 3);
    // Subtracting the encoder's median gives a ratio without the simulator: 3.0 ms total, 1.2 ms
    // encoder and 0.9 ms raw gives 2.00.
    if (result.ratio && !raw.empty())
        result.note
            += QStringLiteral("; without it ratio=%1").arg((result.medianMs - encoderMedian) / median(raw), 0, 'f', 2);
    result.note += QStringLiteral("; no stay rows yet");
    // The counted run issues one more real card, so it also writes the journal and advances a
    // counter.
    countRoundTrips(hotel, result, issueOne);
    return result;
}

CaseResult journalLookupCase(OpenHotel &hotel, const QString &name, int repeats)
{
    // Cards that are in the journal, picked by row number through the program's connection.
    std::vector<std::pair<int, QString>> cards;
    {
        QSqlQuery query = Sql::exec(hotel.db, QStringLiteral("SELECT max(RecID) FROM MakeCardRecord"));
        query.next();
        const qint64 last = query.value(0).toLongLong();
        Random random(7);
        QSqlQuery card
            = Sql::prepare(hotel.db, QStringLiteral("SELECT CardType, Rom FROM MakeCardRecord WHERE RecID = ?"));
        // Draws RecIDs as 1 plus random.below(last) with seed 7 until 200 rows are found; an id
        // with no row is skipped and another is drawn. An empty journal gives last 0, so the loop
        // never runs and the check below throws.
        while (cards.size() < 200 && last > 0) {
            Sql::exec(card, { 1 + random.below(last) });
            if (card.next())
                cards.emplace_back(card.value(0).toInt(), card.value(1).toString());
            // finish releases the result so the prepared query can run again with the next id.
            card.finish();
        }
    }
    if (cards.empty())
        throw std::runtime_error("the journal is empty");
    size_t next = 0;
    auto lookUp = [&] {
        const auto &[type, rom] = cards[next++ % cards.size()];
        const CardJournal::Names names = CardJournal::namesOf(hotel.db, type, rom);
        // "None" in either name counts as the card not being found.
        if (names.holder == QLatin1String("None") || names.maker == QLatin1String("None"))
            throw std::runtime_error("a card of the journal was not found");
    };
    const auto ours = timeRuns(repeats, lookUp);
    std::vector<double> raw;
    if (hotel.raw) {
        auto names = hotel.raw->prepare(CardJournal::Text::namesOf());
        raw = timeRuns(repeats, [&] {
            const auto &[type, rom] = cards[next++ % cards.size()];
            const QByteArray key = utf8(rom);
            if (!names->bind(1, type).bind(2, key).step())
                throw std::runtime_error("raw: card not found");
            const QString holderText = QString::fromUtf8(names->text(0));
            const QString makerText = QString::fromUtf8(names->text(1));
            names->reset();
        });
    }
    CaseResult result = compare(name, ours, raw);
    result.note = QStringLiteral("%1 journal rows").arg(hotel.size.journalRows);
    countRoundTrips(hotel, result, lookUp);
    return result;
}

CaseResult overrideCase(OpenHotel &hotel, const QString &name, int repeats)
{
    // Kept at least 1 so the modulo below never divides by zero when there are no live stays.
    const qint64 live = std::max<qint64>(1, hotel.size.liveStays);
    qint64 next = 0;
    auto words = [&] {
        const qint64 i = next++ % live;
        // Builds the card words from index i's low byte and next byte: i = 300 gives {44, 1, 0,
        // 0}.
        return std::array<int16_t, 4> { int16_t(i % 256), int16_t(i / 256 % 256), 0, 0 };
    };
    const auto ours = timeRuns(repeats, [&] {
        const auto card = words();
        // Answered Cancel: the stays are listed and the question made, nothing closed.
        (void)CloseStaysQuestion(LiveStaysOfCard(card.data(), std::nullopt, hotel.db));
    });
    std::vector<double> raw;
    if (hotel.raw) {
        auto stays = hotel.raw->prepare(Stays::Text::liveRoomsOfCard(false));
        raw = timeRuns(repeats, [&] {
            const auto card = words();
            stays->bind(1, utf8(CardNoText(card.data())));
            QStringList rooms;
            while (stays->step())
                rooms << QString::number(stays->integer(0));
            stays->reset();
        });
    }
    CaseResult result = compare(name, ours, raw);
    result.note = QStringLiteral("answered Cancel; ours loads the message library for the question");
    return result;
}

CaseResult startupCase(const QString &databasePath, const QString &workDir, int repeats)
{
    // Writes a fresh profile naming the database into its own folder. The child is pointed at it
    // through XDG_CONFIG_HOME and also gets the offscreen platform and its own HOTELLOCK_STATE
    // file.
    const QString config = QDir(workDir).filePath(QStringLiteral("startup-config"));
    QDir().mkpath(config);
    QFile profile(QDir(config).filePath(QStringLiteral("Keldrix.ini")));
    if (!profile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the start-up profile");
    profile.write("[SystemInfo]\nLanguageID=2052\n[Client Config]\nConnType=0\nDbPath=");
    profile.write(databasePath.toUtf8());
    profile.write("\n");
    profile.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOTELLOCK_STATE"), QDir(config).filePath(QStringLiteral("hotellock.state")));

    const auto ours = timeRuns(
        repeats,
        [&] {
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--startup-child") });
            QByteArray output;
            // Reads output until "painted" arrives, failing if 30 seconds pass without output.
            // Each run covers process start, first paint and the wait for exit.
            while (!output.contains("painted")) {
                if (!child.waitForReadyRead(30000))
                    throw std::runtime_error("the login window was not painted");
                output += child.readAllStandardOutput();
            }
            child.waitForFinished(30000);
        },
        1);
    return alone(QStringLiteral("startup"), ours);
}

namespace {
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // At the first paint it queues a zero-delay timer that prints "painted" and quits, so the
        // line comes after the paint event has been delivered. m_seen stops later paints from
        // queueing more.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Report once the paint has been delivered, then end.
            QTimer::singleShot(0, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        // Passes every event on unchanged, so the window still paints.
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
} // namespace

// The child side of the startup case runs the same startup as the desk program up to the logon
// window. The watcher is installed before show so the first paint is caught.
int runStartupChild(int argc, char **argv)
{
    TarvaneApplication app(argc, argv);
    Tdm dataModule;
    if (!startProgram())
        return 1;
    TLogonForm logon;
    PaintWatch watch;
    logon.installEventFilter(&watch);
    logon.show();
    return app.exec();
}
