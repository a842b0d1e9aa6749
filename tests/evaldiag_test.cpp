// The `eval` command and its displays, read from standard output: the full
// report in the middlegame and the endgame, the single-group options, help
// and error texts, the attack-index labels and the pawn display's rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "eval_support.h"

namespace {

using evaltest::EvalFixture;

// CmdEval is handed words but no position, so each test loads its position before it calls Run.
class EvalCommand : public EvalFixture {
 protected:
  // The words are taken by value because CmdEval wants writable char pointers: the local copies
  // own the characters and outlive the call. Help and error texts go through here as well, so they
  // too must return state 0.
  std::string Run(std::vector<std::string> words) {
    std::vector<char*> argv;
    // The loop variable has to be a reference. With a copy, data() would point into a string that
    // dies at the end of each pass.
    for (std::string& w : words) argv.push_back(w.data());
    testing::internal::CaptureStdout();
    // No null pointer closes the array, so the count is what bounds it.
    const int state = CmdEval(int(argv.size()), argv.data());
    // Capture ends before the state is checked, so a failure message reaches the real output
    // instead of the text under test.
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(state, 0);
    return out;
  }
  // The format must hold exactly one int conversion. With %5d, 42 becomes three blanks and 42,
  // which matches the right-aligned column of the report. snprintf cuts text beyond 127
  // characters.
  static std::string Line(const char* fmt, int v) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
  }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Both sides stand alike, so White's -42 for the knights meets Black's 42: the lines are in
// White's sign and the totals come to 0.
TEST_F(EvalCommand, FullReportInTheInitialPosition) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const std::string out = Run({"eval"});
  // A leading newline ties a label to the start of its line. Where a part also ends in a newline,
  // the match uses it up and the next part needs another one, as with the blank line between
  // Black's knights and the King safety line.
  const std::vector<std::string> in_order = {
      "\nGame phase: Non-ENDGAME",
      "\n\nWHITE\n",
      "\nqueen ................................     0",
      "\nrooks ................................  -112",
      "\nbishops ..............................  -192",
      "\nknights ..............................   -42",
      "\n\nBLACK\n",
      "\nknights ..............................    42\n",
      "\nKing safety (combined)................     0\n",
      "\nWAttk_index= 0x00,  [_ __ __ __ __ __ __ __]",
      "\nBAttk_index= 0x00,  [_ __ __ __ __ __ __ __]\n",
      "\nAttacks against the black king= 0 STable= 0",
      "\nAttacks against the white king= 0 STable= 0",
      "\n\n\nWhite\n-----\npassed pawns..........................     0",
      "\nwhite.................................     0",
      "\ntotal.................................     0\n",
      "\nMiddlegame eval ......................     0\n",
      "\nMaterial difference ..................     0",
      "\nTotal (WHITE to move) ................     0\n",
  };
  size_t at = 0;
  for (const std::string& part : in_order) {
    // Searching from the end of the last match enforces the order and lets one label serve twice:
    // the first knights line found is White's, the second Black's.
    size_t found = out.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\nin:\n" << out;
    at = found + part.size();
  }
  EXPECT_EQ(at, out.size()) << "nothing follows the total line";
  EXPECT_FALSE(Contains(out, "endgame safety"));
}

