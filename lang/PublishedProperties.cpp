/*
 * Lists which properties of a window's objects can be written out as text and read back, and moves
 * those properties between live objects and line-based text. publishedProperties picks the
 * properties by the object's type: for a widget, a caption or text, a hint, and at most one
 * list-valued property. Each comes with closures that read and write the live object. propertyText
 * writes "Name:" and then one line per property, with list properties followed by indented
 * "index:text" item lines. applyPropertyLines parses such lines back and writes each property it
 * publishes, passing over every other line.
 */
#include "lang/PublishedProperties.h"

#include "lang/TLanguage.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableView>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Text properties take a single line, with the value after the first colon.
PublishedProperty textProperty(
    const QString &name, std::function<QString()> read, std::function<void(const QString &)> write)
{
    PublishedProperty p;
    p.name = name;
    p.kind = PublishedProperty::Text;
    p.read = std::move(read);
    p.write = std::move(write);
    return p;
}

// The tab widget whose page w is, if any.
QTabWidget *tabOf(QWidget *w)
{
    // A tab page's parent is the tab widget's internal QStackedWidget, whose own parent is the
    // QTabWidget. indexOf then confirms that w is one of its pages.
    auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
    if (!stack)
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    return tabs && tabs->indexOf(w) >= 0 ? tabs : nullptr;
}

// Header captions of a view's model, hidden columns included.
PublishedProperty columnsProperty(QAbstractItemView *view, const QString &typeName)
{
    PublishedProperty p;
    p.name = QStringLiteral("Columns");
    p.kind = PublishedProperty::Collection;
    p.typeName = typeName;
    // The view's model is looked up on each call, so a model replaced after publishing is still
    // seen.
    p.items = [view] {
        QStringList texts;
        if (QAbstractItemModel *model = view->model()) {
            for (int c = 0; c < model->columnCount(); ++c)
                texts.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        return texts;
    };
    // Sets one header at a time, by position. The import side calls it only for positions below
    // the column count it read.
    p.setItem = [view](int index, const QString &text) {
        if (QAbstractItemModel *model = view->model())
            model->setHeaderData(index, Qt::Horizontal, text, Qt::DisplayRole);
    };
    return p;
}

PublishedProperty stringsProperty(
    const QString &name, std::function<QStringList()> items, std::function<void(const QStringList &)> setItems)
{
    PublishedProperty p;
    p.name = name;
    p.kind = PublishedProperty::Strings;
    p.typeName = QStringLiteral("Strings");
    p.items = std::move(items);
    p.setItems = std::move(setItems);
    return p;
}

QList<QRadioButton *> radioButtons(QGroupBox *box)
{
    // Direct children only, so radios inside a nested group are not counted. Items are numbered in
    // child order.
    return box->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly);
}

QString afterFirstColon(const QString &line)
{
    // With no colon, indexOf returns -1 and the whole line is returned.
    return line.mid(line.indexOf(QLatin1Char(':')) + 1);
}

// An item line is an index and a colon, indented ("   0:Room"); a property
// line starts with its name. Hand-written rows may hold fewer item lines than
// the list has items, so the lines taken as items end at the next property.
bool isItemLine(const QString &line)
{
    // For example, "   0:Room" passes. "Hint:x" fails because no digit precedes its colon, and "
    // 12" fails for lack of a colon.
    qsizetype at = 0;
    while (at < line.size() && line.at(at).isSpace())
        ++at;
    const qsizetype digits = at;
    while (at < line.size() && line.at(at).isDigit())
        ++at;
    return at > digits && at < line.size() && line.at(at) == QLatin1Char(':');
}

// How many of the lines from first on are item lines, at most count.
qsizetype itemLinesAt(const QStringList &lines, qsizetype first, qsizetype count)
{
    qsizetype taken = 0;
    // Counting stops at the first line that is not an item line, even if more item lines follow
    // it.
    while (taken < count && first + taken < lines.size() && isItemLine(lines.at(first + taken)))
        ++taken;
    return taken;
}

} // namespace

