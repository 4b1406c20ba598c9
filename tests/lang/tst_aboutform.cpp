/*
 * Tests the about dialog against the encoder simulator and a temporary program folder. For each
 * test, init() makes a fresh TestEnv and ScriptedPrompts, resets the global settings to fixed
 * language values, and sets an encoder of device type 2; cleanup() then requires that no prompt
 * was raised. The dialog is handed simulatorDeviceType as its way to read the encoder, so
 * setEncoder decides what each test sees. Data rows cover device types with and without an
 * encoder, seller details from the information file, the version line with and without version
 * data, and the two closing keys; single tests cover registration under N35 and a saved
 * screenshot.
 */
#include "lang/TAboutForm.h"
#include "outside/hotellock/HotelLock.h"
#include "store/Settings.h"
#include "tests/kit/ScriptedPrompts.h"
#include "tests/kit/TestEnv.h"
#include "ui/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// The device type as the program reads it: word 0 of GetParameter on a
// zero-filled buffer, from the encoder simulator.
int16_t simulatorDeviceType()
{
    // The buffer is zero-filled as the program does it, so word 0 stays 0 unless GetParameter
    // writes it.
    int16_t words[9] = {};
    GetParameter(words);
    return words[0];
}

} // namespace

class TestAboutForm : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ScriptedPrompts> m_prompts;

    void writeInformation(const QByteArray &content)
    {
        QFile file(m_env->programFile(QStringLiteral("Information.ini")));
        // The file goes into the program folder that TestEnv set up for this test.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Device type -2 stands for an encoder that does not answer.
    static void setEncoder(int deviceType)
    {
        // Reset comes first so that state from the previous test or row does not carry over; any
        // negative type disconnects the encoder instead of setting a type.
        HLSim_Reset();
        if (deviceType < 0)
            HLSim_SetConnected(0);
        else
            HLSim_SetDeviceType(deviceType);
    }

private Q_SLOTS:
    void init();
    void cleanup();
    void deviceTypes_data();
    void deviceTypes();
    void sellerInformation_data();
    void sellerInformation();
    void versionLine_data();
    void versionLine();
    void closes_data();
    void closes();
    void registeredUnderN35();
    void screenshot();
};

void TestAboutForm::init()
{
    m_env = std::make_unique<TestEnv>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // SystemSettings is global, so it is rebuilt from defaults before each test.
    SystemSettings = TSystemSettings();
    SystemSettings.LanguageID = 2052;
    SystemSettings.TranslationActive = true;
    SystemSettings.Pass = QStringLiteral("12345678");
    setEncoder(2);
}

void TestAboutForm::cleanup()
{
    // Any prompt the form raised fails the test here, since none of these tests queue an answer.
    QVERIFY(m_prompts->asked.isEmpty());
    m_prompts.reset();
    m_env.reset();
}

void TestAboutForm::deviceTypes_data()
{
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("lockType");
    // With no encoder, the serial label keeps only its caption; type 12 gets the same type text as
    // the row with no encoder.
    QTest::newRow("no encoder") << -2 << u8("发卡机编号： ") << u8("发卡机不联机");
    QTest::newRow("0") << 0 << u8("发卡机编号： 12345678") << u8("门锁类型：磁卡门锁系统");
    QTest::newRow("3") << 3 << u8("发卡机编号： 12345678") << u8("门锁类型：TEMIC感应卡门锁系统");
    QTest::newRow("11") << 11 << u8("发卡机编号： 12345678") << u8("设备类型：红外数据采集器");
    QTest::newRow("12, beyond the table") << 12 << u8("发卡机编号： 12345678") << u8("发卡机不联机");
}

void TestAboutForm::deviceTypes()
{
    QFETCH(int, deviceType);
    QFETCH(QString, encoder);
    QFETCH(QString, lockType);
    setEncoder(deviceType);
    // The form reads the device type through the function it is given, which here queries the
    // simulator.
    TAboutForm form(simulatorDeviceType);
    QCOMPARE(form.EncoderSn_Label->text(), encoder);
    QCOMPARE(form.CardType_Label->text(), lockType);
    QCOMPARE(form.ProductName->text(), u8("酒店门锁管理系统"));
}

