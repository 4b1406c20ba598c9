/*
 * Drives the simulator's HLSim_ controls through the encoder library that Encoder has loaded. Each
 * control is looked up by name at every call, so with a library that lacks them each function
 * reports failure: false, nullopt, Unusable or an empty list. The simulator's C structs become the
 * program's types. The encoder status and the card's 63 words go into EncoderState, and a lock's
 * door records and refusals are merged into one time-ordered list of LockEvent.
 */
#include "lock/SimulatorControls.h"

#include "lock/Encoder.h"
#include "outside/hotellock/HotelLock.h"

#include <algorithm>
#include <vector>

namespace SimulatorControls {

namespace {

// The control of that name in the loaded library, typed as the simulator's header declares it.
template <typename Fn> Fn control(Fn, const char *name)
{
    // The first argument only fixes Fn: SIM_CONTROL passes the header's declaration, so the cast
    // type and the looked-up name come from the same declaration.
    return reinterpret_cast<Fn>(Encoder::resolveExtra(name));
}
#define SIM_CONTROL(name) control(&::name, #name)

QDateTime timeOf(const int16_t *t)
{
    // All six words are used, seconds included, unlike the card times of Identifiers.
    return QDateTime(QDate(t[0], t[1], t[2]), QTime(t[3], t[4], t[5]));
}

// Everything a lock's list holds: ask for the count, then copy.
template <typename T> std::vector<T> fetchAll(int (*get)(int, int, int, T *, int), const LockId &lock)
{
    // The first call, with no buffer and size 0, returns the count; a negative count gives an
    // empty vector.
    std::vector<T> out(static_cast<size_t>(std::max(0, get(lock.building, lock.floor, lock.room, nullptr, 0))));
    const int copied = get(lock.building, lock.floor, lock.room, out.data(), int(out.size()));
    // The copy count is kept between 0 and the buffer size, so a list that changed between the two
    // calls never reads past the buffer.
    out.resize(static_cast<size_t>(std::clamp(copied, 0, int(out.size()))));
    return out;
}

} // namespace

bool available()
{
    // Both controls must be present; a vendor library has neither.
    return SIM_CONTROL(HLSim_GetStatus) && SIM_CONTROL(HLSim_PresentCard);
}

std::optional<EncoderState> encoder()
{
    const auto getStatus = SIM_CONTROL(HLSim_GetStatus);
    const auto getCard = SIM_CONTROL(HLSim_GetCard);
    HLSim_Status status {};
    // Anything but 1 from the status control, as well as a missing control, gives nullopt.
    if (!getStatus || !getCard || getStatus(&status) != 1)
        return std::nullopt;
    EncoderState state;
    state.connected = status.connected != 0;
    state.deviceType = status.deviceType;
    std::copy_n(status.password, 4, state.password.begin());
    state.card = status.card == 0 ? CardOnEncoder::None
        : status.card == 1        ? CardOnEncoder::Blank
                                  : CardOnEncoder::Written;
    // A written card whose words cannot be fetched is reported as no card.
    if (state.card == CardOnEncoder::Written && getCard(state.words.words()) != 1)
        state.card = CardOnEncoder::None;
    state.doorRecords = status.doorRecords;
    return state;
}

bool putBlankCard()
{
    const auto put = SIM_CONTROL(HLSim_PutBlankCard);
    return put && put() == 1;
}

bool putCard(const TCardData &card)
{
    const auto put = SIM_CONTROL(HLSim_PutCard);
    return put && put(card.words()) == 1;
}

bool takeCard()
{
    const auto take = SIM_CONTROL(HLSim_TakeCard);
    return take && take() == 1;
}

bool setConnected(bool connected)
{
    const auto set = SIM_CONTROL(HLSim_SetConnected);
    return set && set(connected ? 1 : 0) == 1;
}

Answer presentCard(const LockId &lock, int district)
{
    const auto present = SIM_CONTROL(HLSim_PresentCard);
    // The simulator's int is cast straight to Answer; its 0 for an unusable state file is Unusable
    // too.
    return present ? static_cast<Answer>(present(lock.building, lock.floor, lock.room, district)) : Unusable;
}

bool setLockClock(const LockId &lock, const QDateTime &time)
{
    const auto set = SIM_CONTROL(HLSim_SetLockClock);
    const QDate d = time.date();
    const QTime t = time.time();
    // The second word is kept here, unlike in card times.
    const int16_t words[6] = { int16_t(d.year()), int16_t(d.month()), int16_t(d.day()), int16_t(t.hour()),
        int16_t(t.minute()), int16_t(t.second()) };
    return set && set(lock.building, lock.floor, lock.room, words) == 1;
}

QList<LockEvent> lockEvents(const LockId &lock)
{
    const auto getRecords = SIM_CONTROL(HLSim_GetLockRecords);
    const auto getRefusals = SIM_CONTROL(HLSim_GetLockRefusals);
    if (!getRecords || !getRefusals)
        return {};
    const std::vector<HLSim_DoorRecord> records = fetchAll(getRecords, lock);
    const std::vector<HLSim_Refusal> refusals = fetchAll(getRefusals, lock);

    QList<LockEvent> events;
    for (const HLSim_DoorRecord &r : records)
        events.append({ timeOf(r.time), r.cardType, { r.cardNo[0], r.cardNo[1], r.cardNo[2], r.cardNo[3] }, Opened });
    for (const HLSim_Refusal &r : refusals)
        events.append({ timeOf(r.time), r.cardType, { r.cardNo[0], r.cardNo[1], r.cardNo[2], r.cardNo[3] },
            static_cast<Answer>(r.answer) });
    // stable_sort keeps door records ahead of refusals of the same time, and each list's own order
    // within one time.
    std::stable_sort(
        events.begin(), events.end(), [](const LockEvent &a, const LockEvent &b) { return a.time < b.time; });
    return events;
}

} // namespace SimulatorControls
