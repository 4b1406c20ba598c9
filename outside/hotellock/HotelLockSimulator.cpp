// Card encoder simulator. The encoder (connection, device type, system password,
// the card lying on it and an attached data collector) and the virtual locks
// live in a state file shared by every process, so a card written by one run
// of the program can be read by the next, or by lockctl, or presented to a door. Every call locks "<state>.lock", reads
// the state under the lock and, when it changed it, replaces the file by rename.
#include "HotelLock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A blank card keeps all 63 words zero; only a written card keeps meaningful words.
enum class CardKind { None, Blank, Written };

// Written by MakeDataCard and by HLSim_PutDataCard.
constexpr int16_t DataCardType = 14;
// Reported in word 0 by Detect_EncoderA while a collector is attached, in place of the device
// type.
constexpr int16_t CollectorDevice = 11;
// At this device type ReadDataCard reads the attached collector instead of the card.
constexpr int DataCollectorDeviceType = 3;
// A door record as words: building, floor, room and card type (4), six time words, four
// card-number words, 14 in all.
constexpr int RecordWords = 14;
// Each lock keeps at most this many records and this many refusals; keepLast drops the oldest.
constexpr size_t LockCapacity = 2000;

// The card types the locks act on; the header's list of writers gives MakeClientCard 1,
// MakeLostCard 12, MakeChiefCard 10 and MakeCleanDistrictCard 6.
enum : int16_t {
    ClearCardType = 1,
    TimeCardType = 2,
    EmergencyCardType = 3,
    GuestCardType = 4,
    FloorCardType = 5,
    DistrictCardType = 6,
    BuildingCardType = 8,
    MasterCardType = 10,
    StopCardType = 12,
};

using CardTime = std::array<int16_t, 6>;
// Building, floor, room number.
using LockKey = std::array<int16_t, 3>;

// A collected record stays in the lock's list but is not taken again by a data card or the
// collector.
struct LockRecord {
    HLSim_DoorRecord record;
    bool collected = false;
};

// A default Lock has district 0, no clock offset, all-zero void times (earlier than any real card
// start) and no records.
struct Lock {
    int district = 0;
    int64_t offset = 0; // seconds ahead of the computer's clock
    CardTime lossVoidBefore {};
    CardTime clearVoidBefore {};
    CardTime stopVoidBefore {};
    std::deque<LockRecord> records;
    std::deque<HLSim_Refusal> refusals;
};

// The defaults are what a missing or unreadable state file gives and what HLSim_Reset writes.
struct State {
    bool connected = true;
    int deviceType = 2;
    std::array<int16_t, 4> password { 0x12, 0x34, 0x56, 0x78 };
    CardKind card = CardKind::None;
    std::array<int16_t, HL_CARD_WORDS> words {};
    // Door records carried by the card on the encoder (a data card); writing, clearing, putting or
    // taking a card empties it.
    std::vector<HLSim_DoorRecord> records;
    bool collectorAttached = false;
    // The collector's records; kept apart from the card's records.
    std::vector<HLSim_DoorRecord> collector;
    bool failPending = false;
    std::string failFunction; // empty: any function
    int failCode = 0;
    // An ordered map, so serialize lists locks in key order.
    std::map<LockKey, Lock> locks;
};

// Everything below is guarded by this mutex: the state file is shared between
// processes by flock, between threads of this process by the mutex.
std::mutex g_mutex;
// Set by HLSim_SetStateFile; takes precedence over the environment.
std::string g_stateFileOverride;
// Kept per process only and never written to the state file.
std::string g_callLog;
// ReadDataCard's copy of the records, handed out one by one by ReadOneOpenDoorRecord; later state
// changes do not touch it.
std::vector<HLSim_DoorRecord> g_cursorRecords;
size_t g_cursorNext = 0;

std::string stateFilePath()
{
    if (!g_stateFileOverride.empty())
        return g_stateFileOverride;
    // An empty HOTELLOCK_STATE counts as unset, as do empty XDG_CONFIG_HOME and HOME below.
    if (const char *path = std::getenv("HOTELLOCK_STATE"); path && *path)
        return path;
    std::string dir;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        dir = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        dir = std::string(home) + "/.config";
    else
        dir = ".";
    return dir + "/hotellock.state";
}

void recordToWords(const HLSim_DoorRecord &r, int16_t *w)
{
    w[0] = r.building;
    w[1] = r.floor;
    w[2] = r.room;
    w[3] = r.cardType;
    std::copy_n(r.time, 6, w + 4);
    std::copy_n(r.cardNo, 4, w + 10);
}

HLSim_DoorRecord recordFromWords(const int16_t *w)
{
    HLSim_DoorRecord r {};
    r.building = w[0];
    r.floor = w[1];
    r.room = w[2];
    r.cardType = w[3];
    std::copy_n(w + 4, 6, r.time);
    std::copy_n(w + 10, 4, r.cardNo);
    return r;
}

// A token that names one written state: a process that finds the token it
// read or wrote last in the file knows the state without parsing it again.
std::string newGeneration()
{
    // Seeded once per process from random_device mixed with the process id, so two processes
    // seldom draw the same number; the counter keeps the tokens of one process apart.
    static std::mt19937_64 random { std::random_device {}() ^ (uint64_t(::getpid()) << 32) };
    static uint64_t counter = 0;
    return std::to_string(random()) + "-" + std::to_string(++counter);
}

