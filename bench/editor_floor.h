// What the benchmark and the editor's floor program (editor_floor_main.cpp)
// agree on.
#pragma once

// The open-file dialog is the editor's own (EditorOpenDialogOptions).
#include "open_trigger.h"

// The option that leaves the flush out of the floor's save.
inline constexpr char NO_FLUSH_OPTION[] = "--no-flush";

// The form's properties that hold, after a save, the performance counter's
// value when the floor's file was closed: its low and high 32 bits.
inline constexpr char CLOSED_AT_LOW[] = "EditorFloorClosedAtLow";
inline constexpr char CLOSED_AT_HIGH[] = "EditorFloorClosedAtHigh";
