// The fuzz targets' shared start-up, invariant checks and scratch files.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/settings.h"
#include "console/startup.h"
#include "engine/attacks.h"
#include "engine/book.h"
#include "engine/engine.h"
#include "engine/fen.h"
#include "engine/game.h"
#include "engine/makemove.h"
#include "engine/move.h"
#include "engine/movegen.h"
#include "engine/setup.h"

namespace fuzz {

// Drives the engine through positions and compares each result with one computed another way,
// aborting on the first difference. A record becomes a board, its stored key is compared with a
// fresh one, and a legal position then has its generators, make and unmake, and key updates
// compared. The game and book checks feed their positions into that same path. All of it works on
// the global engine record, so start-up has to come before any check.
void StartEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  if (!std::getenv("TORVO_FUZZ_VERBOSE")) {
    // Only descriptor 1 is redirected, so the reports on standard error stay visible.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
      dup2(null_fd, 1);
      close(null_fd);
    }
  }
  logging = false;
  speed_test_centiseconds = 5;  // the start-up speed estimate, shortened
  // Small tables: every input starts from a cleared engine, and the
  // sanitizers make large tables slow to clear.
  engine.tt_exponent = 16;
  engine.pawn_exponent = 10;
  engine.eval_exponent = 12;
  InitializeEngine("Torvo");
}

// Aborting skips the exit handlers, so the scratch file of the failing input stays on disk.
void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "\nfuzz invariant broken: %s\n%s\n", what, detail.c_str());
  std::abort();
}

namespace {

// A move word of 0 stands for no move and leaves just the FEN.
std::string Describe(const GamePosition& g, Move m) {
  char text[64];
  std::snprintf(text, sizeof text, "move word 0x%x", unsigned(m));
  return WriteFen(g) + (m ? std::string(", ") + text : std::string());
}

void CheckBuilt(const Position& p, const GamePosition& g, Move m, const char* what) {
  if (!PositionIsConsistent(p)) Fail(what, Describe(g, m));
}

// The moves of the side to move, made one at a time on a copy of the board.
void CheckMoves(const GamePosition& g, const Position& start) {
  const Color side = Color(g.side & 1);
  Position p = start;
  Move list[kMaxMoves];
  const int n = GenerateAll(p, side, 0, list);
  // Computed once, since every move below starts from the same pawns.
  const HashKey pawn_key = ComputePawnKey(p.board);
  Move legal[kMaxMoves];
  int legal_count = 0;
  Move rejected = 0;
  for (int i = 0; i < n; ++i) {
    const Move m = list[i];
    if (!IsWellFormed(m)) Fail("a generated move word is malformed", Describe(g, m));
    if (!IsPseudoLegal(p, 0, m)) Fail("the table-move test rejects a generated move", Describe(g, m));
    Make(p, 0, m);
    CheckBuilt(p, g, m, "inconsistent board after make");
    // Both keys restart from the parent position for each move, so an error cannot carry over to
    // the next. Index 0 is the state before the move and index 1 the state after it.
    HashKey key = g.key, pkey = pawn_key;
    UpdateKeysForMove(p, 0, m, key, pkey);
    if (key != PositionKey(p, 1))
      Fail("incremental main key differs from the recomputed one", Describe(g, m));
    if (pkey != ComputePawnKey(p.board))
      Fail("incremental pawn key differs from the recomputed one", Describe(g, m));
    // Has to be asked while the move is still on the board; the answer is used after the unmake.
    const bool leaves_king_attacked = InCheck(p, side);
    Unmake(p, 0, m);
    CheckBuilt(p, g, m, "inconsistent board after unmake");
    if (std::memcmp(p.board, start.board, sizeof p.board) != 0)
      Fail("unmake did not restore the board", Describe(g, m));
    if (leaves_king_attacked) {
      rejected = m;
    } else {
      legal[legal_count++] = m;
    }
  }
  // The seven partial generators split the full list between them.
  Move part[kMaxMoves];
  int parts = 0;
  using Generator = int (*)(const Position&, Color, int, Move*);
  constexpr Generator kParts[] = {GenerateCaptures,        GenerateQueenPromotionCaptures, GenerateQueenPromotions,
                                  GenerateUnderPromotionCaptures, GenerateUnderPromotions, GenerateQuiet,
                                  GenerateCastling};
  // Membership catches an extra move and the sum catches a missing one: counts of 3, 0, 0, 0, 0,
  // 25 and 2 match a full list of 30.
  for (Generator generate : kParts) {
    const int k = generate(p, side, 0, part);
    for (int i = 0; i < k; ++i)
      if (std::find(list, list + n, part[i]) == list + n)
        Fail("a partial generator returns a move the full generator does not", Describe(g, part[i]));
    parts += k;
  }
  if (parts != n) Fail("the partial generators' counts do not add up to the full one", Describe(g, 0));
  // The legal moves by make-and-test are exactly the filtered generator's;
  // the game's legality test (one position build each, so it is sampled)
  // takes a legal move and refuses a move that leaves the king attacked.
  const int counted = GenerateLegal(p, side, 0, list);
  if (counted != legal_count) Fail("legal move count differs from the filtered generator", Describe(g, 0));
  for (int i = 0; i < counted; ++i)
    if (std::find(legal, legal + legal_count, list[i]) == legal + legal_count)
      Fail("the filtered generator returns a move that leaves the king attacked", Describe(g, list[i]));
  if (legal_count && !IsLegalMoveIn(g, legal[legal_count - 1]))
    Fail("the legality test rejects a legal move", Describe(g, legal[legal_count - 1]));
  if (rejected && IsLegalMoveIn(g, rejected))
    Fail("the legality test accepts a move that leaves the king attacked", Describe(g, rejected));
  if (InCheck(p, side)) {
    // Just the number of evasions is compared, not the moves themselves.
    const EvasionResult e = GenerateEvasions(p, side, 0, list);
    if (e.count != legal_count) Fail("check evasions differ from the legal moves", Describe(g, 0));
    CheckBuilt(p, g, 0, "inconsistent board after the evasion generator");
  }
}

}  // namespace

