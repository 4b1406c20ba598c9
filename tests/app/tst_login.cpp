/*
 * Checks login against the Operator table on SQLite and, when a server is configured, on
 * PostgreSQL: names match in any case, plain-text passwords are rehashed as argon2id after one
 * good login, outer blanks are dropped, and operators without a password are refused without
 * changes. TLogonForm is driven through its first run, a wrong password, a missing password, a
 * name in another case and a missing database. The helpers read the Operator row straight from the
 * database, so each test can compare what the login wrote; ScriptedPrompts gives the answers to
 * the form's message and input boxes and records what was asked.
 */
#include "app/Login.h"
#include "app/LogonForm.h"
#include "lock/Identifiers.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/TarvaneApplication.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sodium.h>

namespace {

QString storedPass(const QSqlDatabase &db, const QString &login)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT Pass FROM Operator WHERE Staffer = ?"), { login });
    // An empty string when no operator has that login.
    return query.next() ? query.value(0).toString() : QString();
}

// Pass and Branch of an operator, "<null>" for a column without value.
QStringList passAndBranch(const QSqlDatabase &db, const QString &login)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT Pass, Branch FROM Operator WHERE Staffer = ?"), { login });
    QStringList values;
    // An empty list when the login has no row; passAndBranch compares it with size() for that
    // case.
    if (query.next()) {
        for (int i : { 0, 1 })
            values << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
    }
    return values;
}

// An operator as the operators window adds him: no password yet, so Pass and
// Branch without value, or (in an older file) empty.
void addOperatorWithoutPassword(const QSqlDatabase &db, const QString &login, bool empty)
{
    // With empty set, Pass and Branch are written as empty strings; otherwise they are left out of
    // the INSERT, and logonForm_withoutPassword shows them read back as null.
    const QString sql = empty
        ? QStringLiteral("INSERT INTO Operator (Staffer, StafferName, Pass, Branch) VALUES (?, 'n', '', '')")
        : QStringLiteral("INSERT INTO Operator (Staffer, StafferName) VALUES (?, 'n')");
    Sql::exec(db, sql, { login });
}

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // libsodium must start up before any hashing; sodium_init returns 0, or 1 when already
    // started, and -1 on failure.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    // Settings reset before each test, so the checks that Staffer stays empty mean the login under
    // test wrote nothing.
    void init() { SystemSettings = TSystemSettings(); }

    void checkLogin_data();
    void checkLogin();
    void withoutPassword_data();
    void withoutPassword();
    void outerBlanks_data();
    void outerBlanks();
    void systemPassword();

    void firstRun_storesHashedAdministrator();
    void firstRun_entriesDiffer();
    void firstRun_outerBlanks();
    void logonForm_wrongPassword();
    void logonForm_withoutPassword();
    void logonForm_nameInOtherCase();
    void logonForm_withoutDatabase();
};

void TestLogin::checkLogin_data()
{
    addDialectRows();
}

// Names in any case and with quotes find their row; a legacy plain-text
// password logs in once and is then stored as a hash.
void TestLogin::checkLogin()
{
    QFETCH(bool, postgres);
    HotelFixture hotel(postgres);
    if (!hotel.isOpen())
        QSKIP("no PostgreSQL server configured");
    const QSqlDatabase db = hotel.db();
    hotel.addOperator(QStringLiteral("admin"), hashPassword(QStringLiteral("123456")), operatorRightColumns());
    hotel.addOperator(QStringLiteral("desk'1"), QStringLiteral("old pw"), { QStringLiteral("CheckIn") });

    QVERIFY(::checkLogin(db, QStringLiteral("ADMIN"), QStringLiteral("123456")));
    QVERIFY(!::checkLogin(db, QStringLiteral("admin"), QStringLiteral("1234567")));
    // A name carrying a quoted OR clause finds no operator.
    QVERIFY(!::checkLogin(db, QStringLiteral("admin' OR '1'='1"), QStringLiteral("123456")));
    QVERIFY(!::checkLogin(db, QStringLiteral("nobody"), QString()));

    // The name matches in another case but the plain password does not, and a failed attempt
    // leaves it stored as it was.
    QVERIFY(!::checkLogin(db, QStringLiteral("desk'1"), QStringLiteral("OLD PW")));
    QCOMPARE(storedPass(db, QStringLiteral("desk'1")), QStringLiteral("old pw"));
    // The right password logs in under a differently cased name and replaces the plain text with
    // an argon2id hash, which the next login then checks.
    const std::optional<OperatorRow> row = ::checkLogin(db, QStringLiteral("Desk'1"), QStringLiteral("old pw"));
    QVERIFY(row);
    QCOMPARE(row->stafferName, QStringLiteral("Name of desk'1"));
    QVERIFY(row->right(QStringLiteral("CheckIn")));
    QVERIFY(!row->right(QStringLiteral("CheckOut")));
    QVERIFY(storedPass(db, QStringLiteral("desk'1")).startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(::checkLogin(db, QStringLiteral("desk'1"), QStringLiteral("old pw")));
}

void TestLogin::withoutPassword_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::addColumn<bool>("empty");
    QTest::newRow("sqlite, no value") << false << false;
    QTest::newRow("sqlite, empty") << false << true;
    QTest::newRow("postgresql, no value") << true << false;
    QTest::newRow("postgresql, empty") << true << true;
}

