/*
 * Builds the modal About dialog, with a painted picture on the left and a column of labels over a
 * close button on the right. The constructor creates and names the widgets and lays them out. It
 * then calls FormCreate, which attaches the translation component and fills the labels from the
 * version block, the device type reader and Information.ini. Only after that is the fixed size
 * taken, so translated texts can widen the dialog. lockTypeText and picture are static helpers,
 * and registerLangWindows gives the window registry a factory that carries the device type reader
 * into each new dialog.
 */
#include "lang/TAboutForm.h"

#include "lang/TLanguage.h"
#include "lang/Translation.h"
#include "store/Paths.h"
#include "store/ProfileFile.h"
#include "store/Settings.h"
#include "ui/WindowRegistry.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Every widget gets an object name because the translation component finds its targets by
// objectName, compared without regard to case.
QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

TAboutForm::TAboutForm(std::function<int16_t()> readDeviceType, QWidget *parent, const TFileVersion &version)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("AboutForm"));

    Image3 = makeLabel(this, "Image3");
    Image3->setFixedSize(127, 279);
    // The label's fixed size matches the 127 by 279 pixmap, so the picture is never scaled or
    // cropped.
    Image3->setPixmap(picture());

    ProductName = makeLabel(this, "ProductName");
    ProductName->setText(QString::fromUtf8("酒店门锁管理系统"));
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    ProductName->setFont(bold);
    ProductName->setAlignment(Qt::AlignCenter);

    Version_L = makeLabel(this, "Version_L");
    EncoderSn_Label = makeLabel(this, "EncoderSn_Label");
    CardType_Label = makeLabel(this, "CardType_Label");
    Company_Label = makeLabel(this, "Company_Label");
    Web_Label = makeLabel(this, "Web_Label");

    OKButton = new QPushButton(QString::fromUtf8("关  闭"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *text = new QVBoxLayout;
    text->setSpacing(10);
    text->addSpacing(16);
    text->addWidget(ProductName);
    text->addSpacing(12);
    for (QLabel *label : { Version_L, EncoderSn_Label, CardType_Label, Company_Label, Web_Label })
        text->addWidget(label);
    text->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    text->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    // There is no margin on the left or top, so the picture sits flush in the corner; right and
    // bottom keep 12 pixels around the text column and button.
    layout->setContentsMargins(0, 0, 12, 12);
    layout->setSpacing(20);
    layout->addWidget(Image3, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    setModal(true);

    // This must run before the size is fixed, because minimumSizeHint has to see the translated
    // texts.
    FormCreate(readDeviceType, version);
    // The designed size, or wider where the language's product name needs it.
    setFixedSize(QSize(440, 279 + 12).expandedTo(minimumSizeHint()));
}

void TAboutForm::FormCreate(const std::function<int16_t()> &readDeviceType, const TFileVersion &version)
{
    // The component is attached once every widget is named. The labels set below then replace any
    // stored text they received, so only ProductName, OKButton and the window itself keep
    // translated texts.
    Language1 = translateWindow(this);

    Version_L->setText(QStringLiteral("Version:") + version.productName() + QLatin1Char(' ') + version.fileVersion());
    // Messages: 0 the encoder number's caption, 1 no encoder, 2 to 13 the device types 0 to 11.
    CardType_Label->setText(messageText(Language1, 1, lockTypeText(-1)));
    // An empty reader counts as no encoder, the same as a negative answer.
    const int16_t deviceType = readDeviceType ? readDeviceType() : int16_t(-1);
    QString encoder = messageText(Language1, 0, QString::fromUtf8("发卡机编号： "));
    if (deviceType >= 0)
        encoder += SystemSettings.Pass;
    EncoderSn_Label->setText(encoder);
    // For example, device type 3 reads message 5 and, where that is empty, falls back to
    // lockTypeText(3).
    if (deviceType >= 0 && deviceType <= 11)
        CardType_Label->setText(messageText(Language1, 2 + deviceType, lockTypeText(deviceType)));

    const ProfileFile info(Paths::inProgramDir(QStringLiteral("Information.ini")));
    Company_Label->setText(info.readString(QStringLiteral("Sale"), QStringLiteral("Company")));
    Web_Label->setText(info.readString(QStringLiteral("Sale"), QStringLiteral("Web")));
}

QString TAboutForm::lockTypeText(int deviceType)
{
    static const char *const texts[] = {
        "门锁类型：磁卡门锁系统",
        "门锁类型：TM门锁系统",
        "门锁类型：IC卡门锁系统",
        "门锁类型：TEMIC感应卡门锁系统",
        "设备类型：编程器",
        "门锁类型：T4100感应卡门锁系统",
        "门锁类型：HID感应卡门锁系统",
        "门锁类型：Mifare感应卡门锁系统",
        "门锁类型：I Code感应卡门锁系统",
        "门锁类型：LEGIC感应卡门锁系统",
        "门锁类型：Inside感应卡门锁系统",
        "设备类型：红外数据采集器",
    };
    // Both ends are checked, so any negative value or any value from 12 up gives the no-encoder
    // text.
    if (deviceType < 0 || deviceType >= int(std::size(texts)))
        return QString::fromUtf8("发卡机不联机");
    return QString::fromUtf8(texts[deviceType]);
}

QPixmap TAboutForm::picture()
{
    // The pixmap starts uninitialised, but the gradient fill below paints every pixel before
    // anything else is drawn.
    QPixmap pixmap(127, 279);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 279);
    sky.setColorAt(0, QColor(0x1f, 0x3b, 0x73));
    sky.setColorAt(1, QColor(0x5a, 0x8f, 0xc8));
    p.fillRect(pixmap.rect(), sky);

    // A door with its lock, and a key card held up to it.
    const QRectF door(22, 60, 70, 170);
    p.setPen(QPen(QColor(0x3b, 0x24, 0x10), 2));
    QLinearGradient wood(door.topLeft(), door.topRight());
    wood.setColorAt(0, QColor(0xa8, 0x6b, 0x32));
    wood.setColorAt(1, QColor(0x7a, 0x48, 0x1c));
    p.setBrush(wood);
    p.drawRect(door);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x5c, 0x36, 0x14), 1.5));
    // Two inset panels on the door: the upper one spans y 70 to 135 and the lower one 150 to 218,
    // both from x 31 to 83.
    p.drawRect(door.adjusted(9, 10, -9, -95));
    p.drawRect(door.adjusted(9, 90, -9, -12));

    // The lock sits on the door's right edge: the door spans x 22 to 92 and the lock spans 72 to
    // 86.
    const QRectF lock(72, 130, 14, 36);
    p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
    p.setBrush(QColor(0xd9, 0xd9, 0xd9));
    p.drawRoundedRect(lock, 3, 3);
    p.setBrush(QColor(0x2e, 0xcc, 0x71));
    p.drawEllipse(QPointF(79, 137), 2.5, 2.5);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRect(QRectF(76, 144, 6, 14));

    // save and restore keep the card's translation and rotation from reaching the text drawn
    // afterwards.
    p.save();
    p.translate(95, 120);
    p.rotate(-18);
    QPainterPath card;
    card.addRoundedRect(QRectF(0, 0, 26, 40), 3, 3);
    p.setPen(QPen(QColor(0x10, 0x10, 0x10), 1));
    p.setBrush(QColor(0xf5, 0xc5, 0x18));
    p.drawPath(card);
    p.setBrush(QColor(0xb0, 0x86, 0x00));
    p.drawRect(QRectF(5, 6, 10, 8));
    p.restore();

    p.setPen(QColor(255, 255, 255, 200));
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(15);
    p.setFont(font);
    p.drawText(QRectF(0, 16, 127, 24), Qt::AlignCenter, QStringLiteral("Tarvane"));
    font.setBold(false);
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(QRectF(0, 244, 127, 20), Qt::AlignCenter, QStringLiteral("V12.0"));
    return pixmap;
}

void registerLangWindows(WindowRegistry &registry, std::function<int16_t()> readDeviceType)
{
    // The lambda holds its own copy of the reader, so each opened dialog asks the device again.
    // The open options are ignored.
    registry.add(QStringLiteral("N35"), [readDeviceType](QWidget *parent, const OpenOptions &) -> QDialog * {
        return new TAboutForm(readDeviceType, parent);
    });
}
