/*
 * Tests how profile text becomes TSystemSettings, TLock_Info and TClientConfig, and how locales
 * map to language IDs. Each test builds a TestEnv, writes the profile text it wants through it,
 * then calls a loader and checks the fields. Loaders must fall back to defaults on a missing file
 * or folder, a bad number or an invalid time, and keep only the low byte of byte-sized numbers.
 * One test uses the global SystemSettings and clears it at the end so later tests start empty.
 */
#include "store/Paths.h"
#include "store/Settings.h"
#include "tests/kit/TestEnv.h"

#include <QLocale>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noFileGivesDefaults()
    {
        TestEnv env;
        TSystemSettings s;
        // Stale values are set first, so the test proves loadSettings overwrites them with
        // defaults instead of keeping them.
        s.HotelName = QStringLiteral("stale");
        s.ConnType = 9;
        loadSettings(s);
        QCOMPARE(s.HotelName, QString());
        QCOMPARE(s.DayCount, 1);
        QCOMPARE(s.LeaveTime, QTime(12, 0));
        QCOMPARE(s.TimeTolerance, 0);
        QCOMPARE(s.Pass, QString());
        QCOMPARE(s.LanguageID, systemLanguageId());
        QCOMPARE(s.UseRoomID, false);
        QCOMPARE(s.ConnType, uint8_t(0));
        // Defaults without a profile: one day, leave at noon, Recycle 24.
        QCOMPARE(s.Recycle, uint8_t(24));
    }

    void noConfigFolderGivesDefaults()
    {
        TestEnv env;
        // A config folder two levels inside a folder that does not exist; both loaders must give
        // defaults, not fail.
        Paths::setConfigDir(env.configDir() + QStringLiteral("/missing/deeper"));
        TSystemSettings s;
        loadSettings(s);
        QCOMPARE(s.DayCount, 1);
        TLock_Info info;
        loadLockInfo(info);
        QCOMPARE(info.Sector, uint8_t(8));
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("dayCount");
        QTest::addColumn<QTime>("leaveTime");
        QTest::addColumn<int>("connType");
        QTest::addColumn<int>("recycle");
        QTest::addColumn<bool>("useRoomId");
        // Text that is no number gives the default 1; "0x10" is read as hex, giving 16.
        QTest::newRow("day count abc") << QByteArray("[SystemInfo]\nDayCount=abc\n") << 1 << QTime(12, 0) << 0 << 24
                                       << false;
        QTest::newRow("day count hex") << QByteArray("[SystemInfo]\nDayCount=0x10\n") << 16 << QTime(12, 0) << 0 << 24
                                       << false;
        // 257 is 0x101, so the byte field keeps 1; -1 keeps 255.
        QTest::newRow("conn type 257 keeps its low byte")
            << QByteArray("[Client Config]\nConnType=257\n") << 1 << QTime(12, 0) << 1 << 24 << false;
        QTest::newRow("recycle -1 keeps its low byte")
            << QByteArray("[client config]\nrecycle=-1\n") << 1 << QTime(12, 0) << 0 << 255 << false;
        // An hour of 25 is no valid time, so the noon default stays.
        QTest::newRow("leave time 25:00:00 is noon")
            << QByteArray("[SystemInfo]\nLeaveTime=25:00:00\n") << 1 << QTime(12, 0) << 0 << 24 << false;
        // Keys are read only from their own section: DayCount under Client Config and ConnType
        // under SystemInfo leave both at default.
        QTest::newRow("keys of the wrong section are not read")
            << QByteArray("[Client Config]\nDayCount=5\n[SystemInfo]\nConnType=1\n") << 1 << QTime(12, 0) << 0 << 24
            << false;
    }
    void values()
    {
        QFETCH(QByteArray, profile);
        TestEnv env;
        env.writeProfile(profile);
        TSystemSettings s;
        loadSettings(s);
        QTEST(s.DayCount, "dayCount");
        QTEST(s.LeaveTime, "leaveTime");
        QTEST(int(s.ConnType), "connType");
        QTEST(int(s.Recycle), "recycle");
        QTEST(s.UseRoomID, "useRoomId");
    }

    void databasePasswordNeverTakenForLockPassword()
    {
        TestEnv env;
        // Pass under Client Config is the database password; the settings record takes Pass only
        // from SystemInfo.
        env.writeProfile("[Client Config]\nPass=dbsecret\nUserName=tarvane\n");
        TSystemSettings s;
        loadSettings(s);
        QCOMPARE(s.Pass, QString());
        QCOMPARE(loadClientConfig().Pass, QStringLiteral("dbsecret"));

        // With both sections present, each loader reads its own Pass.
        env.writeProfile("[SystemInfo]\nPass=0A1B2C3D\n[Client Config]\nPass=dbsecret\n");
        loadSettings(s);
        QCOMPARE(s.Pass, QStringLiteral("0A1B2C3D"));
        QCOMPARE(loadClientConfig().Pass, QStringLiteral("dbsecret"));
    }

    void clientConfig()
    {
        TestEnv env;
        // Without a profile, DbPath falls back to db/lock.db under the program folder.
        QCOMPARE(loadClientConfig().DbPath, env.programFile(QStringLiteral("db/lock.db")));
        // Spaces around the value are trimmed, while inner spaces, non-ASCII text and ; # ? are
        // kept; a comma in ServerName stays part of the name.
        env.writeProfile(QString::fromUtf8("[Client Config]\nDbPath= /srv/酒店 db/a;b#c?.db \nServerName=db1,5433\n"
                                           "UserName=tarvane\n")
                             .toUtf8());
        const TClientConfig config = loadClientConfig();
        QCOMPARE(config.DbPath, QString::fromUtf8("/srv/酒店 db/a;b#c?.db"));
        QCOMPARE(config.ServerName, QStringLiteral("db1,5433"));
        QCOMPARE(config.UserName, QStringLiteral("tarvane"));
    }

    // A reload (the settings window's save) keeps the operator logged in; the
    // start-up load begins from a cleared record.
    void reloadKeepsLoginStartupClearsIt()
    {
        TestEnv env;
        env.writeProfile("[SystemInfo]\nHotelName=East\nDayCount=3\n");
        TSystemSettings s;
        s.Staffer = QStringLiteral("amy");
        s.StafferName = QStringLiteral("Amy Lin");
        s.GroupID = 4;
        s.TranslationActive = true;
        // loadSettings keeps the login fields and TranslationActive already in the record.
        loadSettings(s);
        QCOMPARE(s.HotelName, QStringLiteral("East"));
        QCOMPARE(s.Staffer, QStringLiteral("amy"));
        QCOMPARE(s.StafferName, QStringLiteral("Amy Lin"));
        QCOMPARE(s.GroupID, 4);
        QVERIFY(s.TranslationActive);

        // Copies into the global record that startupLoad works on.
        SystemSettings = s;
        SystemSettings.TranslationActive = false;
        // startupLoad reloads the profile into the global record, clears the login fields, and
        // leaves TranslationActive true though it was set false before.
        QVERIFY(startupLoad());
        QCOMPARE(SystemSettings.HotelName, QStringLiteral("East"));
        QCOMPARE(SystemSettings.DayCount, 3);
        QCOMPARE(SystemSettings.Staffer, QString());
        QCOMPARE(SystemSettings.StafferName, QString());
        QCOMPARE(SystemSettings.GroupID, 0);
        QVERIFY(SystemSettings.TranslationActive);
        // Clears the global record so later tests do not see this login.
        SystemSettings = {};
    }

    void lockInfo_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<int>("lockType");
        QTest::addColumn<int>("sector");
        QTest::addColumn<QString>("keyStr");
        // No profile: lock type 0, sector 8 and a key of twelve F's.
        QTest::newRow("defaults") << QByteArray() << 0 << 8 << "FFFFFFFFFFFF";
        QTest::newRow("stored") << QByteArray("[config]\nLockType=3\nSector=2\nKeyStr=A0A1A2A3A4A5\n") << 3 << 2
                                << "A0A1A2A3A4A5";
        // 259 keeps its low byte 3; "$1FF" is read as hex 511, keeping 255.
        QTest::newRow("low byte") << QByteArray("[Config]\nLockType=259\nSector=$1FF\n") << 3 << 255 << "FFFFFFFFFFFF";
        // A word and an empty value both leave the defaults.
        QTest::newRow("bad number") << QByteArray("[Config]\nLockType=x\nSector=\n") << 0 << 8 << "FFFFFFFFFFFF";
    }
    void lockInfo()
    {
        QFETCH(QByteArray, profile);
        TestEnv env;
        if (!profile.isEmpty())
            env.writeProfile(profile);
        TLock_Info info;
        loadLockInfo(info);
        QTEST(int(info.LockType), "lockType");
        QTEST(int(info.Sector), "sector");
        QTEST(info.KeyStr, "keyStr");
        // Fields with no key in the profile stay 0.
        QCOMPARE(info.CommProt, uint8_t(0));
        QCOMPARE(info.Block, uint8_t(0));
        QCOMPARE(info.KeyType, uint8_t(0));
    }

    void languageOfLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("languageId");
        // zh_CN and zh_SG share one ID, zh_TW and zh_HK have their own, and zh_MO falls back to
        // the same ID as English, other languages and C.
        QTest::newRow("zh_CN") << "zh_CN" << 2052;
        QTest::newRow("zh_SG") << "zh_SG" << 2052;
        QTest::newRow("zh_TW") << "zh_TW" << 1028;
        QTest::newRow("zh_HK") << "zh_HK" << 3076;
        QTest::newRow("zh_MO") << "zh_MO" << 1033;
        QTest::newRow("en_US") << "en_US" << 1033;
        QTest::newRow("de_DE") << "de_DE" << 1033;
        QTest::newRow("C") << "C" << 1033;
    }
    void languageOfLocale()
    {
        QFETCH(QString, locale);
        QTEST(int(languageIdForLocale(QLocale(locale))), "languageId");
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