// An operator without a password logs in with nothing, and his row stays
// as it was.
void TestLogin::withoutPassword()
{
    QFETCH(bool, postgres);
    QFETCH(bool, empty);
    HotelFixture hotel(postgres);
    if (!hotel.isOpen())
        QSKIP("no PostgreSQL server configured");
    const QSqlDatabase db = hotel.db();
    hotel.addOperator(QStringLiteral("admin"), hashPassword(QStringLiteral("123456")), operatorRightColumns());
    hotel.addOperator(QStringLiteral("clerk"), QStringLiteral("654321"), { QStringLiteral("CheckIn") });
    addOperatorWithoutPassword(db, QStringLiteral("zs"), empty);
    const QStringList before = passAndBranch(db, QStringLiteral("zs"));
    QCOMPARE(before.size(), 2);

    // Neither nothing, a blank, nor another operator's password logs in as zs.
    for (const char *typed : { "", " ", "123456", "654321" })
        QVERIFY2(!::checkLogin(db, QStringLiteral("zs"), QString::fromLatin1(typed)), typed);
    // The failed attempts changed neither column of zs.
    QCOMPARE(passAndBranch(db, QStringLiteral("zs")), before);
}

void TestLogin::outerBlanks_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hashed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("hash, typed with blanks") << "abc" << true << " abc\t" << true << false;
    QTest::newRow("old hash with a blank, as set") << "abc " << true << "abc " << true << true;
    QTest::newRow("old hash with a blank, other blanks") << "abc " << true << " abc" << false << false;
    QTest::newRow("plain with a blank, as set") << "abc " << false << "abc " << true << true;
    // E.g. this row: plain "abc" typed as "  abc " is trimmed to "abc", matches, and is then
    // stored as a hash of "abc".
    QTest::newRow("plain, typed with blanks") << "abc" << false << "  abc " << true << true;
    QTest::newRow("plain, near miss") << "abc" << false << "abd " << false << false;
}

// Outer blanks are no part of a password; one stored with them still logs in
// typed as it was set, and is then stored under the one rule.
void TestLogin::outerBlanks()
{
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QFETCH(bool, rewritten);
    HotelFixture hotel;
    const QSqlDatabase db = hotel.db();
    // A hashed row stores the hash of stored with its blanks kept, as older hashes were made.
    const QString before = hashed ? hashPassword(stored) : stored;
    hotel.addOperator(QStringLiteral("clerk"), before, { QStringLiteral("CheckIn") });

    QCOMPARE(bool(::checkLogin(db, QStringLiteral("clerk"), typed)), matches);
    const QString after = storedPass(db, QStringLiteral("clerk"));
    // Rewritten means only that the stored value changed after the attempt.
    QCOMPARE(after != before, rewritten);
    if (rewritten) {
        QVERIFY(isPasswordHash(after));
        // After a rewrite the hash is always of "abc", also for rows stored as "abc ".
        QVERIFY(verifyPassword(QStringLiteral("abc"), after));
    }
}

