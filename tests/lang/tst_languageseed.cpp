/*
 * Checks the translation database the build produced. initTestCase copies db/Language.db into a
 * test program folder and opens it read-only as the connection "seed", which scalar and every
 * check then query. The checks run TLanguage on several windows in language IDs 2052 and 1033, and
 * require every row to carry the product name from TFileVersion. They also hold messages to 255
 * characters, match each non-empty Chinese message line with an English line at the same index,
 * and require English captions for named components of the main and logon windows. A final check
 * runs the MAKE_LANGUAGE_DB tool on a generated source and expects a message over 255 characters
 * to be refused.
 */
#include "lang/TFileVersion.h"
#include "lang/TLanguage.h"
#include "tests/kit/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The starting translation database the build puts beside the program.
class TestLanguageSeed : public QObject {
    Q_OBJECT

private:
    // Holds the program folder that the database is copied into; cleanupTestCase resets it only
    // after the "seed" connection has been closed and removed.
    std::unique_ptr<TestEnv> m_env;

    // Returns the first column of the first row, or an invalid QVariant when the query fails or
    // returns no row; callers then read that as 0 through toInt or as an empty string through
    // toString.
    QVariant scalar(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("seed")));
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void messagesOfEveryWindow_data();
    void messagesOfEveryWindow();
    void rowsBelongToThisProgram();
    void everyChineseMessageHasAnEnglishOne();
    void englishCaptionsOfMainAndLoginWindows();
    void toolRefusesLongMessages_data();
    void toolRefusesLongMessages();
};

void TestLanguageSeed::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    m_env->copyFromBin(QStringLiteral("db/Language.db"));
    // The connection name must match the one that scalar and everyChineseMessageHasAnEnglishOne
    // look up; the read-only option keeps the checks from changing the copied file.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
    db.setDatabaseName(m_env->programFile(QStringLiteral("db/Language.db")));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    QVERIFY(db.open());
}

void TestLanguageSeed::cleanupTestCase()
{
    QSqlDatabase::database(QStringLiteral("seed")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    m_env.reset();
}

void TestLanguageSeed::messagesOfEveryWindow_data()
{
    // One row per window: its form name, the message numbers that must be non-empty in both
    // languages, and the exact Chinese text expected from DialogTitle(0).
    QTest::addColumn<QString>("form");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QString>("title2052");
    const QList<std::tuple<const char *, QList<int>, const char *>> windows = {
        { "MainForm", { 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 15, 16 }, "Tarvane V12.0" },
        { "GuestQuickIn_Form", { 2 }, "开房--发行客人卡" },
        { "ModifyGuestCard_Form", { 2 }, "续房" },
        { "ClockRoom_Form", { 2 }, "开钟点房--发行客人卡" },
        { "MC_R_From", { 0, 1, 13, 14 }, "查询发卡记录" },
        { "OpenDoorRecord_Form", { 13, 14 }, "查询开门记录" },
    };
    for (const auto &[form, numbers, title] : windows)
        QTest::newRow(form) << QString::fromLatin1(form) << numbers << QString::fromUtf8(title);
}

void TestLanguageSeed::messagesOfEveryWindow()
{
    QFETCH(QString, form);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, title2052);
    for (const int languageId : { 2052, 1033 }) {
        // A fresh window per language reaches TLanguage only through its objectName and through
        // being passed to the constructor.
        QObject window;
        window.setObjectName(form);
        auto *language = new TLanguage(&window);
        QCOMPARE(language->openError(), QString());
        language->setLanguageId(languageId);
        language->ApplyLanguage();
        for (const int n : numbers)
            QVERIFY2(!language->MessageText(n).isEmpty(), qPrintable(QStringLiteral("%1 %2").arg(languageId).arg(n)));
        QVERIFY(!language->DialogTitle(0).isEmpty());
        // Only the Chinese title is pinned to an exact text; the English title need only be
        // non-empty.
        if (languageId == 2052)
            QCOMPARE(language->DialogTitle(0), title2052);
    }
}

void TestLanguageSeed::rowsBelongToThisProgram()
{
    // Any row whose AppName differs from the product name is counted, so both counts must be 0.
    const QString appName = TFileVersion().productName();
    QCOMPARE(scalar(QStringLiteral("select count(*) from Dialog_Table where AppName <> '%1'").arg(appName)).toInt(), 0);
    QCOMPARE(
        scalar(QStringLiteral("select count(*) from Component_Table where AppName <> '%1'").arg(appName)).toInt(), 0);
    QVERIFY(scalar(QStringLiteral("select max(length(MessageStr)) from Dialog_Table")).toInt() <= 255);
    QCOMPARE(scalar(QStringLiteral("select count(*) from Dialog_Table where DialogID <> 0")).toInt(), 0);
    // Trailing blanks of the source survive ("Check-in card, room ").
    QCOMPARE(scalar(QStringLiteral("select MessageStr from Dialog_Table where FormName='GuestQuickIn_Form' "
                                   "and LanguageID=1033"))
                 .toString(),
        QStringLiteral("\r\n\r\nCheck-in card, room "));
}

