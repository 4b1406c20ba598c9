/*
 * Tests changing an operator's password at two levels: the PasswordChange object called directly,
 * and TChangePassword_Form driven by key and mouse clicks. Every case first calls openHotel, which
 * builds a fresh fixture with an admin and a qiantai operator and a ScriptedPrompts that records
 * each message box's text, title and icon. The current password must pass checkCurrent before
 * change stores anything. When the stored value no longer equals the one checked, change reports
 * CurrentChanged, and the form goes back to its first stage. cleanup drops the prompts and the
 * hotel after each case.
 */
#include "setup/password/ChangePassword_Form.h"
#include "setup/password/PasswordChange.h"
#include "store/Connection.h"
#include "store/DataModule.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/CharacterLimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// Turns the UTF-8 literals of the window's Chinese texts into QString, so they compare equal to
// what the form shows.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestChangePassword : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HotelFixture> m_hotel;
    std::unique_ptr<ScriptedPrompts> m_prompts;

    // A hotel whose operator qiantai (logged in as typed in another case)
    // has the given stored password.
    bool openHotel(bool postgres, const QString &storedPass)
    {
        // Prompts are dropped before the hotel, in the same order as cleanup, so that a second
        // call starts from nothing.
        m_prompts.reset();
        m_hotel.reset();
        m_hotel = std::make_unique<HotelFixture>(postgres);
        if (!m_hotel->isOpen())
            return false;
        // The admin's password is hashed. changeRules verifies it at the end to show that changes
        // to qiantai never touch another row.
        m_hotel->addOperator(QStringLiteral("admin"), hashPassword(QStringLiteral("123456")), operatorRightColumns());
        // storedPass is written exactly as given. Callers pass either a hashPassword result or
        // plain text, to stand for older plain passwords.
        m_hotel->addOperator(QStringLiteral("qiantai"), storedPass, { QStringLiteral("CheckIn") });
        // The staffer differs in case from the stored login. Cases that build PasswordChange from
        // SystemSettings.Staffer pass only if the operator is still found.
        SystemSettings.Staffer = QStringLiteral("QianTai");
        m_prompts = std::make_unique<ScriptedPrompts>();
        return true;
    }

    QString storedPass(const QString &login = QStringLiteral("qiantai")) const
    {
        return findOperator(m_hotel->db(), login)->pass;
    }

    void setStoredPass(const QString &pass)
    {
        Sql::exec(m_hotel->db(), QStringLiteral("UPDATE Operator SET Pass = ? WHERE Staffer = 'qiantai'"), { pass });
    }

    // Waits until the window is exposed, so that focus checks and simulated keys reach it.
    std::unique_ptr<TChangePassword_Form> openForm()
    {
        auto form = std::make_unique<TChangePassword_Form>();
        form->show();
        (void)QTest::qWaitForWindowExposed(form.get());
        return form;
    }

    // Clears first, because keyClicks appends to whatever the edit already holds, for example
    // after a wrong try.
    void typeAndConfirm(TChangePassword_Form *form, QLineEdit *edit, const QString &text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);
    }

    void toSecondStage(TChangePassword_Form *form, const QString &current)
    {
        typeAndConfirm(form, form->OldPassword_Edit, current);
        QVERIFY(!form->isFirstStage());
    }

