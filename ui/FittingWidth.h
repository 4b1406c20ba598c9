#pragma once

class QComboBox;
class QDateTimeEdit;
class QPushButton;

// Widths that show a control's whole text, for a control whose designed
// width is narrower than its text in some language, or whose text is known
// only after the layout measured it. Where the design and the text differ,
// the text wins.
namespace FittingWidth {

// A date picker's width for the widest date its format gives in its locale:
// the longest month and weekday names with a two-digit day.
int forDates(const QDateTimeEdit *picker);
// A combo box's width for its longest entry.
int forEntries(const QComboBox *combo);
// A push button's width for its caption, without the style's minimum width.
int forCaption(const QPushButton *button);

} // namespace FittingWidth
