// The position commands through the real program: setboard, redraw,
// savefen, loadfen and nextfen over files the test writes, the edit mode
// fed by a pipe, and the three mirror commands, with their error texts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e.h"

namespace {

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

e2e::Result RunLines(const std::string& input, std::map<std::string, std::string> files = {},
                     std::vector<std::string> args = {"-xlog"}) {
  e2e::Options o;
  o.args = std::move(args);
  o.input = input + "quit\n";
  o.files = std::move(files);
  return e2e::Run(o);
}

std::string FileText(const e2e::Result& r, const std::string& name) {
  auto it = r.files.find(name);
  return it == r.files.end() ? std::string("<missing>") : it->second;
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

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
  for (const char* line : {"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0",  // five words
                           "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1 9", "setboard"}) {
    const e2e::Result r = RunLines(std::string(line) + "\nsavefen now\n");
    EXPECT_TRUE(Contains(r.out,
                         "\n<< ERROR >>-\n\nThe syntax for this command is 'setboard <FEN>'."
                         "\nThe FEN encoded input should contain six fields\ncorresponding to...\n"))
        << line;
    EXPECT_TRUE(Contains(r.out, "\n  6. The move number for the position\n\nFor example:"
                                "\nsetboard 2kr3r/pp1q1ppp/5n2/1Nb5/2Pp1B2/7Q/P4PPP/1R3RK1w - - 0 1"))
        << line;
    EXPECT_EQ(FileText(r, "now.fen"), std::string(kStart) + "\n") << line;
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
  for (const Case& c : cases) {
    const e2e::Result r = RunLines("setboard " + kept + "\nsetboard " + c.fen + "\nsavefen now\n");
    EXPECT_TRUE(Contains(r.out, "\nIllegal FEN position- " + std::string(c.message) + "\n")) << r.out;
    EXPECT_EQ(FileText(r, "now.fen"), kept + "\n") << c.fen;
  }
}

TEST(Savefen, FileNames) {
  struct Case {
    const char* word;
    const char* file;
  } cases[] = {
      {"pos", "pos.fen"},
      {"pos.fen", "pos.fen"},
      {"pos.fen.txt", "pos.fen.txt"},
      {"sub/game", "sub/game.fen"},
  };
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R b K - 3 20";
  for (const Case& c : cases) {
    e2e::Options o;
    o.args = {"-xlog"};
    o.directories = {"sub"};
    o.input = "setboard " + fen + "\nsavefen " + c.word + "\nquit\n";
    const e2e::Result r = e2e::Run(o);
    EXPECT_EQ(FileText(r, c.file), fen + "\n") << c.word;
    size_t fens = 0;
    for (const auto& [name, text] : r.files) fens += text == fen + "\n";
    EXPECT_EQ(fens, 1u) << "only " << c.file << " is written";
  }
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
  const std::string fen = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  struct Case {
    const char* command;
    const char* file;
  } cases[] = {
      {"loadfen a", "a.fen"},
      {"loadpos a.fen", "a.fen"},
      {"load a.fen.txt", "a.fen.txt"},
  };
  for (const Case& c : cases) {
    const e2e::Result r = RunLines(std::string(c.command) + "\nsavefen now\n", {{c.file, fen + "\n"}});
    EXPECT_EQ(FileText(r, "now.fen"), fen + "\n") << c.command;
  }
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
      // Cleared board, men of both colours; castling rights from the
      // placement; the move number kept.
      {"4k3/8/8/8/8/8/8/4K3 w - - 7 33", "#\nKe1\nRh1\nra1\nc\nke8\nra8\nPe4\n.\n",
       "r3k3/8/8/8/4p3/8/8/R3K2R w KQq - 0 33"},
      // Blank lines are ignored, x empties a square, the side to move stays.
      {"4k3/8/8/8/8/8/8/4K2R b K - 3 20", "\nxh1\nqd4\n\n.\n", "4k3/8/8/8/3Q4/8/8/4K3 b - - 3 20"},
      // A placement that is no position is rejected and nothing changes.
      {"4k3/8/8/8/8/8/8/4K2R b K - 3 20", "xe1\n.\n", "4k3/8/8/8/8/8/8/4K2R b K - 3 20"},
  };
  for (const Case& c : cases) {
    const e2e::Result r = RunLines("setboard " + c.before + "\nedit\n" + c.lines + "savefen now\n");
    EXPECT_EQ(FileText(r, "now.fen"), c.after + "\n") << c.lines << r.out;
    EXPECT_TRUE(Contains(r.out, "\nEdit Mode- current color: WHITE> ")) << r.out;
  }
}

TEST(Edit, MessagesAndPrompts) {
  const e2e::Result r = RunLines("edit\nKz9\nwhat\nc\nx\n.\n");
  EXPECT_TRUE(Contains(r.out, "\nEdit Mode- current color: WHITE> ERROR- Unknown square\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\nEdit Mode- current color: WHITE> ERROR- I don't understand that command.\n"));
  EXPECT_TRUE(Contains(r.out, "\nEdit Mode- current color: BLACK> ERROR- Unknown square\n"));
  // A redraw after every line but the last.
  EXPECT_EQ(e2e::CountOccurrences(r.out, "\n     r n b q k b n r "), 4) << r.out;
}

// An interface sends the edit lines one by one, waiting in between.
TEST(Edit, LinesArrivingLater) {
  e2e::Options o;
  o.args = {"-xlog"};
  e2e::Session s(o);
  ASSERT_TRUE(s.WaitFor("ENGINE INITIALIZATION COMPLETE!!", 10000));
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
  for (const Case& c : cases) {
    const e2e::Result r =
        RunLines(std::string("setboard ") + c.before + "\n" + c.command + "\nsavefen now\n");
    EXPECT_EQ(FileText(r, "now.fen"), std::string(c.after) + "\n") << c.command << " " << c.before;
    EXPECT_FALSE(Contains(r.out, "<< ERROR >>")) << r.out;
  }
}

// With a position set up at start-up, a legal move typed at the prompt is
// read as a move, not reported as an unknown word; an illegal one is.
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
  for (const Case& c : cases) {
    const e2e::Result r = RunLines(c.input);
    EXPECT_EQ(e2e::CountOccurrences(r.out, unknown), c.unknown_count) << c.input << r.out;
  }
}
