// How large a load run is, and where its random choices start. The same
// variables as the other reliability runs, so one command sizes them all:
//
//   RELIABILITY_SIZE=long   the long run; anything else, or nothing, the
//                           quick run of CI.
//   RELIABILITY_RNG=<n>     start the random choices from n, to replay a run
//                           whose failure printed that value.
#pragma once

#include <cstdint>
#include <random>
#include <string>

bool LongRun();

// The value given in RELIABILITY_RNG, or a fresh one. Printed when taken.
uint32_t RandomStartValue(const char* test);

// The text every failure of the run carries.
std::string ReplayNote(uint32_t value);

// A generator for one part of a run (a wave, a client), derived from the
// start value and the part's number, so every part replays alike whatever
// the others do.
std::mt19937 PartGenerator(uint32_t value, uint32_t part);
