// Every window of the program, in Chinese and in English: Qt's own texts
// follow the language, an English window shows no Chinese caption, and every
// caption, entry and date shows whole. The windows come from the registry, so
// a window registered later is walked too.
#include "app/LogonForm.h"
#include "app/MainForm.h"
#include "app/ProgramWindows.h"
#include "lang/Translation.h"
#include "store/AppState.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/WindowRegistry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// True as soon as one UTF-16 unit falls in the CJK blocks from radicals through unified
// ideographs, in the compatibility ideographs, or in the halfwidth and fullwidth forms, so a
// fullwidth colon or bracket counts as Chinese; characters beyond the BMP come as surrogate halves
// and are not counted.
bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// Shown on its window; a tab page shows only while it is the current one.
bool shown(const QWidget *widget, const QWidget *window)
{
    // isVisibleTo looks at every parent up to the window, so a control on a hidden tab page or in
    // a hidden group is skipped even though the window itself is shown; a zero width drops
    // controls the layout squeezed to nothing.
    return widget->isVisibleTo(window) && widget->width() > 0;
}

// Names a finding as window name, slash, object name, blank, class name, e.g. "CheckIn/Ok_Bt
// QPushButton"; a control without an object name shows only its class after the slash.
QString where(const QWidget *window, const QObject *object)
{
    return window->objectName() + QLatin1Char('/') + object->objectName() + QLatin1Char(' ')
        + QLatin1String(object->metaObject()->className());
}

void settle()
{
    // Three rounds, so that events posted while earlier ones are handled, such as layout requests
    // after show() or a tab switch, are done before the checks read sizes.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The texts an operator reads on the window: captions, labels, buttons,
// group boxes, tabs, combo entries, grid titles, list entries, dates, menus.
QList<std::pair<QString, QString>> visibleTexts(QWidget *window)
{
    // The window's own title comes first, filed under the window's object name.
    QList<std::pair<QString, QString>> texts { { window->objectName(), window->windowTitle() } };
    // findChildren searches the whole tree, so controls nested in groups, tabs and frames are read
    // too.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!shown(w, window))
            continue;
        const QString at = where(window, w);
        // The first cast that fits wins, so check boxes and radio buttons are read through the
        // QAbstractButton branch.
        if (auto *label = qobject_cast<QLabel *>(w))
            texts.append({ at, label->text() });
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts.append({ at, button->text() });
        else if (auto *box = qobject_cast<QGroupBox *>(w))
            texts.append({ at, box->title() });
        else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            // Every tab title is taken, not just the current page's, because the tab bar shows
            // them all.
            for (int i = 0; i < tabs->count(); ++i)
                texts.append({ at, tabs->tabText(i) });
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            // All entries, not only the current one, since each shows when the list drops down.
            for (int i = 0; i < combo->count(); ++i)
                texts.append({ at, combo->itemText(i) });
        } else if (auto *dates = qobject_cast<QDateTimeEdit *>(w))
            texts.append({ at, dates->text() });
        else if (auto *list = qobject_cast<QListWidget *>(w)) {
            for (int i = 0; i < list->count(); ++i)
                texts.append({ at, list->item(i)->text() });
        } else if (auto *table = qobject_cast<QTableView *>(w); table && table->model()) {
            for (int c = 0; c < table->model()->columnCount(); ++c) {
                if (!table->isColumnHidden(c))
                    texts.append({ at, table->model()->headerData(c, Qt::Horizontal).toString() });
            }
        }
    }
    // Menus are read without the shown() filter, since a closed menu has no visible size;
    // separators add an empty text, which no check flags.
    for (QMenu *menu : window->findChildren<QMenu *>()) {
        texts.append({ where(window, menu), menu->title() });
        for (QAction *action : menu->actions())
            texts.append({ where(window, action), action->text() });
    }
    return texts;
}

