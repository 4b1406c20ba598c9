// The encoder loader, the card write sequences by the simulator's call log,
// and the texts the operator sees for encoder results.
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "lock/MessageLibrary.h"
#include "store/Settings.h"
#include "tests/kit/LockTestSupport.h"
#include "tests/kit/ScriptedPrompts.h"
#include "tests/kit/TestEnv.h"
#include "ui/CardPrompts.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Sentinel fills the GuardWords words placed after each Guarded buffer; a call that writes past
// its buffer changes one of them.
constexpr int16_t Sentinel = 0x5A5A;
constexpr int GuardWords = 4;

// A word buffer followed by guard words that no call may touch.
struct Guarded {
    // Guarded(9) holds 13 words: indexes 0 to 8 start at 0 and are handed out through p(), while 9
    // to 12 keep Sentinel. guardsIntact checks only those last four words.
    explicit Guarded(int size)
        : size(size)
        , words(size + GuardWords, Sentinel)
    {
        std::fill_n(words.begin(), size, 0);
    }
    int16_t *p() { return words.data(); }
    bool guardsIntact() const
    {
        return std::all_of(words.begin() + size, words.end(), [](int16_t w) { return w == Sentinel; });
    }
    int size;
    std::vector<int16_t> words;
};

// Stub libraries sit in a stubs folder next to the bin folder; cleanPath resolves the "..".
QString stubPath(const QString &relative)
{
    return QDir::cleanPath(QDir(TestEnv::binDir()).filePath(QStringLiteral("../stubs/") + relative));
}

void copyInto(const QString &from, const QString &to)
{
    // QFile::copy creates no folders and will not overwrite an existing file, so the target folder
    // is made first and a failed copy reports its source path.
    QDir().mkpath(QFileInfo(to).absolutePath());
    QVERIFY2(QFile::copy(from, to), qPrintable(from));
}

// A written card of another kind lying on the encoder.
TCardData writtenCard()
{
    // Card number { 7, 1, 0, 0, 0 } and type 10 differ from the guest card the tests write, so a
    // cleared or rewritten card can be told apart from this one.
    TCardData card = guestCard(CardNumber { 7, 1, 0, 0, 0 }, 2, 2, 6);
    card.CardType[0] = 10;
    return card;
}

} // namespace

class TestCardWrite : public QObject {
    Q_OBJECT

private:
    // Both are created fresh in init and reset in cleanup, the simulator first, so each test row
    // starts with a new program folder and a new encoder state.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Simulator> m_sim;