std::string serialize(const State &s)
{
    std::ostringstream out;
    // parse rejects any other first line, and generationLine expects the generation on the second
    // line.
    out << "hotellock-state 1\n";
    out << "generation " << newGeneration() << "\n";
    out << "connected " << (s.connected ? 1 : 0) << "\n";
    out << "device " << s.deviceType << "\n";
    out << "password";
    for (int16_t w : s.password)
        out << ' ' << w;
    out << "\n";
    switch (s.card) {
    case CardKind::None:
        out << "card none\n";
        break;
    // A blank card writes no words, since they are all zero.
    case CardKind::Blank:
        out << "card blank\n";
        break;
    case CardKind::Written:
        out << "card written";
        for (int16_t w : s.words)
            out << ' ' << w;
        out << "\n";
        break;
    }
    const auto writeRecords = [&out](const char *key, const std::vector<HLSim_DoorRecord> &records) {
        for (const HLSim_DoorRecord &r : records) {
            int16_t w[RecordWords];
            recordToWords(r, w);
            out << key;
            for (int16_t v : w)
                out << ' ' << v;
            out << "\n";
        }
    };
    writeRecords("record", s.records);
    out << "collector " << (s.collectorAttached ? 1 : 0) << "\n";
    writeRecords("collected", s.collector);
    for (const auto &[key, lock] : s.locks) {
        const auto keyText
            = [&out, &key = key](const char *name) { out << name << ' ' << key[0] << ' ' << key[1] << ' ' << key[2]; };
        keyText("lock");
        // The lock line holds the key, district and offset, then 18 words: the loss, clear and
        // stop void times, six each.
        out << ' ' << lock.district << ' ' << lock.offset;
        for (const CardTime *t : { &lock.lossVoidBefore, &lock.clearVoidBefore, &lock.stopVoidBefore })
            for (int16_t w : *t)
                out << ' ' << w;
        out << "\n";
        for (const LockRecord &r : lock.records) {
            int16_t w[RecordWords];
            recordToWords(r.record, w);
            keyText("lockrecord");
            // The collected flag comes before the 14 record words, as parse reads it.
            out << ' ' << (r.collected ? 1 : 0);
            for (int16_t v : w)
                out << ' ' << v;
            out << "\n";
        }
        for (const HLSim_Refusal &r : lock.refusals) {
            keyText("refusal");
            // Answer, card type, four card-number words and six time words: the 11 words parse
            // reads after the answer.
            out << ' ' << r.answer << ' ' << r.cardType;
            for (int16_t v : r.cardNo)
                out << ' ' << v;
            for (int16_t v : r.time)
                out << ' ' << v;
            out << "\n";
        }
    }
    if (s.failPending)
        out << "fail " << s.failCode << ' ' << (s.failFunction.empty() ? "*" : s.failFunction) << "\n";
    return out.str();
}

template <size_t N> bool readWords(std::istringstream &in, int16_t (&w)[N])
{
    // Stops at the first word that is missing or does not fit int16_t, since the stream then
    // fails.
    for (size_t i = 0; i < N; ++i)
        if (!(in >> w[i]))
            return false;
    return true;
}

// A missing or unreadable file is a fresh encoder.
State parse(const std::string &text)
{
    State s;
    std::istringstream lines(text);
    std::string line;
    // A wrong header discards the file, and each malformed line below returns a fresh State,
    // dropping what was read so far.
    if (!std::getline(lines, line) || line != "hotellock-state 1")
        return State {};
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "connected") {
            // A connected line without a value keeps the encoder connected.
            int v = 1;
            in >> v;
            s.connected = v != 0;
        } else if (key == "device") {
            in >> s.deviceType;
        } else if (key == "password") {
            int16_t w[4] {};
            if (!readWords(in, w))
                return State {};
            std::copy_n(w, 4, s.password.begin());
        } else if (key == "card") {
            std::string kind;
            in >> kind;
            if (kind == "blank") {
                s.card = CardKind::Blank;
            } else if (kind == "written") {
                int16_t w[HL_CARD_WORDS] {};
                if (!readWords(in, w))
                    return State {};
                s.card = CardKind::Written;
                std::copy_n(w, HL_CARD_WORDS, s.words.begin());
            } else {
                // Any other kind word, "none" included, means no card.
                s.card = CardKind::None;
            }
        } else if (key == "record" || key == "collected") {
            int16_t w[RecordWords] {};
            if (!readWords(in, w))
                return State {};
            (key == "record" ? s.records : s.collector).push_back(recordFromWords(w));
        } else if (key == "collector") {
            int v = 0;
            in >> v;
            s.collectorAttached = v != 0;
        } else if (key == "lock" || key == "lockrecord" || key == "refusal") {
            int16_t k[3] {};
            if (!readWords(in, k))
                return State {};
            // operator[] creates the lock, so record and refusal lines read before their lock line
            // still land in it.
            Lock &lock = s.locks[{ k[0], k[1], k[2] }];
            if (key == "lock") {
                int16_t times[18] {};
                if (!(in >> lock.district >> lock.offset) || !readWords(in, times))
                    return State {};
                std::copy_n(times, 6, lock.lossVoidBefore.begin());
                std::copy_n(times + 6, 6, lock.clearVoidBefore.begin());
                std::copy_n(times + 12, 6, lock.stopVoidBefore.begin());
            } else if (key == "lockrecord") {
                int collected = 0;
                int16_t w[RecordWords] {};
                if (!(in >> collected) || !readWords(in, w))
                    return State {};
                lock.records.push_back({ recordFromWords(w), collected != 0 });
            } else {
                HLSim_Refusal r {};
                int16_t w[11] {};
                if (!(in >> r.answer) || !readWords(in, w))
                    return State {};
                r.cardType = w[0];
                std::copy_n(w + 1, 4, r.cardNo);
                std::copy_n(w + 5, 6, r.time);
                lock.refusals.push_back(r);
            }
        } else if (key == "fail") {
            std::string name;
            in >> s.failCode >> name;
            s.failPending = true;
            s.failFunction = name == "*" ? std::string() : name;
        }
    }
    return s;
}

// The state this process read or wrote last, and the generation line of
// the file it came from.
struct StateCache {
    bool valid = false;
    std::string path;
    std::string generation;
    State state;
} g_cache;

// The second line of the file at path; empty when it cannot be read.
std::string generationLine(const std::string &path)
{
    // Only the first 256 bytes are read, so a second line that does not end within them gives
    // empty text.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char head[256];
    ssize_t n;
    do
        n = ::read(fd, head, sizeof head);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n <= 0)
        return {};
    const std::string_view text(head, static_cast<size_t>(n));
    const size_t first = text.find('\n');
    if (first == std::string_view::npos)
        return {};
    const size_t second = text.find('\n', first + 1);
    if (second == std::string_view::npos)
        return {};
    // The whole line is returned, "generation " prefix included.
    return std::string(text.substr(first + 1, second - first - 1));
}

