#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Timings of one case and the line that reports them.
struct CaseResult {
    QString name;
    double medianMs = 0;
    double p95Ms = 0;
    std::optional<double> ratio; // ours / raw, where the case has a raw baseline
    std::optional<double> perSecond; // throughput cases
    std::optional<double> ceilingPerSecond; // the raw baseline's throughput: what the disk allows
    std::optional<double> roundTrips; // statements sent per operation (server)
    QString note; // shown in the table only
};

// Median and 95th percentile (nearest rank) of the samples; zeros when empty.
double median(std::vector<double> samples);
double percentile95(std::vector<double> samples);

// Runs work repeats times (after warmup unmeasured runs) and returns each run's milliseconds.
std::vector<double> timeRuns(int repeats, const std::function<void()> &work, int warmup = 1);

// Runs ours and the raw baseline in turns, one run of each, so that both meet
// the same disk and the same neighbours; returns ours' milliseconds and the
// baseline's. Without a baseline only ours runs.
struct TurnTimes {
    std::vector<double> ours;
    std::vector<double> raw;
};
TurnTimes timeTurns(int repeats, const std::function<void()> &ours, const std::function<void()> &raw);

// Ours against the raw baseline: the ratio compares the medians.
CaseResult compare(const QString &name, const std::vector<double> &ours, const std::vector<double> &raw);
CaseResult alone(const QString &name, const std::vector<double> &ours);
// Operations a second, ours and (with a raw baseline) the raw one's.
void setThroughput(CaseResult &result, const std::vector<double> &raw);

// "bench <case> median_ms=<x> p95_ms=<y>[ ratio=<r>][ per_s=<n>[ ceiling_per_s=<n> of_ceiling=<f>]]
// [ round_trips=<n>]"
QString resultLine(const CaseResult &result);
// The readable table of every result.
QString resultTable(const std::vector<CaseResult> &results);
