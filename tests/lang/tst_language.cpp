/*
 * Exercises the window translation component against a real SQLite file. Each test builds a dialog
 * with named controls, then seeds or reads the translation tables through a separate "test"
 * connection. It then checks the texts translateWindow applies, the values MessageText,
 * DialogTitle and variable return, and the rows the capture prompt writes back. init gives each
 * test a fresh environment, scripted prompt answers and settings with language 2052 and
 * translation active; cleanup closes the connection, requires every queued answer to be used and
 * resets the hooks. No prompt is ever shown: ScriptedPrompts records each one in asked and hands
 * out queued answers in order, so a test must queue exactly the answers its path consumes.
 */
#include "lang/PublishedProperties.h"
#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "store/Settings.h"
#include "tests/kit/ScriptedPrompts.h"
#include "tests/kit/TestEnv.h"
#include "ui/SystemInfo_Form.h"
#include "ui/TranslationHooks.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Chinese expectations are UTF-8 source text, so the decoding is made explicit here rather than
// left to the const char* conversion.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// A window laid out like the program's: named controls, then its translation
// component and capture prompt.
class TestForm : public QDialog {
public:
    // Every control is named before translateWindow runs, because rows are matched to children by
    // object name. Column 1 of the grid is hidden so tests can show that hidden columns still take
    // header texts. The default name Test_Form is the FormName that the seeding helpers use.
    explicit TestForm(CapturePrompt variant = CapturePrompt::Standard, const char *name = "Test_Form")
    {
        setObjectName(QLatin1String(name));
        setWindowTitle(QStringLiteral("Designed title"));
        label = new QLabel(QStringLiteral("Designed label"), this);
        label->setObjectName(QStringLiteral("Label1"));
        button = new QPushButton(QStringLiteral("OK"), this);
        button->setObjectName(QStringLiteral("Button1"));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit1"));
        grid = new QTableWidget(0, 3, this);
        grid->setObjectName(QStringLiteral("Grid1"));
        grid->setHorizontalHeaderLabels({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") });
        grid->setColumnHidden(1, true);
        list = new QTreeWidget(this);
        list->setObjectName(QStringLiteral("List1"));
        list->setHeaderLabels({ QStringLiteral("L0"), QStringLiteral("L1"), QStringLiteral("L2") });
        combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("Combo1"));
        combo->addItems({ QStringLiteral("x"), QStringLiteral("y") });
        // The returned component is kept so tests can query its messages, titles and language;
        // creationMakesFolderAndTables expects it to be named Language1.
        language = translateWindow(this);
        installCapturePrompt(this, variant);
    }

    QLabel *label;
    QPushButton *button;
    QLineEdit *edit;
    QTableWidget *grid;
    QTreeWidget *list;
    QComboBox *combo;
    TLanguage *language;
};

// Reads the model rather than the view, so hidden columns are included; an untouched grid gives
// "A|B|C".
QString headers(QAbstractItemView *view)
{
    QStringList texts;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        texts.append(view->model()->headerData(c, Qt::Horizontal).toString());
    return texts.join(QLatin1Char('|'));
}

// What a control shows, in one text, for comparing.
QString shown(TestForm &form, const QString &component)
{
    if (component == QLatin1String("Button1"))
        return form.button->objectName() + QLatin1Char('=') + form.button->text() + QLatin1Char('/')
            + form.button->toolTip();
    if (component == QLatin1String("Label1"))
        return form.label->text();
    if (component == QLatin1String("Edit1"))
        return form.edit->text();
    if (component == QLatin1String("Grid1"))
        return headers(form.grid) + QLatin1Char('/') + form.grid->toolTip();
    if (component == QLatin1String("List1"))
        return headers(form.list) + QLatin1Char('/') + form.list->toolTip();
    if (component == QLatin1String("Combo1"))
        return form.combo->itemText(0) + QLatin1Char('|') + form.combo->itemText(1) + QLatin1Char('/')
            + form.combo->toolTip();
    return form.windowTitle();
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // The database lives under the test environment's program folder, so each test starts without
    // one.
    QString dbPath() const { return m_env->programFile(QStringLiteral("db/Language.db")); }

    // A connection of the test's own to the window's translation database.
    QSqlDatabase db()
    {
        // Passing false looks up an already registered connection without opening it; a new one is
        // added only when none is registered yet.
        QSqlDatabase d = QSqlDatabase::database(QStringLiteral("test"), false);
        if (!d.isValid())
            d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("test"));
        if (!d.isOpen()) {
            QDir().mkpath(m_env->programFile(QStringLiteral("db")));
            // Checked before open, because opening an SQLite file creates it; only a file that did
            // not exist gets its tables made. This lets tests seed rows before any form exists.
            const bool fresh = !QFile::exists(dbPath());
            d.setDatabaseName(dbPath());
            if (!d.open())
                qFatal("cannot open the test database");
            if (fresh)
                TLanguage::createTables(d);
        }
        return d;
    }
    // Binds values positionally in list order. A failed prepare or exec is recorded by QVERIFY2,
    // which returns from run only, so the calling test goes on.
    void run(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(db());
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // ComponentClass is always 'X', which makes seeded rows recognisable in componentRows output
    // such as "Label1|X|Caption:Old". The default language and AppName match what init sets.
    void addComponent(const QString &form, const QString &component, const QString &text, int languageId = 2052,
        const QString &appName = QStringLiteral("Tarvane"))
    {
        run(QStringLiteral("insert into Component_Table (AppName, FormName, ComponentName, LanguageID, "
                           "ComponentClass, ComponentProperty) values (?, ?, ?, ?, 'X', ?)"),
            { appName, form, component, languageId, text });
    }
    // Seeds one Dialog_Table row; messages is the whole MessageStr, with lines separated by CR LF.
    void addDialog(const QString &form, const QString &messages, int dialogId = 0,
        const QString &title = QStringLiteral(""), int languageId = 2052,
        const QString &appName = QStringLiteral("Tarvane"))
    {
        run(QStringLiteral("insert into Dialog_Table (AppName, FormName, DialogID, LanguageID, Title, MessageStr) "
                           "values (?, ?, ?, ?, ?, ?)"),
            { appName, form, dialogId, languageId, title, messages });
    }
    // Rows of a window: "ComponentName|ComponentClass|ComponentProperty", by ID.
    QStringList componentRows(const QString &form, int languageId = 2052)
    {
        // Rows come in ID order, which is insertion order. This lets capture tests compare the
        // exact sequence in which the window's parts were written.
        QSqlQuery q(db());
        q.prepare(QStringLiteral("select ComponentName, ComponentClass, ComponentProperty, AppName from "
                                 "Component_Table where FormName=? and LanguageID=? order by ID"));
        q.addBindValue(form);
        q.addBindValue(languageId);
        q.exec();
        QStringList rows;
        while (q.next()) {
            // A row under any other AppName adds an extra "bad AppName" entry before it, so
            // captures written under a wrong name fail the comparison.
            if (q.value(3).toString() != QLatin1String("Tarvane"))
                rows.append(QStringLiteral("bad AppName"));
            rows.append(q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|')
                + q.value(2).toString());
        }
        return rows;
    }
    void closeDb()
    {
        // The handle from database() is a temporary that is gone before removeDatabase runs, so no
        // open copy of the connection is left behind.
        QSqlDatabase::database(QStringLiteral("test"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("test"));
    }
    void pressCaptureKeys(QWidget *target, Qt::KeyboardModifiers modifiers = Qt::ControlModifier | Qt::AltModifier)
    {
        // Sent to a child control rather than to the window, so the capture prompt has to catch
        // the keys on the control's way up.
        QTest::keyClick(target, Qt::Key_F12, modifiers);
    }
    // Script for the standard prompt answered with code; then OK to "clear and rebuild".
    void answerPrompt(const std::optional<QString> &code, bool rowsExist = false)
    {
        // Queue order matters: OK for the first message box, then the code input (nullopt stands
        // for a cancelled input), then a final OK only when the window already has component rows.
        m_prompts->answerOk();
        m_prompts->answerText(code);
        if (rowsExist)
            m_prompts->answerOk();
    }

private Q_SLOTS:
    void init();
    void cleanup();

    void creationMakesFolderAndTables();
    void brokenDatabaseShowsOneErrorAndDesignedTexts_data();
    void brokenDatabaseShowsOneErrorAndDesignedTexts();

    void applyPropertyLines_data();
    void applyPropertyLines();
    void windowRowAndNamesInOtherCase();
    void laterDialogRowWins();
    void noRowsKeepDesignedTexts();
    void notAppliedWhileTranslationInactive();
    void messageText_data();
    void messageText();
    void dialogTitle();
    void rowsChosenByLanguageAndAppName();
    void capturedVariableOverridesMessages_data();
    void capturedVariableOverridesMessages();

    void captureWritesPropertyText();
    void secondCaptureAsks();
    void captureFailingHalfWayKeepsOldRows();

    void promptCaptures_data();
    void promptCaptures();
    void promptDoesNothing_data();
    void promptDoesNothing();
    void promptFromMessages();
    void promptOnlyWhileInactive_data();
    void promptOnlyWhileInactive();

    void hooksTranslateAndCaptureSettingsWindow();
};

// SystemSettings is global, so it is reset in full before each test; a language or active flag
// changed by one test cannot leak into the next.
void TestLanguage::init()
{
    m_env = std::make_unique<TestEnv>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    SystemSettings = TSystemSettings();
    SystemSettings.LanguageID = 2052;
    SystemSettings.TranslationActive = true;
}

void TestLanguage::cleanup()
{
    closeDb();
    // A leftover answer means the code asked fewer prompts than the test scripted.
    QCOMPARE(m_prompts->pendingAnswers(), 0);
    m_prompts.reset();
    m_env.reset();
    // Some tests install the translation hooks; resetting them keeps later settings windows from
    // being translated or prompted through hooks a previous test left behind.
    translationHooks() = TranslationHooks();
}

void TestLanguage::creationMakesFolderAndTables()
{
    // The folder must be absent so that creating the form is what makes it.
    QVERIFY(!QDir(m_env->programFile(QStringLiteral("db"))).exists());
    {
        // Scoped so the form is destroyed before the test opens the file through its own
        // connection.
        TestForm form;
        QCOMPARE(form.language->objectName(), QStringLiteral("Language1"));
        QCOMPARE(form.language->openError(), QString());
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(form.language->MessageText(0), QString());
        QCOMPARE(form.windowTitle(), QStringLiteral("Designed title"));
    }
    QVERIFY(QFile::exists(dbPath()));
    const auto columns = [&](const QString &table) {
        QSqlQuery q(db());
        q.exec(QStringLiteral("pragma table_info(%1)").arg(table));
        QStringList cols;
        while (q.next())
            cols.append(q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString().toLower()
                + (q.value(3).toBool() ? QStringLiteral(" not null") : QString()));
        return cols;
    };
    QCOMPARE(columns(QStringLiteral("Component_Table")),
        QStringList({ "ID integer", "AppName varchar(50) not null", "FormName varchar(50) not null",
            "ComponentName varchar(50) not null", "LanguageID int not null", "ComponentClass varchar(50)",
            "ComponentProperty text" }));
    QCOMPARE(columns(QStringLiteral("Dialog_Table")),
        QStringList(
            { "ID integer", "AppName varchar(50) not null", "FormName varchar(50) not null", "DialogID int not null",
                "LanguageID int not null", "Title varchar(255) not null", "MessageStr varchar(255) not null" }));
}

void TestLanguage::brokenDatabaseShowsOneErrorAndDesignedTexts_data()
{
    // folderIsFile makes the path "db" itself a plain file, so no folder and no database can be
    // made under it. Otherwise the database file exists but holds text.
    QTest::addColumn<bool>("folderIsFile");
    QTest::addColumn<bool>("active");
    QTest::newRow("Language.db is a text file") << false << true;
    QTest::newRow("text file, translation inactive") << false << false;
    QTest::newRow("db is a file, no folder can be made") << true << true;
}

void TestLanguage::brokenDatabaseShowsOneErrorAndDesignedTexts()
{
    QFETCH(bool, folderIsFile);
    QFETCH(bool, active);
    SystemSettings.TranslationActive = active;
    // Either the would-be folder or the database file is overwritten with text.
    const QString broken = folderIsFile ? m_env->programFile(QStringLiteral("db")) : dbPath();
    QDir().mkpath(QFileInfo(broken).absolutePath());
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("This is not a database, just a note left by someone.\n").repeated(20));
    file.close();
    // The bytes are captured before any form exists, so the end of the test can prove the broken
    // file was neither rewritten nor replaced.
    const QByteArray before = [&] {
        QFile f(broken);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // One OK is queued for the error box; the form must ask exactly once, whether or not
    // translation is active.
    m_prompts->answerOk();
    TestForm form;
    QCOMPARE(m_prompts->asked.size(), 1);
    QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
    QCOMPARE(m_prompts->last().title, QStringLiteral("Tarvane V12.0"));
    QVERIFY(!m_prompts->last().text.isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Designed title"));
    QCOMPARE(form.label->text(), QStringLiteral("Designed label"));
    QCOMPARE(form.language->MessageText(0), QString());
    QCOMPARE(form.language->DialogTitle(0), QString());

    // The settings window, made through the hooks, opens too.
    installTranslationHooks();
    // The settings window reports the same failure with its own error box.
    m_prompts->answerOk();
    TSystemInfo_Form settings;
    QCOMPARE(m_prompts->asked.size(), 2);
    // The settings window opens with its designed title despite the failure.
    QCOMPARE(settings.windowTitle(), u8("基本参数设置"));

    QFile after(broken);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestLanguage::applyPropertyLines_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // A property line is "Name:Value" split at the first colon only, so "Caption:a:b" sets a:b.
    // Lines end with CR LF, LF or CR.
    QTest::newRow("caption") << "Button1"
                             << "Caption:Go\r\n"
                             << "Button1=Go/";
    QTest::newRow("empty caption") << "Button1"
                                   << "Caption:\r\n"
                                   << "Button1=/";
    QTest::newRow("caption keeps further colons") << "Button1"
                                                  << "Caption:a:b\r\nHint:h"
                                                  << "Button1=a:b/h";
    QTest::newRow("Name never set") << "Button1"
                                    << "Name:Other\r\nCaption:Go"
                                    << "Button1=Go/";
    // FontName only contains the word Name, and it is skipped along with the unknown property and
    // the line without a colon; the Caption line after them is still applied.
    QTest::newRow("a NAME property, unknown property skipped") << "Button1"
                                                               << "FontName:Arial\r\nBogus:1\r\nno colon\r\nCaption:Go"
                                                               << "Button1=Go/";
    QTest::newRow("property names in other case") << "Button1"
                                                  << "caption:Go\r\nHINT:h"
                                                  << "Button1=Go/h";
    QTest::newRow("label") << "Label1"
                           << "Name:Label1\r\nCaption:标签\r\n"
                           << "标签";
    QTest::newRow("line edit text") << "Edit1"
                                    << "Text:typed\r\n"
                                    << "typed";
    QTest::newRow("caption is not a line edit property") << "Edit1"
                                                         << "Caption:x\r\n"
                                                         << "";
    // Columns and Items are followed by indented "index:text" lines. The first unindented line
    // ends them and is read as the next property.
    QTest::newRow("list view columns, then the next line")
        << "List1"
        << "Columns:ListColumns\r\n   0:Room\r\n   1:Guest\r\n   2:Until\r\nHint:tip\r\n"
        << "Room|Guest|Until/tip";
    QTest::newRow("grid columns, hidden one included")
        << "Grid1"
        << "Columns:GridColumns\r\n   0:One\r\n   1:Two\r\n   2:Three\r\nHint:tip"
        << "One|Two|Three/tip";
    // Grid columns are set line by line, so column 0 changes while B and C stay. The "2:Three"
    // line after Hint no longer belongs to the columns.
    QTest::newRow("a property ends the columns' lines") << "Grid1"
                                                        << "Columns:GridColumns\r\n   0:One\r\nHint:tip\r\n   2:Three"
                                                        << "One|B|C/tip";
    QTest::newRow("columns cut short by the end of the text") << "Grid1"
                                                              << "Columns:GridColumns\r\n   0:One"
                                                              << "One|B|C/";
    QTest::newRow("combo items") << "Combo1"
                                 << "Items:Strings\r\n          0:one\r\n          1:two\r\nHint:h"
                                 << "one|two/h";
    // Unlike grid columns, combo items are replaced only when every item has a line; with index 1
    // missing, "x|y" stays.
    QTest::newRow("combo items, one line missing") << "Combo1"
                                                   << "Items:Strings\r\n          0:one"
                                                   << "x|y/";
    QTest::newRow("combo items, one missing before the next property") << "Combo1"
                                                                       << "Items:Strings\r\n          0:one\r\nHint:h"
                                                                       << "x|y/h";
    QTest::newRow("LF and CR line ends") << "Combo1"
                                         << "Items:Strings\n          0:one\r          1:two"
                                         << "one|two/";
    QTest::newRow("unknown component skipped") << "Missing1"
                                               << "Caption:Nothing"
                                               << "Designed title";
}

// The row targets Test_Form in language 2052, which is what init and TestForm's default name
// select. A good row must never raise a prompt.
void TestLanguage::applyPropertyLines()
{
    QFETCH(QString, component);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    addComponent(QStringLiteral("Test_Form"), component, text);
    TestForm form;
    QCOMPARE(shown(form, component), expected);
    QVERIFY(m_prompts->asked.isEmpty());
}

// FormName and ComponentName are matched without regard to case. A row naming the window itself
// sets its title and tooltip. No row may rename the window, not even the row for the component
// under an upper-case AppName.
void TestLanguage::windowRowAndNamesInOtherCase()
{
    addComponent(QStringLiteral("TEST_form"), QStringLiteral("test_FORM"), QStringLiteral("Caption:Window\r\nHint:w"));
    addComponent(QStringLiteral("test_form"), QStringLiteral("LABEL1"), QStringLiteral("Caption:Label"));
    addComponent(QStringLiteral("Test_Form"), QStringLiteral("Language1"), QStringLiteral("Caption:x"), 2052,
        QStringLiteral("TARVANE"));
    TestForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Window"));
    QCOMPARE(form.toolTip(), QStringLiteral("w"));
    QCOMPARE(form.label->text(), QStringLiteral("Label"));
    QCOMPARE(form.objectName(), QStringLiteral("Test_Form"));
}

// With two rows for one form, the later insert supplies the messages. A trailing CR LF adds no
// empty entry, so both lists have two lines.
void TestLanguage::laterDialogRowWins()
{
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("a first 0\r\na first 1"));
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("b second 0\r\nb second 1\r\n"));
    // An index that hands the rows back in another order than they were made.
    run(QStringLiteral("create index Dialog_ByText on Dialog_Table (FormName COLLATE NOCASE, MessageStr DESC)"));
    TestForm form;
    QCOMPARE(form.language->variable(), QStringList({ QStringLiteral("b second 0"), QStringLiteral("b second 1") }));
}

// Rows of another form are never applied, and a form without dialog rows has an empty message
// list.
void TestLanguage::noRowsKeepDesignedTexts()
{
    addComponent(QStringLiteral("Other_Form"), QStringLiteral("Label1"), QStringLiteral("Caption:Other"));
    addDialog(QStringLiteral("Other_Form"), QStringLiteral("other"));
    TestForm form;
    QCOMPARE(form.label->text(), QStringLiteral("Designed label"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Designed title"));
    QCOMPARE(form.language->variable(), QStringList());
    QCOMPARE(form.language->MessageText(0), QString());
}

// With translation off, creating the form applies nothing. Setting the Active property to true
// translates and loads messages on the spot, yet reading Active back still gives false.
void TestLanguage::notAppliedWhileTranslationInactive()
{
    SystemSettings.TranslationActive = false;
    addComponent(QStringLiteral("Test_Form"), QStringLiteral("Label1"), QStringLiteral("Caption:Translated"));
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("message"));
    TestForm form;
    QCOMPARE(form.label->text(), QStringLiteral("Designed label"));
    QCOMPARE(form.language->MessageText(0), QString());
    form.language->setProperty("Active", true);
    QCOMPARE(form.label->text(), QStringLiteral("Translated"));
    QCOMPARE(form.language->MessageText(0), QStringLiteral("message"));
    QCOMPARE(form.language->property("Active").toBool(), false);
}

void TestLanguage::messageText_data()
{
    // The table text "zero\r\n\r\ntwo\r\n" splits into three entries: the empty middle line is
    // kept and the trailing CR LF adds none. Any index outside 0..2 gives an empty text.
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0 << "zero";
    QTest::newRow("empty line kept") << 1 << "";
    QTest::newRow("last") << 2 << "two";
    QTest::newRow("beyond the list") << 3 << "";
    QTest::newRow("negative") << -1 << "";
    QTest::newRow("beyond 255") << 256 << "";
}

void TestLanguage::messageText()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("zero\r\n\r\ntwo\r\n"));
    TestForm form;
    QCOMPARE(form.language->variable().size(), 3);
    QCOMPARE(form.language->MessageText(number), expected);
}

