// The whole-number reader, the size text and its exponent rule, the random
// generator.
#include "base/numbers.h"

#include <gtest/gtest.h>

// The whole text must be one number with at most one sign. Blanks may lead but not split it, and a
// value too large for long gives nullopt.
TEST(WholeNumber, AcceptsSignsAndLeadingBlanks) {
  struct Case {
    const char* text;
    std::optional<long> value;
  } cases[] = {
      {"5", 5},        {"+5", 5},           {"-12", -12},       {" \t42", 42},
      {"12x", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt}, {"1 2", std::nullopt},
      {"--1", std::nullopt}, {"99999999999999999999999", std::nullopt}, {"4.5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWholeNumber(c.text), c.value) << c.text;
}

// Megabytes may be written "m" or "mb", but kilobytes need "kb". The rejected 4096m would be 2^32
// bytes.
TEST(SizeText, SuffixesAndRejections) {
  struct Case {
    const char* text;
    std::optional<uint64_t> bytes;
  } cases[] = {
      {"1M", 1048576},    {"1m", 1048576},   {"1mb", 1048576}, {"1MB", 1048576},
      {"1024kb", 1048576}, {"1048576", 1048576}, {"64m", 67108864},
      {"1024k", std::nullopt}, {"8", std::nullopt}, {"-64m", std::nullopt},
      {"4096m", std::nullopt}, {"abc", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSizeText(c.text), c.bytes) << c.text;
}

// The second argument is the entry size: 3000000 / 16 is 187500, between 2^17 and 2^18, so 17. A
// size below one entry has no exponent.
TEST(SizeText, ExponentIsLargestFittingPowerOfTwo) {
  EXPECT_EQ(SizeToExponent(1024, 16), 6);
  EXPECT_EQ(SizeToExponent(3000000, 16), 17);
  EXPECT_EQ(SizeToExponent(67108864, 16), 22);
  EXPECT_EQ(SizeToExponent(1048576, 64), 14);
  EXPECT_EQ(SizeToExponent(15, 16), std::nullopt);
}

TEST(Random, LinearCongruentialSequence) {
  // The generator keeps its state between calls, so both values below depend on this seed and on
  // their order.
  SeedRandom(0);
  // state 2531011 -> bits 16-30 = 38; next state 505908858 -> 7719.
  EXPECT_EQ(NextRandom(), 38);
  EXPECT_EQ(NextRandom(), 7719);
}
