// Memory for the large hash tables: aligned blocks that the kernel is asked
// to back with huge pages, so that the search's random probes into tables of
// many megabytes do not pay a page walk on almost every access.
#pragma once

#include <cstddef>

// A block of at least `bytes` bytes aligned to a huge-page boundary, its
// contents unspecified; nullptr when memory is short. Release with FreeTable.
void* AllocateTable(size_t bytes);
void FreeTable(void* block);
