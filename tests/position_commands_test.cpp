// The position commands through the real program: setboard, redraw,
// savefen, loadfen and nextfen over files the test writes, the edit mode
// fed by a pipe, the three mirror commands, with their error texts; moves
// read at the prompt and the start-up report.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_runs.h"
#include "e2e.h"

using command_runs::Contains;
using command_runs::FileText;
using command_runs::RunCases;
using command_runs::RunLines;

namespace {

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

}  // namespace

TEST(Setboard, RedrawShowsThePosition) {
  const std::string fen = "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 0 12";
  const e2e::Result r = RunLines("setboard " + fen + "\nredraw\n");
  ASSERT_EQ(r.exit_status, 0);
  // Board diagram, then the FEN on its own line.
  EXPECT_TRUE(Contains(r.out,
                       "\n     r . . . k . . r        . . . . . . . . \n"
                       "     . . . . . . . .        . . . . . . . . \n"
                       "     . . . . . . . .        . . . . . . . . \n"
                       "     . . . p P . . .        . . . O X . . . \n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "     R . . . K . . R        . . . . . . . . \n\n" + fen + "\n")) << r.out;
}

TEST(Setboard, WrongWordCountPrintsTheSyntax) {
  const std::vector<std::string> lines = {
      "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0",  // five words
      "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1 9",
      "setboard",
  };
  std::vector<std::string> cases;
  for (size_t i = 0; i < lines.size(); ++i) cases.push_back(lines[i] + "\nsavefen now" + std::to_string(i) + "\n");
  const command_runs::CaseRun run = RunCases(cases);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& out = run.outputs[i];
    EXPECT_TRUE(Contains(out,
                         "\n<< ERROR >>-\n\nThe syntax for this command is 'setboard <FEN>'."
                         "\nThe FEN encoded input should contain six fields\ncorresponding to...\n"
                         "\n  1. The actual chess position encoding"))
        << lines[i] << out;
    EXPECT_TRUE(Contains(out, "\n  6. The move number for the position\n\nFor example:"
                              "\nsetboard 2kr3r/pp1q1ppp/5n2/1Nb5/2Pp1B2/7Q/P4PPP/1R3RK1w - - 0 1"))
        << lines[i];
    EXPECT_EQ(FileText(run.result, "now" + std::to_string(i) + ".fen"), std::string(kStart) + "\n") << lines[i];
  }
}

TEST(Setboard, RejectedPositionKeepsTheOldOne) {
  struct Case {
    const char* fen;
    const char* message;
  } cases[] = {
      {"8/8/8/8/8/8/8/8 w - - 0 1", "the white king is missing."},
      {"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", "castling rights incorrect."},
      {"4k3/8/8/8/8/8/8/4K3 w - e4 0 1", "en'passant field wrong."},
      {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1",
       "\n\nWhite has the right to move, but the black king\nis in check and could be illegally captured."},
  };
  const std::string kept = "4k3/8/8/8/8/8/8/4K2R b K - 3 20";
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::size(cases); ++i)
    lines.push_back("setboard " + kept + "\nsetboard " + cases[i].fen + "\nsavefen now" + std::to_string(i) + "\n");
  const command_runs::CaseRun run = RunCases(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_TRUE(Contains(run.outputs[i], "\nIllegal FEN position- " + std::string(cases[i].message) + "\n"))
        << run.outputs[i];
    EXPECT_EQ(FileText(run.result, "now" + std::to_string(i) + ".fen"), kept + "\n") << cases[i].fen;
  }
}

// new960: a Chess960 start by number or at random, with the syntax text
// for anything else.
TEST(New960, StartsByNumberOrAtRandom) {
  const std::vector<std::string> lines = {"new960 0", "new960 518", "new960", "new960 random",
                                          "new960 960", "new960 x", "new960 1 2"};
  std::vector<std::string> cases;
  for (size_t i = 0; i < lines.size(); ++i) cases.push_back(lines[i] + "\nsavefen s" + std::to_string(i) + "\n");
  const command_runs::CaseRun run = RunCases(cases);
  const auto saved = [&run](int i) { return FileText(run.result, "s" + std::to_string(i) + ".fen"); };
  EXPECT_TRUE(Contains(run.outputs[0], "\nChess960 start position 0\n")) << run.outputs[0];
  EXPECT_EQ(saved(0), "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1\n");
  EXPECT_EQ(saved(1), std::string(kStart) + "\n");
  for (int i : {2, 3}) {
    const std::string& out = run.outputs[size_t(i)];
    const size_t at = out.find("\nChess960 start position ");
    ASSERT_NE(at, std::string::npos) << out;
    const int number = std::stoi(out.substr(at + 26));
    EXPECT_TRUE(number >= 0 && number < 960) << out;
    const std::string fen = saved(i);
    EXPECT_TRUE(Contains(fen, "/pppppppp/8/8/8/8/PPPPPPPP/")) << fen;
    EXPECT_TRUE(Contains(fen, " w KQkq - 0 1\n")) << fen;
  }
  // A refused word leaves the position as it was (the random start above).
  for (int i : {4, 5, 6}) {
    EXPECT_TRUE(Contains(run.outputs[size_t(i)],
                         "\n<< ERROR >>-\n\nThe syntax for this command is 'new960 [<N>|random]', where <N>\n"))
        << run.outputs[size_t(i)];
    EXPECT_EQ(saved(i), saved(3));
  }
}

