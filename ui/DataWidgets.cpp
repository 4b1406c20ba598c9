#include "ui/DataWidgets.h"

#include "store/DataModule.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

// Updates of a widget suspended for the life of the object, then restored.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget *widget)
        : m_widget(widget)
        , m_wasEnabled(widget->updatesEnabled())
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() { m_widget->setUpdatesEnabled(m_wasEnabled); }
    UpdatesSuspended(const UpdatesSuspended &) = delete;
    UpdatesSuspended &operator=(const UpdatesSuspended &) = delete;

private:
    QWidget *m_widget;
    bool m_wasEnabled;
};

} // namespace

void fillDataTypeList(Tdm &data, int kind, QComboBox *list)
{
    // Read first: a failed statement leaves the list as it was.
    const QStringList items = data.GetDataTypeItems(kind);
    const QSignalBlocker blocker(list);
    const UpdatesSuspended suspended(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
}

void showRefusals(DataSource *source, QWidget *window)
{
    QObject::connect(
        source, &DataSource::refused, window, [](const QString &text) { prompts().error(nullptr, QString(), text); });
}