// One call's hold on the state file: the lock, the state read under it, and
// the write-back when the call changed it.
class Session {
public:
    Session()
        : m_path(stateFilePath())
    {
        const std::string lockPath = m_path + ".lock";
        m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_lockFd < 0 && errno == ENOENT) {
            // The first call of all: the state file's folder is made.
            std::error_code ec;
            const std::filesystem::path parent = std::filesystem::path(m_path).parent_path();
            if (!parent.empty())
                std::filesystem::create_directories(parent, ec);
            m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        }
        // No lock file leaves ok() false; encoderCall then returns -2 and controlCall 0.
        if (m_lockFd < 0)
            return;
        int rc;
        do
            rc = ::flock(m_lockFd, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_lockFd);
            m_lockFd = -1;
            return;
        }
        // A card of thousands of door records is not parsed again for each
        // record: the generation line, second of the file, tells whether the
        // file changed.
        const std::string generation = generationLine(m_path);
        // Only a real generation line can match: an empty or foreign second line never reuses the
        // cache.
        if (g_cache.valid && g_cache.path == m_path && generation.rfind("generation ", 0) == 0
            && generation == g_cache.generation) {
            // Borrowed, not copied: a data card's records are many.
            state = std::move(g_cache.state);
            m_borrowed = true;
            return;
        }
        std::ifstream file(m_path, std::ios::binary);
        if (!file) {
            // A missing file leaves the defaults in state, a fresh encoder, and drops the cache.
            g_cache.valid = false;
            return;
        }
        std::ostringstream text;
        text << file.rdbuf();
        state = parse(text.str());
        // The cache is marked valid only when the file has a generation line; it keeps its own
        // copy of the parsed state.
        g_cache = { generation.rfind("generation ", 0) == 0, m_path, generation, state };
    }

    ~Session()
    {
        // A borrowed state that was changed but not saved is not returned, so the next call reads
        // the file again.
        if (m_borrowed && !changed)
            g_cache.state = std::move(state);
        else if (m_borrowed)
            g_cache.valid = false;
        // The lock is released last, after save and after the cache is settled.
        if (m_lockFd >= 0) {
            ::flock(m_lockFd, LOCK_UN);
            ::close(m_lockFd);
        }
    }

    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool ok() const { return m_lockFd >= 0; }

    // Writes the state if it changed, before the lock is released.
    bool save()
    {
        // Nothing is written when nothing changed, so the generation stays and other processes
        // keep their caches.
        if (!changed)
            return true;
        // The temporary file lies beside the state file, so rename stays on one file system and
        // readers see the old file or the new one whole.
        std::string temp = m_path + ".XXXXXX";
        const int fd = ::mkstemp(temp.data());
        if (fd < 0)
            return false;
        const std::string text = serialize(state);
        const size_t firstBreak = text.find('\n');
        // The generation is taken from the text just made, since each serialize draws a new token.
        const std::string generation = text.substr(firstBreak + 1, text.find('\n', firstBreak + 1) - firstBreak - 1);
        const char *data = text.data();
        size_t left = text.size();
        bool written = true;
        while (left > 0) {
            const ssize_t n = ::write(fd, data, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                written = false;
                break;
            }
            data += n;
            left -= static_cast<size_t>(n);
        }
        ::fchmod(fd, 0644);
        ::close(fd);
        // On failure the temporary file is removed, the old state file stays, and the cache is
        // dropped so the next call reads the file.
        if (!written || ::rename(temp.c_str(), m_path.c_str()) != 0) {
            ::unlink(temp.c_str());
            g_cache.valid = false;
            return false;
        }
        changed = false;
        g_cache = { true, m_path, generation, state };
        // The cache now holds a copy, so the destructor must not move state back over it.
        m_borrowed = false;
        return true;
    }

    // The bodies read and change state here.
    State state;
    // Set by a body that changed state; save writes only then.
    bool changed = false;

private:
    std::string m_path;
    int m_lockFd = -1;
    bool m_borrowed = false; // state was moved out of g_cache and goes back unless changed
};

void copyOut(int16_t *to, const int16_t *from, int n)
{
    // A null destination is skipped.
    if (to)
        std::copy_n(from, n, to);
}

void zeroOut(int16_t *to, int n)
{
    if (to)
        std::fill_n(to, n, int16_t(0));
}

void copyIn(int16_t *to, const int16_t *from, int n)
{
    // A null source writes zeros into the card's slot.
    if (from)
        std::copy_n(from, n, to);
    else
        std::fill_n(to, n, int16_t(0));
}

// Runs one encoder call: logs it, holds the state, honours an armed fault and a
// disconnected encoder, and keeps every exception inside the library.
template <typename Body> int16_t encoderCall(const char *name, int16_t *word0, Body &&body) noexcept
{
    try {
        // g_mutex is held for the whole call, file work included.
        std::lock_guard guard(g_mutex);
        // Logged before anything can fail, so a call refused below still appears in HLSim_CallLog.
        g_callLog += name;
        g_callLog += '\n';
        Session session;
        if (!session.ok()) {
            // word0 gets -2 as well; for GetParameter and Detect_EncoderA it is out9.
            if (word0)
                *word0 = -2;
            return -2;
        }
        State &s = session.state;
        // An armed fault is checked before the connection, so it fires even while disconnected; it
        // disarms itself and the body does not run.
        if (s.failPending && (s.failFunction.empty() || s.failFunction == name)) {
            const auto code = static_cast<int16_t>(s.failCode);
            s.failPending = false;
            s.failFunction.clear();
            session.changed = true;
            // The disarmed fault is saved; a failed save is not reported and the armed code is
            // returned all the same.
            session.save();
            return code;
        }
        // A disconnected encoder changes nothing, so the save below is not reached and none is
        // needed.
        if (!s.connected) {
            if (word0)
                *word0 = -2;
            return -2;
        }
        const int16_t result = body(session);
        // A body's success turns into -15 when its change cannot be written.
        if (!session.save())
            return -15;
        return result;
    } catch (...) {
        // Any exception, such as a failed allocation, becomes -15.
        return -15;
    }
}

// Runs one control: holds the state and writes it back if the body changed it.
template <typename Body> int controlCall(Body &&body) noexcept
{
    try {
        std::lock_guard guard(g_mutex);
        Session session;
        if (!session.ok())
            return 0;
        const int result = body(session);
        // A change that cannot be written gives 0, the same answer as an unusable state file.
        if (!session.save())
            return 0;
        return result;
    } catch (...) {
        return 0;
    }
}

