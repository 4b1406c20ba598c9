// lockctl: looks at and sets up the card encoder simulator from a shell. It
// works on the same state file as the desk program ($HOTELLOCK_STATE, else
// hotellock.state in the configuration folder).
#include "outside/hotellock/HotelLock.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Exit statuses returned by main: 0 when a command finished (for door, granted or done), 1 for a
// failure or a denied door, 2 for a usage error.
constexpr int Done = 0;
constexpr int Failed = 1;
constexpr int Usage = 2;

// Printed as is for --help, -h and help; the exit statuses it lists match Done, Failed and Usage.
constexpr const char *HelpText = R"(Usage: lockctl COMMAND [ARGUMENTS]

Looks at and sets up the card encoder simulator. The state file is
$HOTELLOCK_STATE, else hotellock.state in $XDG_CONFIG_HOME (default ~/.config).

Commands:
  show                      encoder state, the card on the encoder, its door records
  blank                     put a blank card on the encoder
  take                      take the card away
  card KEY=VALUE...         put a written card on the encoder; keys:
                              type=4 no=00000005 building=1 floor=3 room=15
                              district=0 override=0
                              start=2024-03-05T12:00 end=2024-03-06T12:00
                            (defaults: type 4, number 00000000, now to now + 1 day)
  datacard FILE             put a data card (type 14) carrying the door records of FILE
  collector FILE|off        attach a data collector holding the records of FILE, or detach it
  password HHHHHHHH         set the system password (four bytes in hexadecimal)
  device N                  set the device type
  connect | disconnect      plug the encoder in or out
  fail FUNCTION|any CODE    the next call of FUNCTION (or of any function) returns CODE
  reset                     a fresh encoder: connected, device type 2,
                            password 12345678, no card; no locks
  door B F R [district D]   present the card on the encoder to the lock of
                            building B, floor F, room R (of district D);
                            prints granted, done: WHAT or denied: REASON
  lock B F R                the lock's clock, void-before times, door records
                            and refusals
  clock B F R TIME          set the lock's clock (yyyy-mm-ddThh:mm)
  collect B F R             carry the data collector to the lock: it takes the
                            records not yet collected and is attached again
  --help                    this text

Door record files hold one record per line ('#' starts a comment):
  building floor room type card-number(8 hex) yyyy-mm-dd hh:mm
  1 3 15 4 00000005 2024-03-05 12:30

Exit status: 0 done (door: granted or done), 1 failed (door: denied), 2 usage.
)";

// The only names the fail command accepts besides "any"; the name is compared exactly, case
// included, before it is handed to HLSim_FailNext.
constexpr const char *EncoderFunctions[] = { "MakeCardOpenPort", "GetParameter", "Detect_EncoderA",
    "SystemInitialization", "ReadSystemPas", "ClearCardData", "ReadDataCard", "ReadOneOpenDoorRecord", "ReadCard",
    "MakeGuestCard", "MakeTimeCard", "MakeDataCard", "MakeChiefCard", "MakeCleanDistrictCard", "MakeBuildingCard",
    "MakeFloorCard", "MakeClientCard", "MakeEmergentCard", "MakeLostCard" };

// Thrown for bad command lines; main prints it with a hint to run --help and exits with status 2.
struct UsageError {
    std::string message;
};

// Thrown when a command was well formed but could not be carried out; main prints it and exits
// with status 1.
struct Failure {
    std::string message;
};

// Builds the path only to name the file in messages and in show, using the same order of lookup as
// the help text; the tilde is printed as is, not expanded.
std::string stateFileText()
{
    if (const char *path = std::getenv("HOTELLOCK_STATE"); path && *path)
        return path;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/hotellock.state";
    return "~/.config/hotellock.state";
}

// The simulator calls are treated as succeeding only when they return 1; any other value becomes a
// Failure naming the state file, so exit status 1.
void check(int result)
{
    if (result != 1)
        throw Failure { "cannot use the encoder state file " + stateFileText() };
}

