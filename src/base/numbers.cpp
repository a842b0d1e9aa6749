// Whole-number and size-text readers, the table-size exponent rule with the
// hash commands' reading of a table size, and the random-number generator.
#include "numbers.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

// The characters are checked by hand before strtol, which alone would read "12abc" as 12. " -7"
// gives -7, while "7 ", a lone "+" and a null pointer give nullopt.
std::optional<long> ReadWholeNumber(const char* text) {
  if (!text) return std::nullopt;
  const char* s = text;
  while (*s == ' ' || *s == '\t') ++s;
  const char* start = s;
  if (*s == '+' || *s == '-') ++s;
  if (*s == '\0') return std::nullopt;
  for (const char* d = s; *d; ++d)
    if (*d < '0' || *d > '9') return std::nullopt;
  // strtol tells of overflow through errno and does not reset it on success, so an old ERANGE
  // would refuse a good number.
  errno = 0;
  char* end = nullptr;
  long value = std::strtol(start, &end, 10);
  if (errno == ERANGE || *end != '\0') return std::nullopt;
  return value;
}

std::optional<uint64_t> ReadSizeText(const char* text) {
  if (!text || std::strlen(text) < 2) return std::nullopt;
  std::string s(text);
  for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  uint64_t unit = 1;
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "mb") == 0) {
    unit = 1048576;
    s.resize(s.size() - 2);
  } else if (s.back() == 'm') {
    unit = 1048576;
    s.pop_back();
  } else if (s.size() >= 2 && s.compare(s.size() - 2, 2, "kb") == 0) {
    unit = 1024;
    s.resize(s.size() - 2);
  }
  std::optional<long> n = ReadWholeNumber(s.c_str());
  // Holding the number to 32 bits first keeps the product within 64 bits, so the limit test on the
  // bytes sees no wrapped value. 4095m passes; 4096m is 2^32 and is refused.
  if (!n || *n < 0 || uint64_t(*n) > 0xFFFFFFFFULL) return std::nullopt;
  uint64_t bytes = uint64_t(*n) * unit;
  if (bytes > 0xFFFFFFFFULL) return std::nullopt;
  return bytes;
}

// Looks for the first power of two that is too large and steps back one. 100000 bytes hold 6250
// entries of 16 bytes, so the loop stops at 13 and returns 12 (4096 entries).
std::optional<int> SizeToExponent(uint64_t bytes, uint32_t entry_size) {
  for (int n = 0; n < 32; ++n)
    if (bytes < (uint64_t(1) << n) * entry_size) {
      if (n == 0) return std::nullopt;
      return n - 1;
    }
  return std::nullopt;
}

TableSize ReadTableSize(const char* text, uint32_t entry_size, int minimum, uint64_t limit) {
  return SizeTable(ReadSizeText(text), entry_size, minimum, limit);
}

TableSize SizeTable(std::optional<uint64_t> bytes, uint32_t entry_size, int minimum, uint64_t limit) {
  TableSize r;
  std::optional<int> exponent;
  if (!bytes)
    r.error = "\nERROR- Value entered was not correct.";
  else if (*bytes < 1024)
    r.error = "\nERROR- Requested value is too small.";
  else if (*bytes >= limit)
    r.error = "\nERROR- Requested value is too large.";
  else if (!(exponent = SizeToExponent(*bytes, entry_size)))
    r.error = "\nERROR- Unable to convert bytes into exponent.";
  if (r.error) return r;
  r.bytes = *bytes;
  // The bytes stay as asked for even when the exponent is raised: 2048 bytes in 16-byte entries
  // with minimum 16 give exponent 16.
  r.exponent = *exponent < minimum ? minimum : *exponent;
  return r;
}

namespace {
uint32_t random_state = 1;
}

void SeedRandom(uint32_t seed) { random_state = seed; }

int NextRandom() {
  // Unsigned arithmetic wraps at 2^32 by rule. From state 1 the next state is 2745024, and its
  // bits 16 to 30 give 41.
  random_state = random_state * 214013u + 2531011u;
  return int((random_state >> 16) & 0x7FFF);
}