void TestLanguageSeed::everyChineseMessageHasAnEnglishOne()
{
    // Maps each form to its MessageStr split on CRLF, so list index n is message number n; a
    // failed query leaves the map empty, and the size check below then fails.
    const auto messages = [](int languageId) {
        QMap<QString, QStringList> forms;
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("seed")));
        q.prepare(QStringLiteral("select FormName, MessageStr from Dialog_Table where LanguageID = ?"));
        q.addBindValue(languageId);
        if (q.exec()) {
            while (q.next())
                forms.insert(q.value(0).toString(), q.value(1).toString().split(QStringLiteral("\r\n")));
        }
        return forms;
    };
    const QMap<QString, QStringList> chinese = messages(2052);
    const QMap<QString, QStringList> english = messages(1033);
    // Requiring at least 10 forms stops an empty or nearly empty table from passing a loop that
    // has nothing to compare.
    QVERIFY(chinese.size() >= 10);
    QStringList missing;
    for (auto it = chinese.cbegin(); it != chinese.cend(); ++it) {
        for (int n = 0; n < it.value().size(); ++n) {
            if (!it.value().at(n).isEmpty() && english.value(it.key()).value(n).isEmpty())
                missing << QStringLiteral("%1 %2").arg(it.key()).arg(n);
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestLanguageSeed::englishCaptionsOfMainAndLoginWindows()
{
    const QStringList mainForm = { "MainForm", "CardOperate", "N3", "N5", "N13", "N14", "EncodeCard_Menu",
        "ReadCard_Menu", "ClearCard_Menu", "ReadDataCard_Menu", "CheckIn_Menu", "ClockRoom_Menu",
        "ModifyGuestCard_Menu", "CheckOut_Menu", "CheckOpenRecord_Menu", "CheckMakeCardRecord_Menu",
        "CheckRoomStatus_Menu", "OperatorManage_Menu", "ChangePass_Menu", "SystemSetting_Menu", "RoomType_Menu",
        "RoomSetting_Menu", "DistrictSetting_Menu", "N39", "N40", "N35", "OprManual_Menu", "FAQ_Menu", "CheckIn_SB",
        "GuestContinueIn2_SpeedButton", "CheckOut2_SB", "ReadCard2_SpeedButton", "ClearCard2_SpeedButton",
        "QuitSystem_SpeedBt", "CheckIn_MfPopMenu", "mi_GuestLeave" };
    const QStringList logonForm
        = { "LogonForm", "Title_Label", "FirstRun_Label", "Operator_Label", "Pass_Label", "Ok_Bt" };
    const auto check = [&](const QString &form, const QStringList &names) {
        for (const QString &name : names) {
            const QString text = scalar(QStringLiteral("select ComponentProperty from Component_Table where "
                                                       "FormName='%1' and ComponentName='%2' and LanguageID=1033")
                                            .arg(form, name))
                                     .toString();
            // "Caption:" and the closing CRLF take 10 characters, so a size above 10 means at
            // least one character of caption text; a missing row reads as an empty string and
            // fails.
            QVERIFY2(text.startsWith(QStringLiteral("Caption:")) && text.size() > 10 && text.endsWith("\r\n"),
                qPrintable(form + QLatin1Char(' ') + name));
        }
    };
    check(QStringLiteral("MainForm"), mainForm);
    check(QStringLiteral("LogonForm"), logonForm);
}

void TestLanguageSeed::toolRefusesLongMessages_data()
{
    QTest::addColumn<int>("secondLine");
    QTest::addColumn<bool>("accepted");
    // 120 characters, a CRLF and the second line make the stored text.
    QTest::newRow("255 characters") << 133 << true;
    // 120 + 2 + 133 = 255 characters is accepted; one more character in the second line gives 256,
    // which must be refused.
    QTest::newRow("256 characters") << 134 << false;
}

void TestLanguageSeed::toolRefusesLongMessages()
{
    QFETCH(int, secondLine);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("2052.txt"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[Dialog Long_Form]\nTitle=Long\n0=" + QByteArray(120, 'a') + "\n1=" + QByteArray(secondLine, 'b') + "\n");
    file.close();
    const QString output = dir.filePath(QStringLiteral("Language.db"));

    QProcess tool;
    tool.start(QStringLiteral(MAKE_LANGUAGE_DB), { output, source });
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode() == 0, accepted);
    // A refused source must leave neither the database nor a ".part" file, and an accepted source
    // must leave no ".part" file either.
    QCOMPARE(QFile::exists(output), accepted);
    QCOMPARE(QFile::exists(output + QStringLiteral(".part")), false);
    if (!accepted)
        QVERIFY2(tool.readAllStandardError().contains("more than 255"), "the refusal names the limit");
}

QTEST_GUILESS_MAIN(TestLanguageSeed)
#include "tst_languageseed.moc"
