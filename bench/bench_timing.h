// The clock, the figures made from repeated measurements, and the table the
// benchmark prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Seconds from an arbitrary start, read from the performance counter.
double Now();

double Median(std::vector<double> values);
// (slowest - fastest) / median: how far apart the repetitions lie.
double Spread(const std::vector<double>& values);

// A step of a measurement: does the work once, and keeps its figures only
// when record is true. False when the work was not done as it should be.
using BenchStep = std::function<bool(bool record)>;

// One warm-up of each side, then repetitions rounds in which the floor and
// ours take turns at going first, so that neither always finds the caches
// (Wine's file cache among them) warmed by the other. False at the first
// step that fails.
bool RunInterleaved(int repetitions, const BenchStep& floor, const BenchStep& ours);

enum class Unit { Seconds, Bytes };

// One line of the table: our figures and the floor's, one per repetition.
struct BenchRow {
    std::string scenario;
    Unit unit = Unit::Seconds;
    std::vector<double> ours;
    std::vector<double> floor;
    double goal = 0;  // the highest ratio allowed; 0 when the row has none
};

double Ratio(const BenchRow& row);
bool MeetsGoal(const BenchRow& row);

// Prints the rows as a Markdown table.
void PrintTable(const std::vector<BenchRow>& rows);
