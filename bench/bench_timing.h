// The clock, the figures made from repeated measurements, and the table the
// benchmark prints.
#pragma once

#include <string>
#include <vector>

// Seconds from an arbitrary start, read from the performance counter.
double Now();

double Median(std::vector<double> values);
// (slowest - fastest) / median: how far apart the repetitions lie.
double Spread(const std::vector<double>& values);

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
