// A day at the hotel with no encoder but the simulator: the real windows,
// offscreen, from check-in to the printed door records, and at each step
// what the database, the locks and the windows show.
#include "cards/collection/ReadDataCard_Form.h"
#include "cards/doorrecords/OpenDoorRecord_Form.h"
#include "cards/specialcards/MakeCard_Form.h"
#include "cards/training/Simulator_Form.h"
#include "desk/cardchange/ModifyGuestCard_Form.h"
#include "desk/cardread/CheckCardForm.h"
#include "desk/checkin/GuestQuickIn_Form.h"
#include "desk/checkout/GuestLeave_Form.h"
#include "store/AppState.h"
#include "store/Clock.h"
#include "store/Operators.h"
#include "store/Settings.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/LockTestSupport.h"
#include "tests/kit/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Every time in the test is an offset from this one day, so the lock clocks, the desk clock and
// the printed times agree.
const QDate Day(2030, 5, 1);

// Turns a day offset and a time into a full date and time; at(2, 11) gives two days after Day at
// 11:00, which the door records later print as "3 11:00".
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(Day.addDays(day), QTime(hour, minute));
}

// Runs check(modal) once the next modal window shows.
// Runs check on the next modal window other than `under`, the one open now.
void whenModalShows(const std::function<void(QWidget *)> &check, QWidget *under = nullptr)
{
    // The timer has no parent and deletes itself once it fires. It polls every 20 ms because the
    // modal's exec() blocks the caller, and the timer keeps firing inside the modal's own event
    // loop.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check, under] {
        QWidget *modal = QApplication::activeModalWidget();
        // Skipping `under` lets a second watcher wait for a dialog opened from inside the modal
        // already showing, instead of firing at once on that modal.
        if (!modal || modal == under)
            return;
        timer->stop();
        timer->deleteLater();
        check(modal);
    });
    timer->start();
}

} // namespace

class TestHotelDay : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HotelFixture> m_fx;
    std::unique_ptr<Simulator> m_sim;
    // Holds the scripted answers for the windows' prompts; init sets it to answer every prompt
    // yes, so no confirmation blocks a click.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // The simulator panel stays shown for the whole test; present() picks doors and reads answers
    // through it.
    std::unique_ptr<TSimulator_Form> m_panel;

    // The card lying on the encoder, kept as the guest keeps it.
    TCardData takeCard() { return m_sim->card(); }

    // Presents the card to the room's door through the panel, the lock's clock at `when`.
    QString present(const TCardData &card, const QString &roomStr, const QDateTime &when)
    {
        // The card is put back onto the encoder, so the panel presents exactly the words the guest
        // kept, not whatever the last write left there.
        m_sim->PutCard(card.words());
        // A missing door comes back as a readable text, so the caller's QCOMPARE fails with a
        // message instead of a crash.
        if (!m_panel->chooseDoor(roomStr))
            return QStringLiteral("no door ") + roomStr;
        // The door is taken from the grid row that chooseDoor just selected.
        const Rooms::Door &door = m_panel->doors().at(m_panel->Doors_Grid->currentRow());
        // Only this door's lock gets the time, so expiry and loss checks are judged at `when` and
        // not at the desk Clock.
        SimulatorControls::setLockClock({ door.place.building, door.place.floor, door.place.roomNumber }, when);
        m_panel->Present_Bt->click();
        // The answer label holds "<room>: ..." text, which the test compares with the opened and
        // refused patterns.
        return m_panel->Answer_Label->text();
    }

    // One card write through a window: a blank card on the encoder, then the
    // window's button; the board's tick releases the next write.
    void blankCard()
    {
        m_sim->PutBlankCard();
        RoomsChanged = false;
    }

    // Fills the quick check-in window through its child object names. lossReport ticks the box
    // that step 3 uses to mark the new card as replacing a lost one.
    TCardData checkIn(const QString &roomStr, const QString &holder, bool lossReport = false)
    {
        blankCard();
        TGuestQuickIn_Form form;
        form.show();
        form.findChild<QLineEdit *>(QStringLiteral("se_Room1"))->setText(roomStr);
        form.findChild<QLineEdit *>(QStringLiteral("E_H_GQI"))->setText(holder);
        form.findChild<QCheckBox *>(QStringLiteral("CB_eO_GQI"))->setChecked(lossReport);
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("Confirm_Bt")), Qt::LeftButton);
        // QCOMPARE returns from the enclosing function on failure, and checkIn returns a value, so
        // the check runs inside a void lambda. A failure is still recorded, but checkIn goes on
        // and returns the card.
        [&] { QCOMPARE(form.Prompt_Label->text(), QString::fromUtf8("操作成功！")); }();
        return takeCard();
    }

    // `page` opens the card window on that page, and `suffix` completes the holder field name
    // E_H_<suffix>; for example, 2 with "Chief" gives the master card. `choose` sets any extra
    // fields before the card is encoded.
    TCardData specialCard(int page, const QString &suffix, const QString &holder,
        const std::function<void(TMakeCard_Form &)> &choose = {})
    {
        blankCard();
        TMakeCard_Form form(nullptr, page);
        form.show();
        form.findChild<QLineEdit *>(QStringLiteral("E_H_") + suffix)->setText(holder);
        if (choose)
            choose(form);
        QTest::mouseClick(form.Encode_Bt, Qt::LeftButton);
        [&] { QCOMPARE(form.Prompt_Label->text(), QString::fromUtf8("操作成功！")); }();
        return takeCard();
    }

    // Counts the room's stays whose enOverride is 0; a loss-report check-in keeps this at 1 for
    // 1102, and checkout brings 1101 to 0.
    int liveStays(const QString &roomStr) const
    {
        QSqlQuery q = Sql::exec(m_fx->db(),
            QStringLiteral("SELECT COUNT(*) FROM GuestInRecord WHERE RoomStr = ? AND enOverride = 0"), { roomStr });
        // COUNT(*) always yields one row, so the result of next() is not checked.
        q.next();
        return q.value(0).toInt();
    }

