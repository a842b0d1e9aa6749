// Tablebases in the engine: the distance-to-mate probe and its scores
// (checked against a brute-force mate search and against the moves from each
// position), the colours exchanged, missing tables, where the main search
// probes and what it stores, the root's answer, its check of the children,
// swindle mode, damaged table files, and the Syzygy probes.
#include "engine/tablebase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_runs.h"
#include "e2e.h"
#include "engine/flip.h"
#include "search_fixture.h"
#include "tablebase/dtm_kit.h"
#include "tablebase/syzygy_kit.h"
#include "tablebase_dirs.h"

namespace {

using command_runs::Contains;
using searchtest::AllRepliesMated;
using searchtest::MatesWithin;

class TablebaseTest : public searchtest::SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    engine.swindle = false;
    engine.tb_cache_size = 1 << 20;
  }
  void TearDown() override { ShutdownTablebases(); }

  // Loads the tables of `path`, start-up messages captured in startup_.
  void Tables(const std::string& path) {
    testing::internal::CaptureStdout();
    SetTablebasePath(path.c_str());
    startup_ = testing::internal::GetCapturedStdout();
  }

  // The legal moves of the current position in SAN.
  std::vector<std::string> LegalSans(const Move* list, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(MoveToSan(engine.pos, list[i]));
    return out;
  }

  Move ParseHere(const std::string& text) {
    Move m = 0;
    EXPECT_TRUE(ParseMove(engine.Current(), Side(), text.c_str(), &m)) << text;
    return m;
  }

  std::string startup_;
};

struct ProbeCase {
  const char* what;
  const char* fen;
  Score score;
  int length;
};

// Mate distances: the side to move mates in m moves (score 999999 - 2m,
// length 2m) or is mated in m moves (score 2m - 999999).
const ProbeCase kProbeCases[] = {
    {"bare kings", "8/8/8/4k3/8/8/8/4K3 w - - 0 1", 0, 31},
    {"queen mates in one", "k7/8/1K6/8/8/8/7Q/8 w - - 0 1", 999997, 2},
    {"rook mates in one", "k7/8/1K6/8/8/8/8/2R5 w - - 0 1", 999997, 2},
    {"rook needs fifteen moves", "8/8/8/4k3/8/8/8/KR6 w - - 0 1", 999969, 30},
    {"defender is mated in two", "2k5/8/2K5/8/8/8/8/7R b - - 0 1", -999995, 4},
    {"defender of a pawn ending is mated in fourteen", "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", -999971, 28},
    {"stalemated defender", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0, 31},
    {"defender takes the queen", "8/8/8/8/8/8/1kQ5/5K2 b - - 0 1", 0, 31},
    {"opposition holds the pawn ending", "8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0, 31},
};

TEST_F(TablebaseTest, ProbeScoresAndLengths) {
  Tables(tbdirs::kDtm);
  ASSERT_EQ(engine.tb_dtm_men, 3) << startup_;
  for (const ProbeCase& c : kProbeCases) {
    SCOPED_TRACE(c.what);
    // The same position with the colours exchanged answers the same.
    std::string flipped;
    ASSERT_TRUE(FlipTopBottom(c.fen, flipped));
    for (const std::string& fen : {std::string(c.fen), flipped}) {
      Load(fen);
      Score score = 1;
      int length = -1;
      ASSERT_TRUE(ProbeTB(Side(), 0, &score, &length)) << fen;
      EXPECT_EQ(score, c.score) << fen;
      EXPECT_EQ(length, c.length) << fen;
    }
    // Short mates agree with a brute-force search.
    Load(c.fen);
    const int moves = c.length / 2;
    if (c.score > 0 && moves <= 2) {
      EXPECT_TRUE(MatesWithin(engine.pos, Side(), 0, moves));
      EXPECT_FALSE(MatesWithin(engine.pos, Side(), 0, moves - 1));
    } else if (c.score < 0 && moves <= 2) {
      EXPECT_TRUE(AllRepliesMated(engine.pos, Side(), 0, moves));
      EXPECT_FALSE(AllRepliesMated(engine.pos, Side(), 0, moves - 1));
    }
  }
}

TEST_F(TablebaseTest, EveryPositionAgreesWithItsMoves) {
  // Positions with three men: each result must be the best result of the
  // moves from it, a win one ply longer, which catches any slip in the
  // conversion of mate distances.
  Tables(tbdirs::kDtm);
  const char* kPieces[] = {"Q", "R", "P"};
  uint32_t seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % 64);
  };
  int checked = 0, wins = 0;
  for (int tries = 0; checked < 150 && tries < 5000; ++tries) {
    const int wk = next(), bk = next(), piece = next();
    const char* kind = kPieces[tries % 3];
    if (wk == bk || piece == wk || piece == bk) continue;
    if (kind[0] == 'P' && (piece < 8 || piece >= 56)) continue;
    char board[64];
    std::fill(board, board + 64, '1');
    board[wk] = 'K';
    board[bk] = 'k';
    board[piece] = (tries % 2) ? kind[0] : char(std::tolower(kind[0]));
    std::string fen;
    for (int row = 0; row < 8; ++row) {
      int empty = 0;
      for (int file = 0; file < 8; ++file) {
        const char c = board[row * 8 + file];
        if (c == '1') {
          ++empty;
          continue;
        }
        if (empty) fen += char('0' + empty);
        empty = 0;
        fen += c;
      }
      if (empty) fen += char('0' + empty);
      if (row < 7) fen += '/';
    }
    fen += (tries % 5 < 2) ? " b - - 0 1" : " w - - 0 1";
    GamePosition g{};
    if (ReadFen(fen.c_str(), g) != 0) continue;  // kings touching, side not to move in check
    Load(fen);
    Move list[kMaxMoves];
    const int n = GenerateLegal(engine.pos, Side(), 0, list);
    if (n == 0) continue;
    Score score;
    int length;
    ASSERT_TRUE(ProbeTB(Side(), 0, &score, &length)) << fen;
    EXPECT_FALSE(RootTBCheck(Side(), score, list, n)) << fen << " score " << score;
    ++checked;
    if (score > 0) ++wins;
  }
  EXPECT_EQ(checked, 150);
  EXPECT_GT(wins, 20);
}

