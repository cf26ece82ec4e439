// Whether a hub takes a command word. The preview hub registers by this
// rule and trigtool's check predicts by it, so the triggers check says will
// answer are the ones the hub registers. Needs no Windows.
#pragma once

#include <string_view>

enum class CommandWordRefusal {
    None,   // taken
    Empty,  // nothing to type after the "!"
    Blank,  // a space or a control character (C0 or DEL): no chat line carries it as one typed word
    Taken,  // an earlier registration has this very word (case included)
};

// Why a hub refuses word, or None; taken says whether an earlier
// registration has it.
CommandWordRefusal CommandWordRefusalOf(std::string_view word, bool taken);