// Types missing from the switch, such as 7 or 9, fall through to "unknown card type"; the labels
// match the card kinds the help text and show use.
const char *cardTypeName(int type)
{
    switch (type) {
    case 1:
        return "clear card";
    case 2:
        return "time card";
    case 3:
        return "emergency card";
    case 4:
        return "guest card";
    case 5:
        return "floor card";
    case 6:
        return "district card";
    case 8:
        return "building card";
    case 10:
        return "master card";
    case 12:
        return "stop card";
    case 14:
        return "data card";
    case HL_BLANK_CARD_TYPE:
        return "blank card";
    default:
        return "unknown card type";
    }
}

// Words 3, 2, 1, 0 in hexadecimal, as the desk program prints card numbers.
std::string cardNumberText(const int16_t *w)
{
    std::string text;
    // Example: words 5, 0, 0, 0 are printed from word 3 down as "00" "00" "00" "05", giving
    // "00000005", the reverse of parseCardNumber.
    for (int i = 3; i >= 0; --i) {
        char part[16];
        // A negative word is sign-extended to 32 bits and printed as eight digits, so -1 prints as
        // FFFFFFFF; a non-negative word prints as at least two digits.
        if (w[i] < 0)
            std::snprintf(part, sizeof part, "%08X", static_cast<unsigned>(static_cast<int>(w[i])));
        else
            std::snprintf(part, sizeof part, "%02X", static_cast<unsigned>(w[i]));
        text += part;
    }
    return text;
}

std::string timeText(const int16_t *t)
{
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t[0], t[1], t[2], t[3], t[4]);
    return text;
}

// Rejects an empty string and any trailing character, so "12x" fails; strtol still accepts leading
// spaces and a sign. An overflowing value comes back clamped to LONG_MAX or LONG_MIN, which
// wordValue's range check then turns away.
std::optional<long> parseInteger(std::string_view text, int base = 10)
{
    if (text.empty())
        return std::nullopt;
    const std::string copy(text);
    char *end = nullptr;
    const long value = std::strtol(copy.c_str(), &end, base);
    if (*end != '\0')
        return std::nullopt;
    return value;
}

// Accepts only values that fit a signed 16-bit word, -32768 to 32767; the key serves only to name
// the field in the error message.
int16_t wordValue(std::string_view key, std::string_view text)
{
    const auto value = parseInteger(text);
    if (!value || *value < -32768 || *value > 32767)
        throw UsageError { std::string(key) + ": not a number: " + std::string(text) };
    return static_cast<int16_t>(*value);
}

// "00000005" -> words 5, 0, 0, 0.
void parseCardNumber(std::string_view text, int16_t *w)
{
    // Only 1 to 8 hex digits pass, so the later strtol in base 16 always succeeds and the
    // dereference of its result holds a value.
    const bool hex = !text.empty() && text.size() <= 8
        && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
    if (!hex)
        throw UsageError { "card number must be up to 8 hexadecimal digits: " + std::string(text) };
    const auto value = static_cast<unsigned long>(*parseInteger(text, 16));
    // Splits the number into bytes, lowest first: "0A0B0C0D" becomes words 0x0D, 0x0C, 0x0B, 0x0A,
    // and cardNumberText prints them back as 0A0B0C0D.
    for (int i = 0; i < 4; ++i)
        w[i] = static_cast<int16_t>((value >> (8 * i)) & 0xFF);
}

// "2024-03-05T12:00", "2024-03-05 12:00" or "2024-03-05".
bool parseTime(const std::string &text, int16_t *t)
{
    int year, month, day, hour = 0, minute = 0;
    char separator = 0, extra = 0;
    // A trailing character after the minutes fills extra and makes n 7, so "2024-03-05T12:00x" is
    // rejected; a date alone leaves n at 3 with hour and minute still 0.
    const int n
        = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%c", &year, &month, &day, &separator, &hour, &minute, &extra);
    const bool dateOnly = n == 3;
    // The separator must be T or a space: "2024-03-05T12:00" gives n 6 with separator 'T';
    // "2024-03-05/12:00" is rejected.
    const bool dateTime = n == 6 && (separator == 'T' || separator == ' ');
    if (!dateOnly && !dateTime)
        return false;
    // Each field is checked only against its own range, so day 31 passes whatever the month.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return false;
    // Writes six words, the sixth (seconds) always 0, so t must have room for six.
    const int16_t words[6] = { static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day),
        static_cast<int16_t>(hour), static_cast<int16_t>(minute), 0 };
    std::copy(words, words + 6, t);
    return true;
}