QList<PublishedProperty> publishedProperties(QObject *object, const QObject *window)
{
    QList<PublishedProperty> props;

    // A TLanguage publishes only its version object and its Variable strings, and nothing
    // widget-related.
    if (auto *language = qobject_cast<TLanguage *>(object)) {
        PublishedProperty version;
        version.name = QStringLiteral("AppVersion");
        // The Object kind has no closures: export writes just its header line, and import ignores
        // it.
        version.kind = PublishedProperty::Object;
        version.typeName = QStringLiteral("FileVersion");
        props.append(version);
        props.append(stringsProperty(
            QStringLiteral("Variable"), [language] { return language->variable(); },
            [language](const QStringList &texts) { language->setVariable(texts); }));
        return props;
    }

    // Actions are not widgets, so they get their own Caption and Hint and return here.
    if (auto *action = qobject_cast<QAction *>(object)) {
        props.append(textProperty(
            QStringLiteral("Caption"), [action] { return action->text(); },
            [action](const QString &v) { action->setText(v); }));
        props.append(textProperty(
            QStringLiteral("Hint"), [action] { return action->toolTip(); },
            [action](const QString &v) { action->setToolTip(v); }));
        return props;
    }

    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return props;

    // The first match wins, in this order: the window itself, then a tab page, then the widget
    // type. So the window's title, or a page's tab text, is used even when the widget is also a
    // label or a button.
    if (object == window) {
        props.append(textProperty(
            QStringLiteral("Caption"), [w] { return w->windowTitle(); },
            [w](const QString &v) { w->setWindowTitle(v); }));
    } else if (QTabWidget *tabs = tabOf(w)) {
        props.append(textProperty(
            QStringLiteral("Caption"), [tabs, w] { return tabs->tabText(tabs->indexOf(w)); },
            [tabs, w](const QString &v) { tabs->setTabText(tabs->indexOf(w), v); }));
    } else if (auto *label = qobject_cast<QLabel *>(w)) {
        props.append(textProperty(
            QStringLiteral("Caption"), [label] { return label->text(); },
            [label](const QString &v) { label->setText(v); }));
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        props.append(textProperty(
            QStringLiteral("Caption"), [button] { return button->text(); },
            [button](const QString &v) { button->setText(v); }));
    } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
        props.append(textProperty(
            QStringLiteral("Caption"), [box] { return box->title(); }, [box](const QString &v) { box->setTitle(v); }));
    } else if (auto *menu = qobject_cast<QMenu *>(w)) {
        props.append(textProperty(
            QStringLiteral("Caption"), [menu] { return menu->title(); },
            [menu](const QString &v) { menu->setTitle(v); }));
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        props.append(textProperty(
            QStringLiteral("Text"), [edit] { return edit->text(); }, [edit](const QString &v) { edit->setText(v); }));
    }

    // Every widget publishes Hint, including one that matched none of the caption branches.
    props.append(textProperty(
        QStringLiteral("Hint"), [w] { return w->toolTip(); }, [w](const QString &v) { w->setToolTip(v); }));

    if (auto *table = qobject_cast<QTableView *>(w)) {
        // A view without a model publishes no Columns.
        if (table->model())
            props.append(columnsProperty(table, QStringLiteral("GridColumns")));
    } else if (auto *tree = qobject_cast<QTreeView *>(w)) {
        if (tree->model())
            props.append(columnsProperty(tree, QStringLiteral("ListColumns")));
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        props.append(stringsProperty(
            QStringLiteral("Items"),
            [combo] {
                QStringList texts;
                for (int i = 0; i < combo->count(); ++i)
                    texts.append(combo->itemText(i));
                return texts;
            },
            [combo](const QStringList &texts) {
                // Import passes exactly as many texts as items() returned, so each index names an
                // existing entry.
                for (int i = 0; i < texts.size(); ++i)
                    combo->setItemText(i, texts.at(i));
            }));
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        props.append(stringsProperty(
            QStringLiteral("Items"),
            [list] {
                QStringList texts;
                for (int i = 0; i < list->count(); ++i)
                    texts.append(list->item(i)->text());
                return texts;
            },
            [list](const QStringList &texts) {
                for (int i = 0; i < texts.size(); ++i)
                    list->item(i)->setText(texts.at(i));
            }));
    } else if (auto *box = qobject_cast<QGroupBox *>(w); box && !radioButtons(box).isEmpty()) {
        props.append(stringsProperty(
            QStringLiteral("Items"),
            [box] {
                QStringList texts;
                for (QRadioButton *radio : radioButtons(box))
                    texts.append(radio->text());
                return texts;
            },
            [box](const QStringList &texts) {
                const QList<QRadioButton *> radios = radioButtons(box);
                // Both bounds are checked, so extra texts or extra radios are left alone.
                for (int i = 0; i < texts.size() && i < radios.size(); ++i)
                    radios.at(i)->setText(texts.at(i));
            }));
    } else if (auto *status = qobject_cast<QStatusBar *>(w)) {
        PublishedProperty panels;
        panels.name = QStringLiteral("Panels");
        panels.kind = PublishedProperty::Collection;
        panels.typeName = QStringLiteral("StatusPanels");
        panels.items = [status] {
            QStringList texts;
            for (QLabel *label : status->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                texts.append(label->text());
            return texts;
        };
        props.append(panels); // the panels' lines are read past, nothing is set
    }
    return props;
}