TEST_F(TablebaseTest, MissingTablesFailTheProbe) {
  Tables(tbdirs::kDtm);
  Score score;
  int length;
  for (const char* fen : {"8/8/8/4k3/8/8/1r6/KQ6 w - - 0 1",        // four men
                          "8/8/8/4k3/8/8/8/R3K3 w Q - 0 1"}) {     // a castling right
    Load(fen);
    EXPECT_FALSE(ProbeTB(Side(), 0, &score, &length)) << fen;
  }
  // Only the king-and-pawn table: the queen ending after a promotion is
  // missing, and so is the queen ending itself.
  char dir[] = "/tmp/torvo_tb_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string link = std::string(dir) + "/kpk.gtb.cp4";
  ASSERT_EQ(symlink((std::string(tbdirs::kDtm) + "/kpk.gtb.cp4").c_str(), link.c_str()), 0);
  Tables(dir);
  Load("8/8/8/4k3/8/8/8/KQ6 w - - 0 1");
  EXPECT_FALSE(ProbeTB(Side(), 0, &score, &length));
  Load("8/4k3/8/4K3/4P3/8/8/8 w - - 0 1");
  EXPECT_TRUE(ProbeTB(Side(), 0, &score, &length));
  ShutdownTablebases();
  unlink(link.c_str());
  rmdir(dir);
}

namespace {

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void PutLittle32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// Bytes that are no table: the same every run.
std::string NoiseBytes(size_t n) {
  std::string bytes(n, '\0');
  uint32_t seed = 2024;
  for (char& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = char(seed >> 24);
  }
  return bytes;
}

// A directory holding the package's king-and-pawn table and, under the queen
// table's name, `queen_table`.
struct DamagedDirectory {
  explicit DamagedDirectory(const std::string& queen_table) {
    char name[] = "/tmp/torvo_tb_XXXXXX";
    if (!mkdtemp(name)) return;
    dir = name;
    std::ofstream(dir + "/kqk.gtb.cp4", std::ios::binary) << queen_table;
    std::ofstream(dir + "/kpk.gtb.cp4", std::ios::binary) << FileBytes(std::string(tbdirs::kDtm) + "/kpk.gtb.cp4");
  }
  ~DamagedDirectory() {
    unlink((dir + "/kqk.gtb.cp4").c_str());
    unlink((dir + "/kpk.gtb.cp4").c_str());
    rmdir(dir.c_str());
  }
  std::string dir;
};

}  // namespace