// A game typed at the console from start 851 (BRKNRNQB): O-O-O is refused
// while the d-knight stands on the rook's target, then White castles as
// O-O-O and Black as the king taking its rook (c8b8), both with a king that
// stays on the c-file; O-O, blocked by the d-rook, is refused in between.
TEST(New960, CastlingTypedAtTheConsole) {
  const e2e::Result r =
      RunLines("new960 851\nforce\nO-O-O\nsavefen s1\nd1c3\nd8c6\nO-O\nO-O-O\nsavefen s2\nc8b8\nsavefen s3\n");
  EXPECT_EQ(FileText(r, "s1.fen"), "brknrnqb/pppppppp/8/8/8/8/PPPPPPPP/BRKNRNQB w KQkq - 0 1\n");
  EXPECT_EQ(FileText(r, "s2.fen"), "brk1rnqb/pppppppp/2n5/8/8/2N5/PPPPPPPP/B1KRRNQB b kq - 0 2\n");
  EXPECT_EQ(FileText(r, "s3.fen"), "b1krrnqb/pppppppp/2n5/8/8/2N5/PPPPPPPP/B1KRRNQB w - - 0 3\n");
  // Both refusals: the console's answer to a word that is no legal move.
  const std::string refused = "\nERROR- Unrecognized command(3)\n";
  const size_t first = r.out.find(refused);
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(refused, first + 1), std::string::npos) << r.out;
}

TEST(Savefen, FileNames) {
  // ".fen" is added unless the name holds it somewhere.
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R b K - 3 20";
  e2e::Options o;
  o.args = {"-xlog"};
  o.directories = {"sub"};
  o.input = "setboard " + fen + "\nsavefen pos\nsavefen x.fen\nsavepos pos.fen.txt\nsavefen sub/game\nquit\n";
  const e2e::Result r = e2e::Run(o);
  std::vector<std::string> written;
  for (const auto& [name, text] : r.files)
    if (text == fen + "\n") written.push_back(name);
  EXPECT_EQ(written, (std::vector<std::string>{"pos.fen", "pos.fen.txt", "sub/game.fen", "x.fen"}));
}

