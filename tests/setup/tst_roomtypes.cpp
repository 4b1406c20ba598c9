/*
 * Tests the room-type setup. RoomTypes::sizeValue and pieceValue turn bed-count and price text
 * into values and throw ConversionError with a message on bad input. TRoomType_Form drives the
 * add, edit, save and delete flow over the RoomType table. Each test starts from a fresh default
 * HotelFixture and a ScriptedPrompts that records message boxes. The price-limit test swaps the
 * fixture for each dialect. Button states are compared as four flags in the order Add, Save, Edit,
 * Delete.
 */
#include "setup/roomtypes/RoomType_Form.h"
#include "setup/roomtypes/RoomTypeSetup.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/TarvaneApplication.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

class TestRoomTypes : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HotelFixture> m_hotel;
    std::unique_ptr<ScriptedPrompts> m_prompts;

    std::unique_ptr<TRoomType_Form> makeForm()
    {
        auto form = std::make_unique<TRoomType_Form>();
        form->show();
        return form;
    }

    // Taking QVariant arguments lets a test pass NULL for the bed count or the price.
    void addType(const QString &title, const QVariant &size, const QVariant &piece)
    {
        Sql::exec(m_hotel->db(), QStringLiteral("INSERT INTO RoomType (Title, Size, Piece) VALUES (?, ?, ?)"),
            { title, size, piece });
    }

    // Title, beds and price of every type in table order, NULL shown as "-".
    QStringList types() const
    {
        // ORDER BY ID lists types in insertion order. A stored double such as 188.0 reads back as
        // "188".
        QSqlQuery query
            = Sql::exec(m_hotel->db(), QStringLiteral("SELECT Title, Size, Piece FROM RoomType ORDER BY ID"));
        QStringList rows;
        // The lambda captures query by reference, so it reads the current row.
        const auto text
            = [&](int i) { return query.value(i).isNull() ? QStringLiteral("-") : query.value(i).toString(); };
        while (query.next())
            rows << text(0) + QLatin1Char('/') + text(1) + QLatin1Char('/') + text(2);
        return rows;
    }

    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    static QList<bool> buttons(TRoomType_Form *form)
    {
        return { form->Add_Bt->isEnabled(), form->Save_Bt->isEnabled(), form->Edit_Bt->isEnabled(),
            form->Delete_Bt->isEnabled() };
    }

    // Clicks the centre of the Title cell through the viewport, so the form's cell-click handling
    // runs as it would for a real click.
    static void clickGrid(TRoomType_Form *form, int row)
    {
        QTableView *grid = form->RoomType_DBGrid;
        auto *model = static_cast<QSqlTableModel *>(grid->model());
        const QModelIndex cell = model->index(row, model->fieldIndex(QStringLiteral("Title")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    }

private Q_SLOTS:
    void init()
    {
        // No dialect argument is given here, so each test uses the fixture's default database.
        m_hotel = std::make_unique<HotelFixture>();
        QVERIFY(m_hotel->isOpen());
        m_prompts = std::make_unique<ScriptedPrompts>();
    }
    void cleanup()
    {
        m_prompts.reset();
        m_hotel.reset();
    }

    void numbersAreReadInTheCLocale()
    {
        QCOMPARE(RoomTypes::sizeValue(QStringLiteral("2")), QVariant(2));
        // An empty bed count becomes a null QVariant, not zero.
        QVERIFY(RoomTypes::sizeValue(QString()).isNull());
        QCOMPARE(RoomTypes::pieceValue(QStringLiteral("188.5")).toDouble(), 188.5);
        // Returns the ConversionError text, or an empty string when the read does not throw.
        const auto refusal = [](auto &&read, const QString &text) {
            try {
                read(text);
            } catch (const ConversionError &error) {
                return error.text();
            }
            return QString();
        };
        QCOMPARE(refusal(RoomTypes::sizeValue, QStringLiteral("2.5")), QStringLiteral("“2.5”不是有效的整数"));
        QCOMPARE(refusal(RoomTypes::sizeValue, QStringLiteral("a'b")), QStringLiteral("“a'b”不是有效的整数"));
        // A comma is refused both as a decimal mark and as a group separator, so only C-locale
        // numbers pass.
        QCOMPARE(refusal(RoomTypes::pieceValue, QStringLiteral("1,5")), QStringLiteral("“1,5”不是有效的数值"));
        QCOMPARE(refusal(RoomTypes::pieceValue, QStringLiteral("1,500")), QStringLiteral("“1,500”不是有效的数值"));
    }

    // No price and no bed count outside what a room type can have, on either database.
    void numbersOutsideTheirRangeAreRefused_data()
    {
        QTest::addColumn<bool>("isPrice");
        QTest::addColumn<QString>("text");
        // NaN and infinities in either case, the out-of-range 1e400, negatives, 100000000 and
        // 99999999.995 are all refused. The last is above the 99999999.99 that
        // priceLimitsThroughTheWindow stores.
        for (const char *price : { "NaN", "nan", "INF", "-inf", "1e400", "-0.01", "100000000", "99999999.995" })
            QTest::newRow(price) << true << QString::fromLatin1(price);
        QTest::newRow("beds -1") << false << "-1";
    }
    void numbersOutsideTheirRangeAreRefused()
    {
        QFETCH(bool, isPrice);
        QFETCH(QString, text);
        try {
            isPrice ? RoomTypes::pieceValue(text) : RoomTypes::sizeValue(text);
            // Reached only when the read does not throw.
            QFAIL("accepted");
        } catch (const ConversionError &error) {
            const char *message = isPrice ? "“%1”不是有效的数值" : "“%1”不是有效的整数";
            QCOMPARE(error.text(), QString::fromUtf8(message).arg(text));
        }
    }

    void priceLimitsThroughTheWindow_data() { addDialectRows(); }
    void priceLimitsThroughTheWindow()
    {
        QFETCH(bool, postgres);
        // The old fixture is released before the new one is opened.
        m_hotel.reset();
        m_hotel = std::make_unique<HotelFixture>(postgres);
        // A fixture that fails to open is taken as an unavailable server, and the test is skipped.
        if (!m_hotel->isOpen())
            QSKIP("no PostgreSQL server configured");
        auto form = makeForm();
        click(form->Add_Bt);
        form->RoomType_Edit->setText(u8("套房"));
        form->MaxCounts_Edit->setText(QStringLiteral("0"));
        // Each refused price adds one prompt and stores nothing. A bed count of 0 is accepted.
        for (const char *refused : { "NaN", "INF", "100000000" }) {
            form->Price_Edit->setText(QString::fromLatin1(refused));
            m_prompts->answerOk();
            click(form->Save_Bt);
            QCOMPARE(m_prompts->texts().last(), QStringLiteral("“%1”不是有效的数值").arg(QLatin1String(refused)));
            QVERIFY(types().isEmpty());
        }
        form->Price_Edit->setText(QStringLiteral("99999999.99"));
        click(form->Save_Bt);
        // Three prompts means the accepted save added none.
        QCOMPARE(m_prompts->texts().size(), 3);
        QSqlQuery stored = Sql::exec(m_hotel->db(), QStringLiteral("SELECT Size, Piece FROM RoomType"));
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toInt(), 0);
        QCOMPARE(stored.value(1).toDouble(), 99999999.99);
    }

    void addsATypeWithTitleOnly()
    {
        auto form = makeForm();
        QCOMPARE(form->windowTitle(), u8("客房类型"));
        // On opening, Add and Delete are on and the fields are locked. After Add, every button is
        // off until a title is typed.
        QCOMPARE(buttons(form.get()), QList<bool>({ true, false, false, true }));
        QVERIFY(!form->RoomType_Edit->isEnabled());

        click(form->Add_Bt);
        QCOMPARE(buttons(form.get()), QList<bool>({ false, false, false, false }));
        QVERIFY(form->RoomType_Edit->isEnabled() && form->MaxCounts_Edit->isEnabled() && form->Price_Edit->isEnabled());
        QTest::keyClicks(form->RoomType_Edit, QStringLiteral("a'b"));
        QVERIFY(form->Save_Bt->isEnabled());
        click(form->Save_Bt);

        QVERIFY(m_prompts->asked.isEmpty());
        // A type saved with only a title stores NULL for beds and price. The fields are then
        // cleared and locked, and only Add is offered.
        QCOMPARE(types(), QStringList { QStringLiteral("a'b/-/-") });
        QCOMPARE(buttons(form.get()), QList<bool>({ true, false, false, false }));
        QVERIFY(form->RoomType_Edit->text().isEmpty());
        QVERIFY(!form->RoomType_Edit->isEnabled());
        QCOMPARE(form->RoomType_DBGrid->model()->rowCount(), 1);
    }

    void editsOnlyTheCurrentRow()
    {
        addType(u8("标准间"), 2, 188.0);
        addType(u8("套房"), 1, 388.0);
        auto form = makeForm();
        // Edit is offered only after a grid row is clicked. It loads that row into the fields, and
        // price 388.0 is shown as "388".
        clickGrid(form.get(), 1);
        QCOMPARE(buttons(form.get()), QList<bool>({ true, false, true, true }));
        click(form->Edit_Bt);
        QCOMPARE(form->RoomType_Edit->text(), u8("套房"));
        QCOMPARE(form->MaxCounts_Edit->text(), QStringLiteral("1"));
        QCOMPARE(form->Price_Edit->text(), QStringLiteral("388"));
        QCOMPARE(form->mode(), TRoomType_Form::Mode::Editing);
        form->Price_Edit->setText(QStringLiteral("400.5"));
        click(form->Save_Bt);
        // Only the current row changes, and the grid model shows the new price without reopening.
        QCOMPARE(types(), QStringList({ u8("标准间/2/188"), u8("套房/1/400.5") }));
        auto *model = static_cast<QSqlTableModel *>(form->RoomType_DBGrid->model());
        QCOMPARE(model->index(1, model->fieldIndex(QStringLiteral("Piece"))).data().toDouble(), 400.5);
    }

    void deleteRightAfterOpeningTakesTheFirstType()
    {
        addType(u8("标准间"), 2, 188.0);
        addType(u8("套房"), 1, 388.0);
        auto form = makeForm();
        // With no row clicked, Delete removes the first type, without a confirmation prompt.
        click(form->Delete_Bt);
        QVERIFY(m_prompts->asked.isEmpty());
        QCOMPARE(types(), QStringList { u8("套房/1/388") });
        click(form->Delete_Bt);
        QVERIFY(types().isEmpty());

        // No rows: nothing to delete, nothing to edit.
        click(form->Delete_Bt);
        QVERIFY(m_prompts->asked.isEmpty());
        form->RoomType_DBGridCellClick();
        QVERIFY(!form->Edit_Bt->isEnabled());
    }

    void refusedValuesKeepTheEdits_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("beds");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("boxTitle");
        // Conversion errors carry ApplicationTitle as the box title, while a missing title gives a
        // box with an empty title.
        QTest::newRow("bad beds") << u8("标准间") << "2x"
                                  << ""
                                  << "“2x”不是有效的整数" << QMessageBox::Critical << ApplicationTitle;
        QTest::newRow("bad price") << u8("标准间") << "2"
                                   << "8'01"
                                   << "“8'01”不是有效的数值" << QMessageBox::Critical << ApplicationTitle;
        QTest::newRow("no title") << ""
                                  << "2"
                                  << "100" << u8("请输入房号！") << QMessageBox::Critical << "";
    }
    void refusedValuesKeepTheEdits()
    {
        QFETCH(QString, title);
        QFETCH(QString, beds);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, boxTitle);
        auto form = makeForm();
        click(form->Add_Bt);
        form->RoomType_Edit->setText(title);
        form->MaxCounts_Edit->setText(beds);
        form->Price_Edit->setText(price);
        m_prompts->answerOk();
        if (title.isEmpty())
            form->Save_BtClick(); // the button is off without a title
        else
            click(form->Save_Bt);
        // After one refusal the typed values stay and the fields stay enabled, so the same window
        // can be corrected and saved.
        QCOMPARE(m_prompts->texts(), QStringList { message });
        QCOMPARE(m_prompts->last().icon, icon);
        QCOMPARE(m_prompts->last().title, boxTitle);
        QVERIFY(types().isEmpty());
        QCOMPARE(form->RoomType_Edit->text(), title);
        QCOMPARE(form->MaxCounts_Edit->text(), beds);
        QCOMPARE(form->Price_Edit->text(), price);
        QVERIFY(form->RoomType_Edit->isEnabled());

        // Put right, the same window stores one row.
        form->RoomType_Edit->setText(u8("标准间"));
        form->MaxCounts_Edit->setText(QStringLiteral("2"));
        form->Price_Edit->setText(QStringLiteral("188"));
        click(form->Save_Bt);
        QCOMPARE(types(), QStringList { u8("标准间/2/188") });
    }

    void closingAbandonsThePendingRow()
    {
        addType(u8("标准间"), 2, 188.0);
        {
            auto form = makeForm();
            click(form->Add_Bt);
            m_prompts->answerOk();
            // A save with no title is refused and leaves RoomType_Ds in Insert state.
            form->Save_BtClick();
            QCOMPARE(dm().RoomType_Ds()->state(), DataSource::Insert);
            form->reject();
        }
        // After reject and destruction, RoomType_Ds is back in Browse, and only the earlier row
        // exists in both the model and the table.
        QCOMPARE(dm().RoomType_Ds()->state(), DataSource::Browse);
        QCOMPARE(dm().RoomType_ado()->rowCount(), 1);
        QCOMPARE(types(), QStringList { u8("标准间/2/188") });
    }
};

QTEST_MAIN(TestRoomTypes)
#include "tst_roomtypes.moc"
