/*
 * Computes widths that fit a control's whole text. Each function measures the text with the
 * control's font metrics, then adds the frame, buttons and margins the control's style reports,
 * through sizeFromContents or pixel metrics. The result therefore follows the current style and
 * font.
 */
#include "ui/FittingWidth.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace FittingWidth {

int forDates(const QDateTimeEdit *picker)
{
    const QFontMetrics fm = picker->fontMetrics();
    const QLocale locale = picker->locale();
    const QString format = picker->displayFormat();
    // The 22nd to the 28th of each month meet every weekday with two digits.
    int widest = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 22; day <= 28; ++day)
            widest = std::max(widest, fm.horizontalAdvance(locale.toString(QDate(2027, month, day), format)));
    }
    // The picker's text box keeps two pixels clear on either side and one for
    // the cursor; a character's room keeps the date off the arrow.
    const QSize contents(widest + 5 + fm.averageCharWidth(), fm.height());
    // With a calendar popup, the picker is drawn like an editable, framed combo box, so its size
    // follows the combo-box rule; otherwise it follows the spin-box rule with its arrows.
    if (picker->calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(picker);
        option.editable = true;
        option.frame = true;
        return picker->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, picker).width();
    }
    QStyleOptionSpinBox option;
    option.initFrom(picker);
    option.frame = true;
    // The button symbols decide how much room the style gives the step buttons.
    option.buttonSymbols = picker->buttonSymbols();
    return picker->style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, picker).width();
}

int forEntries(const QComboBox *combo)
{
    const QFontMetrics fm = combo->fontMetrics();
    int widest = 0;
    for (int i = 0; i < combo->count(); ++i)
        widest = std::max(widest, fm.horizontalAdvance(combo->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // An empty combo box measures zero text width, leaving only the style's frame and arrow.
    const QSize contents(widest, fm.height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, combo).width();
}

int forCaption(const QPushButton *button)
{
    const QFontMetrics fm = button->fontMetrics();
    const QStyle *style = button->style();
    // TextShowMnemonic measures the caption without its shortcut ampersand, e.g. "&Save" as
    // "Save".
    int width = fm.size(Qt::TextShowMnemonic, button->text()).width();
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    width += 2
        * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
            + style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    return width;
}

} // namespace FittingWidth