// Fills the same six-word layout as parseTime from local time, turning the tm fields into a
// four-digit year and a 1-based month; seconds are written as 0.
void localTime(std::time_t when, int16_t *t)
{
    std::tm tm {};
    localtime_r(&when, &tm);
    const int16_t words[6] = { static_cast<int16_t>(tm.tm_year + 1900), static_cast<int16_t>(tm.tm_mon + 1),
        static_cast<int16_t>(tm.tm_mday), static_cast<int16_t>(tm.tm_hour), static_cast<int16_t>(tm.tm_min), 0 };
    std::copy(words, words + 6, t);
}

std::vector<HLSim_DoorRecord> readRecordFile(const std::string &path)
{
    std::ifstream file(path);
    if (!file)
        throw Failure { "cannot read " + path };
    std::vector<HLSim_DoorRecord> records;
    std::string line;
    int lineNo = 0;
    while (std::getline(file, line)) {
        ++lineNo;
        // Everything from '#' on is dropped before splitting, so a line holding only a comment or
        // spaces yields no first field and is skipped.
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string building, floor, room, type, number, date, time;
        if (!(in >> building))
            continue;
        std::string rest;
        const auto bad = [&](const std::string &why) {
            return Failure { path + ":" + std::to_string(lineNo) + ": " + why
                + " (expected: building floor room type card-number yyyy-mm-dd hh:mm)" };
        };
        // Exactly seven fields are required: fewer fail the read, and any eighth field fills rest.
        if (!(in >> floor >> room >> type >> number >> date >> time) || (in >> rest))
            throw bad("wrong number of fields");
        HLSim_DoorRecord r {};
        try {
            r.building = wordValue("building", building);
            r.floor = wordValue("floor", floor);
            r.room = wordValue("room", room);
            r.cardType = wordValue("type", type);
            parseCardNumber(number, r.cardNo);
        } catch (const UsageError &e) {
            throw bad(e.message);
        }
        // Date and time are joined with a space to match parseTime's date-time form, e.g.
        // "2024-03-05 12:30".
        if (!parseTime(date + " " + time, r.time))
            throw bad("bad date or time: " + date + " " + time);
        records.push_back(r);
    }
    return records;
}

void printRecords(const std::vector<HLSim_DoorRecord> &records)
{
    int index = 0;
    for (const HLSim_DoorRecord &r : records)
        std::printf("  %3d. building %d floor %d room %d  %-14s card %s  opened %s\n", ++index, r.building, r.floor,
            r.room, cardTypeName(r.cardType), cardNumberText(r.cardNo).c_str(), timeText(r.time).c_str());
}

// Two-call protocol: the first call with no buffer gives the count, the second fills the buffer;
// the vector is cut to the number written, capped at the first count.
std::vector<HLSim_DoorRecord> fetch(int (*get)(HLSim_DoorRecord *, int))
{
    const int count = get(nullptr, 0);
    if (count <= 0)
        return {};
    std::vector<HLSim_DoorRecord> records(static_cast<size_t>(count));
    records.resize(static_cast<size_t>(std::min(get(records.data(), count), count)));
    return records;
}

