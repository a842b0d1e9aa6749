// Fuzz target: an EPD test file (or a script of the test runner's other
// format). Every record whose FEN the runner accepts must be a sound
// position, every expected or avoided move word the move reader takes must
// be a legal move of it that makes to a consistent board, and the positions
// a run would search are numbered in order with their moves.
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
  for (const EpdTestRecord& r : records) {
    if (r.id && r.id->find('"') != std::string::npos) fuzz::Fail("a record id keeps its quotes", *r.id);
    GamePosition g{};
    if (!ReadTestPosition(r, g)) continue;
    fuzz::CheckPositionRecord(g);
    if (r.expected) CheckMoveWords(g, *r.expected, r.fen);
    if (r.avoided) CheckMoveWords(g, *r.avoided, r.fen);
  }
  // The positions a run would search: numbered in file order, each with a
  // list of legal moves; every other line has its message.
  int number = 0;
  for (const TestEntry& e : PrepareTestEntries(records, true)) {
    if (e.number == 0) {
      if (e.skipped.empty()) fuzz::Fail("a line is skipped without a message", e.record->fen);
      continue;
    }
    if (e.number != ++number) fuzz::Fail("test positions are not numbered in file order", e.record->fen);
    if (e.moves.count == 0) fuzz::Fail("a test position has no move to judge", e.record->fen);
    for (int i = 0; i < e.moves.count; ++i)
      if (!IsLegalMoveIn(e.position, e.moves.entry[i].move)) fuzz::Fail("an illegal test move", e.record->fen);
  }
  return 0;
}