int16_t makeCard(const char *name, int16_t type, int16_t *cardNo9, int16_t *aux1_5, int32_t building, int16_t *floor9,
    int16_t *district5, int16_t *room7, int32_t override, int16_t *cardType9, int16_t *aux2_5, int16_t *start6,
    int16_t *end6) noexcept
{
    return encoderCall(name, nullptr, [&](Session &session) -> int16_t {
        State &s = session.state;
        // No card gives -1 and a written card -15: only a blank card can be written.
        if (s.card == CardKind::None)
            return -1;
        if (s.card != CardKind::Blank)
            return -15;
        std::array<int16_t, HL_CARD_WORDS> w {};
        // Slots are filled in the call's order, not memory order (room at word 15 comes before
        // floor at word 22); a null pointer leaves its slot zero.
        copyIn(w.data() + HL_CARDNO_OFFSET, cardNo9, 9);
        copyIn(w.data() + HL_AUX1_OFFSET, aux1_5, 5);
        // Value arguments keep their low 16 bits: building 0x10005 is stored as 5.
        w[HL_BUILDING_OFFSET] = static_cast<int16_t>(building & 0xFFFF);
        copyIn(w.data() + HL_ROOM_OFFSET, room7, 7);
        copyIn(w.data() + HL_FLOOR_OFFSET, floor9, 9);
        copyIn(w.data() + HL_DISTRICT_OFFSET, district5, 5);
        copyIn(w.data() + HL_CARDTYPE_OFFSET, cardType9, 9);
        // The writer's type overwrites word 36 after cardType9 is copied, so words 37 to 44 still
        // come from the caller.
        w[HL_CARDTYPE_OFFSET] = type;
        w[HL_OVERRIDE_OFFSET] = static_cast<int16_t>(override & 0xFFFF);
        copyIn(w.data() + HL_AUX2_OFFSET, aux2_5, 5);
        copyIn(w.data() + HL_STARTTIME_OFFSET, start6, 6);
        copyIn(w.data() + HL_ENDTIME_OFFSET, end6, 6);
        s.card = CardKind::Written;
        s.words = w;
        // Writing a card drops any door records it carried.
        s.records.clear();
        session.changed = true;
        return 1;
    });
}

int copyRecords(const std::vector<HLSim_DoorRecord> &records, HLSim_DoorRecord *out, int max)
{
    if (out)
        std::copy_n(records.begin(), std::min<size_t>(records.size(), std::max(max, 0)), out);
    return static_cast<int>(records.size());
}

std::vector<HLSim_DoorRecord> recordsFrom(const HLSim_DoorRecord *records, int n)
{
    // A null list or n of 0 or less gives no records.
    if (!records || n <= 0)
        return {};
    return std::vector<HLSim_DoorRecord>(records, records + n);
}

// ---- Virtual locks ----------------------------------------------------

// Card times are compared to the minute, as the locks keep them.
int64_t minuteOf(const int16_t *t)
{
    // An ordering key, not elapsed minutes: months count as 32 days and years as 13 months, which
    // keeps later times larger; the second word is ignored and all zeros give 0.
    return ((((int64_t(t[0]) * 13 + t[1]) * 32 + t[2]) * 24 + t[3]) * 60) + t[4];
}

CardTime cardTimeAt(std::time_t when)
{
    std::tm tm {};
    // The card time is local time.
    localtime_r(&when, &tm);
    return { static_cast<int16_t>(tm.tm_year + 1900), static_cast<int16_t>(tm.tm_mon + 1),
        static_cast<int16_t>(tm.tm_mday), static_cast<int16_t>(tm.tm_hour), static_cast<int16_t>(tm.tm_min),
        static_cast<int16_t>(tm.tm_sec) };
}

// Seconds from the computer's clock to a local card time.
int64_t offsetTo(const int16_t *t)
{
    std::tm tm {};
    tm.tm_year = t[0] - 1900;
    tm.tm_mon = t[1] - 1;
    tm.tm_mday = t[2];
    tm.tm_hour = t[3];
    tm.tm_min = t[4];
    tm.tm_sec = t[5];
    // -1 lets mktime decide daylight saving for the given local time.
    tm.tm_isdst = -1;
    // A card time one hour ahead of the computer's clock gives 3600.
    return int64_t(std::mktime(&tm)) - int64_t(std::time(nullptr));
}

CardTime lockClock(const Lock &lock)
{
    // The lock's clock is worked out afresh each time from the computer's clock, so it keeps
    // running after being set.
    return cardTimeAt(static_cast<std::time_t>(int64_t(std::time(nullptr)) + lock.offset));
}

template <typename T> void keepLast(std::deque<T> &list)
{
    while (list.size() > LockCapacity)
        list.pop_front();
}

// Moves a void-before time forward to a card's start; it never goes back.
void voidBefore(CardTime &time, const int16_t *start)
{
    // The comparison is to the minute; a start that is earlier or in the same minute leaves the
    // time as it is.
    if (minuteOf(start) > minuteOf(time.data()))
        std::copy_n(start, 6, time.begin());
}

bool covers(const int16_t *card, const LockKey &key, const Lock &lock)
{
    const int16_t building = card[HL_BUILDING_OFFSET];
    const int16_t floor = card[HL_FLOOR_OFFSET];
    switch (card[HL_CARDTYPE_OFFSET]) {
    case GuestCardType:
        // A guest card matches building word 14, floor word 22 (the first of the floor block) and
        // room word 15.
        return building == key[0] && floor == key[1] && card[HL_ROOM_OFFSET] == key[2];
    case FloorCardType:
        return building == key[0] && floor == key[1];
    case BuildingCardType:
        return building == key[0];
    case DistrictCardType:
        // Compared with the district the lock was last told by presentCard, 0 by default.
        return card[HL_DISTRICT_OFFSET] == lock.district;
    case MasterCardType:
    case EmergencyCardType:
        return true;
    default:
        // Time, data, clear and stop cards and unknown types open no door; presentCard hands the
        // first four to applyFunctionCard before judge.
        return false;
    }
}

