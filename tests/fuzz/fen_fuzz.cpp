// Fuzz target: one FEN line. An accepted record must pass the position
// invariants, and writing it out and reading it back must give the same
// record.
#include <cstring>
#include <string>

#include "engine/fen.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  GamePosition g{};
  if (ReadFen(text.c_str(), g) != 0) return 0;
  fuzz::CheckPositionRecord(g);
  const std::string written = WriteFen(g);
  GamePosition again{};
  if (ReadFen(written.c_str(), again) != 0) fuzz::Fail("a written FEN is rejected", text + " -> " + written);
  if (again.key != g.key || again.side != g.side || again.castle != g.castle ||
      again.ep_square != g.ep_square || again.fifty != g.fifty || std::memcmp(again.bb, g.bb, sizeof g.bb) != 0)
    fuzz::Fail("a written FEN reads back as another position", text + " -> " + written);
  return 0;
}
