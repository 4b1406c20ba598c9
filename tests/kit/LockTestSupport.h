/*
 * Gives card-writing tests a handle on the encoder simulator, plus small database and card
 * helpers. Simulator loads the simulator library, binds each HLSim_ control entry point into a
 * public function pointer, and throws if the library or any entry point is missing, so a test
 * fails at construction rather than on a null call. The TestEnv constructor first copies the
 * encoder files into the test's program folder, then loads that copy and resets it. The free
 * functions insert a RoomInfo row, read one scalar value, and build a guest card record as the
 * front desk fills it.
 */
#pragma once

// Helpers of the tests that write cards: the encoder simulator's controls,
// resolved from the very file the program's loader loads, and a few rows.
#include "lock/CardData.h"
#include "outside/hotellock/HotelLock.h"
#include "store/Sql.h"
#include "TestEnv.h"

#include <QLibrary>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

#include <stdexcept>

class Simulator {
public:
    explicit Simulator(const QString &libraryPath)
        : m_library(libraryPath)
    {
        // A load failure carries QLibrary's own error message in the exception, so the test output
        // shows why the file did not load.
        if (!m_library.load())
            throw std::runtime_error(m_library.errorString().toStdString());
        // Each entry point is bound with the exact type of its declaration in the encoder header,
        // so calls through these pointers are checked by the compiler; the first missing name
        // aborts the constructor.
        Reset = resolve<decltype(&HLSim_Reset)>("HLSim_Reset");
        SetConnected = resolve<decltype(&HLSim_SetConnected)>("HLSim_SetConnected");
        SetDeviceType = resolve<decltype(&HLSim_SetDeviceType)>("HLSim_SetDeviceType");
        PutBlankCard = resolve<decltype(&HLSim_PutBlankCard)>("HLSim_PutBlankCard");
        PutCard = resolve<decltype(&HLSim_PutCard)>("HLSim_PutCard");
        TakeCard = resolve<decltype(&HLSim_TakeCard)>("HLSim_TakeCard");
        GetCard = resolve<decltype(&HLSim_GetCard)>("HLSim_GetCard");
        FailNext = resolve<decltype(&HLSim_FailNext)>("HLSim_FailNext");
        CallLog = resolve<decltype(&HLSim_CallLog)>("HLSim_CallLog");
        ClearCallLog = resolve<decltype(&HLSim_ClearCallLog)>("HLSim_ClearCallLog");
        SetSystemPassword = resolve<decltype(&HLSim_SetSystemPassword)>("HLSim_SetSystemPassword");
        PutDataCard = resolve<decltype(&HLSim_PutDataCard)>("HLSim_PutDataCard");
        AttachCollector = resolve<decltype(&HLSim_AttachCollector)>("HLSim_AttachCollector");
    }

    // Installs the simulator in the test's program folder, loads it and resets it.
    explicit Simulator(const TestEnv &env, EncoderFiles files = EncoderFiles::WithMessages)
        : Simulator(installedIn(env, files))
    {
        // Reset runs only after every entry point is bound, clearing whatever state the simulator
        // kept from an earlier test.
        Reset();
    }

    // The encoder calls this process made since the log was cleared.
    QStringList calls() const
    {
        // CallLog is first called with a null buffer and size 0 to learn the log length; one extra
        // byte leaves room for the terminator, so a length of 20 gives a zero-filled buffer of 21
        // bytes.
        QByteArray buffer(CallLog(nullptr, 0) + 1, '\0');
        CallLog(buffer.data(), buffer.size());
        // The log is newline-separated; empty pieces, such as the one after a trailing newline,
        // are dropped.
        return QString::fromUtf8(buffer.constData()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TCardData card() const
    {
        TCardData data;
        // GetCard fills the record's words in place and returns false when no card lies on the
        // encoder, which becomes an exception here.
        if (!GetCard(data.words()))
            throw std::runtime_error("no card on the encoder");
        return data;
    }

    // Public so tests drive the simulator directly; each stays null only until the constructor
    // binds it.
    decltype(&HLSim_Reset) Reset = nullptr;
    decltype(&HLSim_SetConnected) SetConnected = nullptr;
    decltype(&HLSim_SetDeviceType) SetDeviceType = nullptr;
    decltype(&HLSim_PutBlankCard) PutBlankCard = nullptr;
    decltype(&HLSim_PutCard) PutCard = nullptr;
    decltype(&HLSim_TakeCard) TakeCard = nullptr;
    decltype(&HLSim_GetCard) GetCard = nullptr;
    decltype(&HLSim_FailNext) FailNext = nullptr;
    decltype(&HLSim_CallLog) CallLog = nullptr;
    decltype(&HLSim_ClearCallLog) ClearCallLog = nullptr;
    decltype(&HLSim_SetSystemPassword) SetSystemPassword = nullptr;
    decltype(&HLSim_PutDataCard) PutDataCard = nullptr;
    decltype(&HLSim_AttachCollector) AttachCollector = nullptr;

    // The type of the card on the encoder; -1 without a card.
    int cardType() const
    {
        TCardData data;
        // Same read as card(), but an empty encoder yields -1 instead of an exception.
        return GetCard(data.words()) ? data.CardType[0] : -1;
    }

private:
    static QString installedIn(const TestEnv &env, EncoderFiles files)
    {
        // The files are copied before the path is returned, so the delegating constructor loads
        // the test's own copy rather than the build's file.
        env.installEncoder(files);
        return env.programFile(QStringLiteral("libHotelLock.so"));
    }

    template <typename Fn> Fn resolve(const char *name)
    {
        // A symbol the library lacks resolves to null, which the check below turns into an
        // exception.
        const auto fn = reinterpret_cast<Fn>(m_library.resolve(name));
        if (!fn)
            throw std::runtime_error(std::string("simulator lacks ") + name);
        return fn;
    }

    QLibrary m_library;
};

inline void addRoom(const QSqlDatabase &db, const QString &roomStr, int room, const QString &systemRoomStr,
    int building, int floor, int roomNumber, int cardSn = 0)
{
    // RoomState is always written as 0, and cardSn defaults to 0 when the caller gives none.
    Sql::exec(db,
        QStringLiteral("INSERT INTO RoomInfo (Room, RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber, "
                       "RoomState, CardSn) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
        { room, roomStr, systemRoomStr, building, floor, roomNumber, cardSn });
}

inline QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = Sql::exec(db, sql, values);
    // Only the first column of the first row is read; a query with no row gives an invalid
    // QVariant.
    return query.next() ? query.value(0) : QVariant();
}

// A record as the front desk fills it before writing: number, room block, times.
inline TCardData guestCard(const CardNumber &number, int building, int floor, int roomNumber)
{
    TCardData card;
    // The card number is copied element by element into CardNo, so it must not be longer than
    // CardNo.
    std::copy(number.begin(), number.end(), card.CardNo);
    card.Building = int16_t(building);
    // Room holds number, building and floor in that order, while Floor[0] repeats the floor.
    card.Room[0] = int16_t(roomNumber);
    card.Room[1] = int16_t(building);
    card.Room[2] = int16_t(floor);
    card.Floor[0] = int16_t(floor);
    card.CardType[0] = GuestCardType;
    // Start and end times are fixed values of six words each, so the record does not depend on the
    // clock.
    const int16_t start[6] = { 2024, 3, 5, 12, 0, 0 };
    const int16_t end[6] = { 2024, 3, 6, 12, 0, 0 };
    std::copy(start, start + 6, card.StartTime);
    std::copy(end, end + 6, card.EndTime);
    return card;
}
