/*
 * Turns rows of cells into CSV bytes and writes them through QSaveFile. Each cell is first defused
 * against formula execution and then quoted when it holds a comma, quote, CR or LF.
 */
#include "cards/doorrecords/CsvExport.h"

#include <QSaveFile>

namespace CsvExport {

namespace {

// A cell counts as a formula when it starts with = + - @, a tab or a CR, or with the full-width
// forms of the first four.
bool startsLikeFormula(const QString &cell)
{
    if (cell.isEmpty())
        return false;
    static const QString starters = QStringLiteral("=+-@\t\r") + QString::fromUtf8("＝＋－＠");
    return starters.contains(cell.front());
}

} // namespace

QString field(const QString &cell)
{
    // Defusing comes before quoting: the cell =1,2 becomes '=1,2 and is then written as "'=1,2".
    QString text = startsLikeFormula(cell) ? QLatin1Char('\'') + cell : cell;
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\r'))
        || text.contains(QLatin1Char('\n'))) {
        // Inner quotes are doubled: a"b is written as "a""b".
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        text = QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

QByteArray document(const QStringList &header, const QList<QStringList> &rows)
{
    QString text;
    auto appendLine = [&text](const QStringList &cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(',');
            text += field(cells[i]);
        }
        text += QLatin1String("\r\n");
    };
    appendLine(header);
    for (const QStringList &row : rows)
        appendLine(row);
    // The byte-order mark goes before the UTF-8 text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool write(const QString &path, const QByteArray &content, QString *reason)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves any earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (reason)
            *reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace CsvExport
