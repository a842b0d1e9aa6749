// Readers shared by every command and option that takes a number: the
// whole-number reader, the size text of the hash commands with its exponent
// rule, and the process-wide random-number generator.
#pragma once

#include <cstdint>
#include <optional>

// Blanks and tabs skipped, one optional sign, then decimal digits only;
// nullopt on anything else or on overflow of a long.
std::optional<long> ReadWholeNumber(const char* text);

// Size text: at least two characters; a number of bytes, or with a suffix
// "kb" (x 1024), "m" or "mb" (x 1048576), any case. nullopt when rejected,
// negative, or not below 2^32.
std::optional<uint64_t> ReadSizeText(const char* text);

// Largest n (0..31) with 2^n * entry_size <= bytes, or nullopt.
std::optional<int> SizeToExponent(uint64_t bytes, uint32_t entry_size);

// A table size as the hash commands read it: the size text, at least 1024
// bytes and below `limit`, as the exponent of a table of entry_size-byte
// entries raised to `minimum`. When refused, `error` holds the reason in
// those commands' words and nothing else is set.
struct TableSize {
  std::optional<int> exponent;
  uint64_t bytes = 0;
  const char* error = nullptr;
};
TableSize ReadTableSize(const char* text, uint32_t entry_size, int minimum, uint64_t limit = UINT64_MAX);
// The same rule for a size already read (nothing: a text that could not be
// read).
TableSize SizeTable(std::optional<uint64_t> bytes, uint32_t entry_size, int minimum, uint64_t limit = UINT64_MAX);

// Linear congruential generator: state * 214013 + 2531011, result bits 16-30.
void SeedRandom(uint32_t seed);
int NextRandom();  // 0..32767
