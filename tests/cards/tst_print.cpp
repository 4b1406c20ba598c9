// The report printing library and its caller: the door-opening record report
// as PDF and preview, and a program folder without the library.
#include "cards/CardsWindows.h"
#include "cards/doorrecords/DoorRecordQuery.h"
#include "cards/doorrecords/OpenDoorRecord_Form.h"
#include "cards/doorrecords/PrintLibrary.h"
#include "store/Sql.h"
#include "tests/kit/HotelFixture.h"
#include "tests/kit/ScriptedPrompts.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLibrary>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRawFont>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// Pairs each DoorRecords column name with the title at the same index, adds one cell list per row,
// and passes -1 for an empty list and 0 otherwise.
PrintRows printRows(const QList<DoorRecordRow> &rows)
{
    const QStringList names = DoorRecords::columnNames();
    const QStringList titles = DoorRecords::columnTitles();
    QList<PrintRows::Column> columns;
    for (qsizetype c = 0; c < names.size(); ++c)
        columns.append({ names[c], titles[c] });
    QList<QStringList> cells;
    for (const DoorRecordRow &row : rows)
        cells.append(DoorRecords::cells(row));
    return PrintRows(columns, cells, rows.isEmpty() ? -1 : 0);
}

// Builds a predictable record from `i`. The card number is "0A" plus `i` in six uppercase hex
// digits, and the time is 08:00 plus `i` minutes; for example, i = 26 gives 0A00001A at 08:26.
DoorRecordRow doorRow(int i, const QString &roomStr = QStringLiteral("8101"))
{
    DoorRecordRow row;
    row.recId = i + 1;
    row.roomStr = roomStr;
    row.rom = QStringLiteral("0A%1").arg(i, 6, 16, QLatin1Char('0')).toUpper();
    row.openTime = QDateTime(QDate(2024, 3, 5), QTime(8, 0)).addSecs(60 * i);
    row.cardType = 10;
    row.cardTypeStr = QString::fromUtf8("总控卡");
    row.cardHolderStr = QString::fromUtf8("王小明");
    row.makeName = QString::fromUtf8("管理员");
    return row;
}

// All the records share one room, so a report of `count` rows has a single room header.
PrintRows doorRows(int count, const QString &roomStr = QStringLiteral("8101"))
{
    QList<DoorRecordRow> rows;
    for (int i = 0; i < count; ++i)
        rows.append(doorRow(i, roomStr));
    return printRows(rows);
}

int pdfPages(const QByteArray &pdf)
{
    // Page objects, not the page tree ("/Type /Pages").
    int pages = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0; at = pdf.indexOf("/Type /Page", at + 1)) {
        // "/Type /Page" is 11 bytes long, so the byte at at + 11 is the "s" of "/Type /Pages" when
        // the match is the page tree.
        if (pdf.mid(at + 11, 1) != "s")
            ++pages;
    }
    return pages;
}