TEST(Savefen, Errors) {
  const e2e::Result r = RunLines("savefen\nsavepos nodir/pos\n");
  EXPECT_TRUE(Contains(r.out, "\n\n<< ERROR >>\n\nThe syntax for this command is:\n\n    savepos <fenfile>\n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "\n\nERROR- unable to open file <nodir/pos>")) << r.out;
}

TEST(Loadfen, StepsThroughTheFile) {
  const std::string first = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  const std::string second = "r3k3/8/8/8/8/8/8/4K3 b q - 5 9";
  const std::string third = "8/8/8/8/8/8/8/8 w - - 0 1";  // rejected
  const std::string fourth = "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2";
  const std::string file = first + "\n" + second + "\r\n" + third + "\n" + fourth + "\n";
  const e2e::Result r = RunLines(
      "nextfen\nloadfen list\nsavefen s1\nnext\nsavefen s2\nnextfen\nsavefen s3\nnext\nsavefen s4\nnext\nsavefen s5\n",
      {{"list.fen", file}});
  EXPECT_TRUE(Contains(r.out, "\nNo FEN positions have been loaded yet.")) << r.out;
  EXPECT_EQ(FileText(r, "s1.fen"), first + "\n");
  EXPECT_EQ(FileText(r, "s2.fen"), second + "\n");
  // A rejected line prints its error and keeps the position; the next line
  // can still be reached.
  EXPECT_TRUE(Contains(r.out, "\nIllegal FEN position- the white king is missing.\n")) << r.out;
  EXPECT_EQ(FileText(r, "s3.fen"), second + "\n");
  EXPECT_EQ(FileText(r, "s4.fen"), fourth + "\n");
  EXPECT_TRUE(Contains(r.out, "\nThe last position is currently loaded.\n")) << r.out;
  EXPECT_EQ(FileText(r, "s5.fen"), fourth + "\n");
}

TEST(Loadfen, NamesAndAliases) {
  const std::string a = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  const std::string b = "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1";
  const std::string c = "r3k3/8/8/8/8/8/8/4K3 w q - 0 1";
  const e2e::Result r = RunLines("loadfen a\nsavefen s1\nloadpos b.fen\nsavefen s2\nload c.fen.txt\nsavefen s3\n",
                                 {{"a.fen", a + "\n"}, {"b.fen", b + "\n"}, {"c.fen.txt", c + "\n"}});
  EXPECT_EQ(FileText(r, "s1.fen"), a + "\n");
  EXPECT_EQ(FileText(r, "s2.fen"), b + "\n");
  EXPECT_EQ(FileText(r, "s3.fen"), c + "\n");
}

TEST(Loadfen, Errors) {
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  struct Case {
    std::string input;
    std::string message;
    std::string position;  // what savefen writes afterwards
  } cases[] = {
      {"loadfen\n",
       "\n<< ERROR >>-\n\nThis syntax for this command is 'loadfen <filename>',"
       "\nwhere <filename> is the name of the file to open.\n",
       kStart},
      {"loadfen missing\n", "\n\nERROR- Unable to open file < missing >\n", kStart},
      // An empty file changes nothing; the list stays empty as well.
      {"loadfen empty\nnext\n", "\nNo FEN positions have been loaded yet.\nNo FEN positions have been loaded yet.",
       kStart},
      // An empty file keeps the list loaded before it.
      {"loadfen one\nloadfen empty\nnext\n", "\nThe last position is currently loaded.\n", fen},
  };
  for (const Case& c : cases) {
    const e2e::Result r = RunLines(c.input + "savefen now\n", {{"empty.fen", ""}, {"one.fen", fen + "\n"}});
    EXPECT_TRUE(Contains(r.out, c.message)) << c.input << r.out;
    EXPECT_EQ(FileText(r, "now.fen"), c.position + "\n") << c.input;
  }
}

TEST(Edit, PipedSequenceEndingInDot) {
  struct Case {
    std::string before;  // position set first
    std::string lines;   // after "edit", up to and including "."
    std::string after;   // savefen afterwards
  } cases[] = {
      // Cleared board, men of both colours, any case; castling rights from
      // the placement; the move number kept.
      {"4k3/8/8/8/8/8/8/4K3 w - - 7 33", "#\nKe1\nRh1\nra1\nc\nke8\nra8\nPe4\n.\n",
       "r3k3/8/8/8/4p3/8/8/R3K2R w KQq - 0 33"},
      // Blank lines are ignored, x empties a square, the side to move stays.
      {"4k3/8/8/8/8/8/8/4K2R b K - 3 20", "\nxh1\nqd4\n\n.\n", "4k3/8/8/8/3Q4/8/8/4K3 b - - 3 20"},
      // A placement that is no position is rejected and nothing changes.
      {"4k3/8/8/8/8/8/8/4K2R b K - 3 20", "xe1\n.\n", "4k3/8/8/8/8/8/8/4K2R b K - 3 20"},
  };
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::size(cases); ++i)
    lines.push_back("setboard " + cases[i].before + "\nedit\n" + cases[i].lines + "savefen now" + std::to_string(i) +
                    "\n");
  const command_runs::CaseRun run = RunCases(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(FileText(run.result, "now" + std::to_string(i) + ".fen"), cases[i].after + "\n")
        << cases[i].lines << run.outputs[i];
    EXPECT_TRUE(Contains(run.outputs[i], "\nEdit Mode- current color: WHITE> ")) << run.outputs[i];
  }
  EXPECT_TRUE(Contains(run.outputs[2], "\nIllegal FEN position- the white king is missing.\n"));
}

TEST(Edit, MessagesAndPrompts) {
  const e2e::Result r = RunLines("edit\nKz9\nwhat\nc\nx\n.\n");
  EXPECT_TRUE(Contains(r.out, "\nEdit Mode- current color: WHITE> ERROR- Unknown square\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\nEdit Mode- current color: WHITE> ERROR- I don't understand that command.\n"));
  EXPECT_TRUE(Contains(r.out, "\nEdit Mode- current color: BLACK> ERROR- Unknown square\n"));
  // A redraw after every line but the last (the board before the first
  // prompt comes earlier).
  const std::string edit = r.out.substr(std::min(r.out.size(), r.out.find("\nEdit Mode")));
  EXPECT_EQ(e2e::CountOccurrences(edit, "\n     r n b q k b n r "), 4) << r.out;
}

// An interface sends the edit lines one by one, waiting in between.
TEST(Edit, LinesArrivingLater) {
  e2e::Options o;
  o.args = {"-xlog"};
  e2e::Session s(o);
  ASSERT_TRUE(s.WaitFor("ENGINE INITIALIZATION COMPLETE!!", 30000));
  s.SendLine("edit");
  ASSERT_TRUE(s.WaitFor("Edit Mode- current color: WHITE> ", 10000));
  s.SendLine("#");
  ASSERT_TRUE(s.WaitFor("Edit Mode- current color: WHITE> ", 10000));
  s.Send("Kc1\nc\nkc8\n");
  s.SendLine(".");
  s.SendLine("savefen now");
  s.SendLine("quit");
  EXPECT_EQ(s.Wait(10000), 0);
  std::ifstream saved(s.Scratch() + "/now.fen");
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "2k5/8/8/8/8/8/8/2K5 w - - 0 1\n");
  EXPECT_TRUE(Contains(s.Output(), "\nEdit Mode- current color: BLACK> ")) << s.Output();
  EXPECT_FALSE(Contains(s.Output(), "Unrecognized command")) << s.Output();
}

