// Every control a clerk types into, picks from or ticks carries a name that a
// screen reader announces, in every window the program opens.
#include "app/LogonForm.h"
#include "app/MainForm.h"
#include "app/ProgramWindows.h"
#include "store/Settings.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/WindowRegistry.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

bool isInputControl(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w)
        || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QAbstractItemView *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w);
}

// The parts of a combo box, spin box, grid or calendar are named by their owner.
bool isPartOfAnotherControl(const QWidget *w)
{
    for (const QObject *up = w->parent(); up; up = up->parent()) {
        if (qobject_cast<const QComboBox *>(up) || qobject_cast<const QAbstractSpinBox *>(up)
            || qobject_cast<const QAbstractItemView *>(up) || qobject_cast<const QCalendarWidget *>(up))
            return true;
    }
    return false;
}

// What a screen reader announces the control as. On Linux a combo box's name is
// its current entry, so there its label (or a name of its own) is asked for.
QString spokenName(QWidget *w)
{
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(w);
    if (!control)
        return {};
    if (!qobject_cast<QComboBox *>(w))
        return control->text(QAccessible::Name);
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    const auto labels = control->relations(QAccessible::Label | QAccessible::Labelled);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (isInputControl(w) && !isPartOfAnotherControl(w) && spokenName(w).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(
                w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    }
    return unnamed;
}

} // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HotelFixture> m_hotel;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    WindowRegistry m_registry;

private Q_SLOTS:
    void initTestCase()
    {
        m_hotel = std::make_unique<HotelFixture>();
        QVERIFY(m_hotel->isOpen());
        m_hotel->env().installEncoder();
        m_hotel->env().copyFromBin(QStringLiteral("Dll"));
        m_hotel->addRoom(QStringLiteral("101"), 1, 1, 1);
        m_hotel->addRoom(QStringLiteral("102"), 1, 1, 2);
        m_hotel->addStay(QStringLiteral("102"));
        m_hotel->addOperator(QStringLiteral("admin"), QStringLiteral("1"), {});
        SystemSettings.Staffer = QStringLiteral("admin");
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_prompts->setAnswerAll(true);
        registerProgramWindows(m_registry);
    }
    void cleanupTestCase()
    {
        m_prompts.reset();
        m_hotel.reset();
    }

    // Every window the menus open, as registered: one added later is walked too.
    void registeredWindow_data()
    {
        QTest::addColumn<QString>("key");
        QVERIFY(!m_registry.keys().isEmpty());
        for (const QString &key : m_registry.keys())
            QTest::newRow(qPrintable(key)) << key;
    }
    void registeredWindow()
    {
        QFETCH(QString, key);
        std::unique_ptr<QDialog> window(m_registry.factory(key)(nullptr, OpenOptions {}));
        if (!window)
            QSKIP("the window does not open on this hotel");
        const QStringList unnamed = unnamedControls(window.get());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void loginAndMainWindow()
    {
        TLogonForm logon;
        QStringList unnamed = unnamedControls(&logon);
        TMainForm main;
        unnamed << unnamedControls(&main);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestAccessibleNames)
#include "tst_accessiblenames.moc"