TEST_F(EvalCommand, ReportedTermsAreTheEvaluationsTerms) {
  // Queen and bishop battery: the attack display, the piece lines and the
  // middlegame sum must be the values of the evaluation itself.
  const char* fen = "r2q1rk1/5ppp/p1n5/1p6/3Q4/2B5/PP3PPP/R4RK1 w - - 0 1";
  Color side = Load(fen);
  // Zeroed, so that a term the evaluation leaves unwritten adds 0 to the sum below.
  EvalTrace t{};
  const Score total = EvaluateTraced(side, 0, &t);
  // The index and the attack count are copied before Run, because the command uses the same
  // eval_scratch and may overwrite them. Read afterwards, they would compare the display with its
  // own data.
  const uint8_t w_index = eval_scratch.WAttk_index;
  const int attacks = eval_scratch.attacks_on_king[BLACK];
  int middlegame = 0;
  // Both end terms are included. The sum rests on the order of the enumerators: a term inserted
  // between these two joins it, one placed after kTermKingExposure does not.
  for (int term = kTermPawnSquares; term <= kTermKingExposure; ++term) middlegame += t.value[term];

  const std::string out = Run({"eval"});
  char buf[64];
  std::snprintf(buf, sizeof buf, "\nWAttk_index= 0x%02x,  ", w_index);
  EXPECT_TRUE(Contains(out, buf)) << out;
  // White's index describes the attack on Black's king, so it is paired with
  // attacks_on_king[BLACK]. Being eight bits wide, it can select STable entries 0 to 255.
  EXPECT_TRUE(Contains(out, "\nAttacks against the black king= " + std::to_string(attacks) +
                                " STable= " + std::to_string(STable[w_index])))
      << out;
  EXPECT_TRUE(Contains(out, Line("\nqueen ................................ %5d", t.value[kTermQueensWhite])));
  EXPECT_TRUE(Contains(out, Line("\nrooks ................................ %5d", t.value[kTermRooksBlack])));
  EXPECT_TRUE(Contains(out, Line("\nMiddlegame eval ...................... %5d", middlegame))) << out;
  EXPECT_TRUE(Contains(out, Line("\nTotal (WHITE to move) ................ %5d", total))) << out;
}

TEST_F(EvalCommand, EndgameReport) {
  Load("4k3/pp6/8/8/8/8/PP6/R3K3 b - - 0 1");
  const std::string out = Run({"eval"});
  // Apart from the material difference, labels are checked without their numbers, so new endgame
  // weights do not break this test.
  EXPECT_TRUE(Contains(out, "\nGame phase: ENDGAME")) << out;
  EXPECT_TRUE(Contains(out, "\nWhite king endgame safety............. "));
  EXPECT_TRUE(Contains(out, "\nBlack king endgame safety............. "));
  // These two lines belong to the middlegame form, and their absence shows that the endgame form
  // replaces them instead of adding to them.
  EXPECT_FALSE(Contains(out, "King safety (combined)"));
  EXPECT_FALSE(Contains(out, "WAttk_index"));
  EXPECT_TRUE(Contains(out, "\nEndgame eval ......................... "));
  // White is a rook ahead with two pawns each, and the figure is positive although Black is to
  // move: this line is in White's sign, not the mover's.
  EXPECT_TRUE(Contains(out, "\nMaterial difference ..................  5375"));
  EXPECT_TRUE(Contains(out, "\nTotal (BLACK to move) ................ "));
}

TEST_F(EvalCommand, SingleGroupOptions) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  struct Case {
    const char* option;
    std::string expected;
  } cases[] = {
      {"knights", "\nWhite knights:   -42\nBlack knights:    42\n"},
      {"bishops", "\nWhite bishops:  -192\nBlack bishops:   192\n"},
      {"rooks", "\nWhite rooks:  -112\nBlack rooks:   112\n"},
      {"queens", "\nWhite queen:     0\nBlack queen:     0\n"},
      {"kings", "\nKing safety: 0\n"},
  };
  // The whole output is compared, so a group may print nothing besides its own lines. The extra
  // word shows that arguments after the option change nothing here.
  for (const Case& c : cases) EXPECT_EQ(Run({"eval", c.option, "ignored"}), c.expected) << c.option;

  // The a5 pawn needs three moves to reach a8, while the king on h8 is seven files away and cannot
  // catch it. Both lines must read 8500, although Black has no pawn.
  Load("7k/8/8/P7/8/8/8/K7 w - - 0 1");
  EXPECT_EQ(Run({"eval", "square"}),
            "\nRule-of-the-square for white: 8500\nRule-of-the-square for black: 8500\n");
  const std::string kings_end = Run({"eval", "kings-end"});
  EXPECT_TRUE(Contains(kings_end, "\nWhite king safety: ")) << kings_end;
  EXPECT_TRUE(Contains(kings_end, "\nBlack king safety: ")) << kings_end;
}

