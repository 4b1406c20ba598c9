/*
 * Builds and fills hotel databases and gives SQLite a DateDiff function. DateDiff parses two
 * date-times of a fixed text form into day numbers plus hour and minute, then counts the unit
 * boundaries between them. splitSqlScript cuts a bundled script into statements, and runSqlScript
 * runs them one by one. createSchema runs the dialect's schema script, the seed script and
 * upgradeSchema inside one write transaction. createEmbeddedDatabase fills a temporary SQLite file
 * through onPrivateConnection and only then renames it to the requested path.
 */
#include "store/Schema.h"

#include "store/Connection.h"
#include "store/DbError.h"
#include "store/Migrations.h"
#include "store/Sql.h"
#include "store/WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTemporaryFile>
#include <QUuid>

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <optional>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int m, int d)
{
    // Years are counted from March so a leap day ends the shifted year; for 1970-01-01, y becomes
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    // Subtracting 399 first rounds toward negative infinity for years before 0, which keeps yoe
    // within 0..399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Seconds are parsed but not kept, so DateDiff never counts them.
struct Stamp {
    int64_t day = 0;
    int hour = 0;
    int minute = 0;
};

bool digits(const unsigned char *s, int count, int &value)
{
    value = 0;
    // Only ASCII digits pass, with no sign; at most four digits are read here, so value cannot
    // overflow.
    for (int i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

// Accepts exactly "YYYY-MM-DD", "YYYY-MM-DD HH:MM" and "YYYY-MM-DD HH:MM:SS".
std::optional<Stamp> parseStamp(const unsigned char *s, int length)
{
    // Only these three exact lengths pass; a 'T' separator, fractions or a zone suffix all fail.
    if (length != 10 && length != 16 && length != 19)
        return std::nullopt;
    int year, month, day, hour = 0, minute = 0, second = 0;
    if (!digits(s, 4, year) || s[4] != '-' || !digits(s + 5, 2, month) || s[7] != '-' || !digits(s + 8, 2, day))
        return std::nullopt;
    if (length >= 16 && (s[10] != ' ' || !digits(s + 11, 2, hour) || s[13] != ':' || !digits(s + 14, 2, minute)))
        return std::nullopt;
    if (length == 19 && (s[16] != ':' || !digits(s + 17, 2, second)))
        return std::nullopt;
    // February is listed with 29 days, so the test below has only to reject the 29th in common
    // years; 1900-02-29 fails because 1900 is divisible by 100 but not by 400.
    static constexpr std::array<int, 12> monthDays { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return Stamp { daysFromCivil(year, month, day), hour, minute };
}

enum class Unit { Day, Hour, Minute };

std::optional<Unit> parseUnit(const unsigned char *s, int length)
{
    // Matching is case-insensitive, so "D" and "Hour" are accepted.
    const QString unit = QString::fromUtf8(reinterpret_cast<const char *>(s), length).toLower();
    if (unit == QLatin1String("d") || unit == QLatin1String("dd") || unit == QLatin1String("day"))
        return Unit::Day;
    if (unit == QLatin1String("h") || unit == QLatin1String("hh") || unit == QLatin1String("hour"))
        return Unit::Hour;
    if (unit == QLatin1String("n") || unit == QLatin1String("mi") || unit == QLatin1String("minute"))
        return Unit::Minute;
    return std::nullopt;
}

void sqliteDateDiff(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    Q_ASSERT(argc == 3);
    for (int i = 0; i < argc; ++i) {
        // Any NULL argument gives NULL before the unit is looked at.
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    const auto unit = parseUnit(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    if (!unit) {
        sqlite3_result_error(context, "DateDiff: unknown unit", -1);
        return;
    }
    std::optional<Stamp> ends[2];
    for (int i = 0; i < 2; ++i) {
        sqlite3_value *value = argv[i + 1];
        // A date passed as a number or a blob leaves ends[i] empty and so reports the format
        // error.
        if (sqlite3_value_type(value) == SQLITE_TEXT)
            ends[i] = parseStamp(sqlite3_value_text(value), sqlite3_value_bytes(value));
        if (!ends[i]) {
            sqlite3_result_error(context, "DateDiff: a date-time is not of the form YYYY-MM-DD HH:MM:SS", -1);
            return;
        }
    }
    const Stamp &a = *ends[0];
    const Stamp &b = *ends[1];
    // Counts boundaries crossed, not elapsed time: from 2024-03-01 23:59 to 2024-03-02 00:01, day
    // gives 1, hour gives 1*24 + (0 - 23) = 1, minute gives 1*60 + (1 - 59) = 2. The result is
    // negative when b is earlier than a.
    int64_t result = b.day - a.day;
    if (*unit != Unit::Day)
        result = result * 24 + (b.hour - a.hour);
    if (*unit == Unit::Minute)
        result = result * 60 + (b.minute - a.minute);
    sqlite3_result_int64(context, result);
}

} // namespace

QStringList splitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    bool meaningful = false; // anything but blanks and comments seen in current
    const qsizetype n = script.size();
    auto flush = [&] {
        if (meaningful)
            statements << current.trimmed();
        current.clear();
        meaningful = false;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            // The newline itself is not skipped; it is appended as a blank on the next pass.
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            // A space replaces the comment so tokens on either side stay apart; an unclosed
            // comment swallows the rest of the script.
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside a quoted text continues it.
            qsizetype end = i + 1;
            while (end < n) {
                if (script.at(end) == c) {
                    if (end + 1 < n && script.at(end + 1) == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // An unclosed quote runs to the end of the script.
            end = qMin(end + 1, n);
            current += script.mid(i, end - i);
            meaningful = true;
            i = end;
            continue;
        }
        if (c == QLatin1Char('$')) {
            // A dollar-quoted body: $$ ... $$ or $tag$ ... $tag$.
            qsizetype tagEnd = i + 1;
            while (tagEnd < n && (script.at(tagEnd).isLetterOrNumber() || script.at(tagEnd) == QLatin1Char('_')))
                ++tagEnd;
            // A tag starting with a digit is refused, so a $1 placeholder falls through as plain
            // characters.
            if (tagEnd < n && script.at(tagEnd) == QLatin1Char('$')
                && (tagEnd == i + 1 || !script.at(i + 1).isDigit())) {
                const QString tag = script.mid(i, tagEnd - i + 1);
                const qsizetype close = script.indexOf(tag, tagEnd + 1);
                // An unclosed body runs to the end of the script.
                const qsizetype end = close < 0 ? n : close + tag.size();
                current += script.mid(i, end - i);
                meaningful = true;
                i = end;
                continue;
            }
        }
        // Statements holding only blanks and comments are dropped at flush, so ";;" yields
        // nothing.
        if (c == QLatin1Char(';')) {
            flush();
            ++i;
            continue;
        }
        current += c;
        if (!c.isSpace())
            meaningful = true;
        ++i;
    }
    flush();
    return statements;
}

void runSqlScript(const QSqlDatabase &db, const QString &script)
{
    // Stops at the first statement that execDirect throws on; the ones before it have already run.
    for (const QString &statement : splitSqlScript(script))
        Sql::execDirect(db, statement);
}

QString readSqlResource(const QString &name)
{
    // The name is taken relative to :/sql/, and the content is decoded as UTF-8.
    QFile file(QStringLiteral(":/sql/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The schema resource %1 is missing from the program.").arg(name));
    return QString::fromUtf8(file.readAll());
}

void registerSqliteFunctions(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name check makes sure the handle is a sqlite3 pointer before it is cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("DateDiff needs an open SQLite connection."));
    sqlite3 *sqlite = *static_cast<sqlite3 *const *>(handle.constData());
    if (!sqlite)
        throw DbError(QStringLiteral("DateDiff needs an open SQLite connection."));
    // Takes exactly three arguments and has no user data or destructor; the deterministic flag
    // lets SQLite reuse a result for equal arguments.
    const int rc = sqlite3_create_function_v2(sqlite, "DateDiff", 3,
        SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, &sqliteDateDiff, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite)), QString::number(rc));
}

void createSchema(const QSqlDatabase &db)
{
    const QString schema = readSqlResource(
        Sql::isPostgres(db) ? QStringLiteral("schema-postgresql.sql") : QStringLiteral("schema-sqlite.sql"));
    // The schema, the seed rows and the upgrade steps share this one transaction; commit is
    // reached only when every step has returned.
    WriteTransaction tx(db);
    runSqlScript(db, schema);
    runSqlScript(db, readSqlResource(QStringLiteral("seed.sql")));
    // The schema files are of a fixed version; the steps after it follow.
    upgradeSchema(db);
    tx.commit();
}

void createEmbeddedDatabase(const QString &path)
{
    const QFileInfo target(path);
    // isSymLink catches a dangling link, which exists() reports as absent.
    if (target.exists() || target.isSymLink())
        throw DbError(QStringLiteral("%1 already exists; a new database is never written over it.")
                          .arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    if (!target.absoluteDir().exists())
        throw DbError(
            QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(target.absolutePath())));

    // Built under a temporary name beside the target, so that a half-made
    // database never carries the real name.
    QTemporaryFile temp(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    // Opening creates the file, with XXXXXX replaced by a unique suffix.
    if (!temp.open())
        throw DbError(QStringLiteral("Cannot create a file in %1: %2")
                          .arg(QDir::toNativeSeparators(target.absolutePath()), temp.errorString()));
    const QString tempPath = temp.fileName();
    // Closed so SQLite can open it by name; if the build throws, the QTemporaryFile object still
    // removes the file when it goes out of scope.
    temp.close();

    onPrivateConnection(tempPath, [](const QSqlDatabase &db) {
        configureConnection(db);
        createSchema(db);
    });
    // Widens the owner-only mode the temporary file was created with, so group and others can
    // read.
    QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // QFile::rename does not replace an existing file, so a file that appeared at the target in
    // the meantime makes this fail.
    if (!QFile::rename(tempPath, target.absoluteFilePath())) {
        QFile::remove(tempPath);
        throw DbError(QStringLiteral("Cannot name the new database %1.")
                          .arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    }
}

void onPrivateConnection(const QString &path, const std::function<void(const QSqlDatabase &)> &work)
{
    // A UUID name keeps nested or concurrent calls from sharing one connection name.
    const QString connection = QStringLiteral("private-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        auto cleanUp = [&] {
            db.close();
            // The handle is dropped first; removeDatabase would otherwise find the connection
            // still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
        };
        // Cleanup runs on both paths, and the original exception is rethrown unchanged.
        try {
            if (!db.open())
                throw DbError::fromDatabase(db);
            work(db);
        } catch (...) {
            cleanUp();
            throw;
        }
        cleanUp();
    }
}