int textWidth(const QWidget *w, const QString &text)
{
    // Measures with & taken as a mnemonic marker, so "&Ok" is as wide as "Ok".
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The single text reported when a control reaches past its window's edge: the current combo entry,
// the picker's shown date, and for a tab widget only its last tab's title; other classes give "".
QString ownText(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *box = qobject_cast<const QGroupBox *>(w))
        return box->title();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText();
    if (auto *picker = qobject_cast<const QDateTimeEdit *>(w))
        return picker->text();
    if (auto *tabs = qobject_cast<const QTabWidget *>(w))
        return tabs->tabText(tabs->count() - 1);
    return {};
}

// What of the control's text does not show; "" when it all shows.
QString cutOff(QWidget *w)
{
    // A control reaching past its window's edge is cut by the window.
    if (!w->window()->rect().contains(QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size())))
        return ownText(w);
    // Empty, word-wrapped and picture labels are passed: a wrapping label breaks its text over
    // lines and a pixmap label shows no text.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().isEmpty() || label->wordWrap() || !label->pixmap().isNull())
            return {};
        const QSize needed = label->sizeHint();
        // Cut when narrower than the size hint or lower than one line of the label's font.
        if (label->width() < needed.width() || label->height() < label->fontMetrics().height())
            return label->text();
        return {};
    }
    // A push button's contents rectangle comes from the style, so the style's margins are taken
    // out before the text width, plus the icon's width when there is one, is compared.
    if (auto *button = qobject_cast<QPushButton *>(w)) {
        if (button->text().isEmpty())
            return {};
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int needed = textWidth(button, button->text());
        if (!button->icon().isNull())
            needed += button->iconSize().width();
        return contents.width() < needed ? button->text() : QString();
    }
    // These draw an indicator or icon beside their text, and their size hint already counts it, so
    // the hint is compared with the width.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) || qobject_cast<QToolButton *>(w)) {
        auto *button = static_cast<QAbstractButton *>(w);
        if (button->text().isEmpty())
            return {};
        return button->width() < button->sizeHint().width() ? button->text() : QString();
    }
    if (auto *box = qobject_cast<QGroupBox *>(w))
        return box->width() < textWidth(box, box->title()) ? box->title() : QString();
    if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        const QTabBar *bar = tabs->tabBar();
        // A tab needs its text width plus the style's horizontal tab spacing; a tab not wholly
        // inside the bar counts as cut too, and the first such tab's title is reported.
        const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            if (!bar->rect().contains(tab) || tab.width() < textWidth(bar, tabs->tabText(i)) + space)
                return tabs->tabText(i);
        }
        return {};
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        // Asking the style for the edit field with the combo's frame and editability leaves out
        // the arrow's area.
        const QRect field
            = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            // Each entry must fit with two pixels to spare: in a field 80 px wide an entry 79 px
            // wide gives 80 < 81 and is reported; only the first entry that does not fit is named.
            if (field.width() < combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 2)
                return combo->itemText(i);
        }
        return {};
    }
    if (auto *picker = qobject_cast<QDateTimeEdit *>(w)) {
        // The date shows in the picker's inner line edit, so its contents rectangle and text
        // margins set the room.
        const QLineEdit *edit = picker->findChild<QLineEdit *>();
        const QMargins margins = edit->textMargins();
        // QLineEdit keeps two pixels clear on either side of its text.
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
        // With a contents width of 100 and no margins, the room is 96, so a date text 97 px wide
        // is reported.
        return room < edit->fontMetrics().horizontalAdvance(edit->text()) ? edit->text() : QString();
    }
    return {};
}

} // namespace

// Runs every check in Chinese and in English over the login form, its first-run form, the main
// form and each registered window; the hotel, its card titles, the prompts and the registry are
// set up once in initTestCase and kept for all test functions.
class TestEveryWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void qtTexts_followTheLanguage_data();
    void qtTexts_followTheLanguage();
    void english_noChineseCaption();
    void everyText_showsWhole_data();
    void everyText_showsWhole();