void CheckPositionRecord(const GamePosition& g) {
  if (IsPlaceholder(g)) return;
  Position p;
  BuildPosition(g, p);
  CheckBuilt(p, g, 0, "inconsistent board built from a position record");
  // Compared before the legality test below, so positions that are not legal have their keys
  // checked too.
  if (PositionKey(p, 0) != g.key)
    Fail("stored key differs from the key of the board", Describe(g, 0));
  // Move generation is defined for legal positions only.
  if (::CheckGamePosition(g) != 50) return;
  CheckMoves(g, p);
}

void CheckEngineGame() {
  // The sign is tested before the cast to an unsigned type, and the whole test before Current() is
  // called. An empty record fails even at index 0.
  if (engine.current_pos < 0 || size_t(engine.current_pos) >= engine.game.size())
    Fail("the game record's current index is outside it", std::to_string(engine.current_pos));
  CheckPositionRecord(engine.Current());
}

// Returns at once when no book is loaded, so a rejected file needs no special case in the caller.
// The limit on plies ends a walk whose book moves lead back to an earlier position.
void CheckBookFromStart(int plies) {
  if (!engine.book_loaded || !engine.book) return;
  GamePosition g{};
  ReadFen(kInitialFen, g);
  for (int ply = 0; ply < plies; ++ply) {
    CheckPositionRecord(g);
    Position p;
    BuildPosition(g, p);
    const Color side = Color(g.side & 1);
    (void)BookMovesText(p, side);
    // The style is a global setting, so it is saved here and restored once all four have been
    // tried.
    const int saved_style = engine.book_style;
    Move chosen = 0;
    for (int style : {BOOK_SOLID, BOOK_FREQ, BOOK_RANDOM, BOOK_FIRST}) {
      engine.book_style = style;
      if (BookMove(p, side, &chosen) && !IsLegalMoveIn(g, chosen))
        Fail("the book chose an illegal move", Describe(g, chosen));
    }
    engine.book_style = saved_style;
    const BookPositionEntry* e = engine.book->Find(PositionKey(p, 0));
    if (!e) return;
    // Stays 0 when the entry has no playable move, which ends the walk just as a position absent
    // from the book does.
    Move next = 0;
    for (const BookMoveEntry& m : e->moves)
      if (IsLegalBookMove(p, side, m.move, &next)) break;
    if (!next || !IsLegalMoveIn(g, next)) return;
    Make(p, 0, next);
    // Read before StorePosition fills the record from the board; side, move number and last move
    // are set after it. The number grows only after a Black move: 1 after White's first move, 2
    // after Black's reply.
    const int fullmove = g.fullmove;
    StorePosition(p, g);
    g.side = Opponent(side);
    g.fullmove = fullmove + (side == BLACK);
    g.move = next;
  }
}

// The process id keeps fuzzers running in parallel apart, while one process gets the same path for
// a name each time.
std::string ScratchPath(const char* name) {
  return (std::filesystem::temp_directory_path() / ("torvo-fuzz-" + std::to_string(getpid()) + "-" + name))
      .string();
}

namespace {

std::vector<std::string>& ScratchFiles() {
  static std::vector<std::string> files;
  return files;
}

void RemoveScratchFiles() {
  for (const std::string& path : ScratchFiles()) std::remove(path.c_str());
}

}  // namespace

std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = ScratchPath(name);
  if (std::find(ScratchFiles().begin(), ScratchFiles().end(), path) == ScratchFiles().end()) {
    // Registered once, when the list is still empty. The list already exists by then, and exit
    // runs in reverse order, so the handler finishes before the list is destroyed.
    if (ScratchFiles().empty()) std::atexit(RemoveScratchFiles);
    ScratchFiles().push_back(path);
  }
  // Opening for writing truncates the file, so a short input leaves no tail of a longer one before
  // it.
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("cannot write a scratch file", path);
  // An input of size 0 skips the write and leaves an empty file.
  if (size && std::fwrite(data, 1, size, f) != size) Fail("cannot write a scratch file", path);
  std::fclose(f);
  return path;
}

}  // namespace fuzz
