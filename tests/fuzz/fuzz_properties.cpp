// Fuzz target: the translation component's property text, applied to a small
// window with a label, a combo box, a grid and a status bar.
#include "lang/PublishedProperties.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTableWidget>

#include <cstddef>
#include <cstdint>

namespace {

// One QApplication serves the whole fuzzing run: the statics are built on the first call only,
// because the target is called once per input and Qt allows a single application object.
QApplication &application()
{
    static int argc = 1;
    static char name[] = "fuzz_properties";
    static char *argv[] = { name, nullptr };
    // The platform is set before the first construction so no display is needed; later calls
    // repeat it with no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    // Any bytes decode, with invalid UTF-8 turned into replacement characters, so every input
    // reaches the property code.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = splitLines(text);
    QDialog window;
    window.setObjectName(QStringLiteral("Fuzz_Form"));
    auto *label = new QLabel(QStringLiteral("label"), &window);
    label->setObjectName(QStringLiteral("Label1"));
    auto *combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("Combo1"));
    combo->addItems({ QStringLiteral("a"), QStringLiteral("b") });
    auto *grid = new QTableWidget(2, 3, &window);
    grid->setObjectName(QStringLiteral("Grid1"));
    auto *status = new QStatusBar(&window);
    status->setObjectName(QStringLiteral("StatusBar1"));
    // Each widget kind, the dialog included, gets the lines applied and its property text built,
    // with the dialog as the form root.
    for (QObject *object : { static_cast<QObject *>(&window), static_cast<QObject *>(label),
             static_cast<QObject *>(combo), static_cast<QObject *>(grid), static_cast<QObject *>(status) }) {
        applyPropertyLines(object, &window, lines);
        (void)propertyText(object, &window, true);
    }
    return 0;
}
