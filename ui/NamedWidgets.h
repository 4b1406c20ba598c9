#pragma once

#include "ui/FittingWidth.h"

#include <QDateEdit>
#include <QLabel>
#include <QLatin1String>
#include <QLocale>
#include <QPushButton>
#include <QString>
#include <QTimeEdit>

#include <utility>

// Building a window's controls under the object names that the translation
// component, the screenshots and the tests find them by.
namespace Widgets {

template <typename T, typename... Args> T *named(const char *name, Args &&...args)
{
    T *widget = new T(std::forward<Args>(args)...);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Under a name put together at run time ("E_H_" + a page's suffix).
template <typename T, typename... Args> T *named(const QString &name, Args &&...args)
{
    T *widget = new T(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

inline QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    return named<QLabel>(name, text, parent);
}

// A label that names the control it stands beside: screen readers announce the
// control by the label's text, and an Alt shortcut in the label moves to it.
inline QLabel *labelOf(QWidget *control, const QString &name, const QString &text, QWidget *parent)
{
    QLabel *l = label(name, text, parent);
    l->setBuddy(control);
    return l;
}

// A date picker in the long date format of the locale, with a calendar to pick
// from, wide enough for the longest date of the language.
inline QDateEdit *longDatePicker(const char *name, QWidget *parent, const QLocale &locale = QLocale())
{
    QDateEdit *picker = named<QDateEdit>(name, parent);
    picker->setDisplayFormat(locale.dateFormat(QLocale::LongFormat));
    picker->setCalendarPopup(true);
    picker->setMinimumWidth(FittingWidth::forDates(picker));
    return picker;
}

// A time picker to the second.
inline QTimeEdit *timePicker(const QString &name, QWidget *parent)
{
    QTimeEdit *picker = named<QTimeEdit>(name, parent);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

// A push button that Enter in an edit box never presses: a box must not save
// or delete on Enter.
inline QPushButton *button(const char *name, const char *text, QWidget *parent)
{
    QPushButton *b = named<QPushButton>(name, QString::fromUtf8(text), parent);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace Widgets
