// How large a reliability run is, and where its random cases start.
//
//   RELIABILITY_SIZE=long   the long run (scripts/reliability.sh sets it);
//                           anything else, or nothing, the quick run of CI.
//   RELIABILITY_RNG=<n>     start the random cases from n, to replay a run
//                           whose failure printed that value.
#pragma once

#include <cstdint>
#include <random>
#include <string>

bool LongRun();

// quick in the quick run, long in the long one.
int Scaled(int quick, int long_);

// The value given in RELIABILITY_RNG, or a fresh one. Printed when taken.
uint32_t RandomStartValue(const char* test);

// The text every failure of a randomised test carries.
std::string ReplayNote(uint32_t value);

// A generator for one part (a round, a thread) of a run, derived from the
// start value and the part's number, so that every part replays alike.
std::mt19937 PartGenerator(uint32_t value, uint32_t part);
