/*
 * Turns repeated runs of a piece of work into per-run milliseconds, then into a CaseResult and
 * text reports. timeRuns or timeTurns collect the samples. alone or compare then fill in the
 * median, the 95th percentile and the ratio to a baseline. setThroughput reads the median those
 * already set, so it must come after them. resultLine gives one line per case, and resultTable
 * aligns all cases into columns.
 */
#include "bench/Measure.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {
QString number(double value)
{
    // Three decimals below 100 and one decimal from 100 up: 2.5 prints as 2.500 and 123.456 as
    // 123.5.
    return QString::number(value, 'f', value >= 100 ? 1 : 3);
}
} // namespace

// Takes the samples by value, so sorting leaves the caller's vector alone. With an odd count the
// middle value wins, so {3, 1, 2} gives 2. With an even count the two middle values are averaged,
// so {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

double percentile95(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank counted from 1: with 10 samples, 0.95 * 10 = 9.5 rounds up to rank 10, which is
    // index 9, the largest sample.
    const auto rank = static_cast<size_t>(std::ceil(0.95 * double(samples.size())));
    return samples[std::max<size_t>(rank, 1) - 1];
}

std::vector<double> timeRuns(int repeats, const std::function<void()> &work, int warmup)
{
    for (int i = 0; i < warmup; ++i)
        work();
    std::vector<double> samples;
    samples.reserve(size_t(repeats));
    QElapsedTimer timer;
    for (int i = 0; i < repeats; ++i) {
        timer.start();
        work();
        // The timer restarts on each run, so each sample is one run's nanoseconds divided by 1e6,
        // giving milliseconds.
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return samples;
}

TurnTimes timeTurns(int repeats, const std::function<void()> &ours, const std::function<void()> &raw)
{
    // Without a baseline this falls back to timeRuns with its single warmup run and leaves raw
    // empty.
    if (!raw)
        return { timeRuns(repeats, ours), {} };
    // One unmeasured run of each acts as warmup before the alternating timed runs, which give both
    // lists the same count.
    ours();
    raw();
    TurnTimes times;
    times.ours.reserve(size_t(repeats));
    times.raw.reserve(size_t(repeats));
    QElapsedTimer timer;
    for (int i = 0; i < repeats; ++i) {
        timer.start();
        ours();
        times.ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        raw();
        times.raw.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

CaseResult compare(const QString &name, const std::vector<double> &ours, const std::vector<double> &raw)
{
    CaseResult result = alone(name, ours);
    const double rawMedian = median(raw);
    // The ratio stays unset when the baseline is empty or its median is 0; 12 ms ours against 8 ms
    // raw gives 1.5.
    if (rawMedian > 0)
        result.ratio = result.medianMs / rawMedian;
    return result;
}

CaseResult alone(const QString &name, const std::vector<double> &ours)
{
    CaseResult result;
    result.name = name;
    result.medianMs = median(ours);
    result.p95Ms = percentile95(ours);
    return result;
}

void setThroughput(CaseResult &result, const std::vector<double> &raw)
{
    // A 4 ms median gives 1000 / 4 = 250 per second; a zero median, as from empty samples, leaves
    // the rate unset.
    if (result.medianMs > 0)
        result.perSecond = 1000.0 / result.medianMs;
    const double rawMedian = median(raw);
    if (rawMedian > 0)
        result.ceilingPerSecond = 1000.0 / rawMedian;
}

QString resultLine(const CaseResult &result)
{
    QString line = QStringLiteral("bench %1 median_ms=%2 p95_ms=%3")
                       .arg(result.name, number(result.medianMs), number(result.p95Ms));
    if (result.ratio)
        line += QStringLiteral(" ratio=") + QString::number(*result.ratio, 'f', 2);
    if (result.perSecond)
        line += QStringLiteral(" per_s=") + QString::number(*result.perSecond, 'f', 0);
    // The ceiling fields appear only when both rates are set; of_ceiling divides ours by the
    // baseline's, so 200 against 250 gives 0.80.
    if (result.perSecond && result.ceilingPerSecond) {
        line += QStringLiteral(" ceiling_per_s=") + QString::number(*result.ceilingPerSecond, 'f', 0)
            + QStringLiteral(" of_ceiling=") + QString::number(*result.perSecond / *result.ceilingPerSecond, 'f', 2);
    }
    if (result.roundTrips)
        line += QStringLiteral(" round_trips=") + QString::number(*result.roundTrips, 'f', 1);
    return line;
}

QString resultTable(const std::vector<CaseResult> &results)
{
    const QStringList header { QStringLiteral("case"), QStringLiteral("median ms"), QStringLiteral("p95 ms"),
        QStringLiteral("ratio"), QStringLiteral("per s"), QStringLiteral("round trips"), QStringLiteral("note") };
    std::vector<QStringList> rows { header };
    for (const CaseResult &r : results) {
        rows.push_back({ r.name, number(r.medianMs), number(r.p95Ms),
            r.ratio ? QString::number(*r.ratio, 'f', 2) : QStringLiteral("-"),
            r.perSecond ? QString::number(*r.perSecond, 'f', 0) : QStringLiteral("-"),
            r.roundTrips ? QString::number(*r.roundTrips, 'f', 1) : QStringLiteral("-"), r.note });
    }
    std::vector<qsizetype> widths(header.size(), 0);
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], row[i].size());
    QString table;
    for (size_t r = 0; r < rows.size(); ++r) {
        QStringList cells;
        for (qsizetype i = 0; i < rows[r].size(); ++i)
            cells << (i == 0 || i == rows[r].size() - 1 ? rows[r][i].leftJustified(widths[size_t(i)])
                                                        : rows[r][i].rightJustified(widths[size_t(i)]));
        table += cells.join(QStringLiteral("  ")).trimmed() + QLatin1Char('\n');
        // Under the header goes a rule of dashes for each column, using the same widths and
        // two-space separators as the cells.
        if (r == 0) {
            QStringList rules;
            for (qsizetype w : widths)
                rules << QString(w, QLatin1Char('-'));
            table += rules.join(QStringLiteral("  ")) + QLatin1Char('\n');
        }
    }
    return table;
}