QStringList splitLines(const QString &text)
{
    // Empty text gives no lines rather than one empty line.
    if (text.isEmpty())
        return {};
    QString unified = text;
    // CRLF is replaced first so that it becomes one break, not two.
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    // A trailing break would otherwise leave an empty last line; for example "a\r\nb\r\n" gives
    // ["a", "b"].
    if (unified.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void applyPropertyLines(QObject *object, const QObject *window, const QStringList &lines)
{
    // Built once per call. The closures act on the live object, so each write takes effect
    // immediately.
    const QList<PublishedProperty> props = publishedProperties(object, window);
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString &line = lines.at(i++);
        // Lines without a colon are skipped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        // The name ends at the first colon; in "Caption:Room:1" the value is "Room:1".
        const QString name = line.left(colon);
        // Protects Name and every font or input-method name.
        if (name.toUpper().contains(QLatin1String("NAME")))
            continue;
        // Names match case-insensitively, and the first matching property in publishing order is
        // used.
        const auto prop = std::find_if(props.cbegin(), props.cend(),
            [&](const PublishedProperty &p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; });
        if (prop == props.cend())
            continue;
        switch (prop->kind) {
        case PublishedProperty::Text:
            // The value may be empty, which clears the text.
            prop->write(line.mid(colon + 1));
            break;
        case PublishedProperty::Collection: {
            // A collection takes however many item lines follow, up to its current item count. For
            // example, a grid with 3 columns followed by 2 item lines sets columns 0 and 1 and
            // leaves column 2 as it was.
            const qsizetype taken = itemLinesAt(lines, i, prop->items().size());
            for (qsizetype k = 0; k < taken; ++k) {
                // Panels have no setItem, so their lines are consumed without effect.
                if (prop->setItem)
                    prop->setItem(int(k), afterFirstColon(lines.at(i + k)));
            }
            i += taken;
            break;
        }
        case PublishedProperty::Strings: {
            const qsizetype count = prop->items().size();
            if (itemLinesAt(lines, i, count) < count)
                break; // not all present: the list stays as it is
            QStringList texts;
            // The index before each colon is ignored; item lines are matched by position.
            for (qsizetype k = 0; k < count; ++k)
                texts.append(afterFirstColon(lines.at(i + k)));
            prop->setItems(texts);
            i += count;
            break;
        }
        // Item lines left unconsumed have names like "   0", which match no property, so the loop
        // passes over them one by one.
        case PublishedProperty::Object:
            break;
        }
    }
}

QString propertyText(QObject *object, const QObject *window, bool withItems)
{
    // Lines end in CRLF; splitLines turns them back into single breaks on import.
    static const QString crlf = QStringLiteral("\r\n");
    // The Name line is written out but never applied, because applyPropertyLines skips any name
    // containing NAME.
    QString text = QStringLiteral("Name:") + object->objectName() + crlf;
    for (const PublishedProperty &p : publishedProperties(object, window)) {
        if (p.kind == PublishedProperty::Text) {
            text += p.name + QLatin1Char(':') + p.read() + crlf;
            continue;
        }
        // Non-text properties write their type name where a value would go, and import ignores
        // that value.
        text += p.name + QLatin1Char(':') + p.typeName + crlf;
        // Object properties have no items, so only their header line is written.
        if (!withItems || !p.items)
            continue;
        // Strings items are indented 10 spaces and collections 3. isItemLine accepts any leading
        // whitespace, so both read back, for example "          0:所有楼号".
        const QString indent(p.kind == PublishedProperty::Strings ? 10 : 3, QLatin1Char(' '));
        const QStringList items = p.items();
        for (int k = 0; k < items.size(); ++k)
            text += indent + QString::number(k) + QLatin1Char(':') + items.at(k) + crlf;
    }
    return text;
}
