/*
 * The hourly check-in window reuses the quick check-in controls but keeps the end as the start
 * plus a number of hours. Days_EditChange moves the end date and time from the hours typed.
 * Changing the end date or time rewrites the hours, and m_writingHours stops that text from moving
 * the end back.
 */
#include "desk/checkin/ClockRoom_Form.h"

#include "desk/checkin/CheckIn.h"
#include "lang/Translation.h"
#include "store/AppState.h"
#include "store/Clock.h"
#include "ui/TarvaneApplication.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

TClockRoom_Form::TClockRoom_Form(QWidget *parent)
    : TGuestQuickIn_Form(parent, StayUnit::Hours)
{
    setObjectName(QStringLiteral("ClockRoom_Form"));
    setWindowTitle(QString::fromUtf8("开钟点房--发行客人卡"));
    // The base window listens only to the end date; here a change of end time also rewrites the
    // hours.
    connect(ET_GQI_Dtp, &QTimeEdit::timeChanged, this, guarded([this] { ET_GQI_DtpChange(); }));
    FormCreate();
}

void TClockRoom_Form::FormCreate()
{
    Language1 = translateWindow(this);
    installCapturePrompt(this);
    const QDateTime now = Clock::now();
    SD_GQI_Dtp->setDate(now.date());
    setEndTime(now.time());
    ST_GQI_Dtp->setTime(now.time());
    Days_Edit->setText(QStringLiteral("1"));
    setEndDate(now.date());
    // Once more, now that the end date is today: an hour after a start after 23:00 lies tomorrow.
    Days_EditChange();
}

void TClockRoom_Form::Days_EditChange()
{
    if (m_writingHours)
        return;
    const std::optional<int> hours = wholeNumber(Days_Edit->text());
    if (!hours)
        return;
    // For example, a start of 22:30 with 3 hours gives an end of 01:30 the next day, and both end
    // pickers are set.
    const QDateTime end = shownStart().addSecs(qint64(*hours) * 3600);
    // A non-number or an end outside the end picker's date range leaves the end unchanged.
    if (!end.isValid() || end.date() < ED_GQI_Dtp->minimumDate() || end.date() > ED_GQI_Dtp->maximumDate())
        return;
    setEndDate(end.date());
    setEndTime(end.time());
}

void TClockRoom_Form::ED_GQI_DtpChange()
{
    // The hours shown are rounded; they must not move the exact end back.
    m_writingHours = true;
    Days_Edit->setText(hoursText(shownStart(), shownEnd()));
    m_writingHours = false;
}

void TClockRoom_Form::ET_GQI_DtpChange()
{
    ED_GQI_DtpChange();
}

void TClockRoom_Form::ShowPromptMessage(int16_t code)
{
    if (code == 1) {
        Prompt_Label->setText(QString::fromUtf8("操作成功！"));
        // Code 1 marks the rooms changed; every other code shows a generic failure instead of the
        // encoder's own text.
        RoomsChanged = true;
        return;
    }
    Prompt_Label->setText(QString::fromUtf8("操作失败！"));
}
