// The file attributes the plain code decides by, with the values the
// platform gives them (the Windows files check that they agree), so that
// rules about a listed entry or a write's target need no windows.h.
#pragma once

#include <cstdint>

inline constexpr uint32_t ATTRIBUTE_READ_ONLY = 0x1;
inline constexpr uint32_t ATTRIBUTE_HIDDEN = 0x2;
inline constexpr uint32_t ATTRIBUTE_SYSTEM = 0x4;
inline constexpr uint32_t ATTRIBUTE_FOLDER = 0x10;