// Titles are looked up by DialogID. With two rows for ID 3 the first inserted wins, unlike
// messages, where the later row wins. An ID that exists only in another language, or not at all,
// gives an empty text.
void TestLanguage::dialogTitle()
{
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("m"), 0, QStringLiteral("Title 0"));
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("m"), 3, QStringLiteral("Title 3a"));
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("m"), 3, QStringLiteral("Title 3b"));
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("m"), 4, QStringLiteral("Other language"), 1033);
    TestForm form;
    QCOMPARE(form.language->DialogTitle(0), QStringLiteral("Title 0"));
    QCOMPARE(form.language->DialogTitle(3), QStringLiteral("Title 3a"));
    QCOMPARE(form.language->DialogTitle(4), QString());
    QCOMPARE(form.language->DialogTitle(9), QString());
}

// The first form sees only rows for language 1033 or for another AppName, so it keeps its designed
// texts. After the language switches to 1033, the English rows apply.
void TestLanguage::rowsChosenByLanguageAndAppName()
{
    addComponent(QStringLiteral("Test_Form"), QStringLiteral("Label1"), QStringLiteral("Caption:English"), 1033);
    addComponent(QStringLiteral("Test_Form"), QStringLiteral("Label1"), QStringLiteral("Caption:Other program"), 2052,
        QStringLiteral("Other"));
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("english"), 0, QStringLiteral(""), 1033);
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("other program"), 0, QStringLiteral(""), 2052,
        QStringLiteral("Other"));
    {
        TestForm form;
        QCOMPARE(form.label->text(), QStringLiteral("Designed label"));
        QCOMPARE(form.language->MessageText(0), QString());
    }
    SystemSettings.LanguageID = 1033;
    TestForm form;
    QCOMPARE(form.language->languageId(), 1033);
    QCOMPARE(form.label->text(), QStringLiteral("English"));
    QCOMPARE(form.language->MessageText(0), QStringLiteral("english"));
}

