/*
 * Turns clock readings into the figures of the printed table. A caller times its work with Now
 * inside steps that RunInterleaved repeats, and the steps themselves append their samples to a
 * BenchRow. PrintTable then reduces each row to medians, a ratio and spreads; samples stay
 * unrounded until they become text.
 */
#include "bench_timing.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

double Now()
{
    // The frequency does not change while the system runs, so it is read once. The language lets a
    // single thread initialise the static, even if several make the first call together.
    static const double ticksPerSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / ticksPerSecond;
}

// Takes a copy, so sorting leaves the caller's samples in measured order. For 4, 1, 3, 2 the
// result is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Spread(const std::vector<double>& values)
{
    double median = Median(values);
    // Guards the division below. Samples 2, 4, 5 give (5 - 2) / 4 = 0.75.
    if (values.empty() || median == 0)
        return 0;
    auto [fastest, slowest] = std::minmax_element(values.begin(), values.end());
    return (*slowest - *fastest) / median;
}

bool RunInterleaved(int repetitions, const BenchStep& floor, const BenchStep& ours)
{
    if (!floor(false) || !ours(false))
        return false;
    // Three repetitions run as floor, ours, ours, floor, floor, ours. A failing step ends the run
    // at once, and samples recorded before it stay in the rows.
    for (int i = 0; i < repetitions; ++i) {
        bool floorFirst = i % 2 == 0;
        if (!(floorFirst ? floor : ours)(true) || !(floorFirst ? ours : floor)(true))
            return false;
    }
    return true;
}

double Ratio(const BenchRow& row)
{
    double floor = Median(row.floor);
    // A row without floor samples has a floor median of 0 and gets 0 here instead of a division by
    // zero.
    return floor > 0 ? Median(row.ours) / floor : 0;
}

bool MeetsGoal(const BenchRow& row)
{
    // Compares the unrounded ratio: 1.504 against a goal of 1.5 is printed as 1.50x, yet counts as
    // missed.
    return row.goal == 0 || Ratio(row) <= row.goal;
}

namespace {

// Picks the scale by size: 0.0025 seconds become "2.50 ms", 1536 bytes become "1.5 KB".
std::string Format(double value, Unit unit)
{
    char text[32];
    if (unit == Unit::Bytes) {
        if (value >= 1024 * 1024)
            std::snprintf(text, sizeof text, "%.2f MB", value / (1024 * 1024));
        else
            std::snprintf(text, sizeof text, "%.1f KB", value / 1024);
    } else if (value >= 1) {
        std::snprintf(text, sizeof text, "%.3f s", value);
    } else if (value >= 1e-3) {
        std::snprintf(text, sizeof text, "%.2f ms", value * 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.3f us", value * 1e6);
    }
    return text;
}

std::string FormatSpread(const BenchRow& row)
{
    // A single sample is its own fastest, slowest and median, so its spread would be a meaningless
    // 0.
    if (row.ours.size() < 2)
        return "-";
    char text[48];
    if (row.floor.empty()) {
        std::snprintf(text, sizeof text, "%.0f%%", Spread(row.ours) * 100);
        return text;
    }
    std::snprintf(text, sizeof text, "%.0f%% / %.0f%%", Spread(row.ours) * 100, Spread(row.floor) * 100);
    return text;
}

std::string FormatGoal(const BenchRow& row)
{
    if (row.goal == 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "<= %.2fx %s", row.goal, MeetsGoal(row) ? "met" : "MISSED");
    return text;
}

}  // namespace

void PrintTable(const std::vector<BenchRow>& rows)
{
    std::printf("| scenario | reps | ours (median) | floor (median) | ratio | spread ours / floor | goal |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: | ---: | --- |\n");
    for (const BenchRow& row : rows) {
        bool hasFloor = !row.floor.empty();
        char ratio[16] = "-";
        if (hasFloor)
            std::snprintf(ratio, sizeof ratio, "%.2fx", Ratio(row));
        // The strings behind these c_str pointers are temporaries that live until the whole printf
        // statement ends, so the calls must stay inside it.
        std::printf("| %s | %zu | %s | %s | %s | %s | %s |\n", row.scenario.c_str(), row.ours.size(),
                    Format(Median(row.ours), row.unit).c_str(),
                    hasFloor ? Format(Median(row.floor), row.unit).c_str() : "-", ratio, FormatSpread(row).c_str(),
                    FormatGoal(row).c_str());
    }
    std::fflush(stdout);
}
