// Fuzz target: an EPD test file (or a script of the test runner's other
// format). Every record whose FEN the runner accepts must be a sound
// position, and every expected or avoided move word the move reader takes
// must be a legal move of it that makes to a consistent board.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "console/epd_runner.h"
#include "engine/game.h"
#include "engine/makemove.h"
#include "engine/notation.h"
#include "fuzz_support.h"

namespace {

// The runner's messages about rejected records and moves go nowhere.
std::FILE* Sink() {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  return sink;
}

// The move words of an operand as the runner reads them: a mate mark is read
// as a check mark.
void CheckMoveWords(const GamePosition& g, const std::string& operand, const std::string& fen) {
  std::istringstream words(operand.substr(0, 127));
  std::string word;
  while (words >> word) {
    if (word.back() == '#') word.back() = '+';
    Move m = 0;
    if (!ParseMove(g, Color(g.side & 1), word.c_str(), &m)) continue;
    if (!IsLegalMoveIn(g, m)) fuzz::Fail("the move reader took an illegal test move", fen + " " + word);
    Position p;
    BuildPosition(g, p);
    Make(p, 0, m);
    if (!PositionIsConsistent(p)) fuzz::Fail("inconsistent board after a test move", fen + " " + word);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;  // an empty buffer
  const std::vector<EpdTestRecord> records = LoadEpdTests(in);
  std::fclose(in);
  int n = 0;
  for (const EpdTestRecord& r : records) {
    ++n;
    if (r.id && r.id->find('"') != std::string::npos) fuzz::Fail("a record id keeps its quotes", *r.id);
    GamePosition g{};
    if (!LoadTestRecordFen(r, n, Sink(), g)) continue;
    fuzz::CheckPositionRecord(g);
    if (r.expected) CheckMoveWords(g, *r.expected, r.fen);
    if (r.avoided) CheckMoveWords(g, *r.avoided, r.fen);
  }
  return 0;
}