// A table file whose header or block index does not fit it crashed the
// library at its first probe (random bytes) or was silently half read
// (truncated): each is left out with a message naming it, and the other
// tables still answer.
TEST_F(TablebaseTest, DamagedTableFilesAreLeftOut) {
  const std::string queen = FileBytes(std::string(tbdirs::kDtm) + "/kqk.gtb.cp4");
  ASSERT_GT(queen.size(), 100u);
  const uint32_t data_start = uint32_t(uint8_t(queen[32])) | uint32_t(uint8_t(queen[33])) << 8;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"random bytes", NoiseBytes(queen.size()), "has a header that does not fit its size"},
      {"empty", "", "is too short for a table"},
      {"a header without its index", queen.substr(0, 56), "has a header that does not fit its size"},
      {"truncated", queen.substr(0, queen.size() - 100), "has a block index that does not fit its size"},
      {"a byte too many", queen + "x", "has a block index that does not fit its size"},
      {"index end beyond the file", queen, "has a header that does not fit its size"},
      {"index end inside an offset", queen, "has a header that does not fit its size"},
      {"block offset beyond the file", queen, "has a block index that does not fit its size"},
      {"an empty block", queen, "has a block index that does not fit its size"},
      {"an index that ends early", queen, "has a block index that does not fit its size"},
  };
  PutLittle32(cases[5].bytes, 32, uint32_t(queen.size()) + 4);
  PutLittle32(cases[6].bytes, 32, data_start - 2);
  PutLittle32(cases[7].bytes, 44, uint32_t(queen.size()) + 1000);
  PutLittle32(cases[8].bytes, 44, data_start);
  PutLittle32(cases[9].bytes, 32, data_start - 4);
  // What the engine makes to leave a file out, it removes again.
  char scratch[] = "/tmp/torvo_tmp_XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const char* saved_tmpdir = std::getenv("TMPDIR");
  const std::string saved = saved_tmpdir ? saved_tmpdir : "";
  setenv("TMPDIR", scratch, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamagedDirectory d(c.bytes);
    ASSERT_FALSE(d.dir.empty());
    Tables(d.dir);
    EXPECT_TRUE(Contains(startup_, "\nERROR- The tablebase file \"" + d.dir + "/kqk.gtb.cp4\" " + c.reason +
                                        ".\n       It will NOT be used.\n"))
        << startup_;
    ASSERT_EQ(engine.tb_dtm_men, 3) << startup_;
    Score score;
    int length;
    Load("8/8/8/4k3/8/8/8/KQ6 w - - 0 1");
    EXPECT_FALSE(ProbeTB(Side(), 0, &score, &length));
    Load("8/4k3/8/4K3/4P3/8/8/8 b - - 0 1");
    ASSERT_TRUE(ProbeTB(Side(), 0, &score, &length));
    EXPECT_EQ(score, -999971);
    ShutdownTablebases();
    EXPECT_EQ(rmdir(scratch), 0) << "left behind in " << scratch;
    ASSERT_EQ(mkdir(scratch, 0700), 0);
  }
  // A sound file of the same name in a later directory takes the place of
  // the damaged one.
  {
    DamagedDirectory d(cases[0].bytes);
    Tables(d.dir + ":" + tbdirs::kDtm);
    Score score;
    int length;
    Load("k7/8/1K6/8/8/8/7Q/8 w - - 0 1");
    ASSERT_TRUE(ProbeTB(Side(), 0, &score, &length)) << startup_;
    EXPECT_EQ(score, 999997);
    ShutdownTablebases();
  }
  if (saved_tmpdir)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  rmdir(scratch);
  // The package's own files all pass.
  for (const char* name : {"kbk", "knk", "kpk", "kqk", "krk"})
    EXPECT_EQ(dtm_kit::CheckTableFile(std::string(tbdirs::kDtm) + "/" + name + ".gtb.cp4"), "") << name;
}

