// installed_hotel <program folder> add|show: works on the hotel of an
// installed program through the program's own data paths, for the package's
// install test. "add" sets the administrator, stores room 1315 and checks a
// guest in on the installed encoder library (a blank card must lie on it);
// "show" prints the schema version, the rooms and the live stays, and fails
// unless the schema is the program's.
#include "app/Login.h"
#include "desk/checkin/CheckIn.h"
#include "setup/rooms/RoomSetup.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/DbError.h"
#include "store/Migrations.h"
#include "store/Paths.h"
#include "store/Settings.h"
#include "store/Sql.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTextStream>

namespace {

QTextStream out(stdout);
QTextStream err(stderr);

int add(const QSqlDatabase &db)
{
    createFirstOperator(db, QStringLiteral("admin"), QStringLiteral("install-check"));
    const Rooms::NewRoom room = Rooms::newRoom(QStringLiteral("1"), QStringLiteral("3"), 15);
    if (const QString refusal = Rooms::storeNew(db, room, QStringLiteral("1315"), QString()); !refusal.isEmpty()) {
        err << "room refused: " << refusal << '\n';
        return 1;
    }
    SystemSettings.Staffer = QStringLiteral("admin");
    CheckInRequest stay;
    stay.roomStr = QStringLiteral("1315");
    stay.start = QDateTime::currentDateTime();
    stay.end = stay.start.addDays(1);
    stay.guestName = QStringLiteral("Install Check");
    stay.explanation = QStringLiteral("1315");
    if (const int16_t code = issueCheckInCard(stay, db); code != 1) {
        err << "the encoder answered " << code << '\n';
        return 1;
    }
    return 0;
}

int show(const QSqlDatabase &db)
{
    const int version = storedSchemaVersion(db).value_or(-1);
    out << "schema " << version << '\n';
    QSqlQuery rooms = Sql::exec(db, QStringLiteral("SELECT RoomStr FROM RoomInfo ORDER BY RoomStr"));
    while (rooms.next())
        out << "room " << rooms.value(0).toString() << '\n';
    QSqlQuery stays = Sql::exec(
        db, QStringLiteral("SELECT RoomStr, GuestName FROM GuestInRecord WHERE enOverride = 0 ORDER BY RoomStr"));
    while (stays.next())
        out << "stay " << stays.value(0).toString() << ' ' << stays.value(1).toString() << '\n';
    return version == CurrentSchemaVersion ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || (args[1] != QLatin1String("add") && args[1] != QLatin1String("show"))) {
        err << "usage: installed_hotel <program folder> add|show\n";
        return 2;
    }
    Paths::setProgramDir(args[0]);
    Tdm dataModule;
    try {
        loadSettings(SystemSettings);
        if (const OpenResult opened = openDatabase(); !opened) {
            err << "cannot open the hotel: " << opened.refusal << '\n';
            return 1;
        }
        return args[1] == QLatin1String("add") ? add(dm().conn()) : show(dm().conn());
    } catch (const DbError &error) {
        err << error.text() << '\n';
        return 1;
    }
}