void TestLanguage::capturedVariableOverridesMessages_data()
{
    // The component's own row carries a captured Variable list. It replaces the table messages
    // only when every line is present; with index 1 missing, the table's two messages stay.
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all lines present") << "Variable:Strings\r\n          0:own 0\r\n          1:own 1\r\n"
                                       << QStringList({ "own 0", "own 1" });
    QTest::newRow("one line missing") << "Variable:Strings\r\n          0:own 0\r\n"
                                      << QStringList({ "table 0", "table 1" });
}

void TestLanguage::capturedVariableOverridesMessages()
{
    QFETCH(QString, variable);
    QFETCH(QStringList, expected);
    addDialog(QStringLiteral("Test_Form"), QStringLiteral("table 0\r\ntable 1"));
    addComponent(QStringLiteral("Test_Form"), QStringLiteral("Language1"),
        QStringLiteral("Name:Language1\r\nAppVersion:FileVersion\r\n") + variable);
    TestForm form;
    QCOMPARE(form.language->variable(), expected);
}

// Checks the exact text and order of captured rows. Named children come in creation order, then
// the translation component, then the window last. Class names come from Qt's class names. The
// unnamed panel gets no row but its named child does, and neither the qt_internal object nor the
// orphan gets one.
void TestLanguage::captureWritesPropertyText()
{
    addDialog(QStringLiteral("Small_Form"), QStringLiteral("m0\r\nm1"));
    QDialog form;
    form.setObjectName(QStringLiteral("Small_Form"));
    form.setWindowTitle(u8("小窗口"));
    form.setToolTip(QStringLiteral("window tip"));
    auto *label = new QLabel(u8("标签"), &form);
    label->setObjectName(QStringLiteral("Label1"));
    auto *panel = new QWidget(&form); // unnamed: not captured, its named child is
    auto *edit = new QLineEdit(QStringLiteral("abc"), panel);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setToolTip(QStringLiteral("tip"));
    auto *combo = new QComboBox(&form);
    combo->setObjectName(QStringLiteral("Combo1"));
    combo->addItems({ QStringLiteral("a"), QStringLiteral("b") });
    auto *grid = new QTableWidget(0, 2, &form);
    grid->setObjectName(QStringLiteral("Grid1"));
    grid->setHorizontalHeaderLabels({ u8("房号"), QStringLiteral("Guest") });
    auto *internal = new QObject(&form);
    internal->setObjectName(QStringLiteral("qt_internal"));
    QObject orphan; // made without an owner: not captured
    orphan.setObjectName(QStringLiteral("Orphan"));
    translateWindow(&form);

    // Small_Form has only dialog rows, so no clear-and-rebuild box is asked.
    answerPrompt(QStringLiteral("quorm"));
    // Calls the prompt directly instead of pressing the keys, so focus and key handling play no
    // part.
    runCapturePrompt(&form);
    QCOMPARE(componentRows(QStringLiteral("Small_Form")),
        QStringList({
            u8("Label1|QLabel|Name:Label1\r\nCaption:标签\r\nHint:\r\n"),
            QStringLiteral("Edit1|QLineEdit|Name:Edit1\r\nText:abc\r\nHint:tip\r\n"),
            QStringLiteral("Combo1|QComboBox|Name:Combo1\r\nHint:\r\nItems:Strings\r\n"
                           "          0:a\r\n          1:b\r\n"),
            u8("Grid1|QTableWidget|Name:Grid1\r\nHint:\r\nColumns:GridColumns\r\n   0:房号\r\n   1:Guest\r\n"),
            QStringLiteral("Language1|TLanguage|Name:Language1\r\nAppVersion:FileVersion\r\nVariable:Strings\r\n"
                           "          0:m0\r\n          1:m1\r\n"),
            u8("Small_Form|QDialog|Name:Small_Form\r\nCaption:小窗口\r\nHint:window tip\r\n"),
        }));
}

