// What the attack runs print of their figures.
#pragma once

#include <string>

// "prefix" and the number, e.g. a nick.
std::string Numbered(const char* prefix, int number);

// The value with that many decimals, e.g. seconds.
std::string Fixed(double value, int decimals);