// Runs check on the modal window once it shows, then closes it.
void whenModalShows(const std::function<void(QWidget *)> &check)
{
    // Polls every 20 ms, because the click that opens the modal does not return until the modal
    // closes.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        check(modal);
        // Unlike the hotel-day helper, this one closes the modal itself after the check.
        modal->close();
    });
    timer->start();
}

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HotelFixture> m_fx;

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<HotelFixture>();
        QVERIFY(m_fx->isOpen());
    }
    void cleanup() { m_fx.reset(); }

    // Without the library the operator is told so and the window goes on.
    void missingLibrary()
    {
        ScriptedPrompts prompts;
        prompts.answerOk();
        TOpenDoorRecord_Form form;
        // No library has been copied into this fixture's program folder, so loading fails and one
        // prompt is raised.
        QTest::mouseClick(form.Print_Bt, Qt::LeftButton);
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.last().text, QString::fromUtf8("找不到打印库 Dll/libPrint.so！"));
        QCOMPARE(prompts.last().icon, QMessageBox::Critical);
        prompts.answerOk();
        // A direct call without the library also fails and prompts again, and the export reports
        // -1.
        QVERIFY(!PrintLibrary::show(nullptr, nullptr, 0));
        QCOMPARE(prompts.asked.size(), 2);
        QCOMPARE(PrintLibrary::exportPdf(nullptr, 0, m_fx->env().programFile(QStringLiteral("x.pdf"))), -1);
    }

    void exportsTheCall()
    {
        // Copies the library into the program folder, where libraryPath() looks for it.
        m_fx->env().copyFromBin(QStringLiteral("Dll"));
        QLibrary library(PrintLibrary::libraryPath());
        QVERIFY2(library.load(), qPrintable(library.errorString()));
        QVERIFY(library.resolve("PrintForm_Show"));
        QVERIFY(library.resolve("PrintForm_ExportPdf"));
        // Only the two entry points are exported; an internal name does not resolve.
        QVERIFY(!library.resolve("paintReport")); // nothing else leaves the library
    }

    // Nothing searched, nothing found, or many rows: always a report.
    void pdfReport_data()
    {
        QTest::addColumn<int>("rows"); // -1: no recordset at all
        QTest::addColumn<bool>("severalPages");
        QTest::newRow("no recordset") << -1 << false;
        QTest::newRow("no rows") << 0 << false;
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("200 rows") << 200 << true;
    }
    void pdfReport()
    {
        QFETCH(int, rows);
        QFETCH(bool, severalPages);
        m_fx->env().copyFromBin(QStringLiteral("Dll"));
        // Zero rows are built for the -1 case as well, but that case passes a null recordset
        // instead.
        const PrintRows data = doorRows(std::max(rows, 0));
        const QString path = m_fx->env().programFile(QStringLiteral("report.pdf"));
        const int pages = PrintLibrary::exportPdf(rows < 0 ? nullptr : data.recordset(), 0, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        QVERIFY(pdf.startsWith("%PDF"));
        // The page count the call returns must match the page objects actually in the file.
        QCOMPARE(pdfPages(pdf), pages);
        if (severalPages) {
            QVERIFY2(pages > 1, qPrintable(QString::number(pages)));
            // Twice the rows fill twice the pages, give or take the last one.
            const PrintRows twice = doorRows(400);
            const int twicePages = PrintLibrary::exportPdf(twice.recordset(), 0, path);
            QVERIFY2(twicePages == 2 * pages || twicePages == 2 * pages - 1, qPrintable(QString::number(twicePages)));
        } else {
            QCOMPARE(pages, 1);
        }
        // The Chinese texts are set in the CJK face the library names, embedded.
        QVERIFY(pdf.contains("NotoSansCJK"));
    }

    void unknownKindWritesNothing()
    {
        m_fx->env().copyFromBin(QStringLiteral("Dll"));
        const PrintRows data = doorRows(3);
        const QString path = m_fx->env().programFile(QStringLiteral("none.pdf"));
        // An unknown kind returns -1 and creates no file, and a path in a missing folder returns
        // -1 as well.
        QCOMPARE(PrintLibrary::exportPdf(data.recordset(), 7, path), -1);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(
            PrintLibrary::exportPdf(data.recordset(), 0, m_fx->env().programFile(QStringLiteral("no/such.pdf"))), -1);
    }

    // The PDF's text gives back what it shows: card numbers, times, and names
    // whose characters the CJK face shares with radicals (门, 人, 页).
    void pdfTextIsWhatIsPrinted()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        m_fx->env().copyFromBin(QStringLiteral("Dll"));
        QList<DoorRecordRow> rows;
        // Each row mixes CJK and Latin text; doorRow(rows.size()) gives each row its own record id
        // and minute.
        for (const auto &[rom, holder, maker] : { std::tuple { "0A000000", "门人页", "Li Wei" },
                 std::tuple { "0B00ABCD", "王小明", "admin2" }, std::tuple { "01234567", "Ada Lovelace", "门卫" } }) {
            DoorRecordRow row = doorRow(int(rows.size()), QString::fromUtf8("门8101"));
            row.rom = QString::fromLatin1(rom);
            row.cardHolderStr = QString::fromUtf8(holder);
            row.makeName = QString::fromUtf8(maker);
            rows.append(row);
        }
        const PrintRows data = printRows(rows);
        const QString path = m_fx->env().programFile(QStringLiteral("report.pdf"));
        QCOMPARE(PrintLibrary::exportPdf(data.recordset(), 0, path), 1);

        QProcess process;
        // "-" sends the text to standard output, decoded here as UTF-8.
        process.start(pdftotext, { QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-") });
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QStringList expected { QString::fromUtf8("开门记录"), QString::fromUtf8("房间号：门8101") };
        for (const DoorRecordRow &row : rows) {
            // Column 2 is the open time in the browser's own format, so the test does not depend
            // on how it is formatted.
            const QString openTime = DoorRecords::cells(row).at(2); // as the browser shows it
            expected << row.rom << openTime << row.cardTypeStr << row.cardHolderStr << row.makeName;
        }
        for (const QString &shown : expected)
            QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" not in:\n") + text));
        // Blanks between Chinese and digits are the reader's guess; the characters are not.
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).contains(QString::fromUtf8("第1页/共1页")), qPrintable(text));
    }

    // Every character the report prints has a glyph in the named face.
    void cjkFaceCoversTheTexts()
    {
        const QFont font(QStringLiteral("Noto Sans CJK SC"));
        // Checks that the family resolves to itself and not to a substitute, otherwise the glyph
        // checks below would test another font.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Noto Sans CJK SC"));
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY(raw.isValid());
        const QString texts = QString::fromUtf8("开门记录房间号：打印时间第页/共、卡类型卡号持卡人开门时间发卡人"
                                                "总控卡王小明管理员0123456789ABCDEF-: ");
        for (const QChar c : texts)
            QVERIFY2(raw.supportsCharacter(c), qPrintable(QString(c)));
    }

    // The screenshot tool's extra pictures: the browser with rows and the preview.
    void screenshotStates()
    {
        m_fx->env().copyFromBin(QStringLiteral("Dll"));
        m_fx->addRoom(QStringLiteral("8101"), 8, 1, 1);
        WindowRegistry registry;
        registerDoorRecordWindows(registry);
        const WindowRegistry::Entry *entry = registry.entry(QStringLiteral("CheckOpenRecord_Menu"));
        // The window must offer screenshot states, or the callback below could not be called.
        QVERIFY(entry && entry->screenshotStates);
        std::unique_ptr<QDialog> window(entry->factory(nullptr, {}));
        window->show();
        QStringList states;
        QMap<QString, QImage> pictures;
        // The callback grabs the window once for each state the entry reports, keyed by the
        // state's name.
        entry->screenshotStates(window.get(), [&](const QString &state) {
            states << state;
            pictures[state] = window->grab().toImage();
        });
        QCOMPARE(states, (QStringList { QStringLiteral("rows"), QStringLiteral("preview") }));
        // The preview state has to show a page wide enough to read, at least 900 pixels.
        QVERIFY(pictures[QStringLiteral("preview")].width() >= 900);
        // The sample rows were only lent to the pictures.
        QCOMPARE(m_fx->count(QStringLiteral("OpenDoorRecord")), 0);
    }

    // The browser hands its rows to a modal preview that offers PDF export.
    void previewFromTheBrowser()
    {
        m_fx->env().copyFromBin(QStringLiteral("Dll"));
        // Sixty records for 8101 at the same time, with card numbers R0 to R59, for the query to
        // return.
        for (int i = 0; i < 60; ++i)
            Sql::exec(m_fx->db(),
                QStringLiteral("Insert Into OpenDoorRecord (RoomStr, Rom, OpenTime, CardType, CardTypeStr, "
                               "CardHolderStr, MakeName) Values ('8101', ?, '2024-03-05 14:05:00', 10, ?, ?, ?)"),
                { QStringLiteral("R%1").arg(i), QString::fromUtf8("总控卡"), QString::fromUtf8("张三"),
                    QStringLiteral("admin") });
        ScriptedPrompts prompts;
        TOpenDoorRecord_Form form;
        form.Room_Edit->setText(QStringLiteral("8101"));
        QTest::mouseClick(form.Query_Bt, Qt::LeftButton);

        bool seen = false;
        bool exportOffered = false;
        whenModalShows([&](QWidget *modal) {
            seen = modal->inherits("QPrintPreviewDialog");
            // The preview must be parented to the browser that opened it.
            QCOMPARE(modal->parentWidget(), &form);
            for (QAction *action : modal->findChildren<QAction *>())
                exportOffered |= action->text() == QString::fromUtf8("导出PDF");
            QVERIFY(!modal->grab().isNull());
        });
        QTest::mouseClick(form.Print_Bt, Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(exportOffered);
        // With the library present, printing raises no prompt.
        QVERIFY(prompts.asked.isEmpty());

        // Before any search the report is empty but still shown.
        TOpenDoorRecord_Form fresh;
        seen = false;
        whenModalShows([&](QWidget *modal) { seen = modal->inherits("QPrintPreviewDialog"); });
        QTest::mouseClick(fresh.Print_Bt, Qt::LeftButton);
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