// Whether a card that opens doors opens this one now.
int judge(const int16_t *card, const LockKey &key, const Lock &lock, const CardTime &now)
{
    const int16_t type = card[HL_CARDTYPE_OFFSET];
    if (!covers(card, key, lock))
        return HLSim_WrongRoom;
    // An emergency card skips every time and void check.
    if (type == EmergencyCardType)
        return HLSim_Opened;
    const int64_t start = minuteOf(card + HL_STARTTIME_OFFSET);
    // The checks run in a fixed order and the first that fails is the answer: not yet valid,
    // expired, then the void times.
    if (minuteOf(now.data()) < start)
        return HLSim_NotYetValid;
    // A card ending at 12:00 still opens during that minute, since the second word is ignored.
    if (minuteOf(now.data()) > minuteOf(card + HL_ENDTIME_OFFSET))
        return HLSim_Expired;
    // A strict comparison: a guest card starting in the same minute as the void time still opens.
    if (type == GuestCardType && start < minuteOf(lock.lossVoidBefore.data()))
        return HLSim_VoidAfterLossReport;
    if (type == GuestCardType && start < minuteOf(lock.clearVoidBefore.data()))
        return HLSim_VoidAfterClearCard;
    // The stop void applies to all card types that reach it; emergency cards have already
    // returned.
    if (start < minuteOf(lock.stopVoidBefore.data()))
        return HLSim_VoidAfterStopCard;
    return HLSim_Opened;
}

// The lock's records not yet collected, now marked collected.
std::vector<HLSim_DoorRecord> takeUncollected(Lock &lock)
{
    std::vector<HLSim_DoorRecord> taken;
    for (LockRecord &r : lock.records)
        if (!r.collected) {
            taken.push_back(r.record);
            r.collected = true;
        }
    return taken;
}

// A card that does its work at the lock and opens nothing; 0 for a card that opens doors.
int applyFunctionCard(State &s, Lock &lock)
{
    const int16_t *card = s.words.data();
    switch (card[HL_CARDTYPE_OFFSET]) {
    case TimeCardType:
        // The lock's clock is set to the card's end time, kept as an offset from the computer's
        // clock.
        lock.offset = offsetTo(card + HL_ENDTIME_OFFSET);
        return HLSim_ClockSet;
    case DataCardType: {
        // The records move onto the card on the encoder and are marked collected, so the next data
        // card takes only newer ones.
        const std::vector<HLSim_DoorRecord> taken = takeUncollected(lock);
        s.records.insert(s.records.end(), taken.begin(), taken.end());
        return HLSim_RecordsTaken;
    }
    case ClearCardType:
        // The clear card's start time becomes the lock's clear void time for guest cards.
        voidBefore(lock.clearVoidBefore, card + HL_STARTTIME_OFFSET);
        return HLSim_GuestCardsVoided;
    case StopCardType:
        // The stop card's start time voids earlier cards of every type except emergency cards.
        voidBefore(lock.stopVoidBefore, card + HL_STARTTIME_OFFSET);
        return HLSim_CardsStopped;
    default:
        return 0;
    }
}

int presentCard(State &s, const LockKey &key, int district)
{
    if (s.card == CardKind::None)
        return HLSim_NoCard;
    // Presenting a card creates the lock on first use.
    Lock &lock = s.locks[key];
    // A negative district keeps the one the lock has.
    if (district >= 0)
        lock.district = district;
    const CardTime now = lockClock(lock);
    const int16_t *card = s.words.data();
    int answer = HLSim_BlankCard;
    if (s.card == CardKind::Written) {
        // A function card acts whatever its room or time and leaves neither a record nor a
        // refusal.
        if (const int done = applyFunctionCard(s, lock))
            return done;
        answer = judge(card, key, lock, now);
    }
    if (answer != HLSim_Opened) {
        HLSim_Refusal refusal {};
        // A blank card's words are all zero, so it is logged with card number zero and type 20.
        refusal.cardType = s.card == CardKind::Blank ? int16_t(HL_BLANK_CARD_TYPE) : card[HL_CARDTYPE_OFFSET];
        std::copy_n(card + HL_CARDNO_OFFSET, 4, refusal.cardNo);
        std::copy(now.begin(), now.end(), refusal.time);
        refusal.answer = answer;
        lock.refusals.push_back(refusal);
        keepLast(lock.refusals);
        return answer;
    }
    // A guest card made with the loss report shuts out the room's earlier guest cards.
    if (card[HL_CARDTYPE_OFFSET] == GuestCardType && card[HL_OVERRIDE_OFFSET] == 0)
        voidBefore(lock.lossVoidBefore, card + HL_STARTTIME_OFFSET);
    // Only openings make a door record, stamped with the lock's clock, not the computer's.
    HLSim_DoorRecord record { key[0], key[1], key[2], card[HL_CARDTYPE_OFFSET], {}, {} };
    std::copy(now.begin(), now.end(), record.time);
    std::copy_n(card + HL_CARDNO_OFFSET, 4, record.cardNo);
    lock.records.push_back({ record, false });
    keepLast(lock.records);
    return HLSim_Opened;
}

LockKey lockKey(int building, int floor, int room)
{
    // Each int keeps only its low 16 bits as an int16_t.
    return { static_cast<int16_t>(building), static_cast<int16_t>(floor), static_cast<int16_t>(room) };
}

} // namespace

#define HOTELLOCK_EXPORT extern "C" HOTELLOCK_API

HOTELLOCK_EXPORT int16_t MakeCardOpenPort(int32_t)
{
    // The port is ignored; opening succeeds unless disconnected or an armed fault fires.
    return encoderCall("MakeCardOpenPort", nullptr, [](Session &) -> int16_t { return 1; });
}

HOTELLOCK_EXPORT int16_t GetParameter(int16_t *out9)
{
    return encoderCall("GetParameter", out9, [out9](Session &session) -> int16_t {
        // Word 0 is the device type and the other eight words are zero.
        zeroOut(out9, 9);
        if (out9)
            out9[0] = static_cast<int16_t>(session.state.deviceType);
        return 1;
    });
}

