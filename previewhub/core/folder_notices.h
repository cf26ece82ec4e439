// Which changes the system reports for the trigger folder concern a trigger:
// the records ReadDirectoryChangesW fills in (FILE_NOTIFY_INFORMATION: the
// next record's offset, the action and the name's length, 32-bit each, then
// the name in UTF-16), read as bytes. A name the plug-in's "*.trig" listing
// takes, added, removed, written or renamed from or to, is one; a text file,
// a backup or a temporary file beside the triggers is not.
#pragma once

#include <cstddef>

// Whether any record of the notices names an entry ending in ".trig" (in
// any case). Records cut short by size end the reading; what they named
// is not known, so that counts as a trigger.
bool NoticesNameATrigger(const unsigned char* notices, std::size_t size);
