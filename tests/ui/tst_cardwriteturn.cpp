// One press of a card-writing button: refused while the board lags behind,
// the rooms marked as changed, the button held and always given back.
#include "store/AppState.h"
#include "ui/CardWrite.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class TestCardWriteTurn : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { RoomsChanged = false; }
    void cleanup() { RoomsChanged = false; }

    void refusedWhileTheBoardLagsBehind()
    {
        QWidget window;
        auto *button = new QPushButton(&window);
        RoomsChanged = true;
        {
            CardWriteTurn turn(button);
            QVERIFY(!turn);
            button->setEnabled(false); // whoever holds the button keeps it
        }
        QVERIFY(!button->isEnabled());
        QVERIFY(RoomsChanged);
    }

    void heldWhileWritingAndGivenBack_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("written") << false;
        QTest::newRow("database error") << true;
    }

    void heldWhileWritingAndGivenBack()
    {
        QFETCH(bool, fails);
        QWidget window;
        auto *button = new QPushButton(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool timerRan = false;
        QTimer::singleShot(0, &window, [&timerRan] { timerRan = true; });
        try {
            CardWriteTurn turn(button);
            QVERIFY(turn);
            QVERIFY(RoomsChanged);
            QVERIFY(button->isEnabled());
            turn.hold(&window);
            QVERIFY(!button->isEnabled());
            // Drawn without running events: the board's timer waits for the write.
            QVERIFY(!timerRan);
            if (fails)
                throw std::runtime_error("lost");
        } catch (const std::runtime_error &) {
            QVERIFY(fails);
        }
        QVERIFY(button->isEnabled());
        QVERIFY(RoomsChanged);
    }
};

QTEST_MAIN(TestCardWriteTurn)
#include "tst_cardwriteturn.moc"