void TestLogin::systemPassword()
{
    // "0a1B2c3D" splits into four two-digit hex words in either case, 0x0A, 0x1B, 0x2C, 0x3D, and
    // systemPasswordText writes them back in capitals.
    const auto words = systemPasswordWords(QStringLiteral("0a1B2c3D"));
    QVERIFY(words);
    QCOMPARE((*words)[0], int16_t(0x0A));
    QCOMPARE((*words)[1], int16_t(0x1B));
    QCOMPARE((*words)[2], int16_t(0x2C));
    QCOMPARE((*words)[3], int16_t(0x3D));
    QCOMPARE(systemPasswordText(words->data()), QStringLiteral("0A1B2C3D"));
    // Refused: seven or nine digits, a non-hex G, a leading blank, a sign and the empty string.
    for (const char *bad : { "0A1B2C3", "0A1B2C3D4", "0A1B2C3G", " 0A1B2C3", "+A1B2C3D", "" })
        QVERIFY2(!systemPasswordWords(QString::fromLatin1(bad)), bad);
}

void TestLogin::firstRun_storesHashedAdministrator()
{
    HotelFixture hotel;
    ScriptedPrompts prompts;
    TLogonForm form;
    // With no operator in the table the form opens in first-run mode and asks for a user name to
    // set.
    QVERIFY(form.isFirstRun());
    QCOMPARE(form.Operator_Label->text(), QString::fromUtf8("请设定用户名："));
    form.LoginCode_Edit->setText(QStringLiteral("Boss"));
    form.SystemLogin_Pas->setText(QStringLiteral("s3cret"));
    // The scripted answer is what the second, confirming password entry returns.
    prompts.answerText(QStringLiteral("s3cret"));
    form.Ok_BtClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(prompts.last().title, QString::fromUtf8("请再次输入口令"));
    // The confirming entry is asked with hidden input.
    QVERIFY(prompts.last().hidden);
    QCOMPARE(SystemSettings.Staffer, QStringLiteral("Boss"));
    QCOMPARE(SystemSettings.StafferName, QString::fromUtf8("系统管理员"));
    const QString pass = storedPass(hotel.db(), QStringLiteral("Boss"));
    QVERIFY(pass.startsWith(QStringLiteral("$argon2id$")));
    const std::optional<OperatorRow> row = ::checkLogin(hotel.db(), QStringLiteral("boss"), QStringLiteral("s3cret"));
    QVERIFY(row);
    // The first operator gets every right column.
    for (const QString &right : operatorRightColumns())
        QVERIFY2(row->right(right), qPrintable(right));
}

void TestLogin::firstRun_entriesDiffer()
{
    HotelFixture hotel;
    ScriptedPrompts prompts;
    TLogonForm form;
    form.LoginCode_Edit->setText(QStringLiteral("boss"));
    form.SystemLogin_Pas->setText(QStringLiteral("one"));
    prompts.answerText(QStringLiteral("two"));
    // answerOk closes the message that the two entries differ.
    prompts.answerOk();
    form.Ok_BtClick();
    QCOMPARE(prompts.last().text, QString::fromUtf8("两次密码不符！"));
    // Cancel counts as an empty second entry.
    prompts.answerText(std::nullopt);
    prompts.answerOk();
    form.Ok_BtClick();
    QCOMPARE(prompts.last().text, QString::fromUtf8("两次密码不符！"));
    // Neither attempt stored an operator, and the form stays in first-run mode.
    QCOMPARE(hotel.count(QStringLiteral("Operator")), 0);
    QVERIFY(form.isFirstRun());
    QVERIFY(form.result() != QDialog::Accepted);
}

// Both entries and the login drop the outer blanks.
void TestLogin::firstRun_outerBlanks()
{
    HotelFixture hotel;
    ScriptedPrompts prompts;
    TLogonForm form;
    form.LoginCode_Edit->setText(QStringLiteral("boss"));
    form.SystemLogin_Pas->setText(QStringLiteral(" s3cret"));
    // " s3cret" and "s3cret  " agree once trimmed, so the first run is accepted.
    prompts.answerText(QStringLiteral("s3cret  "));
    form.Ok_BtClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(verifyPassword(QStringLiteral("s3cret"), storedPass(hotel.db(), QStringLiteral("boss"))));
    // A login typed with a leading blank is trimmed and accepted.
    QVERIFY(::checkLogin(hotel.db(), QStringLiteral("boss"), QStringLiteral(" s3cret")));
}