TEST_F(EvalCommand, HelpAndErrors) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(Run({"eval", "help"}),
            "\n<< ERROR >>- This syntax for this command is...\n\neval [ ??? ]\n\nwhere ??? can be...\n"
            "\n<no arg.>  - Returns the complete evaluation (no search)"
            "\nkings      - King safety in the opening and middlegame"
            "\nkings-end  - King safety in the endgame"
            "\nqueens     - Queens evaluation only"
            "\nrooks      - Rooks evaluation only"
            "\nbishops    - Bishops evaluation only"
            "\nknights    - Knights evaluation only"
            "\npawns      - Pawn evaluation only"
            "\nsquare     - Rule of the square evaluation\n");
  const std::string short_syntax =
      "\n<< ERROR >>-\n\nThis syntax for this command is...\n\n"
      "eval [ kings | queens | rooks | bishops | knights | pawns ]\n\nOr just \"eval\"\n";
  // Options match exactly: "Kings" differs in case and "pawn" lacks its s. An empty word is not
  // the same as no argument, which would give the full report.
  for (const char* option : {"all", "Kings", "pawn", ""}) EXPECT_EQ(Run({"eval", option}), short_syntax) << option;
}

TEST_F(EvalCommand, AttackIndexLabels) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Bits print from the highest down. 0xE0 is 1110 0000 and names Q, R1 and R2; 0x1F is 0001 1111
  // and names the other five, so the two together show all eight labels. A clear bit prints two
  // underscores, but the highest prints one, as wide as its label.
  eval_scratch.WAttk_index = 0xE0;
  eval_scratch.BAttk_index = 0x1F;
  // Counts are indexed by the side whose king is attacked, so 7 goes with White's index and 3 with
  // Black's. The second STable figure is negative because attacks on White's king count against
  // White.
  eval_scratch.attacks_on_king[BLACK] = 7;
  eval_scratch.attacks_on_king[WHITE] = 3;
  testing::internal::CaptureStdout();
  // Called directly, because an evaluation on the way could replace the values just set.
  KingAttackDisplay();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "\nWAttk_index= 0xe0,  [Q R1 R2 __ __ __ __ __]"
            "\nBAttk_index= 0x1f,  [_ __ __ bL bD n1 n2 p1]\n"
            "\nAttacks against the black king= 7 STable= 800"
            "\nAttacks against the white king= 3 STable= -430");
}

TEST_F(EvalCommand, PawnDisplayRows) {
  // File rows have one digit per file, the a-file first. The lone a2 pawn gives 1000 0000 and
  // leaves the other seven files open, 0111 1111.
  Load("4k3/8/8/8/8/8/P7/4K3 w - - 0 1");
  const std::string out = Run({"eval", "pawns"});
  EXPECT_TRUE(Contains(out, "\nBlack pawn files...................... 0000 0000")) << out;
  EXPECT_TRUE(Contains(out, "\nWhite pawn files...................... 1000 0000")) << out;
  EXPECT_TRUE(Contains(out, "\nWhite isolani pawn files.............. 0000 0000")) << "a passed pawn is not counted";
  EXPECT_TRUE(Contains(out, "\nWhite passed pawn files............... 1000 0000"));
  EXPECT_TRUE(Contains(out, "\nAll open pawn files................... 0111 1111"));
  // A passed pawn on its second rank is worth 10, and with no other pawn term the subtotal for
  // White is 10 as well.
  EXPECT_TRUE(Contains(out, "\npassed pawns..........................    10"));
  EXPECT_TRUE(Contains(out, "\nwhite.................................    10"));

  Load("4k3/pp5p/8/8/8/8/PP4P1/4K3 w - - 0 1");
  const std::string out2 = Run({"eval", "pawns"});
  // Black's h-pawn against White's g-pawn: nothing passed; a/b files even.
  EXPECT_TRUE(Contains(out2, "\nBlack pawn files...................... 1100 0001")) << out2;
  EXPECT_TRUE(Contains(out2, "\nWhite pawn files...................... 1100 0010")) << out2;
  // h7 has no Black pawn on the g-file beside it, while a7 and b7 are neighbours, so the last
  // digit alone is set.
  EXPECT_TRUE(Contains(out2, "\nBlack isolani pawn files.............. 0000 0001")) << out2;
  EXPECT_TRUE(Contains(out2, "\nOutside pawns bit mask................ 0000 0000")) << out2;
  // Isolated h7 (-110 for Black) is counted, not scored, in the display.
  EXPECT_TRUE(Contains(out2, "\nisolani pawns (count only)............     1")) << out2;
}

