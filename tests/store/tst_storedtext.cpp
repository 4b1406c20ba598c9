/*
 * Checks that texts with byte-order marks, a swapped mark and characters outside the basic plane
 * survive a round trip through each dialect unchanged. Rows are written with bound parameters
 * through insertRoom or through StoredText::TableModel, read back through StoredText helpers, and
 * matched again with a bound look-up. init empties RoomInfo and RoomType in every dialect before
 * each row, so counts and row numbers start fresh. The one SQLite case that differs is the swapped
 * mark, which SQLite reads back changed; it is excluded from the model test.
 */
#include "tests/kit/Dialects.h"

#include "store/Sql.h"
#include "store/StoredText.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

// Texts come back from both databases exactly as they were bound, and a
// look-up with one finds that row and no other.
class tst_StoredText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_dialects = std::make_unique<Dialects>(); }
    void cleanupTestCase() { m_dialects.reset(); }
    void init();
    void statementsKeepTheText_data();
    void statementsKeepTheText();
    void tableObjectKeepsTheText_data();
    void tableObjectKeepsTheText();
    void sqliteUtf8KeepsLeadingMark();

private:
    // Created in initTestCase, reset in cleanupTestCase.
    std::unique_ptr<Dialects> m_dialects;
};

namespace {

// The byte-order mark character U+FEFF, used as ordinary text in room names.
const QString Mark(QChar(0xFEFF));

struct Text {
    const char *name;
    QString text;
};

// Leading marks in either byte order, a lone mark, marks inside, and texts
// outside the basic plane.
QList<Text> texts()
{
    // Each text is used as a room door-plate or a room-type title.
    return {
        { "leading mark", Mark + QStringLiteral("101") },
        { "two leading marks", Mark + Mark + QStringLiteral("101") },
        { "mark alone", Mark },
        { "swapped mark", QString(QChar(0xFFFE)) + QStringLiteral("101") },
        { "mark inside and last", QStringLiteral("1") + Mark + QStringLiteral("01") + Mark },
        { "mark before emoji", Mark + QString::fromUtf8("🙂房") },
    };
}

// All rooms sit in building 1 on floor 1; the number keeps their placement apart and orders the
// reads.
void insertRoom(const QSqlDatabase &db, const QString &roomStr, int number)
{
    Sql::exec(db, QStringLiteral("INSERT INTO RoomInfo (RoomStr, Buiding, Floor, RoomNumber) VALUES (?, 1, 1, ?)"),
        { roomStr, number });
}

} // namespace

// Runs before every data row, so each row sees only the rooms it inserts.
void tst_StoredText::init()
{
    for (const QString &dialect : m_dialects->names()) {
        Sql::exec(m_dialects->db(dialect), QStringLiteral("DELETE FROM RoomInfo"));
        Sql::exec(m_dialects->db(dialect), QStringLiteral("DELETE FROM RoomType"));
    }
}

void tst_StoredText::statementsKeepTheText_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("text");
    for (const Text &t : texts())
        m_dialects->newRows(t.name, [&](QTestData &row) { row << t.text; });
}

void tst_StoredText::statementsKeepTheText()
{
    QFETCH(QString, dialect);
    QFETCH(QString, text);
    const QSqlDatabase db = m_dialects->db(dialect);
    // Two rooms before it, so a read of a later row is no read of the first.
    insertRoom(db, QStringLiteral("x"), 1);
    insertRoom(db, QStringLiteral("101"), 2);
    insertRoom(db, text, 3);

    QSqlQuery all = Sql::exec(db, QStringLiteral("SELECT RoomStr, RoomNumber FROM RoomInfo ORDER BY RoomNumber"));
    QStringList read;
    while (all.next())
        read << StoredText::value(all, 0).toString();
    all.finish();
    QCOMPARE(read.size(), 3);
    QCOMPARE(read.first(), QStringLiteral("x"));
    if (dialect == QLatin1String("sqlite") && text.startsWith(QChar(0xFFFE))) {
        // SQLite's own UTF-8 reader gives a noncharacter back as U+FFFD; the
        // rest of the text must not be turned around.
        QCOMPARE(read.last().mid(1), text.mid(1));
    } else {
        QCOMPARE(read.last(), text);
    }

    // The bound look-up must find row 3 alone; for the leading-mark text it must not match row 2's
    // plain "101".
    QSqlQuery lookup = Sql::exec(
        db, QStringLiteral("SELECT RoomNumber FROM RoomInfo WHERE RoomStr = ? ORDER BY RoomNumber"), { text });
    QList<int> found;
    while (lookup.next())
        found << lookup.value(0).toInt();
    lookup.finish();
    QCOMPARE(found, QList<int>({ 3 }));

    // The database counts the characters that were typed.
    QSqlQuery length = Sql::exec(db, QStringLiteral("SELECT length(RoomStr) FROM RoomInfo WHERE RoomNumber = 3"));
    QVERIFY(length.next());
    // Counted in code points: toUcs4 counts the emoji once, so a mark plus "🙂房" is 3, where the
    // QString holds 4 units.
    QCOMPARE(length.value(0).toInt(), int(text.toUcs4().size()));
}

void tst_StoredText::tableObjectKeepsTheText_data()
{
    QTest::addColumn<QString>("dialect");
    QTest::addColumn<QString>("text");
    for (const Text &t : texts()) {
        // The swapped mark is left out, since SQLite does not give it back unchanged.
        if (!t.text.startsWith(QChar(0xFFFE)))
            m_dialects->newRows(t.name, [&](QTestData &row) { row << t.text; });
    }
}

void tst_StoredText::tableObjectKeepsTheText()
{
    QFETCH(QString, dialect);
    QFETCH(QString, text);
    const QSqlDatabase db = m_dialects->db(dialect);
    StoredText::TableModel model(nullptr, db);
    // Edits reach the database only at submitAll.
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Postgres keeps the table name in lower case.
    model.setTable(Sql::isPostgres(db) ? QStringLiteral("roomtype") : QStringLiteral("RoomType"));
    QVERIFY(model.select());
    const int title = model.fieldIndex(QStringLiteral("Title"));

    QVERIFY(model.insertRow(0));
    QVERIFY(model.setData(model.index(0, title), text));
    QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
    QVERIFY(model.select());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, title).data().toString(), text);
    // A plain bound count confirms the model stored exactly this text once.
    QSqlQuery count = Sql::exec(db, QStringLiteral("SELECT count(*) FROM RoomType WHERE Title = ?"), { text });
    QVERIFY(count.next());
    QCOMPARE(count.value(0).toInt(), 1);
    count.finish();

    const QString edited = text + Mark;
    // The new title is the old text with a mark added at both ends.
    QVERIFY(model.setData(model.index(0, title), QString(Mark + edited)));
    QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
    QVERIFY(model.select());
    // Read as EditRole after a fresh select, so the marks come from the database and not the
    // model's cache.
    QCOMPARE(model.index(0, title).data(Qt::EditRole).toString(), Mark + edited);
}

void tst_StoredText::sqliteUtf8KeepsLeadingMark()
{
    const QByteArray utf8 = (Mark + QStringLiteral("101")).toUtf8();
    // The leading mark in the bytes is part of the text and must be kept, not dropped as an
    // encoding signature.
    QCOMPARE(StoredText::fromUtf8(utf8.constData(), int(utf8.size())), Mark + QStringLiteral("101"));
}

QTEST_GUILESS_MAIN(tst_StoredText)
#include "tst_storedtext.moc"