void TestLogin::logonForm_wrongPassword()
{
    HotelFixture hotel;
    hotel.addOperator(QStringLiteral("admin"), hashPassword(QStringLiteral("123456")), operatorRightColumns());
    ScriptedPrompts prompts;
    TLogonForm form;
    QVERIFY(!form.isFirstRun());
    form.LoginCode_Edit->setText(QStringLiteral("admin"));
    form.SystemLogin_Pas->setText(QStringLiteral("654321"));
    // One OK answers the error message the wrong password brings.
    prompts.answerOk();
    form.Ok_BtClick();
    QCOMPARE(prompts.last().title, QString::fromUtf8("提示"));
    QCOMPARE(prompts.last().text, QString::fromUtf8("错误的用户名或密码！"));
    QVERIFY(form.result() != QDialog::Accepted);
    QVERIFY(SystemSettings.Staffer.isEmpty());
}

// A new operator whose first password is not set yet is refused as any
// wrong password is, and nothing is written.
void TestLogin::logonForm_withoutPassword()
{
    HotelFixture hotel;
    hotel.addOperator(QStringLiteral("admin"), hashPassword(QStringLiteral("123456")), operatorRightColumns());
    addOperatorWithoutPassword(hotel.db(), QStringLiteral("zs"), false);
    ScriptedPrompts prompts;
    TLogonForm form;
    form.LoginCode_Edit->setText(QStringLiteral("zs"));
    prompts.answerOk();
    // The click goes through the button itself rather than calling Ok_BtClick directly.
    QTest::mouseClick(form.Ok_Bt, Qt::LeftButton);
    // Exactly one message: the same wrong name or password text as for any wrong password.
    QCOMPARE(prompts.texts(), QStringList { QString::fromUtf8("错误的用户名或密码！") });
    QVERIFY(form.result() != QDialog::Accepted);
    QVERIFY(SystemSettings.Staffer.isEmpty());
    // Both columns are still null after the refused attempt.
    QCOMPARE(passAndBranch(hotel.db(), QStringLiteral("zs")), QStringList({ "<null>", "<null>" }));
}

void TestLogin::logonForm_nameInOtherCase()
{
    HotelFixture hotel;
    hotel.addOperator(QStringLiteral("admin"), hashPassword(QStringLiteral("123456")), { QStringLiteral("CheckIn") });
    ScriptedPrompts prompts;
    TLogonForm form;
    form.LoginCode_Edit->setText(QStringLiteral("ADMIN"));
    form.SystemLogin_Pas->setText(QStringLiteral("123456"));
    form.Ok_BtClick();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(SystemSettings.Staffer, QStringLiteral("ADMIN")); // kept as typed
    QCOMPARE(SystemSettings.StafferName, QStringLiteral("Name of admin"));
    // A successful login asks nothing.
    QVERIFY(prompts.asked.isEmpty());
}

// Without a database the window still opens: each attempt shows the error
// and nothing is written.
void TestLogin::logonForm_withoutDatabase()
{
    TestEnv env;
    Tdm dataModule;
    ScriptedPrompts prompts;
    prompts.setAnswerAll(true);
    TLogonForm form;
    // Opening the form without a database shows one critical message titled with the application
    // title.
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.last().title, QString::fromUtf8(ApplicationTitle));
    QCOMPARE(prompts.last().icon, QMessageBox::Critical);
    form.LoginCode_Edit->setText(QStringLiteral("admin"));
    form.SystemLogin_Pas->setText(QStringLiteral("123456"));
    QTest::mouseClick(form.Ok_Bt, Qt::LeftButton);
    QTest::mouseClick(form.Ok_Bt, Qt::LeftButton);
    // Each of the two clicks adds one message, three in all, and none logs in.
    QCOMPARE(prompts.asked.size(), 3);
    QVERIFY(form.result() != QDialog::Accepted);
    // No lock.db is created in the program's db folder.
    QVERIFY(!QFile::exists(env.programFile(QStringLiteral("db/lock.db"))));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