int show()
{
    HLSim_Status status {};
    check(HLSim_GetStatus(&status));
    std::printf("State file:      %s\n", stateFileText().c_str());
    std::printf(
        "Encoder:         %s, device type %d\n", status.connected ? "connected" : "disconnected", status.deviceType);
    std::printf("System password: %02X%02X%02X%02X\n", status.password[0] & 0xFF, status.password[1] & 0xFF,
        status.password[2] & 0xFF, status.password[3] & 0xFF);
    if (status.collectorAttached)
        std::printf("Data collector:  attached, %d door record(s)\n", status.collectorRecords);
    else
        std::printf("Data collector:  none\n");
    if (status.failPending)
        std::printf("Next fault:      %s returns %d\n", status.failFunction[0] ? status.failFunction : "any call",
            status.failCode);

    // status.card is read as 0 for no card and 1 for a blank card; any other value means a written
    // card whose words HLSim_GetCard fills.
    int16_t card[HL_CARD_WORDS] {};
    if (status.card == 0 || !HLSim_GetCard(card)) {
        std::printf("Card:            none\n");
    } else if (status.card == 1) {
        std::printf("Card:            blank (type %d)\n", HL_BLANK_CARD_TYPE);
    } else {
        const int type = card[HL_CARDTYPE_OFFSET];
        std::printf("Card:            type %d (%s)\n", type, cardTypeName(type));
        std::printf("  Number:        %s\n", cardNumberText(card + HL_CARDNO_OFFSET).c_str());
        std::printf("  Building:      %d\n", card[HL_BUILDING_OFFSET]);
        std::printf("  Floor:         %d\n", card[HL_FLOOR_OFFSET]);
        std::printf("  Room:          %d\n", card[HL_ROOM_OFFSET]);
        std::printf("  District:      %d\n", card[HL_DISTRICT_OFFSET]);
        std::printf("  Override:      %d (%s)\n", card[HL_OVERRIDE_OFFSET],
            card[HL_OVERRIDE_OFFSET] == 0 ? "cancels the room's earlier cards" : "earlier cards stay valid");
        std::printf("  Start:         %s\n", timeText(card + HL_STARTTIME_OFFSET).c_str());
        std::printf("  End:           %s\n", timeText(card + HL_ENDTIME_OFFSET).c_str());
        // Door records are listed for every data card, even with none, and for any other card that
        // carries some.
        if (type == 14 || status.doorRecords > 0) {
            std::printf("  Door records:  %d\n", status.doorRecords);
            printRecords(fetch(HLSim_GetDoorRecords));
        }
    }
    if (status.collectorAttached && status.collectorRecords > 0) {
        std::printf("Collector records:\n");
        printRecords(fetch(HLSim_GetCollectorRecords));
    }
    return Done;
}

struct LockArgs {
    int building, floor, room;
};

LockArgs lockArgs(const std::vector<std::string> &args)
{
    // Reads args[1] to args[3] without checking the size; each caller has already made sure there
    // are at least four entries.
    return { wordValue("building", args[1]), wordValue("floor", args[2]), wordValue("room", args[3]) };
}

int door(const std::vector<std::string> &args)
{
    // -1 stands for a missing district clause; args holds the command too, so "door 1 3 15" has 4
    // entries and "door 1 3 15 district 0" has 6.
    int district = -1;
    if (args.size() == 6 && args[4] == "district")
        district = wordValue("district", args[5]);
    else if (args.size() != 4)
        throw UsageError { "door: expected BUILDING FLOOR ROOM [district D]" };
    const LockArgs lock = lockArgs(args);
    const int answer = HLSim_PresentCard(lock.building, lock.floor, lock.room, district);
    // 0 means the state file could not be used and HLSim_NoCard means the encoder holds no card;
    // both are failures, not lock answers.
    if (answer == 0 || answer == HLSim_NoCard)
        throw Failure { answer == 0 ? "cannot use the encoder state file " + stateFileText()
                                    : std::string("no card on the encoder") };
    if (answer == HLSim_Opened) {
        std::printf("granted\n");
        return Done;
    }
    // Answers are read as ordered: those below HLSim_WrongRoom, other than HLSim_Opened, count as
    // done and exit 0, and the rest as denied, exiting 1.
    if (answer < HLSim_WrongRoom) {
        std::printf("done: %s\n", HLSim_AnswerText(answer));
        return Done;
    }
    std::printf("denied: %s\n", HLSim_AnswerText(answer));
    return Failed;
}

std::string voidText(const int16_t *t)
{
    // A year word of 0 means no void-before time is set; otherwise cards that start before the
    // shown time are void.
    return t[0] == 0 ? std::string("none") : "cards starting before " + timeText(t);
}

