// The pieces the folder check's sentences are made of. Needs no Windows.
#pragma once

#include "trigger_entry_naming.h"

#include <initializer_list>
#include <string>
#include <string_view>

std::string Number(unsigned long long value);

// One sentence from its parts.
std::string Joined(std::initializer_list<std::string_view> parts);

// "its short name LLLL~1.TRI"
std::string ShortNameText(const EntryNaming& naming);

// "!word" as shown on one line.
std::string CommandText(std::string_view word);