private:
    void setLanguage(int languageId);
    // Runs check on the login window (also on its first run), the main window
    // and every registered window, each shown, once per page of its tabs.
    void forEveryWindow(const std::function<void(QWidget *window)> &check);
    void onEachPage(QWidget *window, const std::function<void(QWidget *window)> &check);

    // One hotel database for the whole run, made in initTestCase and dropped in cleanupTestCase.
    std::unique_ptr<HotelFixture> m_hotel;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Card kind titles read from the database; english_noChineseCaption does not count them, as
    // they are hotel data rather than program captions.
    QSet<QString> m_hotelData;
};

void TestEveryWindow::initTestCase()
{
    m_hotel = std::make_unique<HotelFixture>();
    QVERIFY(m_hotel->isOpen());
    // The language database is copied beside the program before any window is built or a language
    // set.
    m_hotel->env().copyFromBin(QStringLiteral("db/Language.db"));
    m_hotel->env().installEncoder();
    m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
    m_hotel->addRoom(QStringLiteral("102"), 1, 1, 2);
    m_hotel->addStay(QStringLiteral("102"));
    m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("1"), operatorRightColumns());
    // The card kinds' titles are rows of the hotel's database, not captions.
    QSqlQuery titles = Sql::exec(m_hotel->db(), QStringLiteral("select C_Title from CardType"));
    while (titles.next())
        m_hotelData.insert(titles.value(0).toString());
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_prompts->setAnswerAll(true);
    installTranslationHooks();
    // Cleared and then filled with the program's windows, so forEveryWindow walks exactly those.
    windowRegistry().clear();
    registerProgramWindows(windowRegistry());
}

void TestEveryWindow::cleanupTestCase()
{
    windowRegistry().clear();
    m_prompts.reset();
    m_hotel.reset();
    // Leaves the locale at Chinese (2052) whatever language the last test set.
    applyLanguageLocale(2052);
}

void TestEveryWindow::init()
{
    // Each test starts from default settings, logged in as admin with translation on; the language
    // is left to each test's setLanguage call.
    SystemSettings = TSystemSettings();
    SystemSettings.Staffer = QStringLiteral("admin");
    SystemSettings.StafferName = QStringLiteral("Admin");
    SystemSettings.TranslationActive = true;
    RoomsChanged = false;
}

void TestEveryWindow::setLanguage(int languageId)
{
    // Both the setting and the application locale change; qtTexts_followTheLanguage checks that
    // Qt's standard button texts follow the locale.
    SystemSettings.LanguageID = languageId;
    applyLanguageLocale(languageId);
}

// Runs the check on the page shown after show(), then once more for each further page of every tab
// widget; tab widgets are switched one at a time, not in every combination, and each is left on
// its last page.
void TestEveryWindow::onEachPage(QWidget *window, const std::function<void(QWidget *window)> &check)
{
    window->show();
    settle();
    check(window);
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        // Starts at 1 because the check before the loop already covered the page that was current.
        for (int i = 1; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            settle();
            check(window);
        }
    }
}

void TestEveryWindow::forEveryWindow(const std::function<void(QWidget *window)> &check)
{
    {
        // Normal login form, with the fixture's admin operator present.
        TLogonForm logon;
        onEachPage(&logon, check);
    }
    {
        QSqlDatabase db = m_hotel->db();
        // Inside a transaction all operators are deleted, so the next form opens in its first-run
        // mode; the inner block destroys it before ROLLBACK brings the operators back for the
        // windows that follow.
        Sql::execDirect(db, QStringLiteral("BEGIN"));
        Sql::execDirect(db, QStringLiteral("DELETE FROM Operator"));
        {
            TLogonForm firstRun;
            onEachPage(&firstRun, check);
        }
        Sql::execDirect(db, QStringLiteral("ROLLBACK"));
    }
    auto main = std::make_unique<TMainForm>();
    // Maximized on the smallest screen a reception desk has; the test
    // platform's own screen is narrower than the status bar's eight panels.
    main->setWindowState(Qt::WindowNoState);
    main->resize(1024, 768);
    onEachPage(main.get(), check);
    const WindowRegistry &registry = windowRegistry();
    // At least 17 keys, so a registry that failed to fill cannot pass the walk with nothing
    // checked.
    QVERIFY(registry.keys().size() >= 17);
    for (const QString &key : registry.keys()) {
        // Each factory gets the main form as parent; the unique_ptr deletes the dialog after its
        // checks, before the next one is built.
        std::unique_ptr<QDialog> window(registry.entry(key)->factory(main.get(), OpenOptions {}));
        // A factory that returns null fails the test with its key as the message.
        QVERIFY2(window, qPrintable(key));
        onEachPage(window.get(), check);
    }
}

