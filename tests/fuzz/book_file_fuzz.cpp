// Fuzz target: a binary book file. Whatever the loader accepts must be a
// table the book moves, the listing and a walk along the book read safely.
#include <cstdio>

#include "engine/book.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;  // an empty buffer
  LoadBookFrom(in, "fuzz.bin");
  std::fclose(in);
  fuzz::CheckBookFromStart(40);
  ReleaseBook();
  return 0;
}