int showLock(const std::vector<std::string> &args)
{
    const LockArgs lock = lockArgs(args);
    HLSim_LockState state {};
    check(HLSim_GetLockState(lock.building, lock.floor, lock.room, &state));
    std::printf("Lock:            building %d floor %d room %d%s\n", lock.building, lock.floor, lock.room,
        state.known ? "" : " (no card presented yet)");
    std::printf("District:        %d\n", state.district);
    std::printf("Clock:           %s (%+d s)\n", timeText(state.clock).c_str(), state.clockOffset);
    std::printf("Loss report:     %s\n", voidText(state.lossVoidBefore).c_str());
    std::printf("Clear card:      %s\n", voidText(state.clearVoidBefore).c_str());
    std::printf("Stop card:       %s\n", voidText(state.stopVoidBefore).c_str());
    std::printf("Door records:    %d (%d not yet collected)\n", state.records, state.uncollected);
    // The buffer is sized from the reported count, and the number of records actually written is
    // clamped to between 0 and that count before printing.
    std::vector<HLSim_DoorRecord> records(static_cast<size_t>(state.records));
    records.resize(static_cast<size_t>(std::max(0,
        std::min(HLSim_GetLockRecords(lock.building, lock.floor, lock.room, records.data(), state.records),
            state.records))));
    printRecords(records);
    std::printf("Refusals:        %d\n", state.refusals);
    std::vector<HLSim_Refusal> refusals(static_cast<size_t>(state.refusals));
    // With a negative return n is negative and the loop prints nothing.
    const int n = std::min(
        HLSim_GetLockRefusals(lock.building, lock.floor, lock.room, refusals.data(), state.refusals), state.refusals);
    for (int i = 0; i < n; ++i) {
        const HLSim_Refusal &r = refusals[static_cast<size_t>(i)];
        std::printf("  %3d. %-14s card %s  at %s  %s\n", i + 1, cardTypeName(r.cardType),
            cardNumberText(r.cardNo).c_str(), timeText(r.time).c_str(), HLSim_AnswerText(r.answer));
    }
    return Done;
}

int putCard(const std::vector<std::string> &args)
{
    // Defaults before the keys apply: guest card type 4, number 0, valid from now to exactly 24
    // hours later; every other word stays 0.
    int16_t card[HL_CARD_WORDS] {};
    card[HL_CARDTYPE_OFFSET] = 4;
    const std::time_t now = std::time(nullptr);
    localTime(now, card + HL_STARTTIME_OFFSET);
    localTime(now + 24 * 60 * 60, card + HL_ENDTIME_OFFSET);
    // Keys apply in order, so a key given twice keeps its last value.
    for (const std::string &arg : args) {
        const auto equals = arg.find('=');
        if (equals == std::string::npos)
            throw UsageError { "expected KEY=VALUE: " + arg };
        const std::string key = arg.substr(0, equals);
        const std::string value = arg.substr(equals + 1);
        if (key == "type") {
            card[HL_CARDTYPE_OFFSET] = wordValue(key, value);
        } else if (key == "no") {
            parseCardNumber(value, card + HL_CARDNO_OFFSET);
        } else if (key == "building") {
            card[HL_BUILDING_OFFSET] = wordValue(key, value);
            // The building is also copied to the word after the room, and floor to the one after
            // that: building=1 floor=3 room=15 leaves 15, 1, 3 from HL_ROOM_OFFSET on.
            card[HL_ROOM_OFFSET + 1] = card[HL_BUILDING_OFFSET];
        } else if (key == "floor") {
            card[HL_FLOOR_OFFSET] = wordValue(key, value);
            card[HL_ROOM_OFFSET + 2] = card[HL_FLOOR_OFFSET];
        } else if (key == "room") {
            card[HL_ROOM_OFFSET] = wordValue(key, value);
        } else if (key == "district") {
            card[HL_DISTRICT_OFFSET] = wordValue(key, value);
        } else if (key == "override") {
            card[HL_OVERRIDE_OFFSET] = wordValue(key, value);
        } else if (key == "start" || key == "end") {
            // start and end use the same parser, so a date alone means midnight of that day.
            if (!parseTime(value, card + (key == "start" ? HL_STARTTIME_OFFSET : HL_ENDTIME_OFFSET)))
                throw UsageError { key + ": expected yyyy-mm-ddThh:mm: " + value };
        } else {
            throw UsageError { "unknown key: " + key };
        }
    }
    check(HLSim_PutCard(card));
    return Done;
}

