// The stay fields read before a card is written: whole numbers and the hours
// shown between two moments.
#include "lock/StayTimes.h"

#include <QTest>

namespace {

// A fixed moment, so the expected hours never depend on the clock.
const QDateTime Now(QDate(2024, 3, 5), QTime(14, 10, 27));

} // namespace

class TestStayTimes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeNumbersAndHours_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("hours");
        QTest::newRow("three") << 180 << "3";
        QTest::newRow("half") << 150 << "2.5";
        // The expected texts keep two significant digits: 735 minutes is 12.25 hours, shown "12";
        // 5970 minutes is 99.5 hours, which rounds to 100 and is written "1e+02".
        QTest::newRow("quarter past twelve") << 735 << "12";
        QTest::newRow("five minutes") << 5 << "0.083";
        QTest::newRow("ninety-nine and a half") << 5970 << "1e+02";
        QTest::newRow("backwards") << -90 << "-1.5";
    }
    void wholeNumbersAndHours()
    {
        QFETCH(int, minutes);
        QFETCH(QString, hours);
        // A negative minute count puts the second moment before the first.
        QCOMPARE(hoursText(Now, Now.addSecs(minutes * 60)), hours);
        QCOMPARE(wholeNumber(QStringLiteral("12")), std::optional<int>(12));
        QCOMPARE(wholeNumber(QStringLiteral("-3")), std::optional<int>(-3));
        // "99999999999" is beyond an int's range and must be refused like text that is not a
        // number.
        for (const char *bad : { "", "-", "1.5", "abc", "99999999999" })
            QVERIFY2(!wholeNumber(QString::fromLatin1(bad)), bad);
    }
};

QTEST_GUILESS_MAIN(TestStayTimes)
#include "tst_staytimes.moc"
