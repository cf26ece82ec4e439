// The editor's scenarios: Save and Load of a big text in the real Sornak.exe,
// driven from this process, against the same file work and the same text set
// into the same form's edit field without the editor's code.
#pragma once

#include "bench_timing.h"

#include <cstddef>
#include <vector>

// Adds a save and a load row for a body of bodySize bytes; goal is the ratio
// allowed (0 for none). False, with a line on stderr, when the editor did
// not do what it is timed on.
bool BenchEditor(std::size_t bodySize, int repetitions, double goal, std::vector<BenchRow>& rows);

// Adds a row for a text of bodySize bytes pasted from the clipboard into the
// emptied text field and then saved, and one for the save alone.
bool BenchEditorPaste(std::size_t bodySize, int repetitions, double goal, std::vector<BenchRow>& rows);

// Costs outside our code that the editor's figures include: a message box
// until it is shown, and a message posted to the editor until it is handled.
bool BenchEditorPieces(int repetitions, std::vector<BenchRow>& rows);