    // Sets the process-wide SystemSettings.LanguageID; init restores 2052 so a row that changes
    // the language does not affect the next row.
    void useLanguage(int languageId) { SystemSettings.LanguageID = languageId; }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        m_sim = std::make_unique<Simulator>(*m_env);
        // Clearing the log makes calls() list only the calls made by the test itself.
        m_sim->ClearCallLog();
        useLanguage(2052);
    }

    void cleanup()
    {
        m_sim.reset();
        m_env.reset();
    }

    void makeFunctionWritesItsType_data()
    {
        // Each make function is paired with the card type it must write, whatever type the
        // caller's card carries.
        QTest::addColumn<Encoder::MakeFunction>("function");
        QTest::addColumn<int>("cardType");
        const auto row = [](Encoder::MakeFunction function, int cardType) {
            QTest::newRow(Encoder::makeFunctionName(function)) << function << cardType;
        };
        row(Encoder::MakeFunction::Guest, 4);
        row(Encoder::MakeFunction::Time, 2);
        row(Encoder::MakeFunction::Data, 14);
        row(Encoder::MakeFunction::Chief, 10);
        row(Encoder::MakeFunction::CleanDistrict, 6);
        row(Encoder::MakeFunction::Building, 8);
        row(Encoder::MakeFunction::Floor, 5);
        row(Encoder::MakeFunction::Client, 1);
        row(Encoder::MakeFunction::Emergent, 3);
        row(Encoder::MakeFunction::Lost, 12);
    }
    void makeFunctionWritesItsType()
    {
        QFETCH(Encoder::MakeFunction, function);
        QFETCH(int, cardType);
        QCOMPARE(Encoder::cardTypeWrittenBy(function), cardType);
        m_sim->PutBlankCard();
        TCardData card = guestCard(CardNumber { 5, 0, 0, 0, 0 }, 1, 3, 15);
        // Type 99 on the caller's card shows that the written type comes from the function, not
        // from the card passed in.
        card.CardType[0] = 99;
        QCOMPARE(Encoder::makeCard(function, card), Encoder::Success);
        TCardData read;
        QCOMPARE(Encoder::ReadCard(read), Encoder::Success);
        QCOMPARE(int(read.CardType[0]), cardType);
        QCOMPARE(CardNoText(read.CardNo), QStringLiteral("00000005"));
        // Exactly one encoder call for the write and one for the read, in that order.
        QCOMPARE(m_sim->calls(), (QStringList { Encoder::makeFunctionName(function), "ReadCard" }));
    }

    void writeSequence_data()
    {
        QTest::addColumn<bool>("guest"); // WriteGuestCard, else PrepareCard
        QTest::addColumn<QString>("onEncoder"); // blank, written, none, disconnected
        QTest::addColumn<QString>("failFunction");
        QTest::addColumn<int>("failCode");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");
        // A written card is cleared before MakeGuestCard and a blank card is not; PrepareCard
        // stops after the read or the clear.
        const QStringList readMake { "ReadCard", "MakeGuestCard" };
        const QStringList readClearMake { "ReadCard", "ClearCardData", "MakeGuestCard" };
        const QStringList read { "ReadCard" };
        const QStringList readClear { "ReadCard", "ClearCardData" };
        // Result 1 is success, -1 no card and -2 no encoder. An injected failure code comes back
        // unchanged as the result, and the call log ends at the failing call.
        QTest::newRow("guest: blank card not cleared") << true << "blank"
                                                       << "" << 0 << 1 << readMake;
        QTest::newRow("guest: written card cleared with its own number") << true << "written"
                                                                         << "" << 0 << 1 << readClearMake;
        QTest::newRow("guest: no card") << true << "none"
                                        << "" << 0 << -1 << read;
        QTest::newRow("guest: no encoder") << true << "disconnected"
                                           << "" << 0 << -2 << read;
        QTest::newRow("guest: ReadCard fails") << true << "written"
                                               << "ReadCard" << -15 << -15 << read;
        QTest::newRow("guest: ClearCardData fails") << true << "written"
                                                    << "ClearCardData" << -7 << -7 << readClear;
        QTest::newRow("guest: MakeGuestCard fails") << true << "blank"
                                                    << "MakeGuestCard" << -15 << -15 << readMake;
        QTest::newRow("prepare: blank card not cleared") << false << "blank"
                                                         << "" << 0 << 1 << read;
        QTest::newRow("prepare: written card cleared") << false << "written"
                                                       << "" << 0 << 1 << readClear;
        QTest::newRow("prepare: no card") << false << "none"
                                          << "" << 0 << -1 << read;
        QTest::newRow("prepare: ReadCard fails") << false << "blank"
                                                 << "ReadCard" << -14 << -14 << read;
        QTest::newRow("prepare: ClearCardData fails") << false << "written"
                                                      << "ClearCardData" << -15 << -15 << readClear;
    }
    void writeSequence()
    {
        QFETCH(bool, guest);
        QFETCH(QString, onEncoder);
        QFETCH(QString, failFunction);
        QFETCH(int, failCode);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        const TCardData before = writtenCard();
        if (onEncoder == QLatin1String("blank"))
            m_sim->PutBlankCard();
        else if (onEncoder == QLatin1String("written"))
            m_sim->PutCard(before.words());
        else if (onEncoder == QLatin1String("disconnected"))
            m_sim->SetConnected(0);
        // FailNext makes only the next call of the named function return failCode.
        if (!failFunction.isEmpty())
            m_sim->FailNext(failFunction.toUtf8().constData(), failCode);

        TCardData card = guestCard(CardNumber { 5, 0, 0, 0, 0 }, 1, 3, 15);
        const TCardData arguments = card;
        const int16_t code = guest ? WriteGuestCard(card) : PrepareCard();
        QCOMPARE(int(code), result);
        QCOMPARE(m_sim->calls(), calls);
        // The caller's arguments reach the encoder unchanged.
        QVERIFY(std::equal(card.words(), card.words() + 63, arguments.words()));

        m_sim->SetConnected(1);
        // With no card or no encoder, there is no card state to check.
        if (onEncoder == QLatin1String("none") || onEncoder == QLatin1String("disconnected"))
            return;
        const TCardData after = m_sim->card();
        if (result != 1) {
            // A failed step leaves the card as it was.
            const int16_t expectedType = onEncoder == QLatin1String("written") ? 10 : BlankCardType;
            QCOMPARE(after.CardType[0], expectedType);
        } else if (guest) {
            QCOMPARE(after.CardType[0], GuestCardType);
            QCOMPARE(CardNoText(after.CardNo), QStringLiteral("00000005"));
            QCOMPARE(after.Room[0], int16_t(15));
        } else {
            QCOMPARE(after.CardType[0], BlankCardType);
        }
    }

    void missingLibrary()
    {
        // The library is removed from the first program folder and a second, empty folder is
        // created; every entry point below must then return NoEncoder.
        QFile::remove(m_env->programFile(QStringLiteral("libHotelLock.so")));
        TestEnv empty; // a new program folder without the library
        Guarded parameters(9);
        QCOMPARE(Encoder::GetParameter(parameters.p()), Encoder::NoEncoder);
        // With no library, word 0 of each out buffer is set to NoEncoder and nothing past the
        // buffer is written.
        QCOMPARE(parameters.words[0], Encoder::NoEncoder);
        Guarded detect(9);
        QCOMPARE(Encoder::Detect_EncoderA(detect.p()), Encoder::NoEncoder);
        QCOMPARE(detect.words[0], Encoder::NoEncoder);
        QVERIFY(parameters.guardsIntact() && detect.guardsIntact());
        QCOMPARE(Encoder::MakeCardOpenPort(1), Encoder::NoEncoder);
        TCardData card;
        QCOMPARE(Encoder::ReadCard(card), Encoder::NoEncoder);
        QCOMPARE(Encoder::makeCard(Encoder::MakeFunction::Lost, card), Encoder::NoEncoder);
        QCOMPARE(WriteGuestCard(card), Encoder::NoEncoder);
        QCOMPARE(EncoderResultText(Encoder::NoEncoder), QStringLiteral("无发卡机！"));
        QVERIFY(!Encoder::isLoaded());
    }

    void missingFunction()
    {
        // The no-floor-card stub makes Floor return Failure while Building and GetParameter still
        // succeed, so one function that fails to resolve does not stop the others.
        TestEnv stub;
        copyInto(stubPath(QStringLiteral("no-floor-card/libHotelLock.so")),
            stub.programFile(QStringLiteral("libHotelLock.so")));
        // The simulator is bound to the stub's file, so Reset and PutBlankCard act on the library
        // the encoder loads.
        Simulator sim(stub.programFile(QStringLiteral("libHotelLock.so")));
        sim.Reset();
        sim.PutBlankCard();
        TCardData card = guestCard(CardNumber { 1, 0, 0, 0, 0 }, 1, 3, 15);
        QCOMPARE(Encoder::makeCard(Encoder::MakeFunction::Floor, card), Encoder::Failure);
        QCOMPARE(Encoder::makeCard(Encoder::MakeFunction::Building, card), Encoder::Success);
        Guarded parameters(9);
        QCOMPARE(Encoder::GetParameter(parameters.p()), Encoder::Success);
        QCOMPARE(parameters.words[0], int16_t(2));
    }

    // A new program folder loads the library found there.
    void reloadOnNewProgramFolder()
    {
        // The loader follows the current program folder: an empty folder gives NoEncoder, and the
        // same folder gives Success once the library is copied in, so a failed load is retried at
        // the next call.
        QCOMPARE(Encoder::MakeCardOpenPort(1), Encoder::Success);
        QVERIFY(Encoder::isLoaded());
        {
            TestEnv empty;
            QCOMPARE(Encoder::MakeCardOpenPort(1), Encoder::NoEncoder);
            // The library put there later is found at the next call.
            empty.copyFromBin(QStringLiteral("libHotelLock.so"));
            QCOMPARE(Encoder::MakeCardOpenPort(1), Encoder::Success);
        }
        {
            // In the stub folder Floor fails, which shows that the stub replaced the library
            // loaded before.
            TestEnv stub;
            copyInto(stubPath(QStringLiteral("no-floor-card/libHotelLock.so")),
                stub.programFile(QStringLiteral("libHotelLock.so")));
            TCardData card;
            QCOMPARE(Encoder::makeCard(Encoder::MakeFunction::Floor, card), Encoder::Failure);
        }
    }

    // Every out buffer is written within its size, through the loader's native pointers.
    void guardWords()
    {
        // The written card supplies known values to read back: type 10 and first card-number word
        // 7.
        m_sim->PutCard(writtenCard().words());
        Guarded parameters(9), detect(9), password(33), data(9);
        QCOMPARE(Encoder::GetParameter(parameters.p()), Encoder::Success);
        QCOMPARE(Encoder::Detect_EncoderA(detect.p()), Encoder::Success);
        QCOMPARE(Encoder::ReadSystemPas(password.p()), Encoder::Success);
        QCOMPARE(password.words[0], int16_t(0x12));
        QCOMPARE(password.words[3], int16_t(0x78));
        (void)Encoder::ReadDataCard(data.p());
        std::vector<Guarded> slots;
        // One buffer per ReadCard out argument, in argument order, each with the number of words
        // it may fill.
        for (int size : { 9, 5, 1, 9, 5, 7, 1, 9, 5, 6, 6 })
            slots.emplace_back(size);
        QCOMPARE(Encoder::ReadCard(slots[0].p(), slots[1].p(), slots[2].p(), slots[3].p(), slots[4].p(), slots[5].p(),
                     slots[6].p(), slots[7].p(), slots[8].p(), slots[9].p(), slots[10].p()),
            Encoder::Success);
        // Slot 7 receives type 10 and slot 0 receives the first card-number word 7 of writtenCard.
        QCOMPARE(slots[7].words[0], int16_t(10));
        QCOMPARE(slots[0].words[0], int16_t(7));
        for (const Guarded *g : { &parameters, &detect, &password, &data })
            QVERIFY(g->guardsIntact());
        for (const Guarded &g : slots)
            QVERIFY(g.guardsIntact());
    }

    void encoderResultText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        // For any failure code, EncoderResultText calls Detect_EncoderA and then ReadSystemPas
        // before choosing its text; success makes no call at all.
        const QStringList probe { "Detect_EncoderA", "ReadSystemPas" };
        QTest::newRow("1") << 1 << QStringLiteral("操作成功！") << QStringList();
        QTest::newRow("-1") << -1 << QStringLiteral("无卡！") << probe;
        QTest::newRow("-2") << -2 << QStringLiteral("无发卡机！") << probe;
        // -7 and -15 share the same text.
        QTest::newRow("-7") << -7 << QStringLiteral("操作失败！") << probe;
        QTest::newRow("-15") << -15 << QStringLiteral("操作失败！") << probe;
    }
    void encoderResultText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        QCOMPARE(EncoderResultText(int16_t(code)), text);
        QCOMPARE(m_sim->calls(), calls);
    }

    void showEncoderMessage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("libraryPresent");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The title carries the code in both languages; with Dll/2052 removed, languages 1028 and
        // 2052 both still get the Chinese texts that EncoderResultText gives.
        QTest::newRow("2052") << 2052 << true << -14 << QStringLiteral("发卡机信息（代码：-14）")
                              << QStringLiteral("非本系统的发卡机！");
        QTest::newRow("2052 success") << 2052 << true << 1 << QStringLiteral("发卡机信息（代码：1）")
                                      << QStringLiteral("操作成功！");
        QTest::newRow("1033") << 1033 << true << -1 << QStringLiteral("Card encoder message (code: -1)")
                              << QStringLiteral("No card!");
        QTest::newRow("language without a library")
            << 1028 << false << -2 << QStringLiteral("发卡机信息（代码：-2）") << QStringLiteral("无发卡机！");
        QTest::newRow("library removed") << 2052 << false << -15 << QStringLiteral("发卡机信息（代码：-15）")
                                         << QStringLiteral("操作失败！");
    }
    void showEncoderMessage()
    {
        QFETCH(int, language);
        QFETCH(bool, libraryPresent);
        QFETCH(int, code);
        QFETCH(QString, title);
        QFETCH(QString, text);
        useLanguage(language);
        // Removes the folder that holds the 2052 message library.
        if (!libraryPresent)
            QDir(m_env->programFile(QStringLiteral("Dll/2052"))).removeRecursively();
        ScriptedPrompts prompts;
        // One answer is scripted, and exactly one Information box must be shown.
        prompts.answerOk();
        ShowEncoderMessage(int16_t(code));
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.last().icon, QMessageBox::Information);
        QCOMPARE(prompts.last().title, title);
        QCOMPARE(prompts.last().text, text);
    }

    // Texts longer than the buffer arrive cut to whole characters; patterns are filled, never formatted.
    void libraryTextLimits()
    {
        // The 2052 library is replaced by a stub that returns overlong texts.
        QDir(m_env->programFile(QStringLiteral("Dll/2052"))).removeRecursively();
        copyInto(stubPath(QStringLiteral("lockmsg/Dll/2052/libLockMsg.so")),
            m_env->programFile(QStringLiteral("Dll/2052/libLockMsg.so")));
        const QString room = QStringLiteral("房间");
        // 85 characters of 3 UTF-8 bytes each make 255 bytes, the most a length byte can count.
        // With a leading 1-byte 'x', 84 such characters make 253 bytes; an 85th would make 256, so
        // it is dropped whole rather than cut mid-character.
        QCOMPARE(MessageUnitText(1), room.repeated(50).left(85));
        QCOMPARE(MessageUnitText(3), QLatin1Char('x') + room.repeated(50).left(84));
        ScriptedPrompts prompts;
        prompts.answerOk();
        ShowEncoderMessage(-14);
        // For code -14, ShowEncoderMessage takes its title and text from the stub rather than from
        // the built-in texts.
        QCOMPARE(prompts.last().title, QStringLiteral("%d--14-%s"));
        QCOMPARE(prompts.last().text, QStringLiteral("foreign encoder"));
    }

    void decodeBuffer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // A Han character takes 3 bytes in UTF-8. The "last character cut" row holds 3 + 2 = 5
        // bytes, and its trailing 2-byte fragment is dropped rather than replaced.
        const QByteArray han = QStringLiteral("房").toUtf8();
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("length byte counts, no NUL") << QByteArray("abc") << QStringLiteral("abc");
        QTest::newRow("last character cut") << (han + han.left(2)) << QStringLiteral("房");
        // The literal is split after \xff so that b is not read as another hex digit of the same
        // escape.
        QTest::newRow("invalid byte replaced") << QByteArray("a\xff"
                                                             "b")
                                               << QStringLiteral("a\uFFFDb");
    }
    void decodeBuffer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        std::array<unsigned char, 256> buffer;
        buffer.fill('z'); // beyond the length: never read
        // decodeBuffer reads the length from byte 0 and the text from byte 1 onward, so at most
        // 255 bytes can follow.
        buffer[0] = static_cast<unsigned char>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), buffer.begin() + 1);
        QCOMPARE(MessageLibrary::decodeBuffer(buffer.data()), text);
    }

    void checkDateRange_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::addColumn<bool>("valid");
        // One fixed instant and a one-minute offset cover the equal, ordered and reversed ranges.
        const QDateTime t(QDate(2024, 3, 5), QTime(12, 0));
        QTest::newRow("equal") << t << t << true;
        QTest::newRow("earlier") << t << t.addSecs(60) << true;
        QTest::newRow("later") << t.addSecs(60) << t << false;
    }
    void checkDateRange()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        QFETCH(bool, valid);
        ScriptedPrompts prompts;
        // An answer is scripted only for the reversed range, the one case that must show a box.
        if (!valid)
            prompts.answerOk();
        QCOMPARE(CheckDateRange(first, second), valid);
        if (valid) {
            QVERIFY(prompts.asked.isEmpty());
        } else {
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.last().title, QStringLiteral("信息提示"));
            QCOMPARE(prompts.last().text, QStringLiteral("日期范围无效！"));
        }
    }
};

QTEST_MAIN(TestCardWrite)
#include "tst_cardwrite.moc"
