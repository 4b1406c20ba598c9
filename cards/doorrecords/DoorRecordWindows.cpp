/*
 * Registers the two door-record windows: the data-card reader, and the record browser. The browser
 * also gets a capture routine that fills it with rows and grabs both the window and its print
 * preview.
 */
#include "cards/CardsWindows.h"

#include "cards/collection/ReadDataCard_Form.h"
#include "cards/doorrecords/OpenDoorRecord_Form.h"
#include "store/DataModule.h"
#include "store/DoorRecords.h"
#include "store/Rooms.h"
#include "store/WriteTransaction.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include <memory>

namespace {

// The print preview is a window of the printing library: its picture is taken
// while it shows, then laid over the browser for the grab.
void grabPreview(TOpenDoorRecord_Form *form, const std::function<void(const QString &)> &grab)
{
    // Print_BtClick runs the preview modally, so a timer ticking every 50 ms inside that loop
    // finds the preview and grabs it; ticks count only while a preview is the active modal window.
    QPixmap picture;
    int ticks = 0;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == form || !modal->inherits("QPrintPreviewDialog"))
            return;
        // A few ticks more, so that the pages are laid out.
        if (++ticks < 6)
            return;
        poll.stop();
        modal->resize(900, 1000);
        QApplication::processEvents();
        picture = modal->grab();
        // Closing the preview lets Print_BtClick return.
        modal->close();
    });
    poll.start();
    form->Print_BtClick();
    poll.stop();
    // No picture when no preview came up.
    if (picture.isNull())
        return;
    const QSize size = form->size();
    // The form takes the picture's size under a label showing the picture; after the grab the
    // label is deleted and the form's old size is restored.
    form->resize(picture.size());
    auto shot = std::make_unique<QLabel>(form);
    shot->setPixmap(picture);
    shot->setGeometry(QRect(QPoint(0, 0), picture.size()));
    shot->show();
    shot->raise();
    grab(QStringLiteral("preview"));
    shot.reset();
    form->resize(size);
}

// The browser with rows: a room's stored records, or on a hotel without any a
// few sample records that are rolled back afterwards.
void browserWithRows(QDialog *window, const std::function<void(const QString &)> &grab)
{
    auto *form = qobject_cast<TOpenDoorRecord_Form *>(window);
    if (!form)
        return;
    const QSqlDatabase db = dm().conn();
    // The transaction spans the sample inserts and both grabs and is not committed here.
    WriteTransaction samples(db);
    const std::optional<QString> storedRoom = DoorRecords::firstRoom(db);
    QString roomStr;
    if (storedRoom) {
        roomStr = *storedRoom;
    } else {
        // Without stored records, the first room is used, or "8101" when there is none.
        roomStr = Rooms::firstRoomStr(db).value_or(QStringLiteral("8101"));
        const char *holders[] = { "张三", "李四", "王五", "None" };
        for (int i = 0; i < 8; ++i) {
            DoorRecordRow row;
            row.roomStr = roomStr;
            // The prefix is "0A" on every third row and "00" otherwise, followed by 300 + i as six
            // hex digits in upper case: i = 0 gives "0A00012C".
            row.rom = QStringLiteral("%1%2")
                          .arg(i % 3 == 0 ? QStringLiteral("0A") : QStringLiteral("00"))
                          .arg(300 + i, 6, 16, QLatin1Char('0'))
                          .toUpper();
            row.openTime = QDateTime(QDate(2024, 3, 5), QTime(8 + i, i * 7 % 60));
            // Every third row is card type 10 with its title; the others are type 4.
            row.cardType = i % 3 == 0 ? 10 : 4;
            row.cardTypeStr = QString::fromUtf8(i % 3 == 0 ? "总控卡" : "客人卡");
            row.cardHolderStr = QString::fromUtf8(holders[i % 4]);
            row.makeName = QString::fromUtf8("管理员");
            DoorRecords::append(db, row);
        }
    }
    form->Room_Edit->setText(roomStr);
    form->Query_BtClick();
    grab(QStringLiteral("rows"));
    grabPreview(form, grab);
    form->Room_Edit->clear();
}

} // namespace

void registerDoorRecordWindows(WindowRegistry &registry)
{
    // Each menu name maps to a factory for its dialog; the browser also gets the capture routine.
    registry.add(QStringLiteral("ReadDataCard_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TReadDataCard_Form(parent); });
    registry.add(
        QStringLiteral("CheckOpenRecord_Menu"),
        [](QWidget *parent, const OpenOptions &) -> QDialog * { return new TOpenDoorRecord_Form(parent); },
        browserWithRows);
}