private Q_SLOTS:
    // Runs after every case, so no fixture or prompt recorder outlives its case.
    void cleanup()
    {
        m_prompts.reset();
        m_hotel.reset();
    }

    // The current password: outer blanks are dropped first, and the text as
    // typed is tried when that fails; hashes and legacy plain ones alike.
    void currentPassword_data()
    {
        QTest::addColumn<QString>("stored");
        // hashed decides whether openHotel stores hashPassword(stored) or the stored text as
        // plain.
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("hash exact") << "abc" << true << "abc" << true;
        // Trimming "abc " to "abc" makes the hash match.
        QTest::newRow("hash trailing blank") << "abc" << true << "abc " << true;
        QTest::newRow("hash leading blank") << "abc" << true << " abc" << true;
        QTest::newRow("hash other case") << "abc" << true << "ABC" << false;
        QTest::newRow("hash prefix") << "abc" << true << "ab" << false;
        QTest::newRow("plain trailing blank") << "abc" << false << "abc " << true;
        // Trimmed, " x " becomes "x" and fails against the plain " x ". The text as typed is tried
        // next and matches.
        QTest::newRow("plain kept blank") << " x " << false << " x " << true;
        QTest::newRow("plain wrong") << "abc" << false << "abd" << false;
        QTest::newRow("quote") << "8'01" << true << "8'01" << true;
        QTest::newRow("hash empty") << "" << true << "" << true;
        QTest::newRow("hash empty typed") << "abc" << true << "" << false;
        // A hash made with a trailing blank fails for the trimmed "abc", then matches on the
        // second try as typed.
        QTest::newRow("old hash with a blank") << "abc " << true << "abc " << true;
    }
    void currentPassword()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hashed);
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QVERIFY(openHotel(false, hashed ? hashPassword(stored) : stored));
        PasswordChange change(m_hotel->db(), SystemSettings.Staffer);
        QCOMPARE(change.checkCurrent(typed), matches);
        // isChecked follows the outcome of the last checkCurrent.
        QCOMPARE(change.isChecked(), matches);
    }

    // An operator without any password, or no such operator, has nothing to check.
    void nothingToCheck()
    {
        QVERIFY(openHotel(false, QStringLiteral("x")));
        // A NULL password, like an unknown login on the next line, gives nothing to check, so even
        // an empty text is refused.
        Sql::exec(m_hotel->db(), QStringLiteral("UPDATE Operator SET Pass = NULL WHERE Staffer = 'qiantai'"));
        QVERIFY(!PasswordChange(m_hotel->db(), QStringLiteral("qiantai")).checkCurrent(QString()));
        QVERIFY(!PasswordChange(m_hotel->db(), QStringLiteral("nobody")).checkCurrent(QString()));
        Sql::exec(m_hotel->db(), QStringLiteral("UPDATE Operator SET Pass = '' WHERE Staffer = 'qiantai'"));
        // An empty stored password also counts as none: " " is refused, although trimmed it would
        // be empty too.
        QVERIFY(!PasswordChange(m_hotel->db(), QStringLiteral("qiantai")).checkCurrent(QStringLiteral(" ")));
    }

    // The new password is written hashed over the very password checked; a
    // change made elsewhere in between is not overwritten.
    void changeRules_data() { addDialectRows(); }
    void changeRules()
    {
        QFETCH(bool, postgres);
        if (!openHotel(postgres, QStringLiteral("123456")))
            QSKIP("no PostgreSQL server configured");
        PasswordChange change(m_hotel->db(), SystemSettings.Staffer);
        // No checkCurrent has succeeded yet on this object, so the change is refused as
        // CurrentChanged.
        QCOMPARE(change.change(QStringLiteral("a"), QStringLiteral("a")), PasswordChange::Result::CurrentChanged);
        QVERIFY(change.checkCurrent(QStringLiteral("123456")));
        // Differing new passwords leave the plain "123456" stored untouched.
        QCOMPARE(change.change(QStringLiteral("new1"), QStringLiteral("new2")), PasswordChange::Result::Mismatch);
        QCOMPARE(storedPass(), QStringLiteral("123456"));
        // " n'1 " and "n'1" are equal once trimmed, so the change goes through. The stored
        // argon2id hash is of "n'1", quote included.
        QCOMPARE(change.change(QStringLiteral(" n'1 "), QStringLiteral("n'1")), PasswordChange::Result::Changed);
        const QString hash = storedPass();
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(verifyPassword(QStringLiteral("n'1"), hash));

        // Checks the new password, so the following change has a freshly checked current value to
        // compare against.
        QVERIFY(change.checkCurrent(QStringLiteral("n'1")));
        {
            const QSqlDatabase db = m_hotel->db();
            // Opens a second named connection with the same parameters, standing for another desk
            // that changes the password behind this object's back.
            QSqlDatabase other = QSqlDatabase::addDatabase(db.driverName(), QStringLiteral("other-desk"));
            other.setHostName(db.hostName());
            other.setPort(db.port());
            other.setDatabaseName(db.databaseName());
            other.setUserName(db.userName());
            other.setPassword(db.password());
            QVERIFY(other.open());
            configureConnection(other);
            Sql::exec(other, QStringLiteral("UPDATE Operator SET Pass = ? WHERE Staffer = 'qiantai'"),
                { hashPassword(QStringLiteral("theirs")) });
            other.close();
        }
        // The connection is removed only after the block, once the QSqlDatabase copy inside it has
        // gone out of scope.
        QSqlDatabase::removeDatabase(QStringLiteral("other-desk"));
        // The stored hash is now "theirs", not the value checked, so nothing is written and the
        // checked state is cleared.
        QCOMPARE(change.change(QStringLiteral("mine"), QStringLiteral("mine")), PasswordChange::Result::CurrentChanged);
        QVERIFY(!change.isChecked());
        QVERIFY(verifyPassword(QStringLiteral("theirs"), storedPass()));
        // The admin's row was never touched.
        QVERIFY(verifyPassword(QStringLiteral("123456"), storedPass(QStringLiteral("admin"))));
    }

    // A wrong current password may be tried again without limit; the right
    // one shows the second stage.
    void firstStage()
    {
        QVERIFY(openHotel(false, hashPassword(QStringLiteral("123456"))));
        auto form = openForm();
        QCOMPARE(form->windowTitle(), u8("修改口令"));
        QVERIFY(form->isFirstStage());
        QVERIFY(form->NewPassword_Edit->isHidden() && form->RepeatNewPassword_Edit->isHidden());
        QCOMPARE(QApplication::focusWidget(), form->OldPassword_Edit);

        // Each wrong try raises one critical prompt that is answered Ok, and the form stays in its
        // first stage, three times over.
        for (int i = 0; i < 3; ++i) {
            m_prompts->answerOk();
            typeAndConfirm(form.get(), form->OldPassword_Edit, QStringLiteral("wrong"));
        }
        QCOMPARE(m_prompts->asked.size(), 3);
        QCOMPARE(m_prompts->last().text, u8("旧密码不符！"));
        QCOMPARE(m_prompts->last().title, u8("提示"));
        QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
        QVERIFY(form->isFirstStage());

        // The trailing blank is dropped, so "123456 " opens the second stage.
        toSecondStage(form.get(), QStringLiteral("123456 "));
        QVERIFY(form->Label1->isHidden() && form->OldPassword_Edit->isHidden());
        QVERIFY(!form->Label2->isHidden() && !form->NewPassword_Edit->isHidden());
        QVERIFY(!form->Label3->isHidden() && !form->RepeatNewPassword_Edit->isHidden());
        QCOMPARE(QApplication::focusWidget(), form->NewPassword_Edit);
    }

    // A current password of any length is taken; new passwords longer than
    // eight characters cannot be typed. All echo '*'.
    void lengthLimits()
    {
        // The plain nine-character password is longer than the new-password limit. It shows that
        // the current-password edit takes it whole.
        QVERIFY(openHotel(false, QStringLiteral("123456789")));
        auto form = openForm();
        QTest::keyClicks(form->OldPassword_Edit, QStringLiteral("123456789"));
        QCOMPARE(form->OldPassword_Edit->text(), QStringLiteral("123456789"));
        QCOMPARE(form->OldPassword_Edit->displayText(), QStringLiteral("*********"));
        QCOMPARE(characterLimit(form->NewPassword_Edit), 8);
        QCOMPARE(characterLimit(form->RepeatNewPassword_Edit), 8);
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);
        QVERIFY(!form->isFirstStage());
        QTest::keyClicks(form->NewPassword_Edit, QStringLiteral("123456789"));
        // The ninth keystroke is dropped by the eight-character limit.
        QCOMPARE(form->NewPassword_Edit->text(), QStringLiteral("12345678"));
    }

    // Differing new passwords change nothing; equal ones are stored and the
    // window closes; the new password then verifies.
    void secondStage_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeated");
        // stored is the text that must verify against the new hash afterwards.
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "n3w"
                               << "n3w"
                               << "n3w";
        // The two entries differ only in outer blanks. Both trim to "n3w", so they count as equal.
        QTest::newRow("blanks around") << " n3w"
                                       << "n3w  "
                                       << "n3w";
        // An empty pair is accepted, and a hash of the empty text is stored.
        QTest::newRow("empty pair") << ""
                                    << ""
                                    << "";
        QTest::newRow("quote") << "a'b"
                               << "a'b"
                               << "a'b";
    }
    void secondStage()
    {
        QFETCH(QString, newPassword);
        QFETCH(QString, repeated);
        QFETCH(QString, stored);
        QVERIFY(openHotel(false, QStringLiteral("123456")));
        auto form = openForm();
        toSecondStage(form.get(), QStringLiteral("123456"));

        // "other" and "othe" differ, so this click must only complain while the plain password
        // stays as it was.
        QTest::keyClicks(form->NewPassword_Edit, QStringLiteral("other"));
        QTest::keyClicks(form->RepeatNewPassword_Edit, QStringLiteral("othe"));
        m_prompts->answerOk();
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->last().text, u8("两次新密码不符！"));
        QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
        QVERIFY(!form->isFirstStage());
        QCOMPARE(storedPass(), QStringLiteral("123456"));

        // Both edits are cleared, because the keyClicks below would otherwise append to the
        // mismatched texts.
        form->NewPassword_Edit->clear();
        form->RepeatNewPassword_Edit->clear();
        QTest::keyClicks(form->NewPassword_Edit, newPassword);
        QTest::keyClicks(form->RepeatNewPassword_Edit, repeated);
        m_prompts->answerOk();
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);
        QCOMPARE(m_prompts->last().text, u8("密码修改成功!"));
        QCOMPARE(m_prompts->last().title, u8("提示"));
        QCOMPARE(m_prompts->last().icon, QMessageBox::Information);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QVERIFY(!form->isVisible());
        const QString hash = storedPass();
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(verifyPassword(stored, hash));
        // The old password no longer verifies against the new hash.
        QVERIFY(!verifyPassword(QStringLiteral("123456"), hash));
    }

    // Closing in the second stage leaves the password as it was.
    void closeInSecondStage()
    {
        QVERIFY(openHotel(false, QStringLiteral("123456")));
        auto form = openForm();
        toSecondStage(form.get(), QStringLiteral("123456"));
        QTest::keyClicks(form->NewPassword_Edit, QStringLiteral("n3w"));
        QTest::keyClicks(form->RepeatNewPassword_Edit, QStringLiteral("n3w"));
        // Escape rejects the dialog with no prompt, so the typed pair is never stored.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QVERIFY(!form->isVisible());
        QCOMPARE(storedPass(), QStringLiteral("123456"));
        QVERIFY(m_prompts->asked.isEmpty());
    }

    // Changed at another desk between the stages: no success claimed, the
    // window asks for the current password again with empty edits.
    void changedElsewhere()
    {
        QVERIFY(openHotel(false, QStringLiteral("123456")));
        auto form = openForm();
        toSecondStage(form.get(), QStringLiteral("123456"));
        const QString theirs = hashPassword(QStringLiteral("theirs"));
        // Replaces the stored password between the stages, as another desk would.
        setStoredPass(theirs);
        QTest::keyClicks(form->NewPassword_Edit, QStringLiteral("mine"));
        QTest::keyClicks(form->RepeatNewPassword_Edit, QStringLiteral("mine"));
        m_prompts->answerOk();
        QTest::mouseClick(form->Ok_Bt, Qt::LeftButton);
        // Exactly one prompt appears, the wrong-old-password text; no success message comes before
        // or after it.
        QCOMPARE(m_prompts->texts(), QStringList { u8("旧密码不符！") });
        QCOMPARE(m_prompts->last().title, u8("提示"));
        QCOMPARE(m_prompts->last().icon, QMessageBox::Critical);
        QVERIFY(form->isVisible());
        QVERIFY(form->isFirstStage());
        QVERIFY(form->OldPassword_Edit->text().isEmpty());
        QVERIFY(form->NewPassword_Edit->text().isEmpty() && form->RepeatNewPassword_Edit->text().isEmpty());
        QCOMPARE(storedPass(), theirs);

        // The form now accepts the other desk's password, so it compares against the stored value
        // as it is now.
        toSecondStage(form.get(), QStringLiteral("theirs"));
    }
};

QTEST_MAIN(TestChangePassword)
#include "tst_changepassword.moc"
