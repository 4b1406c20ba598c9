/*
 * Sets up a hotel database, SQLite unless PostgreSQL is asked for, with the encoder simulator in
 * its program folder and operator op1 logged in with translation off, and adds query helpers on
 * that one connection. When the database does not open, the constructor returns at once and sim
 * stays null. The message database is copied only when the build folder holds one.
 */
#pragma once

// A hotel database (SQLite or the test PostgreSQL server) with the encoder
// simulator and message library in its program folder, for the check-in,
// hourly room and room picker tests.
#include "store/AppState.h"
#include "store/Clock.h"
#include "store/Settings.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/LockTestSupport.h"

#include <QFileInfo>
#include <QtTest>

#include <memory>

class DeskInHotel {
public:
    explicit DeskInHotel(bool postgres = false)
        : hotel(postgres)
    {
        if (!hotel.isOpen())
            return;
        if (QFileInfo::exists(QDir(TestEnv::binDir()).filePath(QStringLiteral("db/Language.db"))))
            hotel.env().copyFromBin(QStringLiteral("db/Language.db"));
        sim = std::make_unique<Simulator>(hotel.env());
        // The log is cleared once the simulator is built, so tests see only their own calls.
        sim->ClearCallLog();
        SystemSettings.Staffer = QStringLiteral("op1");
        SystemSettings.StafferName = QString::fromUtf8("前台一");
        SystemSettings.LanguageID = 2052;
        SystemSettings.TranslationActive = false;
        RoomsChanged = false;
    }

    QSqlDatabase db() const { return hotel.db(); }
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const { return ::scalar(db(), sql, values); }
    // A stay counts as live while its enOverride is 0.
    int liveStays(const QString &roomStr) const
    {
        return scalar(
            QStringLiteral("SELECT COUNT(*) FROM GuestInRecord WHERE RoomStr = ? AND enOverride = 0"), { roomStr })
            .toInt();
    }
    int journalRows() const { return scalar(QStringLiteral("SELECT COUNT(*) FROM MakeCardRecord")).toInt(); }
    int cardSn(const QString &roomStr) const
    {
        return scalar(QStringLiteral("SELECT CardSn FROM RoomInfo WHERE RoomStr = ?"), { roomStr }).toInt();
    }
    // A stay row with the given times (invalid: no value).
    void addStay(const QString &roomStr, const QDateTime &in, const QDateTime &plannedLeave,
        const QDateTime &leave = {}, int enOverride = 0, const QString &rom = QStringLiteral("00000000"))
    {
        // Room comes from RoomInfo through INSERT ... SELECT, so an unknown RoomStr inserts no row
        // and raises no error.
        Sql::exec(db(),
            QStringLiteral("INSERT INTO GuestInRecord (Room, RoomStr, Rom, GuestInTime, GuestLeaveTime, LeaveTime, "
                           "enOverride) SELECT Room, RoomStr, ?, ?, ?, ?, ? FROM RoomInfo WHERE RoomStr = ?"),
            { rom, Sql::dateTimeValue(in), Sql::dateTimeValue(plannedLeave), Sql::dateTimeValue(leave), enOverride,
                roomStr });
    }

    HotelFixture hotel;
    std::unique_ptr<Simulator> sim;
};