private Q_SLOTS:
    void init()
    {
        // Each test starts from a fresh fixture, with the language database copied in before the
        // simulator and the windows read it.
        m_fx = std::make_unique<HotelFixture>();
        QVERIFY(m_fx->isOpen());
        m_fx->env().copyFromBin(QStringLiteral("db/Language.db"));
        m_sim = std::make_unique<Simulator>(m_fx->env());
        m_fx->addRoom(QStringLiteral("1101"), 1, 11, 1);
        m_fx->addRoom(QStringLiteral("1102"), 1, 11, 2);
        m_fx->addRoom(QStringLiteral("1201"), 1, 12, 1);
        m_fx->addOperator(QStringLiteral("op1"), QStringLiteral("1"), operatorRightColumns());
        SystemSettings = TSystemSettings();
        SystemSettings.Staffer = QStringLiteral("op1");
        SystemSettings.StafferName = QString::fromUtf8("前台一");
        SystemSettings.LanguageID = 2052;
        SystemSettings.TranslationActive = false;
        // With DayCount 1 and leave time 12:00, a stay runs to noon of the next day; setting two
        // days in step 2 makes the date edit show Day+2.
        SystemSettings.DayCount = 1;
        SystemSettings.LeaveTime = QTime(12, 0);
        // A zero tolerance lets the lock refuse a card as soon as its end time has passed, as it
        // does for the old 1101 card at day 2, 11:00.
        SystemSettings.TimeTolerance = 0;
        RoomsChanged = false;
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_prompts->setAnswerAll(true);
        m_panel = std::make_unique<TSimulator_Form>();
        m_panel->show();
    }
    void cleanup()
    {
        // Teardown runs in the reverse order of init, so the panel goes before the simulator and
        // fixture it uses. Clock::reset keeps a later test from seeing this day's fixed time.
        m_panel.reset();
        m_prompts.reset();
        m_sim.reset();
        m_fx.reset();
        Clock::reset();
        RoomsChanged = false;
    }

    void aDayAtTheHotel()
    {
        // Anything the windows or the store throw becomes a test failure carrying its message,
        // instead of ending the test run.
        try {
            walkTheDay();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }

private:
    void walkTheDay()
    {
        // Filled with the room number through arg(); the refused texts add a reason after the
        // colon and prefix.
        const QString opened = QString::fromUtf8("%1: 开门");
        const auto refused = [](const QString &roomStr, const char *reason) -> QString {
            return roomStr + QString::fromUtf8(": 拒绝：") + QString::fromUtf8(reason);
        };

        // 1. Two guests check in; each card opens its own door only.
        Clock::set(at(0, 9));
        const TCardData first1101 = checkIn(QStringLiteral("1101"), QString::fromUtf8("张三"));
        Clock::set(at(0, 9, 10));
        const TCardData lost1102 = checkIn(QStringLiteral("1102"), QString::fromUtf8("李四"));
        QCOMPARE(liveStays(QStringLiteral("1101")), 1);
        QCOMPARE(liveStays(QStringLiteral("1102")), 1);
        QCOMPARE(present(first1101, QStringLiteral("1101"), at(0, 9, 30)), opened.arg("1101"));
        // Same card, other door: the lock compares the room on the card with its own room.
        QCOMPARE(present(first1101, QStringLiteral("1102"), at(0, 9, 30)), refused("1102", "房间不符"));
        QCOMPARE(present(lost1102, QStringLiteral("1102"), at(0, 9, 40)), opened.arg("1102"));
        QCOMPARE(present(lost1102, QStringLiteral("1101"), at(0, 9, 40)), refused("1101", "房间不符"));

        // 2. 1101 stays a day longer: the extended card opens on the new last day.
        Clock::set(at(0, 10));
        // The window's first button reads the card lying on the encoder, which fills the room
        // field checked below.
        m_sim->PutCard(first1101.words());
        RoomsChanged = false;
        {
            TModifyGuestCard_Form form;
            form.show();
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            QCOMPARE(form.se_Room1->text(), QStringLiteral("1101"));
            form.Days_Edit->setText(QStringLiteral("2"));
            QCOMPARE(form.ED_GQI_Dtp->date(), Day.addDays(2));
            form.E_H_GQI->setText(QString::fromUtf8("张三"));
            QTest::mouseClick(form.Confirm_Bt, Qt::LeftButton);
            QCOMPARE(form.Prompt_Label->text(), QString::fromUtf8("操作成功！"));
        }
        const TCardData extended1101 = takeCard();
        QCOMPARE(present(extended1101, QStringLiteral("1101"), at(2, 11)), opened.arg("1101"));
        // The first card still carries its one-day end, so at day 2, 11:00 the lock refuses it
        // while the extended card opens.
        QCOMPARE(present(first1101, QStringLiteral("1101"), at(2, 11)), refused("1101", "已过期"));

        // 3. 1102's guest loses the card; the new one carries the loss report.
        Clock::set(at(0, 11));
        // The second check-in to 1102 replaces the stay instead of adding one, as liveStays shows.
        const TCardData new1102 = checkIn(QStringLiteral("1102"), QString::fromUtf8("李四"), true);
        QCOMPARE(liveStays(QStringLiteral("1102")), 1);
        // The lost card still opens at 11:05 because the lock only learns of the loss when the new
        // card is presented at 11:10; from 11:15 it refuses the lost card.
        QCOMPARE(present(lost1102, QStringLiteral("1102"), at(0, 11, 5)), opened.arg("1102"));
        QCOMPARE(present(new1102, QStringLiteral("1102"), at(0, 11, 10)), opened.arg("1102"));
        QCOMPARE(present(lost1102, QStringLiteral("1102"), at(0, 11, 15)), refused("1102", "挂失后作废"));

        // 4. The master card opens both doors, the floor card its floor only.
        Clock::set(at(0, 11, 30));
        const TCardData master = specialCard(2, QStringLiteral("Chief"), QString::fromUtf8("王经理"));
        // Page 5 with building 1 and floor 11 from the combo boxes; room 1201 is on floor 12, so
        // the lock refuses it there.
        const TCardData floor11
            = specialCard(5, QStringLiteral("Floor"), QString::fromUtf8("楼层服务员"), [](TMakeCard_Form &form) {
                  form.Buiding_Flc_CB->setCurrentIndex(form.Buiding_Flc_CB->findText(QStringLiteral("1")));
                  form.Floor_CB->setCurrentIndex(form.Floor_CB->findText(QStringLiteral("11")));
              });
        QCOMPARE(present(master, QStringLiteral("1101"), at(0, 12)), opened.arg("1101"));
        QCOMPARE(present(master, QStringLiteral("1102"), at(0, 12)), opened.arg("1102"));
        QCOMPARE(present(floor11, QStringLiteral("1101"), at(0, 12, 5)), opened.arg("1101"));
        QCOMPARE(present(floor11, QStringLiteral("1201"), at(0, 12, 5)), refused("1201", "房间不符"));

        // 5. 1101 checks out; its card opens until it is cancelled, then it is blank.
        Clock::set(at(0, 13));
        {
            TGuestLeave_Form form;
            form.show();
            const QAbstractItemModel *model = form.GuestInRecord_DBGrid->model();
            // Selects the row whose first column is 1101; if several rows matched, the last one
            // would stay selected.
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->index(row, 0).data().toString() == QLatin1String("1101"))
                    form.GuestInRecord_DBGrid->setCurrentIndex(model->index(row, 0));
            // Checks the guest out without reading the card, so the lock is never told; the card
            // keeps opening at 13:05.
            QTest::mouseClick(form.NoCardConfirm_Bt, Qt::LeftButton);
        }
        QCOMPARE(liveStays(QStringLiteral("1101")), 0);
        QCOMPARE(present(extended1101, QStringLiteral("1101"), at(0, 13, 5)), opened.arg("1101"));
        RoomsChanged = false;
        {
            // The encoder still holds the extended card from the last present(), and this window
            // cancels that card into a blank one.
            TCheckCardForm form;
            form.show();
            QTest::mouseClick(form.Register_Bt, Qt::LeftButton);
            QCOMPARE(form.Prompt_Label->text(), QString::fromUtf8("操作成功！"));
        }
        QCOMPARE(m_sim->cardType(), int(BlankCardType));
        QCOMPARE(present(takeCard(), QStringLiteral("1101"), at(0, 13, 10)), refused("1101", "空白卡"));
        QCOMPARE(m_panel->Events_Grid->rowCount(), 8); // five openings, three refusals

        // 6. A collection start card takes 1101's records to the desk.
        Clock::set(at(0, 14));
        // Page 1 gives the collection start card; presented to 1101, it takes that lock's records
        // instead of opening the door.
        const TCardData collection = specialCard(1, QStringLiteral("Data"), QString::fromUtf8("工程部"));
        QCOMPARE(present(collection, QStringLiteral("1101"), at(0, 14, 5)), QString::fromUtf8("1101: 已取开门记录"));
        {
            // Reads the collection card still lying on the encoder and stores its records for the
            // browser.
            TReadDataCard_Form form;
            form.show();
            QTest::mouseClick(form.ReadDataCard_Bt, Qt::LeftButton);
            QCOMPARE(form.Label1->text(), QString::fromUtf8("操作成功！"));
        }
        TOpenDoorRecord_Form browser;
        browser.show();
        browser.Room_Edit->setText(QStringLiteral("1101"));
        QTest::mouseClick(browser.Query_Bt, Qt::LeftButton);
        QStringList seen;
        // Each row becomes "card type, holder, maker, day-of-month HH:mm"; for example, "1 09:30"
        // is Day and "3 11:00" is Day+2.
        for (const DoorRecordRow &row : browser.rows())
            seen << QStringLiteral("%1 %2 %3 %4")
                        .arg(row.cardType)
                        .arg(row.cardHolderStr, row.makeName, row.openTime.toString(QStringLiteral("d HH:mm")));
        // These are the five 1101 openings in order: the first card, the extended card, the master
        // card, the floor card, and the card after checkout. Refusals leave no record here.
        QCOMPARE(seen,
            (QStringList { QString::fromUtf8("4 张三 前台一 1 09:30"), QString::fromUtf8("4 张三 前台一 3 11:00"),
                QString::fromUtf8("10 王经理 前台一 1 12:00"), QString::fromUtf8("5 楼层服务员 前台一 1 12:05"),
                QString::fromUtf8("4 张三 前台一 1 13:05") }));
        // The grid's model holds the same rows that rows() returned.
        QCOMPARE(browser.OpenDoorRecord_DBGrid->model()->rowCount(), 5);

        // 7. The list printed to PDF from the print preview.
        const QString pdf = m_fx->env().programFile(QStringLiteral("1101.pdf"));
        bool previewed = false;
        QString chosen;
        // The outer watcher catches the preview. The inner one is armed before trigger(), because
        // the export's file dialog runs modally inside that call; passing the preview as `under`
        // keeps the inner watcher from firing on the preview itself.
        whenModalShows([&](QWidget *preview) {
            previewed = preview->inherits("QPrintPreviewDialog");
            auto *exportPdf = preview->findChild<QAction *>(QStringLiteral("ExportPdf_Action"));
            if (exportPdf) {
                whenModalShows(
                    [&](QWidget *dialog) {
                        if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
                            files->selectFile(pdf);
                            QMetaObject::invokeMethod(files, "accept");
                            // The dialog may put its own proposal back once it has read the folder.
                            chosen = files->selectedFiles().value(0);
                        } else {
                            // Any other modal is closed, so the export call returns instead of
                            // waiting.
                            dialog->close();
                        }
                    },
                    preview);
                exportPdf->trigger();
            }
            // Closing the preview ends its exec(), so the Print_Bt click below returns.
            preview->close();
        });
        QTest::mouseClick(browser.Print_Bt, Qt::LeftButton);
        QVERIFY(previewed);
        // An empty path means no file dialog was ever answered.
        QVERIFY(!chosen.isEmpty());
        QFile file(chosen);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(chosen));
        QVERIFY(file.read(4) == "%PDF");
    }
};

QTEST_MAIN(TestHotelDay)
#include "tst_hotelday.moc"
