#pragma once

#include "lock/CardData.h"

#include <QDateTime>
#include <QList>

#include <array>
#include <optional>

// The card encoder simulator's own controls, looked up in the loaded encoder
// library by name: a vendor's library has none, and then available() is false
// and every call answers that nothing could be done. They let a clerk in
// training handle the encoder and present its card to the virtual locks.
namespace SimulatorControls {

// What a lock answers to a card (the simulator's HLSim_ answers).
enum Answer {
    Unusable = 0, // no controls, or the simulator's state file cannot be used
    Opened = 1,
    ClockSet = 10,
    RecordsTaken = 11,
    GuestCardsVoided = 12,
    CardsStopped = 13,
    WrongRoom = 20,
    Expired = 21,
    NotYetValid = 22,
    VoidAfterLossReport = 23,
    VoidAfterClearCard = 24,
    VoidAfterStopCard = 25,
    Blank = 26,
    NoCard = 30,
};

bool available();

enum class CardOnEncoder { None, Blank, Written };

struct EncoderState {
    bool connected = false;
    int deviceType = 0;
    std::array<int16_t, 4> password {};
    CardOnEncoder card = CardOnEncoder::None;
    TCardData words; // the written card's words
    int doorRecords = 0; // carried by a data card
};
std::optional<EncoderState> encoder();

bool putBlankCard();
// Lays a written card on the encoder (card type 20: a blank card).
bool putCard(const TCardData &card);
bool takeCard();
bool setConnected(bool connected);

struct LockId {
    int building = 0;
    int floor = 0;
    int room = 0;
};

// Presents the card on the encoder to the lock; district >= 0 tells the lock its district.
Answer presentCard(const LockId &lock, int district);
// Sets the lock's clock (local time).
bool setLockClock(const LockId &lock, const QDateTime &time);

// One opening or one refusal at a lock.
struct LockEvent {
    QDateTime time;
    int16_t cardType = 0;
    std::array<int16_t, 4> cardNo {};
    Answer answer = Opened;
};
// The lock's door records and refusals, oldest first.
QList<LockEvent> lockEvents(const LockId &lock);

} // namespace SimulatorControls
