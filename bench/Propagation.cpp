/*
 * Measures how long a committed check-in takes to show on another process's board. The parent
 * starts this same executable with --board-child and waits for its "ready" line. It then checks a
 * guest into one free room after another, timing from each commit until the child prints "occupied
 * <room>". The child shows the main window offscreen and, on each board rebuild, prints the rooms
 * that have newly turned occupied. One buffer carries unread child output from one wait to the
 * next.
 */
#include "bench/Propagation.h"

#include "app/MainForm.h"
#include "desk/checkin/CheckIn.h"
#include "lang/Translation.h"
#include "store/Clock.h"
#include "store/DataModule.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "ui/TarvaneApplication.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int BoardTickMs = 3000;
constexpr int ReportTimeoutMs = 30000;

QStringList freeRooms(const QSqlDatabase &db, int count)
{
    QSqlQuery query = Sql::exec(db,
        QStringLiteral("SELECT RoomStr FROM RoomInfo I WHERE RoomState = 0 AND NOT EXISTS "
                       "(SELECT 1 FROM GuestInRecord G WHERE G.Room = I.Room AND G.enOverride = 0) "
                       "ORDER BY RecID LIMIT ?"),
        { count });
    QStringList rooms;
    while (query.next())
        rooms << query.value(0).toString();
    // Rooms qualify when their state is 0 and no GuestInRecord row for them has enOverride 0;
    // repeats can never exceed the number found, or the case throws before any check-in.
    if (rooms.size() < count)
        throw std::runtime_error("board_propagation: not enough free rooms");
    return rooms;
}

// Reads the child's output line by line until the line wanted; throws when
// the child ends or stays silent.
void waitForLine(QProcess &child, QByteArray &buffer, const QByteArray &line)
{
    while (true) {
        qsizetype end;
        // Lines read past the wanted one stay in the buffer for the next call; any other complete
        // line before it is dropped.
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray next = buffer.left(end);
            buffer.remove(0, end + 1);
            if (next == line)
                return;
        }
        // A false return, whether from the timeout or from the child ending, throws.
        if (!child.waitForReadyRead(ReportTimeoutMs))
            throw std::runtime_error("board_propagation: the board process did not report " + line.toStdString());
        buffer += child.readAllStandardOutput();
    }
}

QSet<QString> occupiedRooms(const TMainForm &form)
{
    QSet<QString> rooms;
    for (const BoardItem &item : form.boardItems()) {
        // Items with image index 2 or 3 are the ones counted as occupied.
        if (item.imageIndex == 2 || item.imageIndex == 3)
            rooms.insert(item.roomStr);
    }
    return rooms;
}

void openChildConnection(const QString &dialect, const QString &database)
{
    const QString name = QString::fromLatin1(Tdm::ConnectionName);
    if (dialect == QLatin1String("sqlite")) {
        SystemSettings.ConnType = 0;
        openProgramConnection(database, name);
        return;
    }
    SystemSettings.ConnType = 1;
    openServerConnection(database, name);
}

} // namespace

CaseResult boardPropagationCase(OpenHotel &hotel, const QString &name, int repeats)
{
    const bool server = Sql::isPostgres(hotel.db);
    QProcess child;
    // Forwarding the child's stderr keeps its error messages visible while its stdout is read for
    // the protocol.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--board-child"), server ? QStringLiteral("postgresql") : QStringLiteral("sqlite"),
            hotel.db.databaseName() });
    QByteArray buffer;
    std::vector<double> delays;
    try {
        waitForLine(child, buffer, "ready");
        // Seeded with repeats, so a given count replays the same sequence of waits.
        QRandomGenerator random(repeats);
        const QDateTime start = Clock::now();
        for (const QString &roomStr : freeRooms(hotel.db, repeats)) {
            // The tick's phase: a check-in comes at any moment of it.
            QThread::msleep(server ? 50 : random.bounded(BoardTickMs));
            CheckInRequest request;
            request.roomStr = roomStr;
            request.start = start;
            request.end = start.addDays(1);
            request.guestName = QStringLiteral("王小明");
            request.guestId = QStringLiteral("110101199001011234");
            request.explanation = QStringLiteral("发客人卡") + roomStr;
            if (issueCheckInCard(request, hotel.db) != 1)
                throw std::runtime_error("board_propagation: the encoder simulator refused the guest card");
            QElapsedTimer committed;
            // The clock starts only after issueCheckInCard has returned, so each sample runs from
            // the commit to the child's report.
            committed.start();
            waitForLine(child, buffer, "occupied " + roomStr.toUtf8());
            delays.push_back(double(committed.nsecsElapsed()) / 1e6);
        }
    } catch (...) {
        // On any failure the child is killed and waited for before the rethrow, so no board
        // process is left running.
        child.kill();
        child.waitForFinished();
        throw;
    }
    child.terminate();
    child.waitForFinished(10000);
    CaseResult result = alone(name, delays);
    result.note = server ? QStringLiteral("target: median < 1000 ms") : QStringLiteral("target: < 3500 ms");
    return result;
}

int runBoardChild(int argc, char **argv)
{
    int at = 1;
    // --board-child may sit anywhere in argv; the two arguments after it are required, otherwise
    // the exit code is 2.
    while (at < argc && std::strcmp(argv[at], "--board-child") != 0)
        ++at;
    if (at + 2 >= argc)
        return 2;
    const QString dialect = QString::fromLocal8Bit(argv[at + 1]);
    const QString database = QString::fromLocal8Bit(argv[at + 2]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TarvaneApplication app(argc, argv);
    installTranslationHooks();
    AnsweringPrompts answers;
    setPrompts(&answers);
    SystemSettings = TSystemSettings();
    SystemSettings.Staffer = QStringLiteral("admin");
    SystemSettings.StafferName = QStringLiteral("系统管理员");
    SystemSettings.LanguageID = 2052;
    Tdm dataModule;
    try {
        openChildConnection(dialect, database);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "board process: %s\n", error.what());
        return 1;
    }
    TMainForm form({ [] { return int16_t(1); }, {} });
    form.show();
    // Rooms already occupied when the board first shows form the starting set, so only later
    // changes are reported.
    QSet<QString> occupied = occupiedRooms(form);
    QObject::connect(&form, &TMainForm::boardRebuilt, &form, [&] {
        const QSet<QString> now = occupiedRooms(form);
        for (const QString &roomStr : now) {
            if (!occupied.contains(roomStr))
                std::printf("occupied %s\n", roomStr.toUtf8().constData());
        }
        // stdout goes to the parent, so it is flushed after each rebuild for the parent's read to
        // see the lines at once.
        std::fflush(stdout);
        occupied = now;
    });
    // "ready" goes out only once the rebuild handler is connected.
    std::puts("ready");
    std::fflush(stdout);
    const int code = app.exec();
    setPrompts(nullptr);
    return code;
}