TEST_F(EvalCommand, PawnDisplaySignsAndMajority) {
  Load("4k3/pp6/8/8/8/8/PPP5/4K3 w - - 0 1");
  const std::string out = Run({"eval", "pawns"});
  // White has three pawns against two on the a- to c-files, yet the last digit is set: this row is
  // not read file by file like the pawn file rows.
  EXPECT_TRUE(Contains(out, "\nPawn majority bit mask................ 0000 0001")) << out;
  Load("4k3/8/8/8/8/p7/8/4K3 w - - 0 1");
  // The heading is part of the text searched for below, because White's section has a line with
  // the same label.
  const std::string black = Run({"eval", "pawns"});
  // A black passed pawn on a3 (its sixth rank: 160) shows in White's sign.
  EXPECT_TRUE(Contains(black, "\nBlack\n-----\npassed pawns..........................  -160")) << black;
  EXPECT_TRUE(Contains(black, "\nblack.................................  -160")) << black;
}

TEST_F(EvalCommand, CastlingScoreFollowsThePhase) {
  Load("r4rk1/ppp2ppp/8/8/8/8/PPP2PPP/R4RK1 w - - 0 1");
  engine.pos.castled[WHITE] = 300;
  // CastlingScore is called without an evaluation before it, so the test fills in the pawn record
  // itself.
  eval_scratch.pawns = ComputePawnRecord(engine.pos);
  EXPECT_EQ(CastlingScore(), 0) << "endgame by piece material";
  Load("r2q1rk1/ppp2ppp/2n1bn2/8/8/2N1BN2/PPP2PPP/R2Q1RK1 w - - 0 1");
  // Set again because Load has replaced the position; the pawn record is then rebuilt from the new
  // one.
  engine.pos.castled[WHITE] = 300;
  eval_scratch.pawns = ComputePawnRecord(engine.pos);
  EXPECT_EQ(CastlingScore(), KingSafety(WHITE, 0) + KingSafety(BLACK, 0));
  // The line above would still pass if KingSafety changed, so this one fixes the number. On this
  // mirrored board White's 20 beyond the 300 and Black's -20 cancel, leaving the 300 set for
  // White.
  EXPECT_EQ(CastlingScore(), 320 - 20);
}

}  // namespace

namespace {

// A suite name of its own lets a test filter pick or leave out this slow test.
class CpuSpeed : public evaltest::EvalFixture {};

// The estimate runs for just over three seconds and stores a poll interval of
// a hundredth of a second's nodes at the rate it reports.
TEST_F(CpuSpeed, StoresThePollIntervalAndReportsIt) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Cleared so that an interval left from earlier cannot pass the check for a value above 0.
  engine.poll_interval = 0;
  testing::internal::CaptureStdout();
  EstimateCpuSpeed();
  const std::string out = testing::internal::GetCapturedStdout();
  double seconds = 0;
  int nps = 0;
  ASSERT_EQ(std::sscanf(out.c_str(), "\nCalculating CPU speed- time: %lf, estimated NPS: %d", &seconds, &nps), 2)
      << out;
  EXPECT_GT(seconds, 3.0);
  EXPECT_LT(seconds, 5.0);
  EXPECT_GT(engine.poll_interval, 0u);
  // The division drops the remainder and the result is held at 1 or more: at a hundred polls a
  // second, 250 nodes per second give 2, and 50 give 1 instead of 0.
  EXPECT_EQ(std::max<uint32_t>(uint32_t(nps) / kPollsPerSecond, 1), engine.poll_interval);
  // Blanks in a sscanf format match any amount of white space, even none, so the exact opening is
  // checked separately.
  EXPECT_EQ(out.rfind("\nCalculating CPU speed- time: ", 0), 0u);
}

}  // namespace