void TestAboutForm::sellerInformation_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no Information.ini
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("web");
    // An empty file column means no file is written, and both labels stay empty.
    QTest::newRow("no Information.ini") << QByteArray() << ""
                                        << "";
    // The company value contains commas that must not split it; it has to come through whole.
    QTest::newRow("company with commas") << QByteArray(
        "[Sale]\r\nCompany=北京塔尔瓦内，门锁有限公司, 销售部\r\nWeb=www.example.com\r\n")
                                         << u8("北京塔尔瓦内，门锁有限公司, 销售部") << "www.example.com";
    // A file without the Sale section also leaves both labels empty.
    QTest::newRow("other sections only") << QByteArray("[Other]\nCompany=x\n") << ""
                                         << "";
}

void TestAboutForm::sellerInformation()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, company);
    QFETCH(QString, web);
    if (!file.isEmpty())
        writeInformation(file);
    TAboutForm form(simulatorDeviceType);
    QCOMPARE(form.Company_Label->text(), company);
    QCOMPARE(form.Web_Label->text(), web);
}

void TestAboutForm::versionLine_data()
{
    QTest::addColumn<bool>("withVersion");
    QTest::addColumn<QString>("expected");
    QTest::newRow("program version") << true << "Version:Tarvane 12.0.0.722";
    QTest::newRow("no version information") << false << "Version: ";
}

void TestAboutForm::versionLine()
{
    QFETCH(bool, withVersion);
    QFETCH(QString, expected);
    // A default TFileVersion reads the program's own version data; one built from an empty
    // VersionBlock has none, leaving only the label's prefix.
    TAboutForm form(simulatorDeviceType, nullptr, withVersion ? TFileVersion() : TFileVersion(VersionBlock()));
    QCOMPARE(form.Version_L->text(), expected);
}

void TestAboutForm::closes_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("result");
    // Esc rejects the dialog, while Return presses the default close button, which accepts it.
    QTest::newRow("Esc") << true << int(QDialog::Rejected);
    QTest::newRow("close button") << false << int(QDialog::Accepted);
}

void TestAboutForm::closes()
{
    QFETCH(bool, escape);
    QFETCH(int, result);
    TAboutForm form(simulatorDeviceType);
    QCOMPARE(form.objectName(), QStringLiteral("AboutForm"));
    QCOMPARE(form.windowTitle(), QStringLiteral("AboutForm"));
    QCOMPARE(form.OKButton->text(), u8("关  闭"));
    QVERIFY(form.OKButton->isDefault());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (escape)
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        QTest::keyClick(&form, Qt::Key_Return);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), result);
    // No capture prompt of its own.
    form.show();
    // Ctrl+Alt+F12 is sent to the shown form, and cleanup() fails the test if this raised a
    // prompt.
    QTest::keyClick(&form, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier);
}

void TestAboutForm::registeredUnderN35()
{
    WindowRegistry registry;
    // The registered factory is given a device-type reader fixed at 11, so the created form's type
    // label proves that the reader reached it.
    registerLangWindows(registry, [] { return int16_t(11); });
    QVERIFY(registry.has(QStringLiteral("N35")));
    std::unique_ptr<QDialog> dialog(registry.factory(QStringLiteral("N35"))(nullptr, OpenOptions()));
    auto *form = qobject_cast<TAboutForm *>(dialog.get());
    QVERIFY(form);
    QCOMPARE(form->CardType_Label->text(), u8("设备类型：红外数据采集器"));
    // The dialog from the registry is not deleted on close; the unique_ptr here owns it.
    QVERIFY(!form->testAttribute(Qt::WA_DeleteOnClose));
}

void TestAboutForm::screenshot()
{
    writeInformation(u8("[Sale]\nCompany=塔尔瓦内智能门锁有限公司\nWeb=www.tarvane.example\n").toUtf8());
    setEncoder(2);
    TAboutForm form(simulatorDeviceType);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The label checks pin the dialog's content before the image is saved.
    QCOMPARE(form.Version_L->text(), QStringLiteral("Version:Tarvane 12.0.0.722"));
    QCOMPARE(form.EncoderSn_Label->text(), u8("发卡机编号： 12345678"));
    QCOMPARE(form.CardType_Label->text(), u8("门锁类型：IC卡门锁系统"));
    // The screens folder is created if absent; SCREENS_DIR comes from the build.
    QVERIFY(QDir().mkpath(QStringLiteral(SCREENS_DIR)));
    QVERIFY(form.grab().save(QStringLiteral(SCREENS_DIR "/AboutForm.png")));
}

QTEST_MAIN(TestAboutForm)
#include "tst_aboutform.moc"
