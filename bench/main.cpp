/*
 * Builds synthetic hotel databases and times desk operations on them, printing one result line per
 * case and a summary table at the end. run sets up a temporary config folder, the global settings,
 * a fixed clock and automatic prompt answers. It then measures every wanted case on a scale-1
 * SQLite hotel through measure, which checkpoints the hotel before each case. Next come the growth
 * cases on smaller and, without --quick, larger hotels, and finally, with --pg, the pg_ cases on a
 * server hotel. main handles the child-process flags before anything else, then parses options and
 * creates the application before calling run.
 */
#include "bench/Cases.h"
#include "bench/DeskCases.h"
#include "bench/HotelGenerator.h"
#include "bench/Propagation.h"
#include "lang/Translation.h"
#include "store/Clock.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Paths.h"
#include "store/Schema.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "ui/Prompts.h"
#include "ui/TarvaneApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryDir>

#include <sodium.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

// The same fixed seed goes to every generator call in this file, so hotels of one size are built
// from the same value on every run.
constexpr uint64_t Seed = 20261201;

void say(const QString &text)
{
    // Progress goes to stderr so that stdout carries only the result lines and the final table.
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

QString scaleLabel(double scale)
{
    // For example, scale 0.1 gives "@0.1x", 1 gives "@1x" and 10 gives "@10x"; the label is
    // appended to case names and read by the growth comparison.
    return QStringLiteral("@") + QString::number(scale) + QStringLiteral("x");
}

// TARVANE_BENCH_TRACE_SQLITE=1 prints each statement the program runs on the
// embedded hotel, to see what one operation runs (the server's counterpart is
// TARVANE_BENCH_TRACE_PG).
void traceStatements(const QSqlDatabase &db)
{
    // Only the presence of the variable is checked, so any value, even 0, turns tracing on.
    if (!std::getenv("TARVANE_BENCH_TRACE_SQLITE"))
        return;
    sqlite3_trace_v2(
        Sql::sqliteHandle(db), SQLITE_TRACE_STMT,
        [](unsigned, void *, void *statement, void *) {
            // Each statement's text is cut to 160 characters; the callback's return value is
            // required by the trace interface and is always 0 here.
            std::fprintf(stderr, "sqlite: %.160s\n", sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
            return 0;
        },
        nullptr);
}

// The caller owns the result and must hand it to closeHotel, which also deletes the file; the
// hotel gets both a program connection and a raw handle on the same file.
OpenHotel makeSqliteHotel(const QString &dir, double scale, const QString &connectionName)
{
    OpenHotel hotel;
    hotel.size = HotelSize::scaled(scale);
    // The scale goes into the file name (for example hotel-0.1.db), so each hotel in one run has
    // its own file.
    const QString path = QDir(dir).filePath(QStringLiteral("hotel-%1.db").arg(scale));
    QElapsedTimer timer;
    timer.start();
    say(QStringLiteral("generating a hotel of %1 rooms, %2 stays, %3 journal rows, %4 door records ...")
            .arg(hotel.size.rooms())
            .arg(hotel.size.stays)
            .arg(hotel.size.journalRows)
            .arg(hotel.size.doorRecords));
    generateSqliteHotel(path, hotel.size, Seed);
    say(QStringLiteral("  done in %1 s").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    // The program connection is opened only after generation has finished writing the file.
    hotel.db = openProgramConnection(path, connectionName);
    traceStatements(hotel.db);
    hotel.raw = std::make_unique<RawSqlite>(path);
    hotel.label = scaleLabel(scale);
    return hotel;
}

// The raw handle goes first, then the Qt handle is closed and replaced by an empty one, because
// removeDatabase must not run while a QSqlDatabase copy still refers to the connection. Callers
// clear their own copies first for the same reason.
void closeHotel(OpenHotel &hotel)
{
    const QString name = hotel.db.connectionName();
    const QString path = hotel.db.databaseName();
    hotel.raw.reset();
    hotel.db.close();
    hotel.db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    // An empty name means the handle never pointed at a file, so there is nothing to delete; the
    // -wal and -shm files are SQLite's write-ahead companions.
    if (!path.isEmpty()) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
    }
}

// The server hotel: a database of its own on the server scripts/pg-server starts.
class ServerHotel {
public:
    // The database name carries the process id, so two runs on one server do not collide. It is
    // created through a superuser connection and owned by the TARVANE_PG_USER account. hotel.raw
    // stays empty, so server cases have no raw baseline handle.
    explicit ServerHotel(double scale)
    {
        m_name = QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid());
        admin(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8'")
                  .arg(m_name, qEnvironmentVariable("TARVANE_PG_USER")));
        QSqlDatabase db = openServerConnection(m_name, QStringLiteral("bench-pg"));
        createSchema(db);
        hotel.size = HotelSize::scaled(scale);
        hotel.db = db;
        hotel.label = scaleLabel(scale);
        QElapsedTimer timer;
        timer.start();
        say(QStringLiteral("generating the server hotel of %1 rooms ...").arg(hotel.size.rooms()));
        generatePostgresHotel(db, hotel.size, Seed);
        say(QStringLiteral("  done in %1 s").arg(double(timer.elapsed()) / 1000.0, 0, 'f', 1));
    }
    // Mirrors closeHotel: the handle is dropped before removeDatabase. WITH (FORCE) ends any
    // sessions still attached, and a failing drop is swallowed because a destructor must not
    // throw.
    ~ServerHotel()
    {
        hotel.db.close();
        hotel.db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-pg"));
        try {
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (const std::exception &) {
            // The server is thrown away with the run anyway.
        }
    }

    OpenHotel hotel;

private:
    // Each call opens a short-lived connection to the postgres maintenance database as the
    // superuser and runs one statement. The inner block destroys the local handle before
    // removeDatabase runs, and a failed open throws with the driver's message.
    static void admin(const QString &sql)
    {
        const QString name = QStringLiteral("bench-pg-admin");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(qEnvironmentVariable("TARVANE_PG_HOST"));
            db.setPort(qEnvironmentVariableIntValue("TARVANE_PG_PORT"));
            db.setUserName(qEnvironmentVariable("TARVANE_PG_SUPERUSER"));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (!db.open())
                throw std::runtime_error(db.lastError().text().toStdString());
            Sql::execDirect(db, sql);
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString m_name;
};

// Parsed command-line options for one run; the defaults mean a full run of the SQLite cases only.
struct Options {
    bool quick = false;
    bool postgres = false;
    QStringList only; // case names to run; empty: all
    int checkIns = 0; // check-ins and card issues per case; 0: the run's default
};

// Returns 2, the same exit code main uses when --pg lacks a server.
int usage()
{
    std::fputs("usage: tarvane-bench [--quick] [--pg]\n"
               "  --quick  fewer repeats, no ten-fold hotel (about a minute)\n"
               "  --pg     also the server cases (needs TARVANE_PG_*, see scripts/pg-server)\n"
               "  --only a,b  only these cases (for profiling one of them)\n"
               "  --checkins N  check-ins of the card-writing cases (for profiling)\n",
        stderr);
    return 2;
}

int run(const Options &options)
{
    // One --checkins value overrides both the card-issue repeats and the desk check-in repeats.
    Repeats repeats = options.quick ? Repeats::quick() : Repeats();
    if (options.checkIns > 0)
        repeats.cardIssue = options.checkIns;
    DeskRepeats desk = options.quick ? DeskRepeats::quick() : DeskRepeats();
    if (options.checkIns > 0)
        desk.checkIn = options.checkIns;
    // QTemporaryDir removes the folder and everything in it when run returns or throws.
    QTemporaryDir work(QDir::temp().filePath(QStringLiteral("tarvane-bench-XXXXXX")));
    if (!work.isValid())
        throw std::runtime_error("no temporary folder");
    const QString config = QDir(work.path()).filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    Paths::setConfigDir(config);
    // The simulator rewrites its state file on every card it writes; a real
    // encoder keeps its state on the device. On a memory file system that
    // file costs what the device's own latency would not show here anyway.
    std::unique_ptr<QTemporaryDir> memoryDir;
    // Falls back to the config folder when /dev/shm is missing, not writable, or the folder cannot
    // be made there.
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        memoryDir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tarvane-bench-XXXXXX"));
    const QString stateDir = memoryDir && memoryDir->isValid() ? memoryDir->path() : config;
    qputenv("HOTELLOCK_STATE", QDir(stateDir).filePath(QStringLiteral("hotellock.state")).toLocal8Bit());

    // The global settings are reset to their defaults first, so nothing from an earlier state
    // leaks in, and then the fields the cases rely on are filled.
    SystemSettings = TSystemSettings();
    SystemSettings.Staffer = QStringLiteral("admin");
    SystemSettings.StafferName = QStringLiteral("系统管理员");
    SystemSettings.LanguageID = 2052;
    SystemSettings.Recycle = 24;
    SystemSettings.DayCount = 1;
    SystemSettings.LeaveTime = QTime(12, 0);
    Clock::set(hotelNow());
    // The prompts are registered by address, so answers must outlive every case; they are
    // unregistered before run returns.
    AnsweringPrompts answers;
    setPrompts(&answers);
    prepareEncoder();

    std::vector<CaseResult> results;
    // Each result is printed the moment it exists, so a crash later still leaves the earlier
    // lines, and it is also kept for the final table.
    auto record = [&](CaseResult result) {
        std::printf("%s\n", resultLine(result).toUtf8().constData());
        std::fflush(stdout);
        results.push_back(std::move(result));
    };

    // The scale-1 hotel is opened under Tdm::ConnectionName, the name this module's connection
    // uses.
    Tdm dataModule;
    // An empty --only list means every case is wanted.
    auto wanted = [&](const QString &name) { return options.only.isEmpty() || options.only.contains(name); };
    // The hotel being measured. Between cases it gets the checkpoint the desk's
    // timer gives it while idle, so that no case reads through the log of
    // the writes before it.
    QSqlDatabase measured;
    // The name check comes before the checkpoint, so a skipped case costs nothing.
    auto measure = [&](const QString &name, const std::function<CaseResult()> &runCase) {
        if (!wanted(name))
            return;
        checkpointWhileIdle(measured);
        record(runCase());
    };
    std::vector<CaseResult> growth;
    {
        OpenHotel hotel = makeSqliteHotel(work.path(), 1, QString::fromLatin1(Tdm::ConnectionName));
        measured = hotel.db;
        const HotelSize &size = hotel.size;
        // The filter targets a middle building and floor; with 2 buildings and 20 floors that is
        // building 2 and floor FirstFloor + 10.
        const int building = size.buildings / 2 + 1;
        const int floor = HotelSize::FirstFloor + size.floors / 2;
        measure(QStringLiteral("board"),
            [&] { return boardCase(hotel, QStringLiteral("board"), std::nullopt, std::nullopt, repeats.board); });
        measure(QStringLiteral("board_filter"),
            [&] { return boardCase(hotel, QStringLiteral("board_filter"), building, floor, repeats.board); });
        measure(QStringLiteral("board_view"), [&] { return boardViewCase(repeats.boardView); });
        measure(QStringLiteral("lookup"), [&] { return lookupCase(hotel, QStringLiteral("lookup"), repeats.lookup); });
        measure(QStringLiteral("cardissue"),
            [&] { return cardIssueCase(hotel, QStringLiteral("cardissue"), repeats.cardIssue); });
        measure(QStringLiteral("journal_lookup"),
            [&] { return journalLookupCase(hotel, QStringLiteral("journal_lookup"), repeats.journalLookup); });
        measure(QStringLiteral("override"),
            [&] { return overrideCase(hotel, QStringLiteral("override"), repeats.override); });
        measure(QStringLiteral("picker"),
            [&] { return pickerCase(hotel, QStringLiteral("picker"), building, floor, false, desk.picker); });
        measure(QStringLiteral("picker_occupied"), [&] {
            return pickerCase(hotel, QStringLiteral("picker_occupied"), building, std::nullopt, true, desk.picker);
        });
        measure(QStringLiteral("checkin"), [&] { return checkInCase(hotel, QStringLiteral("checkin"), desk.checkIn); });
        measure(QStringLiteral("journal"), [&] { return journalCase(hotel, QStringLiteral("journal"), desk.journal); });
        measure(QStringLiteral("journal_prune"),
            [&] { return pruneCase(hotel, QStringLiteral("journal_prune"), work.path(), desk.prune); });
        measure(QStringLiteral("collect"),
            [&] { return collectCase(hotel, QStringLiteral("collect"), 10000, desk.collect); });
        // Five scale-1 results are copied with "@1x" appended (for example "board@1x"), so the
        // growth set holds all scales side by side. A case excluded by --only is simply missing
        // from the set.
        for (const CaseResult &r : results) {
            if (r.name == QLatin1String("board") || r.name == QLatin1String("cardissue")
                || r.name == QLatin1String("journal_lookup") || r.name == QLatin1String("checkin")
                || r.name == QLatin1String("journal")) {
                CaseResult copy = r;
                copy.name += hotel.label;
                growth.push_back(copy);
            }
        }
        measure(QStringLiteral("startup"),
            [&] { return startupCase(hotel.db.databaseName(), work.path(), repeats.startup); });
        measure(QStringLiteral("board_propagation"),
            [&] { return boardPropagationCase(hotel, QStringLiteral("board_propagation"), repeats.propagation); });
        // Cleared before closeHotel, so no extra copy keeps the connection alive during
        // removeDatabase.
        measured = QSqlDatabase();
        closeHotel(hotel);
    }

    std::vector<double> scales { 0.1 };
    if (!options.quick)
        scales.push_back(10);
    for (double scale : scales) {
        // break rather than continue: growth is filtered as one unit, not per scale.
        if (!wanted(QStringLiteral("growth")))
            break;
        OpenHotel hotel = makeSqliteHotel(work.path(), scale, QStringLiteral("growth"));
        // Scales below 1 use factor 1. Board repeats shrink with the hotel's size but never go
        // below 3; with 20 repeats at scale 10 that is max(3, 2) = 3.
        const int factor = scale < 1 ? 1 : int(scale);
        // Outside measure, the checkpoint comes after each case instead of before it.
        auto grown = [&](CaseResult result) {
            growth.push_back(std::move(result));
            checkpointWhileIdle(hotel.db);
        };
        grown(boardCase(hotel, QStringLiteral("board") + hotel.label, std::nullopt, std::nullopt,
            std::max(3, repeats.board / factor)));
        grown(cardIssueCase(hotel, QStringLiteral("cardissue") + hotel.label, repeats.cardIssue));
        grown(journalLookupCase(hotel, QStringLiteral("journal_lookup") + hotel.label, repeats.journalLookup));
        grown(checkInCase(hotel, QStringLiteral("checkin") + hotel.label, desk.checkIn));
        grown(journalCase(hotel, QStringLiteral("journal") + hotel.label, desk.journal));
        closeHotel(hotel);
    }
    if (wanted(QStringLiteral("growth"))) {
        std::sort(
            growth.begin(), growth.end(), [](const CaseResult &a, const CaseResult &b) { return a.name < b.name; });
        // Growth results are recorded only now, so they appear grouped together at the end of the
        // output and the table.
        for (CaseResult &r : growth)
            record(r);
    }

    if (options.postgres) {
        // The server hotel is built at scale 0.1 with --quick and at full scale otherwise.
        const double scale = options.quick ? 0.1 : 1;
        // ConnType is set to 1 for the server cases and restored to 0 after them.
        SystemSettings.ConnType = 1;
        // The server database is dropped by this object's destructor at the end of the block,
        // after measured has been cleared.
        ServerHotel server(scale);
        OpenHotel &hotel = server.hotel;
        measured = hotel.db;
        // At scale 1 the names stay bare (for example "pg_board"); with --quick they get "@0.1x".
        const QString suffix = scale == 1 ? QString() : hotel.label;
        const int building = hotel.size.buildings / 2 + 1;
        const int floor = HotelSize::FirstFloor + hotel.size.floors / 2;
        measure(QStringLiteral("pg_board"), [&] {
            return boardCase(hotel, QStringLiteral("pg_board") + suffix, std::nullopt, std::nullopt, repeats.board);
        });
        measure(QStringLiteral("pg_board_filter"), [&] {
            return boardCase(hotel, QStringLiteral("pg_board_filter") + suffix, building, floor, repeats.board);
        });
        // The per-operation server cases run a quarter of the repeats by integer division (10 / 4
        // = 2). pg_journal and propagation keep their full counts.
        measure(QStringLiteral("pg_lookup"),
            [&] { return lookupCase(hotel, QStringLiteral("pg_lookup") + suffix, repeats.lookup / 4); });
        measure(QStringLiteral("pg_cardissue"),
            [&] { return cardIssueCase(hotel, QStringLiteral("pg_cardissue") + suffix, repeats.cardIssue / 4); });
        measure(QStringLiteral("pg_journal_lookup"), [&] {
            return journalLookupCase(hotel, QStringLiteral("pg_journal_lookup") + suffix, repeats.journalLookup / 4);
        });
        measure(QStringLiteral("pg_checkin"),
            [&] { return checkInCase(hotel, QStringLiteral("pg_checkin") + suffix, desk.checkIn / 4); });
        measure(QStringLiteral("pg_journal"),
            [&] { return journalCase(hotel, QStringLiteral("pg_journal") + suffix, desk.journal); });
        measure(QStringLiteral("pg_board_propagation"), [&] {
            return boardPropagationCase(hotel, QStringLiteral("pg_board_propagation") + suffix, repeats.propagation);
        });
        SystemSettings.ConnType = 0;
        measured = QSqlDatabase();
    }

    // Unregistered before answers goes out of scope.
    setPrompts(nullptr);
    std::printf("\n%s", resultTable(results).toUtf8().constData());
    return 0;
}

} // namespace

// The child flags are checked inside the loop, so they win wherever they appear and return before
// any application exists. An option missing its value falls through to usage, and a non-numeric
// --checkins gives 0, which means the default.
int main(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--startup-child") == 0)
            return runStartupChild(argc, argv);
        if (std::strcmp(argv[i], "--board-child") == 0)
            return runBoardChild(argc, argv);
        if (std::strcmp(argv[i], "--quick") == 0)
            options.quick = true;
        else if (std::strcmp(argv[i], "--pg") == 0)
            options.postgres = true;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            options.only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
        else if (std::strcmp(argv[i], "--checkins") == 0 && i + 1 < argc)
            options.checkIns = std::atoi(argv[++i]);
        else
            return usage();
    }
    // This is checked before the application is created, so a misconfigured --pg run exits fast.
    if (options.postgres && qEnvironmentVariableIsEmpty("TARVANE_PG_HOST")) {
        std::fputs("--pg needs a server: run through scripts/bench --pg, which starts one\n", stderr);
        return 2;
    }
    // With no platform set, widgets run without a display; a value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TarvaneApplication app(argc, argv);
    // sodium_init returns a negative value only on failure; 0 and 1 both mean ready.
    if (sodium_init() < 0)
        return 1;
    installTranslationHooks();
    // Any exception from run, including a failed setup, becomes a one-line message and exit code
    // 1.
    try {
        return run(options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "tarvane-bench: %s\n", error.what());
        return 1;
    }
}