int run(const std::vector<std::string> &args)
{
    if (args.empty())
        throw UsageError { "no command given" };
    const std::string &command = args[0];
    // count is the number of arguments after the command; card and door check their own arguments
    // and skip it.
    const auto expect = [&](size_t count) {
        if (args.size() != count + 1)
            throw UsageError { command + ": expected " + std::to_string(count) + " argument(s)" };
    };
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(HelpText, stdout);
        return Done;
    }
    if (command == "show") {
        expect(0);
        return show();
    }
    if (command == "blank") {
        expect(0);
        check(HLSim_PutBlankCard());
        return Done;
    }
    if (command == "take") {
        expect(0);
        check(HLSim_TakeCard());
        return Done;
    }
    // Any number of KEY=VALUE pairs is allowed, none included, which puts a card with the
    // defaults.
    if (command == "card")
        return putCard(std::vector<std::string>(args.begin() + 1, args.end()));
    if (command == "datacard") {
        expect(1);
        const auto records = readRecordFile(args[1]);
        check(HLSim_PutDataCard(records.data(), static_cast<int>(records.size())));
        return Done;
    }
    if (command == "collector") {
        expect(1);
        if (args[1] == "off") {
            check(HLSim_DetachCollector());
            return Done;
        }
        const auto records = readRecordFile(args[1]);
        check(HLSim_AttachCollector(records.data(), static_cast<int>(records.size())));
        return Done;
    }
    if (command == "password") {
        expect(1);
        const std::string &text = args[1];
        if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            throw UsageError { "password must be 8 hexadecimal digits: " + text };
        int16_t w[4];
        // Two hex digits per word: "12345678" gives words 0x12, 0x34, 0x56, 0x78, which show
        // prints back in the same order.
        for (int i = 0; i < 4; ++i)
            w[i] = static_cast<int16_t>(*parseInteger(text.substr(2 * i, 2), 16));
        check(HLSim_SetSystemPassword(w));
        return Done;
    }
    if (command == "device") {
        expect(1);
        check(HLSim_SetDeviceType(wordValue("device", args[1])));
        return Done;
    }
    if (command == "connect" || command == "disconnect") {
        expect(0);
        check(HLSim_SetConnected(command == "connect"));
        return Done;
    }
    if (command == "fail") {
        expect(2);
        const std::string &function = args[1];
        bool known = function == "any";
        for (const char *name : EncoderFunctions)
            known = known || function == name;
        if (!known)
            throw UsageError { "unknown encoder function: " + function };
        // "any" is passed as a null function name, so the next call of whatever function takes the
        // fault.
        check(HLSim_FailNext(function == "any" ? nullptr : function.c_str(), wordValue("code", args[2])));
        return Done;
    }
    if (command == "door")
        return door(args);
    if (command == "lock") {
        expect(3);
        return showLock(args);
    }
    if (command == "clock") {
        expect(4);
        int16_t t[6] {};
        if (!parseTime(args[4], t))
            throw UsageError { "clock: expected yyyy-mm-ddThh:mm: " + args[4] };
        const LockArgs lock = lockArgs(args);
        check(HLSim_SetLockClock(lock.building, lock.floor, lock.room, t));
        return Done;
    }
    if (command == "collect") {
        expect(3);
        const LockArgs lock = lockArgs(args);
        // The count is printed as returned, without check, so this command always exits 0.
        std::printf("collected %d door record(s)\n", HLSim_CollectAtLock(lock.building, lock.floor, lock.room));
        return Done;
    }
    if (command == "reset") {
        expect(0);
        check(HLSim_Reset());
        return Done;
    }
    throw UsageError { "unknown command: " + command };
}

} // namespace

int main(int argc, char **argv)
{
    try {
        // argv[0], the program name, is skipped so args[0] is the command.
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError &e) {
        std::fprintf(stderr, "lockctl: %s\nTry 'lockctl --help'.\n", e.message.c_str());
        return Usage;
    } catch (const Failure &e) {
        std::fprintf(stderr, "lockctl: %s\n", e.message.c_str());
        return Failed;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "lockctl: %s\n", e.what());
        return Failed;
    }
}
