/*
 * Checks that limitCharacters holds a QLineEdit to a count of code points rather than UTF-16
 * units, both when text is inserted at the cursor and when it is set whole, and that no cut leaves
 * half of a surrogate pair behind.
 */
#include "ui/CharacterLimit.h"

#include <QLineEdit>
#include <QtTest>

// A length limit counts whole characters and never cuts one in half.
class tst_CharacterLimit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsWholeCharacters_data();
    void keepsWholeCharacters();
    void typingStopsAtTheLimit();
};

namespace {
QString repeated(const char *utf8, int times)
{
    return QString::fromUtf8(utf8).repeated(times);
}
} // namespace

void tst_CharacterLimit::keepsWholeCharacters_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("after");

    // Each 🙂 is one character but two UTF-16 units: 19 letters plus one emoji make exactly 20,
    // while a paste of three after 18 letters keeps only two.
    const QString smile = QString::fromUtf8("🙂");
    QTest::newRow("emoji fills the last place") << repeated("a", 19) << 19 << smile << repeated("a", 19) + smile;
    QTest::newRow("emoji beyond the limit") << repeated("a", 20) << 20 << smile << repeated("a", 20);
    QTest::newRow("paste keeps what fits")
        << repeated("a", 18) << 18 << repeated("🙂", 3) << repeated("a", 18) + smile + smile;
    // 𠀀 lies outside the basic plane, so the 20 kept fill 40 UTF-16 units.
    QTest::newRow("twenty emoji") << QString() << 0 << repeated("𠀀", 25) << repeated("𠀀", 20);
    QTest::newRow("inside the text") << repeated("a", 18) << 1 << repeated("🙂", 3)
                                     << QStringLiteral("a") + smile + smile + repeated("a", 17);
    // Each é here is two code points, so 11 pairs (22) are cut to 10 pairs (20).
    QTest::newRow("combining marks count apart")
        << QString() << 0 << QString::fromUtf8("e\u0301").repeated(11) << QString::fromUtf8("e\u0301").repeated(10);
}

void tst_CharacterLimit::keepsWholeCharacters()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, inserted);
    QFETCH(QString, after);
    QLineEdit edit;
    limitCharacters(&edit, 20);
    edit.setText(before);
    QCOMPARE(edit.text(), before);
    edit.setCursorPosition(cursor);
    edit.insert(inserted);
    QCOMPARE(edit.text(), after);
    QVERIFY(CharacterLimit::count(edit.text()) <= 20);
    // A trailing high surrogate would mean a pair was split at the cut.
    QVERIFY(!edit.text().back().isHighSurrogate());

    // A text set by a window is held to the limit the same way.
    const QString whole = before + inserted;
    edit.setText(whole);
    QCOMPARE(CharacterLimit::count(edit.text()), qMin(20, CharacterLimit::count(whole)));
    QVERIFY(!edit.text().back().isHighSurrogate());
}

void tst_CharacterLimit::typingStopsAtTheLimit()
{
    QLineEdit edit;
    // An edit that was never limited reports 0.
    QCOMPARE(characterLimit(&edit), 0);
    limitCharacters(&edit, 8);
    QCOMPARE(characterLimit(&edit), 8);
    QTest::keyClicks(&edit, QStringLiteral("abcdefghij"));
    QCOMPARE(edit.text(), QStringLiteral("abcdefgh"));
    // Five UTF-16 units, three characters.
    QCOMPARE(CharacterLimit::count(QString::fromUtf8("🙂a𠀀")), 3);
}

QTEST_MAIN(tst_CharacterLimit)
#include "tst_characterlimit.moc"
