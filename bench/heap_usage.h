// Memory in use, counted by walking every heap of the process: this Wine
// reports 0 for a process's private bytes.
#pragma once

#include <cstddef>

// The bytes of every busy entry of every heap; allocates nothing itself.
std::size_t HeapBytesInUse();
