// The encoder simulator's panel: it shows what lies on the encoder, hands the
// card to the doors of the hotel's rooms, and is not offered for a library
// without the simulator's controls.
#include "cards/training/Simulator_Form.h"
#include "lock/CardOperations.h"
#include "lock/Encoder.h"
#include "lock/Identifiers.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/LockTestSupport.h"
#include "tests/kit/ScriptedPrompts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// A card as the desk program writes it, valid from an hour ago until tomorrow.
TCardData card(int16_t type, int16_t building, int16_t floor, int16_t room, int16_t district = 0)
{
    // Only the first slot of each per-card array is filled; card number word 7 and Override 1 are
    // fixed, so a caller that needs Override 0 changes it afterwards.
    TCardData c;
    c.CardNo[0] = 7;
    c.Building = building;
    c.Floor[0] = floor;
    c.Room[0] = room;
    c.District[0] = district;
    c.CardType[0] = type;
    c.Override = 1;
    // The times come from QDateTime::currentDateTime, so the card is valid at whatever moment the
    // test runs.
    const QDateTime now = QDateTime::currentDateTime();
    DateTimeToCardTime(now.addSecs(-3600), c.StartTime);
    DateTimeToCardTime(now.addDays(1), c.EndTime);
    return c;
}

// Gives an empty string for a cell without an item, so a missing cell fails the comparison instead
// of dereferencing null.
QString cell(QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestSimulatorPanel : public QObject {
    Q_OBJECT

private:
    // Both are rebuilt for every test in init; cleanup releases the prompts before the fixture,
    // the reverse of their creation.
    std::unique_ptr<HotelFixture> m_fx;
    std::unique_ptr<ScriptedPrompts> m_prompts;

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<HotelFixture>();
        QVERIFY(m_fx->isOpen());
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_fx->addRoom(QStringLiteral("1101"), 1, 11, 1);
        m_fx->addRoom(QStringLiteral("1102"), 1, 11, 2);
        // addRoom sets no district, so this update gives 2101 district 3, which the door list
        // shows and the district card check below needs.
        m_fx->addRoom(QStringLiteral("2101"), 2, 1, 1);
        Sql::exec(m_fx->db(), QStringLiteral("UPDATE RoomInfo SET District = 3 WHERE RoomStr = '2101'"));
    }
    void cleanup()
    {
        m_prompts.reset();
        m_fx.reset();
    }

    void showsTheEncoderAndItsCard()
    {
        Simulator sim(m_fx->env(), EncoderFiles::LibraryOnly);
        TSimulator_Form form;
        QCOMPARE(form.CardType_Value->text(), QString::fromUtf8("无卡"));
        QCOMPARE(form.Password_Value->text(), QStringLiteral("12345678"));
        QVERIFY(form.Connected_CB->isChecked());

        // The panel's button changes the simulator and refreshes the labels at once.
        form.PutBlank_Bt->click();
        QCOMPARE(sim.cardType(), int(BlankCardType));
        QCOMPARE(form.CardType_Value->text(), QString::fromUtf8("空白卡"));

        TCardData guest = card(GuestCardType, 1, 11, 2);
        guest.Override = 0;
        // A card put straight into the simulator bypasses the form, so refreshEncoder must run
        // before the labels show it.
        sim.PutCard(guest.words());
        form.refreshEncoder();
        QCOMPARE(form.CardType_Value->text(), QString::fromUtf8("客人卡 (4)"));
        // The room label is the card's room number 2 followed by the room string found for
        // building 1, floor 11, room 2; an Override word of 0 is shown as 是.
        QCOMPARE(form.Room_Value->text(), QStringLiteral("2 (1102)"));
        QCOMPARE(form.CardNo_Value->text(), CardNoText(guest.CardNo));
        QCOMPARE(form.Override_Value->text(), QString::fromUtf8("是"));

        // The card windows see the panel's change at their next encoder call.
        form.Connected_CB->click();
        TCardData read;
        QCOMPARE(Encoder::ReadCard(read), Encoder::NoEncoder);
        // The checkbox toggles, so this second click reconnects the encoder before the card is
        // taken.
        form.Connected_CB->click();
        form.TakeCard_Bt->click();
        QCOMPARE(Encoder::ReadCard(read), Encoder::NoCard);
        QCOMPARE(form.CardType_Value->text(), QString::fromUtf8("无卡"));
    }

    // The door list is the hotel's rooms; a lock answers at once and lists what it saw.
    void doorsAnswerTheCard()
    {
        Simulator sim(m_fx->env(), EncoderFiles::LibraryOnly);
        TSimulator_Form form;
        // One row per room added in init; column 4 of the 2101 row holds the district from the
        // update.
        QCOMPARE(form.Doors_Grid->rowCount(), 3);
        QCOMPARE(cell(form.Doors_Grid, 2, 0), QStringLiteral("2101"));
        QCOMPARE(cell(form.Doors_Grid, 2, 4), QStringLiteral("3"));

        // With no door chosen, presenting only asks for a door.
        form.Present_Bt->click();
        QCOMPARE(form.Answer_Label->text(), QString::fromUtf8("请选择门锁！"));

        sim.PutCard(card(GuestCardType, 1, 11, 1).words());
        QVERIFY(form.chooseDoor(QStringLiteral("1102")));
        form.Present_Bt->click();
        // A card for 1101 shown to 1102 is refused, and the reason lands in column 3 of the events
        // grid.
        QCOMPARE(form.Answer_Label->text(), QString::fromUtf8("1102: 拒绝：房间不符"));
        QCOMPARE(cell(form.Events_Grid, 0, 3), QString::fromUtf8("房间不符"));
        QVERIFY(form.chooseDoor(QStringLiteral("1101")));
        // Choosing another door switches the event list to that door's own, empty until the card
        // is presented there.
        QCOMPARE(form.Events_Grid->rowCount(), 0);
        form.Present_Bt->click();
        QCOMPARE(form.Answer_Label->text(), QString::fromUtf8("1101: 开门"));
        QCOMPARE(form.Events_Grid->rowCount(), 1);
        QCOMPARE(cell(form.Events_Grid, 0, 1), QString::fromUtf8("客人卡"));

        // The lock takes its district from the room.
        sim.PutCard(card(6, 0, 0, 0, 3).words());
        // The card holds no building, floor or room, only district 3, so it opens 2101 solely
        // through the district the lock takes from RoomInfo.
        QVERIFY(form.chooseDoor(QStringLiteral("2101")));
        form.Present_Bt->click();
        QCOMPARE(form.Answer_Label->text(), QString::fromUtf8("2101: 开门"));
        sim.TakeCard();
        // The chosen door survives taking the card, so the answer is still prefixed with 2101.
        form.Present_Bt->click();
        QCOMPARE(form.Answer_Label->text(), QString::fromUtf8("2101: 发卡机上无卡！"));
    }

    // A vendor's library exports the encoder calls alone: nothing of the panel works.
    void vendorLibraryHasNoControls()
    {
        const QString stub
            = QDir::cleanPath(TestEnv::binDir() + QStringLiteral("/../stubs/no-controls/libHotelLock.so"));
        // Places a library without the simulator controls in the fixture's program folder under
        // the encoder library's name; the plain encoder calls still open the port.
        QVERIFY(QFile::copy(stub, m_fx->env().programFile(QStringLiteral("libHotelLock.so"))));
        QCOMPARE(Encoder::MakeCardOpenPort(1), Encoder::Success);
        // Each control entry point reports the missing controls instead of failing: not available,
        // no encoder, Unusable.
        QVERIFY(!SimulatorControls::available());
        QVERIFY(!SimulatorControls::encoder());
        QCOMPARE(SimulatorControls::presentCard({ 1, 11, 1 }, 0), SimulatorControls::Unusable);
        TSimulator_Form form;
        // The form finds the same state when built: it says the simulated encoder cannot be used
        // and disables its card and door buttons.
        QCOMPARE(form.CardType_Value->text(), QString::fromUtf8("模拟发卡机无法使用！"));
        QVERIFY(!form.PutBlank_Bt->isEnabled());
        QVERIFY(!form.Present_Bt->isEnabled());
    }
};

QTEST_MAIN(TestSimulatorPanel)
#include "tst_simulatorpanel.moc"
