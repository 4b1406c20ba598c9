// The real boxes: where they appear, and the password box hiding what is typed.
#include "ui/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs check on the box once it shows, then rejects it.
void whenBoxShows(const std::function<void(QWidget *)> &check)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        auto *box = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->stop();
        timer->deleteLater();
        check(box);
        box->reject();
    });
    timer->start();
}

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A box asked for by a window that is not shown yet (the main window while
    // it is being made) is centred on the screen, not on the hidden window.
    void boxPlacement_data()
    {
        QTest::addColumn<bool>("withParent");
        QTest::addColumn<bool>("parentShown");
        QTest::newRow("no parent") << false << false;
        QTest::newRow("parent not shown yet") << true << false;
        QTest::newRow("parent shown") << true << true;
    }
    void boxPlacement()
    {
        QFETCH(bool, withParent);
        QFETCH(bool, parentShown);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Off the screen's centre, and large enough to hold the box.
        QWidget parent;
        parent.setGeometry(screen.left() + 20, screen.top() + 20, screen.width() * 3 / 4, screen.height() * 3 / 4);
        if (parentShown) {
            parent.show();
            QVERIFY(QTest::qWaitForWindowExposed(&parent));
        }
        const QPoint expected = parentShown ? parent.frameGeometry().center() : screen.center();

        QPoint centre;
        whenBoxShows([&](QWidget *box) { centre = box->frameGeometry().center(); });
        DialogPrompts().information(withParent ? &parent : nullptr, QStringLiteral("t"), QStringLiteral("text"));
        QVERIFY2((centre - expected).manhattanLength() <= 20,
            qPrintable(QStringLiteral("box at %1,%2, expected %3,%4")
                           .arg(centre.x())
                           .arg(centre.y())
                           .arg(expected.x())
                           .arg(expected.y())));
    }

    void passwordBoxHidesWhatIsTyped()
    {
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        whenBoxShows([&](QWidget *box) {
            if (auto *edit = box->findChild<QLineEdit *>())
                echo = edit->echoMode();
        });
        QVERIFY(!DialogPrompts().inputPassword(nullptr, QStringLiteral("t"), QString()));
        QCOMPARE(echo, QLineEdit::Password);
    }
};

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
