/*
 * A dialog with one button and one label. A click runs CollectDoorRecords on the data module's
 * connection, and the label reports the outcome in texts taken from the window's translation. Esc
 * is swallowed, so that key does not close the window.
 */
#include "cards/collection/ReadDataCard_Form.h"

#include "cards/collection/DoorRecordCollection.h"
#include "lang/Translation.h"
#include "lock/Encoder.h"
#include "store/DataModule.h"
#include "ui/TarvaneApplication.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TReadDataCard_Form::TReadDataCard_Form(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ReadDataCard_Form"));
    setWindowTitle(QString::fromUtf8("读采集卡"));

    ReadDataCard_Bt = new QPushButton(QString::fromUtf8("读卡"), this);
    ReadDataCard_Bt->setObjectName(QStringLiteral("ReadDataCard_Bt"));
    // Enter must never start a collection.
    ReadDataCard_Bt->setAutoDefault(false);
    ReadDataCard_Bt->setDefault(false);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(220);

    auto *row = new QHBoxLayout;
    row->addWidget(ReadDataCard_Bt);
    row->addWidget(Label1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    setMinimumSize(360, 120);

    connect(ReadDataCard_Bt, &QPushButton::clicked, this, guarded([this] { ReadDataCard_BtClick(); }));

    // Kept for the messageText look-ups by index 0, 1 and 2.
    Language1 = translateWindow(this);
    installCapturePrompt(this);
}

void TReadDataCard_Form::ReadDataCard_BtClick()
{
    // "No collector" has its own text; an encoder failure shows the failure prompt with its code,
    // and a stored collection reuses the success prompt.
    const CollectionResult result = CollectDoorRecords(dm().conn());
    switch (result.outcome) {
    case CollectionResult::NoCollector:
        Label1->setText(messageText(Language1, 0, "无数据采集器！"));
        break;
    case CollectionResult::EncoderFailed:
        ShowPromptMessage(result.code);
        break;
    case CollectionResult::Stored:
        ShowPromptMessage(Encoder::Success);
        break;
    }
}

void TReadDataCard_Form::ShowPromptMessage(int16_t result)
{
    // Any code other than Encoder::Success gets the single failure text, which also covers a card
    // that carries no records.
    Label1->setText(result == Encoder::Success ? messageText(Language1, 1, "操作成功！")
                                               : messageText(Language1, 2, "操作失败或无开锁记录！"));
}

void TReadDataCard_Form::keyPressEvent(QKeyEvent *event)
{
    // Escape is ignored and not passed on to QDialog, whose handler would reject and close the
    // dialog.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