void TestLanguage::secondCaptureAsks()
{
    // The first capture of a window with no component rows asks two prompts and writes at least
    // one row per named part.
    TestForm form;
    answerPrompt(QStringLiteral("quorm"));
    runCapturePrompt(&form);
    const QStringList first = componentRows(QStringLiteral("Test_Form"));
    QVERIFY(first.size() >= 8);
    QCOMPARE(m_prompts->asked.size(), 2);

    form.label->setText(QStringLiteral("Changed"));
    // The second run asks a third box because rows exist now; cancelling it must leave the first
    // capture's rows exactly as they were.
    m_prompts->answerOk();
    m_prompts->answerText(QStringLiteral("quorm"));
    m_prompts->answerCancel();
    runCapturePrompt(&form);
    // Two prompts from the first run plus three from this one.
    QCOMPARE(m_prompts->asked.size(), 5);
    QCOMPARE(m_prompts->last().title, u8("提示"));
    QCOMPARE(m_prompts->last().text, u8("窗体中的内容已经存在是否清除重建？"));
    QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
    QCOMPARE(m_prompts->last().buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(componentRows(QStringLiteral("Test_Form")), first);

    // Confirming the rebuild replaces the rows rather than adding to them, so the count stays the
    // same and only the label's new text appears.
    answerPrompt(QStringLiteral("quorm"), true);
    runCapturePrompt(&form);
    const QStringList second = componentRows(QStringLiteral("Test_Form"));
    QCOMPARE(second.size(), first.size());
    QVERIFY(second.join(QString()).contains(QStringLiteral("Caption:Changed\r\n")));
    QVERIFY(!second.join(QString()).contains(QStringLiteral("Designed label")));
}

void TestLanguage::captureFailingHalfWayKeepsOldRows()
{
    addComponent(QStringLiteral("Test_Form"), QStringLiteral("Label1"), QStringLiteral("Caption:Old"));
    // The trigger aborts any insert once the table already holds two rows. Deleting the old row
    // and writing two new rows succeeds, and the third insert fails part way through the capture.
    run(QStringLiteral("create trigger refuse_third before insert on Component_Table "
                       "when (select count(*) from Component_Table) >= 2 "
                       "begin select raise(abort, 'database or disk is full'); end"));
    TestForm form;
    answerPrompt(QStringLiteral("quorm"), true);
    m_prompts->answerOk(); // the error box
    pressCaptureKeys(form.edit);
    // Box, code input, rebuild confirmation, then the error box.
    QCOMPARE(m_prompts->asked.size(), 4);
    QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
    QCOMPARE(m_prompts->last().title, QStringLiteral("Tarvane V12.0"));
    QVERIFY2(m_prompts->last().text.contains(QStringLiteral("database or disk is full")),
        qPrintable(m_prompts->last().text));
    // Only the original row remains, so the delete and the inserts that succeeded before the
    // failure were all undone.
    QCOMPARE(componentRows(QStringLiteral("Test_Form")), QStringList({ QStringLiteral("Label1|X|Caption:Old") }));
}

void TestLanguage::promptCaptures_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Shift on top of Ctrl+Alt must still open the prompt.
    QTest::newRow("Ctrl+Alt+F12") << (Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("Ctrl+Alt+Shift+F12") << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
}

// The form is shown and the edit focused so the key press travels the normal path; the empty edit
// at the end proves F12 was consumed before reaching it.
void TestLanguage::promptCaptures()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TestForm form;
    form.show();
    form.edit->setFocus();
    answerPrompt(QStringLiteral("quorm"));
    pressCaptureKeys(form.edit, modifiers);
    QCOMPARE(m_prompts->asked.size(), 2);
    const ScriptedPrompts::Asked &box = m_prompts->asked.at(0);
    QCOMPARE(box.kind, ScriptedPrompts::Message);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.title, u8("提示"));
    QCOMPARE(box.text, u8("文件不存在，请重新选择！"));
    QCOMPARE(box.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    const ScriptedPrompts::Asked &input = m_prompts->asked.at(1);
    QCOMPARE(input.kind, ScriptedPrompts::Input);
    QCOMPARE(input.title, u8("验证 "));
    QCOMPARE(input.text, u8("请输入验证码:"));
    QCOMPARE(input.defaultText, QString());
    QVERIFY(componentRows(QStringLiteral("Test_Form")).size() >= 8);
    QCOMPARE(form.edit->text(), QString()); // the key never reached the control
}