// Bytes damaged inside the blocks pass the check; the library then cannot
// read those blocks, which is reported once for the file.
TEST_F(TablebaseTest, UnreadableBlocksAreReportedOnce) {
  std::string queen = FileBytes(std::string(tbdirs::kDtm) + "/kqk.gtb.cp4");
  for (size_t at = 100; at < queen.size(); at += 37) queen[at] = char(queen[at] ^ 0x5A);
  DamagedDirectory d(queen);
  ASSERT_FALSE(d.dir.empty());
  Tables(d.dir);
  EXPECT_FALSE(Contains(startup_, "ERROR")) << startup_;
  ASSERT_EQ(engine.tb_dtm_men, 3);
  Score score;
  int length;
  testing::internal::CaptureStdout();
  int failed = 0;
  for (const char* fen : {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", "k7/8/1K6/8/8/8/7Q/8 w - - 0 1",
                          "8/8/8/8/8/8/1kQ5/5K2 b - - 0 1", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {
    Load(fen);
    if (!ProbeTB(Side(), 0, &score, &length)) ++failed;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_GT(failed, 0);
  EXPECT_EQ(e2e::CountOccurrences(out, "\nERROR- Part of the tablebase file \"" + d.dir + "/kqk.gtb.cp4\" cannot be read."),
            1)
      << out;
  Load("8/4k3/8/4K3/4P3/8/8/8 w - - 0 1");
  EXPECT_TRUE(ProbeTB(Side(), 0, &score, &length));
}

// The main search's probe: only with more than three plies left, and from
// ply 3 on only after a capture or promotion.
TEST_F(TablebaseTest, WhereTheSearchProbes) {
  Tables(tbdirs::kDtm);
  struct Case {
    int ply;
    bool capture_before;
    int depth_plies;
    bool probes;
  } cases[] = {
      {1, false, 4, true},  {2, false, 4, true},  {3, false, 4, false}, {5, false, 8, false},
      {3, true, 4, true},   {5, true, 8, true},   {1, false, 3, false}, {3, true, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ply " + std::to_string(c.ply) + (c.capture_before ? " after a capture" : " after a quiet move") +
                 ", depth " + std::to_string(c.depth_plies));
    Load("8/8/8/4k3/8/8/8/KR6 w - - 0 1");
    PrepareDirect(WHITE);
    engine.tb_probes_allowed = true;
    MoveRootStateTo(c.ply);
    search_state.current[c.ply - 1] =
        c.capture_before ? EncodeMove(CAPTURE, 36, 44, QUEEN, KNIGHT, BLACK) : EncodeMove(NORMAL, 36, 44, KING, KING, BLACK);
    const NodeResult r = Search<WHITE>(c.ply, c.depth_plies * ONE_PLY, -MATE_SCORE, MATE_SCORE, false, 1, true, 0);
    EXPECT_EQ(search_state.tb_probes > 0, c.probes);
    if (c.probes) {
      EXPECT_EQ(search_state.tb_probes, 1);  // the probe ended the node
      EXPECT_EQ(r.score, MATE_SCORE - 29 + 1 - c.ply - 1);  // mate in 15 from this ply
    }
  }
  // Probes disallowed for the search: none at all.
  Load("8/8/8/4k3/8/8/8/KR6 w - - 0 1");
  PrepareDirect(WHITE);
  engine.tb_probes_allowed = false;
  MoveRootStateTo(1);
  Search<WHITE>(1, 5 * ONE_PLY, -MATE_SCORE, MATE_SCORE, false, 1, true, 0);
  EXPECT_EQ(search_state.tb_probes, 0);
}

TEST_F(TablebaseTest, NodeResultsGoToTheTable) {
  Tables(tbdirs::kDtm);
  // A draw is stored with the draw value of the side to move (contempt for
  // the root side) and the tablebase draft, usable at any depth. (Pawn
  // endings are answered by the recognizers before the tables.)
  engine.contempt = 120;
  Load("8/8/8/8/8/8/1kQ5/5K2 b - - 0 1");
  PrepareDirect(WHITE);
  engine.tb_probes_allowed = true;
  MoveRootStateTo(1);
  NodeResult r = Search<BLACK>(1, 6 * ONE_PLY, -MATE_SCORE, MATE_SCORE, true, 0, true, 0);
  EXPECT_EQ(search_state.tb_probes, 1);
  EXPECT_EQ(r.score, -120);
  Score score = 0;
  int bound = 0, draft = 0;
  Move move = 0;
  bool threat = false;
  ASSERT_EQ(engine.tt->Probe(main_thread.key, BLACK, 1, 30000, &score, &bound, &move, &draft, &threat), 1);
  EXPECT_EQ(score, -120);
  EXPECT_EQ(bound, EXACT);
  EXPECT_EQ(draft, kTablebaseDraft);

  // A mate counts from the root, and the node's row of the principal
  // variation holds the tablebase line when the node is shallow enough.
  engine.contempt = 0;
  Load("k7/8/1K6/8/8/8/7Q/8 w - - 0 1");
  PrepareDirect(BLACK);
  search_state.iteration = 8;
  engine.tb_probes_allowed = true;
  MoveRootStateTo(2);
  r = Search<WHITE>(2, 6 * ONE_PLY, -MATE_SCORE, MATE_SCORE, false, 0, true, 0);
  EXPECT_EQ(r.score, MATE_SCORE - 3);
  EXPECT_EQ(r.pv_end, 3);
  EXPECT_EQ(engine.pv[2][2].mark, 4);
  EXPECT_STREQ(MoveToSan(engine.pos, engine.pv[2][2].move), "Qh8+");
  // Failing high: returned without storing.
  Load("k7/8/1K6/8/8/8/7Q/8 w - - 0 1");
  PrepareDirect(BLACK);
  engine.tb_probes_allowed = true;
  MoveRootStateTo(2);
  r = Search<WHITE>(2, 6 * ONE_PLY, -MATE_SCORE, 1000, false, 1, true, 0);
  EXPECT_EQ(r.score, MATE_SCORE - 3);
  EXPECT_EQ(engine.tt->Probe(main_thread.key, WHITE, 2, 0, &score, &bound, &move, &draft, &threat), 0);
}

TEST_F(TablebaseTest, RootAnswersFromTheTables) {
  Tables(tbdirs::kDtm);
  engine.max_depth = 4;
  struct Case {
    const char* fen;
    const char* best;
    Score white_score;
  } cases[] = {
      {"k7/8/1K6/8/8/8/7Q/8 w - - 0 1", "Qh8+", 999998 - 1},  // one off as the driver reports mates
      {"8/4k3/8/3K4/4P3/8/8/8 b - - 0 1", "Kd7", 0},  // the only move that holds
      {"2k5/8/2K5/8/8/8/8/7R b - - 0 1", nullptr, 999995 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    Load(c.fen);
    const SearchResult r = Run();
    EXPECT_EQ(r.status, STATUS_TABLEBASE);
    EXPECT_EQ(r.nodes, 1);  // answered without searching
    EXPECT_EQ(r.score, c.white_score);
    if (c.best) {
      EXPECT_STREQ(MoveToSan(engine.pos, r.best_move), c.best);
    }
    EXPECT_TRUE(engine.tb_probes_allowed);
    EXPECT_NE(out_.find("{EGTB}"), std::string::npos) << out_;
  }
}

TEST_F(TablebaseTest, DisagreeingChildrenSwitchTheProbesOff) {
  // With the queen ending missing, the promotion cannot be judged: the root
  // searches with the probes off and still finds the promotion.
  char dir[] = "/tmp/torvo_tb_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string link = std::string(dir) + "/kpk.gtb.cp4";
  ASSERT_EQ(symlink((std::string(tbdirs::kDtm) + "/kpk.gtb.cp4").c_str(), link.c_str()), 0);
  Tables(dir);
  engine.max_depth = 5;
  Load("8/4P3/8/8/8/k7/8/K7 w - - 0 1");
  Move list[kMaxMoves];
  const int n = GenerateLegal(engine.pos, WHITE, 0, list);
  Score score;
  int length;
  ASSERT_TRUE(ProbeTB(WHITE, 0, &score, &length));
  EXPECT_TRUE(RootTBCheck(WHITE, score, list, n));
  const SearchResult r = Run();
  EXPECT_FALSE(engine.tb_probes_allowed);
  EXPECT_EQ(r.status, STATUS_SEARCHED);
  EXPECT_GT(r.nodes, 1);
  EXPECT_STREQ(MoveToSan(engine.pos, r.best_move), "e8=Q");
  ShutdownTablebases();
  unlink(link.c_str());
  rmdir(dir);
}

TEST_F(TablebaseTest, SwindleModeSearchesAmongTheDrawingMoves) {
  Tables(tbdirs::kDtm);
  engine.max_depth = 4;
  // Black holds only with Kd7: swindle off plays it from the tables; on,
  // the search gets the moves that hold (just that one) with probes off.
  Load("8/4k3/8/3K4/4P3/8/8/8 b - - 0 1");
  SearchResult r = Run();
  EXPECT_EQ(r.status, STATUS_TABLEBASE);
  EXPECT_STREQ(MoveToSan(engine.pos, r.best_move), "Kd7");
  engine.swindle = true;
  r = Run();
  EXPECT_EQ(r.status, STATUS_SEARCHED);
  EXPECT_FALSE(engine.tb_probes_allowed);
  EXPECT_STREQ(MoveToSan(engine.pos, r.best_move), "Kd7");
  Move list[kMaxMoves];
  int n = GenerateLegal(engine.pos, BLACK, 0, list);
  SwindleFilter(BLACK, list, &n);
  EXPECT_EQ(LegalSans(list, n), std::vector<std::string>{"Kd7"});

  // Every move holds: all stay for the search.
  Load("8/4k3/8/4K3/4P3/8/8/8 w - - 0 1");
  n = GenerateLegal(engine.pos, WHITE, 0, list);
  const int all = n;
  SwindleFilter(WHITE, list, &n);
  EXPECT_EQ(n, all);

  // A lost position offered as a draw: reported, the losing moves stay
  // out (all of them here).
  Load("8/4k3/8/4K3/4P3/8/8/8 b - - 0 1");
  n = GenerateLegal(engine.pos, BLACK, 0, list);
  testing::internal::CaptureStdout();
  SwindleFilter(BLACK, list, &n);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "\nERROR- the tablebase returned a false hit\n       indicating that the position was a draw.");
  EXPECT_EQ(n, 0);
}

// Syzygy tables.

TEST_F(TablebaseTest, SyzygyResults) {
  const std::string dir = tbdirs::Syzygy();
  if (dir.empty()) GTEST_SKIP() << tbdirs::kNoSyzygy;
  Tables(dir);
  ASSERT_EQ(engine.tb_syzygy_men, 4) << startup_;
  ASSERT_EQ(engine.tb_dtm_men, 0);
  struct Case {
    const char* fen;
    int wdl;
  } cases[] = {
      {"8/8/2k5/8/2r5/8/3R4/3K4 w - - 0 1", syzygy_kit::kDraw},
      {"8/8/4k3/8/2r5/8/8/KQ6 w - - 0 1", syzygy_kit::kWin},
      // Black to move skewers the queen: Ra4+ and Rb4+.
      {"8/8/4k3/8/2r5/8/8/KQ6 b - - 0 1", syzygy_kit::kDraw},
      {"8/8/8/4k3/8/8/8/KR6 b - - 0 1", syzygy_kit::kLoss},
      {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", syzygy_kit::kDraw},
      // Only the en passant capture saves White: otherwise the black king
      // blocks the e-pawn and the d-pawn queens out of the white king's reach.
      {"K7/8/4k3/3pP3/8/8/8/8 w - d6 0 1", syzygy_kit::kDraw},
      {"K7/8/4k3/3pP3/8/8/8/8 w - - 0 1", syzygy_kit::kLoss},
  };
  for (const auto& c : cases) {
    Load(c.fen);
    EXPECT_EQ(ProbeWdl(Side(), 0), c.wdl) << c.fen;
  }
}

TEST_F(TablebaseTest, SyzygyScoresStayBelowTheMateBand) {
  const std::string dir = tbdirs::Syzygy();
  if (dir.empty()) GTEST_SKIP() << tbdirs::kNoSyzygy;
  Tables(dir);
  engine.contempt = 30;
  engine.root_side = WHITE;
  EXPECT_EQ(WdlScore(syzygy_kit::kWin, WHITE, 3), kTablebaseWin - 3);
  EXPECT_EQ(WdlScore(syzygy_kit::kLoss, BLACK, 4), 4 - kTablebaseWin);
  EXPECT_EQ(WdlScore(syzygy_kit::kCursedWin, WHITE, 1), 30 + kFiftyMoveDrawMargin);
  EXPECT_EQ(WdlScore(syzygy_kit::kBlessedLoss, BLACK, 1), -30 - kFiftyMoveDrawMargin);
  EXPECT_EQ(WdlScore(syzygy_kit::kDraw, BLACK, 1), -30);
  EXPECT_FALSE(IsMateScore(kTablebaseWin));
  engine.contempt = 0;

  // Five men: the search finds a capture of the rook into a won ending and
  // scores it in the band, without a mate line.
  engine.max_depth = 5;
  Load("4k3/8/8/7r/7R/8/8/3QK3 w - - 0 1");
  const SearchResult r = Run();
  EXPECT_EQ(ToSq(r.best_move), 31) << MoveToSan(engine.pos, r.best_move);  // h5
  EXPECT_GT(r.score, kTablebaseWin - 32);
  EXPECT_LT(r.score, kTablebaseWin);
  EXPECT_EQ(out_.find("MAT-"), std::string::npos) << out_;
}

TEST_F(TablebaseTest, SyzygyRootKeepsTheResult) {
  const std::string dir = tbdirs::Syzygy();
  if (dir.empty()) GTEST_SKIP() << tbdirs::kNoSyzygy;
  Tables(dir);
  engine.max_depth = 4;
  struct Case {
    const char* fen;
    int wdl;  // of the root for its side to move
  } cases[] = {
      {"8/8/2k5/8/2r5/8/3R4/3K4 w - - 0 1", syzygy_kit::kDraw},
      {"8/8/4k3/8/2r5/8/8/KQ6 w - - 0 1", syzygy_kit::kWin},
      {"8/8/8/4k3/8/8/8/KR6 b - - 0 1", syzygy_kit::kLoss},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Load(c.fen);
    const SearchResult r = Run();
    EXPECT_EQ(r.status, STATUS_TABLEBASE);
    EXPECT_EQ(r.nodes, 1);
    // The move keeps the result: the opponent gets the opposite one.
    Make(engine.pos, 0, r.best_move);
    EXPECT_EQ(ProbeWdl(Opponent(Side()), 1), 4 - c.wdl);
    Unmake(engine.pos, 0, r.best_move);
  }
  // Swindle mode at the drawn root: the search chooses among the drawing
  // moves with the probes off.
  engine.swindle = true;
  Load("8/8/2k5/8/2r5/8/3R4/3K4 w - - 0 1");
  const SearchResult r = Run();
  EXPECT_EQ(r.status, STATUS_SEARCHED);
  EXPECT_FALSE(engine.tb_probes_allowed);
  Make(engine.pos, 0, r.best_move);
  EXPECT_EQ(ProbeWdl(BLACK, 1), syzygy_kit::kDraw);
  Unmake(engine.pos, 0, r.best_move);
}

TEST_F(TablebaseTest, DistanceToMateTablesAnswerFirst) {
  const std::string dir = tbdirs::Syzygy();
  if (dir.empty()) GTEST_SKIP() << tbdirs::kNoSyzygy;
  Tables(std::string(tbdirs::kDtm) + ":" + dir);
  EXPECT_EQ(engine.tb_dtm_men, 3);
  EXPECT_EQ(engine.tb_syzygy_men, 4);
  EXPECT_EQ(engine.tb_max_men, 4);
  engine.max_depth = 4;
  Load("k7/8/1K6/8/8/8/7Q/8 w - - 0 1");
  SearchResult r = Run();
  EXPECT_TRUE(IsMateScore(r.score));
  EXPECT_STREQ(MoveToSan(engine.pos, r.best_move), "Qh8+");
  Load("8/8/4k3/8/2r5/8/8/KQ6 w - - 0 1");
  r = Run();
  EXPECT_EQ(r.status, STATUS_TABLEBASE);
  EXPECT_EQ(r.score, kTablebaseWin);
}

}  // namespace