TEST(Redraw, NothingInXboardMode) {
  const e2e::Result r = RunLines("redraw\n", {}, {"-xlog", "-xboard"});
  EXPECT_FALSE(Contains(r.out, kStart)) << r.out;
  EXPECT_FALSE(Contains(r.out, "r n b q k b n r")) << r.out;
}

TEST(Flip, Commands) {
  struct Case {
    const char* command;
    const char* before;
    const char* after;
  } cases[] = {
      {"flip-tb", "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", "r3k2r/8/8/4p3/8/8/8/R3K2R w KQkq e6 0 1"},
      {"flip-tb", "4k3/8/8/8/8/8/8/R3K3 w Q - 4 17", "r3k3/8/8/8/8/8/8/4K3 b q - 4 17"},
      {"flip-lr", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "3k4/8/8/8/8/8/8/3K3R w - - 0 1"},
      {"flip-lr", "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", "r2k3r/8/8/8/3P4/8/8/R2K3R b - d3 0 1"},
      {"flip-tblr", "r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1", "r2k3r/8/8/3p4/8/8/8/R2K3R w - d6 0 1"},
  };
  std::vector<std::string> lines;
  for (size_t i = 0; i < std::size(cases); ++i)
    lines.push_back(std::string("setboard ") + cases[i].before + "\n" + cases[i].command + "\nsavefen now" +
                    std::to_string(i) + "\n");
  const command_runs::CaseRun run = RunCases(lines);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(FileText(run.result, "now" + std::to_string(i) + ".fen"), std::string(cases[i].after) + "\n")
        << cases[i].command << " " << cases[i].before;
    EXPECT_FALSE(Contains(run.outputs[i], "<< ERROR >>-")) << run.outputs[i];
  }
}

// With a position set up at start-up, a legal move typed at the prompt is
// read as a move, not reported as an unknown word; an illegal one is. Each
// case starts a new game in force mode, so the engine does not reply.
TEST(StartPosition, MovesAtThePromptAreRead) {
  const std::string unknown = "\n\nERROR- Unrecognized command(3)";
  struct Case {
    const char* input;
    int unknown_count;
  } cases[] = {
      {"e4\n", 0}, {"Nf3\n", 0}, {"g1f3\n", 0}, {"e5\n", 1}, {"Ke2\n", 1},
      {"setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1\nO-O\n", 0},
      {"setboard 4k3/8/8/8/8/8/8/4K2R b K - 0 1\nO-O\n", 1},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(std::string("new\nforce\n") + c.input);
  const command_runs::CaseRun run = RunCases(lines);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(e2e::CountOccurrences(run.outputs[i], unknown), cases[i].unknown_count)
        << cases[i].input << run.outputs[i];
}

// Engine start-up: the tables are built from the configured sizes and
// reported before the attack tables, the initial position and the speed
// estimate, in that order.
TEST(StartPosition, InitialisationReport) {
  e2e::Options o;
  o.args = {"-xlog"};
  o.files = {{".torvorc", "hash 1m\npawn-hash 16kb\neval-hash 2m\n"}};
  o.input = "savefen now\nquit\n";
  const e2e::Result r = e2e::Run(o);
  const std::vector<std::string> in_order = {
      "\nMain hash:    65536 entries, size of each entry=  16 (1 Mbytes)",
      "\nPawn hash:      256 entries, size of each entry=  64 (0.015625 Mbytes)",
      "\nEval hash:   131072 entries, size of each entry=  16 (2 Mbytes)",
      "\n Rep hash:    16384 entries, size of each entry=   8 (0.125 Mbytes)\n",
      "\nCalculating CPU speed- time: ",
      ", estimated NPS: ",
      "\n\nENGINE INITIALIZATION COMPLETE!!\n",
  };
  size_t at = 0;
  for (const std::string& piece : in_order) {
    const size_t found = r.out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << r.out;
    at = found + piece.size();
  }
  EXPECT_EQ(FileText(r, "now.fen"), std::string(kStart) + "\n");
}