HOTELLOCK_EXPORT int16_t Detect_EncoderA(int16_t *out9)
{
    return encoderCall("Detect_EncoderA", out9, [out9](Session &session) -> int16_t {
        zeroOut(out9, 9);
        if (out9)
            out9[0]
                = session.state.collectorAttached ? CollectorDevice : static_cast<int16_t>(session.state.deviceType);
        return 1;
    });
}

HOTELLOCK_EXPORT int16_t SystemInitialization(int16_t *password4)
{
    return encoderCall("SystemInitialization", nullptr, [password4](Session &session) -> int16_t {
        if (!password4)
            return -15;
        // The four words are compared with the encoder's password; a mismatch gives -14, and
        // nothing changes.
        return std::equal(session.state.password.begin(), session.state.password.end(), password4) ? 1 : -14;
    });
}

HOTELLOCK_EXPORT int16_t ReadSystemPas(int16_t *out33)
{
    return encoderCall("ReadSystemPas", nullptr, [out33](Session &session) -> int16_t {
        // All 33 words are zeroed and the password fills the first four.
        zeroOut(out33, 33);
        copyOut(out33, session.state.password.data(), 4);
        return 1;
    });
}

HOTELLOCK_EXPORT int16_t ClearCardData(int16_t *cardNo9)
{
    return encoderCall("ClearCardData", nullptr, [cardNo9](Session &session) -> int16_t {
        State &s = session.state;
        if (s.card == CardKind::None)
            return -1;
        // The first four words must match the card's number; a blank card has number zero, so four
        // zero words "clear" it again.
        if (!cardNo9 || !std::equal(cardNo9, cardNo9 + 4, s.words.begin() + HL_CARDNO_OFFSET))
            return -15;
        s.card = CardKind::Blank;
        s.words.fill(0);
        s.records.clear();
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int16_t ReadCard(int16_t *cardNo9, int16_t *aux1_5, int16_t *building1, int16_t *floor9,
    int16_t *district5, int16_t *room7, int16_t *override1, int16_t *cardType9, int16_t *aux2_5, int16_t *start6,
    int16_t *end6)
{
    return encoderCall("ReadCard", nullptr, [&](Session &session) -> int16_t {
        const State &s = session.state;
        if (s.card == CardKind::None)
            return -1;
        std::array<int16_t, HL_CARD_WORDS> w {};
        if (s.card == CardKind::Blank) {
            // A blank card reports only its type, 20, and zeros elsewhere.
            w[HL_CARDTYPE_OFFSET] = HL_BLANK_CARD_TYPE;
        } else {
            w = s.words;
            // The card reports only the room number in its room block.
            std::fill_n(w.begin() + HL_ROOM_OFFSET + 1, 6, int16_t(0));
        }
        copyOut(cardNo9, w.data() + HL_CARDNO_OFFSET, 9);
        copyOut(aux1_5, w.data() + HL_AUX1_OFFSET, 5);
        copyOut(building1, w.data() + HL_BUILDING_OFFSET, 1);
        copyOut(room7, w.data() + HL_ROOM_OFFSET, 7);
        copyOut(floor9, w.data() + HL_FLOOR_OFFSET, 9);
        copyOut(district5, w.data() + HL_DISTRICT_OFFSET, 5);
        copyOut(cardType9, w.data() + HL_CARDTYPE_OFFSET, 9);
        copyOut(override1, w.data() + HL_OVERRIDE_OFFSET, 1);
        copyOut(aux2_5, w.data() + HL_AUX2_OFFSET, 5);
        copyOut(start6, w.data() + HL_STARTTIME_OFFSET, 6);
        copyOut(end6, w.data() + HL_ENDTIME_OFFSET, 6);
        return 1;
    });
}

HOTELLOCK_EXPORT int16_t ReadDataCard(int16_t *data9)
{
    return encoderCall("ReadDataCard", nullptr, [data9](Session &session) -> int16_t {
        const State &s = session.state;
        // The cursor is reset even when this call then fails.
        g_cursorRecords.clear();
        g_cursorNext = 0;
        zeroOut(data9, 9);
        // The collector is read only while attached at device type 3; otherwise the card on the
        // encoder must be a written data card.
        if (s.deviceType == DataCollectorDeviceType && s.collectorAttached) {
            g_cursorRecords = s.collector;
        } else {
            if (s.card == CardKind::None)
                return -1;
            if (s.card != CardKind::Written || s.words[HL_CARDTYPE_OFFSET] != DataCardType)
                return -15;
            // Only the first four words carry the card number; the rest stay zero.
            copyOut(data9, s.words.data() + HL_CARDNO_OFFSET, 4);
            g_cursorRecords = s.records;
        }
        // 0 when there are no records to read, 1 otherwise; the cursor now holds its own copy.
        return g_cursorRecords.empty() ? 0 : 1;
    });
}

HOTELLOCK_EXPORT int16_t ReadOneOpenDoorRecord(int16_t *building1, int16_t *floor1, int16_t *, int16_t *,
    int16_t *room7, int16_t *cardType1, int16_t *time6, int16_t *data9)
{
    return encoderCall("ReadOneOpenDoorRecord", nullptr, [&](Session &) -> int16_t {
        // Past the end it returns 0 and leaves the outputs as they were.
        if (g_cursorNext >= g_cursorRecords.size())
            return 0;
        const HLSim_DoorRecord &r = g_cursorRecords[g_cursorNext++];
        copyOut(building1, &r.building, 1);
        copyOut(floor1, &r.floor, 1);
        zeroOut(room7, 7);
        copyOut(room7, &r.room, 1);
        copyOut(cardType1, &r.cardType, 1);
        copyOut(time6, r.time, 5);
        // The lock's seconds word is never zero; readers ignore it.
        if (time6)
            time6[5] = r.time[5] != 0 ? r.time[5] : static_cast<int16_t>(17 + g_cursorNext % 40);
        zeroOut(data9, 9);
        // Card number in words 0 to 3, the rest zero.
        copyOut(data9, r.cardNo, 4);
        return 1;
    });
}

// Each defines one exported writer that passes its own name, for the log and fault matching, and
// its card type to makeCard.
#define HOTELLOCK_DEFINE_MAKE_CARD(name, type)                                                                         \
    HOTELLOCK_EXPORT int16_t name(int16_t *cardNo9, int16_t *aux1_5, int32_t building, int16_t *floor9,                \
        int16_t *district5, int16_t *room7, int32_t override, int16_t *cardType9, int16_t *aux2_5, int16_t *start6,    \
        int16_t *end6)                                                                                                 \
    {                                                                                                                  \
        return makeCard(#name, type, cardNo9, aux1_5, building, floor9, district5, room7, override, cardType9, aux2_5, \
            start6, end6);                                                                                             \
    }

// The card type each writer puts on the card; the names do not always say it.
HOTELLOCK_DEFINE_MAKE_CARD(MakeGuestCard, 4)
HOTELLOCK_DEFINE_MAKE_CARD(MakeTimeCard, 2)
HOTELLOCK_DEFINE_MAKE_CARD(MakeDataCard, 14)
HOTELLOCK_DEFINE_MAKE_CARD(MakeChiefCard, 10)
HOTELLOCK_DEFINE_MAKE_CARD(MakeCleanDistrictCard, 6)
HOTELLOCK_DEFINE_MAKE_CARD(MakeBuildingCard, 8)
#if !defined(HOTELLOCK_OMIT_MAKEFLOORCARD)
HOTELLOCK_DEFINE_MAKE_CARD(MakeFloorCard, 5)
#endif
HOTELLOCK_DEFINE_MAKE_CARD(MakeClientCard, 1)
HOTELLOCK_DEFINE_MAKE_CARD(MakeEmergentCard, 3)
HOTELLOCK_DEFINE_MAKE_CARD(MakeLostCard, 12)

HOTELLOCK_EXPORT int HLSim_SetStateFile(const char *path)
{
    // Not a session: nothing is read or written, and the cache, keyed by path, simply misses after
    // a switch.
    try {
        std::lock_guard guard(g_mutex);
        // Null becomes empty, which restores the environment and default paths.
        g_stateFileOverride = path ? path : "";
        return 1;
    } catch (...) {
        return 0;
    }
}

HOTELLOCK_EXPORT int HLSim_Reset(void)
{
    return controlCall([](Session &session) {
        // Also clears this process's cursor, but not the call log or the path override.
        session.state = State {};
        session.changed = true;
        g_cursorRecords.clear();
        g_cursorNext = 0;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_SetConnected(int connected)
{
    return controlCall([connected](Session &session) {
        session.state.connected = connected != 0;
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_SetDeviceType(int deviceType)
{
    return controlCall([deviceType](Session &session) {
        session.state.deviceType = deviceType;
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_SetSystemPassword(const int16_t w[4])
{
    // Checked before the session, so a null password neither takes the lock nor touches the file.
    if (!w)
        return 0;
    return controlCall([w](Session &session) {
        std::copy_n(w, 4, session.state.password.begin());
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_PutBlankCard(void)
{
    return controlCall([](Session &session) {
        session.state.card = CardKind::Blank;
        session.state.words.fill(0);
        session.state.records.clear();
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_PutCard(const int16_t card[63])
{
    if (!card)
        return 0;
    return controlCall([card](Session &session) {
        State &s = session.state;
        // A card of type 20 lands as a blank card and its other words are dropped.
        if (card[HL_CARDTYPE_OFFSET] == HL_BLANK_CARD_TYPE) {
            s.card = CardKind::Blank;
            s.words.fill(0);
        } else {
            s.card = CardKind::Written;
            std::copy_n(card, HL_CARD_WORDS, s.words.begin());
        }
        // Any door records the previous card carried are dropped.
        s.records.clear();
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_TakeCard(void)
{
    return controlCall([](Session &session) {
        session.state.card = CardKind::None;
        session.state.words.fill(0);
        session.state.records.clear();
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_GetCard(int16_t card[63])
{
    return controlCall([card](Session &session) {
        const State &s = session.state;
        // Nothing is changed, so the file is not written.
        if (s.card == CardKind::None)
            return 0;
        if (card) {
            std::copy(s.words.begin(), s.words.end(), card);
            if (s.card == CardKind::Blank)
                card[HL_CARDTYPE_OFFSET] = HL_BLANK_CARD_TYPE;
        }
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_PutDataCard(const HLSim_DoorRecord *records, int n)
{
    return controlCall([records, n](Session &session) {
        State &s = session.state;
        s.card = CardKind::Written;
        // A data card has card number zero and all words zero except the type.
        s.words.fill(0);
        s.words[HL_CARDTYPE_OFFSET] = DataCardType;
        s.records = recordsFrom(records, n);
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_AttachCollector(const HLSim_DoorRecord *records, int n)
{
    return controlCall([records, n](Session &session) {
        session.state.collectorAttached = true;
        session.state.collector = recordsFrom(records, n);
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_DetachCollector(void)
{
    return controlCall([](Session &session) {
        session.state.collectorAttached = false;
        session.state.collector.clear();
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_FailNext(const char *function, int code)
{
    return controlCall([function, code](Session &session) {
        State &s = session.state;
        const std::string name = function ? function : "";
        s.failPending = true;
        // Null, empty, "any" and "*" all arm the fault for any function.
        s.failFunction = name == "any" || name == "*" ? std::string() : name;
        s.failCode = code;
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_GetStatus(HLSim_Status *status)
{
    if (!status)
        return 0;
    return controlCall([status](Session &session) {
        const State &s = session.state;
        *status = HLSim_Status {};
        status->connected = s.connected ? 1 : 0;
        status->deviceType = s.deviceType;
        std::copy(s.password.begin(), s.password.end(), status->password);
        status->card = s.card == CardKind::None ? 0 : s.card == CardKind::Blank ? 1 : 2;
        status->doorRecords = static_cast<int32_t>(s.records.size());
        status->collectorAttached = s.collectorAttached ? 1 : 0;
        status->collectorRecords = static_cast<int32_t>(s.collector.size());
        status->failPending = s.failPending ? 1 : 0;
        status->failCode = s.failCode;
        // snprintf cuts a name longer than 63 bytes and always ends the field with NUL.
        std::snprintf(status->failFunction, sizeof status->failFunction, "%s", s.failFunction.c_str());
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_GetDoorRecords(HLSim_DoorRecord *out, int max)
{
    return controlCall([out, max](Session &session) { return copyRecords(session.state.records, out, max); });
}

HOTELLOCK_EXPORT int HLSim_GetCollectorRecords(HLSim_DoorRecord *out, int max)
{
    return controlCall([out, max](Session &session) {
        // -1 tells a missing collector apart from an empty one.
        if (!session.state.collectorAttached)
            return -1;
        return copyRecords(session.state.collector, out, max);
    });
}

HOTELLOCK_EXPORT int HLSim_CallLog(char *buf, int size)
{
    try {
        std::lock_guard guard(g_mutex);
        // The size needed counts the NUL, so a caller can call with size 0 first and then with a
        // buffer of this size.
        const int needed = static_cast<int>(g_callLog.size()) + 1;
        if (buf && size > 0) {
            // size - 1 leaves room for the NUL: with size 4 and a log of 10 bytes, 3 bytes are
            // copied.
            const size_t n = std::min<size_t>(g_callLog.size(), static_cast<size_t>(size - 1));
            std::memcpy(buf, g_callLog.data(), n);
            buf[n] = '\0';
        }
        return needed;
    } catch (...) {
        return 0;
    }
}

HOTELLOCK_EXPORT int HLSim_ClearCallLog(void)
{
    try {
        std::lock_guard guard(g_mutex);
        g_callLog.clear();
        return 1;
    } catch (...) {
        return 0;
    }
}

HOTELLOCK_EXPORT int HLSim_PresentCard(int building, int floor, int room, int district)
{
    return controlCall([&](Session &session) {
        const int answer = presentCard(session.state, lockKey(building, floor, room), district);
        // Every answer except NoCard changes the lock (created, refusal or record added, or
        // function card applied) and so is written.
        session.changed = answer != HLSim_NoCard;
        return answer;
    });
}

HOTELLOCK_EXPORT const char *HLSim_AnswerText(int answer)
{
    switch (answer) {
    case HLSim_Opened:
        return "granted";
    case HLSim_ClockSet:
        return "clock set";
    case HLSim_RecordsTaken:
        return "records taken";
    case HLSim_GuestCardsVoided:
        return "earlier guest cards void";
    case HLSim_CardsStopped:
        return "earlier cards void";
    case HLSim_WrongRoom:
        return "wrong room";
    case HLSim_Expired:
        return "expired";
    case HLSim_NotYetValid:
        return "not yet valid";
    case HLSim_VoidAfterLossReport:
        return "void after a loss report";
    case HLSim_VoidAfterClearCard:
        return "void after a clear card";
    case HLSim_VoidAfterStopCard:
        return "void after a stop card";
    case HLSim_BlankCard:
        return "blank";
    case HLSim_NoCard:
        return "no card on the encoder";
    default:
        // Every other value, 0 included, gets this text.
        return "state file unusable";
    }
}

HOTELLOCK_EXPORT int HLSim_GetLockState(int building, int floor, int room, HLSim_LockState *state)
{
    if (!state)
        return 0;
    return controlCall([&](Session &session) {
        *state = HLSim_LockState {};
        const auto found = session.state.locks.find(lockKey(building, floor, room));
        // A lock never presented to is reported with default values and known 0, without being
        // created.
        const Lock fresh;
        const Lock &lock = found != session.state.locks.end() ? found->second : fresh;
        state->known = found != session.state.locks.end() ? 1 : 0;
        state->district = lock.district;
        // The offset is narrowed to int32_t for the struct.
        state->clockOffset = static_cast<int32_t>(lock.offset);
        const CardTime now = lockClock(lock);
        std::copy(now.begin(), now.end(), state->clock);
        std::copy(lock.lossVoidBefore.begin(), lock.lossVoidBefore.end(), state->lossVoidBefore);
        std::copy(lock.clearVoidBefore.begin(), lock.clearVoidBefore.end(), state->clearVoidBefore);
        std::copy(lock.stopVoidBefore.begin(), lock.stopVoidBefore.end(), state->stopVoidBefore);
        state->records = static_cast<int32_t>(lock.records.size());
        state->uncollected = static_cast<int32_t>(
            std::count_if(lock.records.begin(), lock.records.end(), [](const LockRecord &r) { return !r.collected; }));
        state->refusals = static_cast<int32_t>(lock.refusals.size());
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_GetLockRecords(int building, int floor, int room, HLSim_DoorRecord *out, int max)
{
    return controlCall([&](Session &session) {
        const auto found = session.state.locks.find(lockKey(building, floor, room));
        if (found == session.state.locks.end())
            return 0;
        const std::deque<LockRecord> &records = found->second.records;
        // Copied oldest first, up to max; the full count is returned either way.
        for (size_t i = 0; out && i < records.size() && i < static_cast<size_t>(std::max(max, 0)); ++i)
            out[i] = records[i].record;
        return static_cast<int>(records.size());
    });
}

HOTELLOCK_EXPORT int HLSim_GetLockRefusals(int building, int floor, int room, HLSim_Refusal *out, int max)
{
    return controlCall([&](Session &session) {
        const auto found = session.state.locks.find(lockKey(building, floor, room));
        if (found == session.state.locks.end())
            return 0;
        const std::deque<HLSim_Refusal> &refusals = found->second.refusals;
        if (out)
            std::copy_n(refusals.begin(), std::min<size_t>(refusals.size(), std::max(max, 0)), out);
        return static_cast<int>(refusals.size());
    });
}

HOTELLOCK_EXPORT int HLSim_SetLockClock(int building, int floor, int room, const int16_t time6[6])
{
    if (!time6)
        return 0;
    return controlCall([&](Session &session) {
        // Setting the clock creates the lock if it is absent.
        session.state.locks[lockKey(building, floor, room)].offset = offsetTo(time6);
        session.changed = true;
        return 1;
    });
}

HOTELLOCK_EXPORT int HLSim_CollectAtLock(int building, int floor, int room)
{
    return controlCall([&](Session &session) {
        State &s = session.state;
        const auto found = s.locks.find(lockKey(building, floor, room));
        const std::vector<HLSim_DoorRecord> taken
            = found != s.locks.end() ? takeUncollected(found->second) : std::vector<HLSim_DoorRecord> {};
        s.collectorAttached = true;
        s.collector.insert(s.collector.end(), taken.begin(), taken.end());
        session.changed = true;
        return static_cast<int>(taken.size());
    });
}