void TestLanguage::promptDoesNothing_data()
{
    // firstOk picks the answer to the first box; answer is the text typed into the code input,
    // where nullopt means it was cancelled.
    QTest::addColumn<bool>("firstOk");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    QTest::newRow("wrong code") << true << std::optional<QString>(QStringLiteral("secret")) << ctrlAlt;
    // The code is compared exactly: another letter case, a trailing blank or an empty answer write
    // nothing.
    QTest::newRow("code in other case") << true << std::optional<QString>(QStringLiteral("Quorm")) << ctrlAlt;
    QTest::newRow("code with a blank") << true << std::optional<QString>(QStringLiteral("quorm ")) << ctrlAlt;
    QTest::newRow("empty answer") << true << std::optional<QString>(QString()) << ctrlAlt;
    QTest::newRow("input cancelled") << true << std::optional<QString>() << ctrlAlt;
    QTest::newRow("first box cancelled") << false << std::optional<QString>() << ctrlAlt;
    QTest::newRow("Ctrl+F12 without Alt")
        << false << std::optional<QString>() << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TestLanguage::promptDoesNothing()
{
    QFETCH(bool, firstOk);
    QFETCH(std::optional<QString>, answer);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    TestForm form;
    // Without Alt no prompt appears at all, so no answers are queued for that row.
    const bool offered = modifiers.testFlag(Qt::AltModifier);
    if (offered)
        m_prompts->answer(firstOk ? QMessageBox::Ok : QMessageBox::Cancel);
    if (firstOk)
        m_prompts->answerText(answer);
    pressCaptureKeys(form.button, modifiers);
    // Nothing asked when not offered, one box when it was cancelled, otherwise the box and the
    // input.
    QCOMPARE(m_prompts->asked.size(), !offered ? 0 : firstOk ? 2 : 1);
    // In every case nothing is written.
    QCOMPARE(componentRows(QStringLiteral("Test_Form")), QStringList());
}

void TestLanguage::promptFromMessages()
{
    // The FromMessages variant reads both prompts from this form's dialog messages; the empty
    // lines are kept so that message positions hold.
    addDialog(QStringLiteral("MC_R_From"),
        u8("记录：\r\n所有卡类型\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n文件不存在，请重新选择！\r\n请输入验证"
           "码:"));
    TestForm form(CapturePrompt::FromMessages, "MC_R_From");
    answerPrompt(QStringLiteral("quorm"));
    pressCaptureKeys(form.combo);
    QCOMPARE(m_prompts->asked.size(), 2);
    // Both the title and the text of each prompt come from the same message line.
    QCOMPARE(m_prompts->asked.at(0).title, u8("文件不存在，请重新选择！"));
    QCOMPARE(m_prompts->asked.at(0).text, u8("文件不存在，请重新选择！"));
    QCOMPARE(m_prompts->asked.at(1).title, u8("请输入验证码:"));
    QCOMPARE(m_prompts->asked.at(1).text, u8("请输入验证码:"));
    QVERIFY(!componentRows(QStringLiteral("MC_R_From")).isEmpty());
}

void TestLanguage::promptOnlyWhileInactive_data()
{
    QTest::addColumn<bool>("active");
    QTest::newRow("translation active: not offered") << true;
    QTest::newRow("translation inactive: offered") << false;
}

// The WhileInactive variant offers the prompt only when translation is off, and writes rows then.
void TestLanguage::promptOnlyWhileInactive()
{
    QFETCH(bool, active);
    SystemSettings.TranslationActive = active;
    TestForm form(CapturePrompt::WhileInactive, "RoomInfo_Form");
    if (!active)
        answerPrompt(QStringLiteral("quorm"));
    pressCaptureKeys(form.grid);
    QCOMPARE(m_prompts->asked.size(), active ? 0 : 2);
    QCOMPARE(componentRows(QStringLiteral("RoomInfo_Form")).isEmpty(), active);
}

void TestLanguage::hooksTranslateAndCaptureSettingsWindow()
{
    // With the hooks installed, the settings window translates itself on construction in language
    // 1033 from the rows seeded below.
    installTranslationHooks();
    SystemSettings.LanguageID = 1033;
    addComponent(QStringLiteral("SystemInfo_Form"), QStringLiteral("SystemInfo_Form"),
        QStringLiteral("Name:SystemInfo_Form\r\nCaption:Basic settings\r\n"), 1033);
    addComponent(
        QStringLiteral("SystemInfo_Form"), QStringLiteral("Label1"), QStringLiteral("Caption:Hotel name\r\n"), 1033);
    TSystemInfo_Form form;
    form.show();
    QCOMPARE(form.windowTitle(), QStringLiteral("Basic settings"));
    QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Hotel name"));
    QVERIFY(m_prompts->asked.isEmpty());

    // Rows already exist for SystemInfo_Form in 1033, so the rebuild box is asked as well, making
    // three prompts.
    answerPrompt(QStringLiteral("quorm"), true);
    pressCaptureKeys(form.findChild<QLineEdit *>(QStringLiteral("HotelName_Edit")));
    QCOMPARE(m_prompts->asked.size(), 3);
    // Rows are read in language 1033, the language the capture ran under.
    const QString rows = componentRows(QStringLiteral("SystemInfo_Form"), 1033).join(QLatin1Char('\n'));
    QVERIFY(rows.contains(QStringLiteral("Button1|QPushButton|Name:Button1\r\nCaption:")));
    QVERIFY(rows.contains(QStringLiteral("Label1|QLabel|Name:Label1\r\nCaption:Hotel name\r\n")));
    // The window's row carries its own class name and is captured from the translated title, not
    // the designed one.
    QVERIFY(rows.contains(QStringLiteral("SystemInfo_Form|TSystemInfo_Form|Name:SystemInfo_Form\r\nCaption:Basic "
                                         "settings\r\n")));
    // No captured row names an object whose name starts with qt_.
    QVERIFY(!rows.contains(QStringLiteral("qt_")));
}

// QTEST_MAIN creates the application the widgets need. The moc include is required because the
// Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