void TestEveryWindow::qtTexts_followTheLanguage_data()
{
    QTest::addColumn<int>("languageId");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Chinese") << 2052 << QString::fromUtf8("确定") << QString::fromUtf8("取消");
    // Back from Chinese: the Chinese texts go with the language.
    QTest::newRow("English") << 1033 << QStringLiteral("OK") << QStringLiteral("Cancel");
}

void TestEveryWindow::qtTexts_followTheLanguage()
{
    QFETCH(int, languageId);
    setLanguage(languageId);
    // The box is built after setLanguage, so its buttons take the texts of the new locale.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QFETCH(QString, ok);
    QFETCH(QString, cancel);
    // Mnemonic ampersands are removed, so "&OK" compares equal to "OK".
    QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')), ok);
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
}

void TestEveryWindow::english_noChineseCaption()
{
    setLanguage(1033);
    QStringList chinese;
    forEveryWindow([&](QWidget *window) {
        for (const auto &[at, text] : visibleTexts(window)) {
            // The same text at the same place is listed once, even when it shows on several pages
            // or in both login forms.
            if (hasChinese(text) && !m_hotelData.contains(text) && !chinese.contains(at + QStringLiteral(": ") + text))
                chinese << at + QStringLiteral(": ") + text;
        }
    });
    // The message lists every Chinese text found, one per line, so one run shows them all.
    QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
}

void TestEveryWindow::everyText_showsWhole_data()
{
    QTest::addColumn<int>("languageId");
    QTest::addColumn<QDate>("longestDate");
    // The widest month and weekday names of each language, with a two-digit day.
    QTest::newRow("Chinese") << 2052 << QDate(2027, 12, 29);
    QTest::newRow("English") << 1033 << QDate(2027, 9, 29);
}

void TestEveryWindow::everyText_showsWhole()
{
    QFETCH(int, languageId);
    QFETCH(QDate, longestDate);
    setLanguage(languageId);
    QStringList cut;
    // Keeps one line per control and text, so a control seen on several tab pages is reported
    // once.
    const auto note = [&](QWidget *window, QWidget *w, const QString &text) {
        const QString line = where(window, w) + QStringLiteral(": ") + text;
        if (!cut.contains(line))
            cut << line;
    };
    forEveryWindow([&](QWidget *window) {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!shown(w, window))
                continue;
            if (const QString text = cutOff(w); !text.isEmpty())
                note(window, w, text);
            // Only date editors showing the locale's long format are tried with the widest date;
            // others are checked only with the date they show.
            auto *picker = qobject_cast<QDateEdit *>(w);
            if (!picker || picker->displayFormat() != picker->locale().dateFormat(QLocale::LongFormat))
                continue;
            // Signals are blocked so the probe date reaches none of the window's slots; the shown
            // date is put back afterwards.
            const QSignalBlocker quiet(picker);
            const QDate shownDate = picker->date();
            picker->setDate(longestDate);
            if (const QString text = cutOff(picker); !text.isEmpty())
                note(window, w, text);
            picker->setDate(shownDate);
        }
    });
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestEveryWindow)
#include "tst_everywindow.moc"
