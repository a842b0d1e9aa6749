// The opening book through the real program: build-book and write-book at
// the console, the book loaded at start-up from -book or the environment
// with its messages, bk in console and Xboard form, book and book-style with
// their errors, the default book's round trip, and a book reply at the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command_runs.h"
#include "console/commands.h"
#include "console/settings.h"
#include "e2e.h"
#include "engine/book.h"

using command_runs::Contains;
using command_runs::FileText;
using command_runs::RunLines;

namespace {

constexpr char kSmallBook[] = "e4 e5 Nf3\nd4 d5\n";

// The binary book built from `text` by the program.
std::string BuiltBook(const std::string& text) {
  const e2e::Result r = RunLines("build-book in.txt book.bin\n", {{"in.txt", text}});
  EXPECT_TRUE(Contains(r.out, "\nASCII input book file converted into binary file book.bin\n")) << r.out;
  EXPECT_FALSE(Contains(r.out, "ERROR")) << r.out;
  return FileText(r, "book.bin");
}

std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(TORVO_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The move announced as Black's first reply ("\n1. ... e5\n"), or "".
std::string BlackFirstMove(const std::string& out) {
  const std::string head = "\n1. ... ";
  const size_t at = out.find(head);
  if (at == std::string::npos) return "";
  const size_t end = out.find('\n', at + head.size());
  return end == std::string::npos ? "" : out.substr(at + head.size(), end - at - head.size());
}

// A verbose book line: "{SAN marks,pct%} " for every move.
bool IsVerboseLine(const std::string& line) {
  if (line.empty() || line.back() != ' ') return false;
  std::stringstream s(line);
  for (std::string t; s >> t;) {
    const size_t comma = t.find(',');
    if (t.size() < 5 || t.front() != '{' || t.compare(t.size() - 2, 2, "%}") != 0 || comma == std::string::npos ||
        comma < 2)
      return false;
    for (size_t i = comma + 1; i + 2 < t.size(); ++i)
      if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
  }
  return true;
}

std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

TEST(BookCommands, BuiltBookIsLoadedAtStartUp) {
  const std::string book = BuiltBook(kSmallBook);
  EXPECT_EQ(book.size(), 16u + 5u * 17u);
  const e2e::Result r = RunLines("bk\n", {{"book.bin", book}}, {"-xlog", "-book", "book.bin"});
  ASSERT_EQ(r.exit_status, 0);
  // The report comes before the tables are built.
  const size_t report = r.out.find("\nOpening book: \"book.bin\" (style: solid)\nUtilization: 4/16384 (0.02441%)\n");
  ASSERT_NE(report, std::string::npos) << r.out;
  EXPECT_LT(report, r.out.find("Main hash:"));
  EXPECT_TRUE(Contains(r.out, "\nThe opening book was loaded and is ON.\ne4 50% d4 50% \n")) << r.out;
}

TEST(BookCommands, BookSourcesAndLoadFailures) {
  const std::string book = BuiltBook(kSmallBook);
  std::string bad = book;
  bad[3] = char(bad[3] ^ 0x40);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* expect;  // in the output
    bool loaded;
  } cases[] = {
      {"-book", {"-xlog", "-book", "book.bin"}, {}, "\nOpening book: \"book.bin\" (style: solid)", true},
      {"environment", {"-xlog"}, {{"TORVO_OPENING_BOOK", "book.bin"}}, "\nOpening book: \"book.bin\"", true},
      {"-book wins over the environment", {"-xlog", "-book", "book.bin"}, {{"TORVO_OPENING_BOOK", "bad.bin"}},
       "\nOpening book: \"book.bin\"", true},
      {"-xbook", {"-xlog", "-book", "book.bin", "-xbook"}, {}, "\nOpening book was NOT loaded.\n", false},
      // With no book named, book.bin of the current directory (the data
      // directory of an installed program comes first: tests/install).
      {"the default book", {"-xlog"}, {}, "\nOpening book: \"book.bin\" (style: solid)", true},
      {"-xbook against the default", {"-xlog", "-xbook"}, {}, "\nOpening book was NOT loaded.\n", false},
      {"a named book instead of the default", {"-xlog"}, {{"TORVO_OPENING_BOOK", "none.bin"}},
       "\nERROR- Unable to open the book file \"none.bin\"", false},
      {"missing file", {"-xlog", "-book", "none.bin"}, {},
       "\nERROR- Unable to open the book file \"none.bin\"\n       No opening book will be used.\n", false},
      {"changed signature", {"-xlog", "-book", "bad.bin"}, {},
       "\n<<-- WARNING -->>\n\n  Book identification signature did not match.", false},
  };
  for (const Case& c : cases) {
    e2e::Options o;
    o.args = c.args;
    o.env = c.env;
    o.files = {{"book.bin", book}, {"bad.bin", bad}};
    o.input = "bk\nquit\n";
    const e2e::Result r = e2e::Run(o);
    EXPECT_EQ(r.exit_status, 0) << c.name;
    EXPECT_TRUE(Contains(r.out, c.expect)) << c.name << "\n" << r.out;
    EXPECT_EQ(Contains(r.out, "\nThe opening book was loaded and is ON."), c.loaded) << c.name;
    EXPECT_EQ(Contains(r.out, "\nOpening book was NOT loaded.\n"), !c.loaded) << c.name;
  }
}

TEST(BookCommands, BookOnAndOffInBothForms) {
  const std::string book = BuiltBook(kSmallBook);
  const std::string lines = "bk\nbook off\nbk\nbook ON\nbk\nbook OFFLINE\nbk\nbook maybe\nbk\n";
  const e2e::Result console = RunLines(lines, {{"book.bin", book}}, {"-xlog", "-book", "book.bin"});
  const std::string on = "\nThe opening book was loaded and is ON.\ne4 50% d4 50% \n";
  const std::string off = "\nThe opening book was loaded, but is turned OFF.\ne4 50% d4 50% \n";
  size_t at = 0;
  int reports = 0;
  for (const std::string* expect : {&on, &off, &on, &off, &off}) {
    const size_t found = console.out.find(*expect, at);
    ASSERT_NE(found, std::string::npos) << "report " << reports << "\n" << console.out;
    at = found + expect->size();
    ++reports;
  }
  EXPECT_FALSE(Contains(console.out.substr(at), "The opening book was loaded"));

  const e2e::Result xb = RunLines(lines, {{"book.bin", book}}, {"-xlog", "-xboard", "-book", "book.bin"});
  const std::string engine_line = std::string("\tEngine: Torvo ") + version_text + "\n";
  const std::string xon = engine_line + "\tThe opening book was loaded and is on\n\te4 50% d4 50% \n\t \n";
  const std::string xoff = engine_line + "\tThe opening book was loaded, but is turned off\n\te4 50% d4 50% \n\t \n";
  EXPECT_TRUE(Contains(xb.out, xon + xoff + xon + xoff + xoff)) << xb.out;

  const e2e::Result none = RunLines("bk\n", {}, {"-xlog", "-xboard"});
  EXPECT_TRUE(Contains(none.out, engine_line + "\tOpening book was not loaded\n\t \n")) << none.out;
  const e2e::Result none_console = RunLines("bk\n");
  EXPECT_TRUE(Contains(none_console.out, "\nOpening book was NOT loaded.\n")) << none_console.out;
  EXPECT_FALSE(Contains(none_console.out, "No book match")) << none_console.out;
}

TEST(BookCommands, WrongArgumentsPrintTheirTexts) {
  const std::string book_syntax = "\n<< ERROR- >> The syntax of this command is:\n\n     book [ on | off ]\n";
  const std::string style_syntax =
      "\n<< ERROR- >> The syntax of this command is:\n\n    book-style <solid|freq|random|first>\n";
  const std::string style_value = "\n<< ERROR- >> 2nd argument is incorrect.\n\nAcceptable styles: solid | freq | random | first\n";
  const std::string build_syntax =
      "\n<< ERROR- >> The syntax of this command is:\n\n    build-book <input ASCII file> <output binary file>\n";
  const std::string write_syntax =
      "\n<< ERROR- >> The syntax of this command is:\n\n     write-book [--verbose|-v] <file>\n";
  struct Case {
    const char* line;
    std::string expect;  // what the command prints
  } cases[] = {
      {"book", book_syntax},
      {"book on now", book_syntax},
      {"book-style", style_syntax},
      {"book-style solid freq", style_syntax},
      {"book-style fast", style_value},
      {"book-style 1st", style_value},
      {"book-style FIRST", ""},
      {"book-style Random", ""},
      {"build-book in.txt", build_syntax},
      {"build-book a b c", build_syntax},
      {"build-book none.txt out.bin",
       "\n\nUnable to open the input ASCII book file <none.txt>\nUnable to convert the ASCI book input file.\n"},
      {"write-book", write_syntax},
      {"write-book -v a b", write_syntax},
      // Without a loaded book there is nothing to write.
      {"write-book out.txt", "\n<< ERROR- >> Unable to write the opening book\n"},
  };
  // "savepos" without a file only prints its syntax: it separates the cases.
  const std::string marker = "\n\n<< ERROR >>\n\nThe syntax for this command is:\n\n    savepos <fenfile>\n";
  std::string input = "savepos\n";
  for (const Case& c : cases) input += std::string(c.line) + "\nsavepos\n";
  const e2e::Result r = RunLines(input);
  size_t at = r.out.find(marker);
  ASSERT_NE(at, std::string::npos) << r.out;
  for (const Case& c : cases) {
    at += marker.size();
    const size_t next = r.out.find(marker, at);
    ASSERT_NE(next, std::string::npos) << c.line;
    // What the command printed ends the case (a console prompt may come first).
    const std::string printed = r.out.substr(at, next - at);
    if (c.expect.empty()) {
      EXPECT_FALSE(Contains(printed, "ERROR")) << c.line << "\n" << printed;
    } else {
      ASSERT_GE(printed.size(), c.expect.size()) << c.line << "\n" << printed;
      EXPECT_EQ(printed.substr(printed.size() - c.expect.size()), c.expect) << c.line << "\n" << printed;
      EXPECT_EQ(e2e::CountOccurrences(printed, "ERROR"), e2e::CountOccurrences(c.expect, "ERROR"))
          << c.line;
    }
    at = next;
  }
  EXPECT_FALSE(r.HasFile("out.txt"));
  EXPECT_FALSE(r.HasFile("out.bin"));
}

// The faults that destroyed books: the text named as its own target, and a
// text with no valid line. Either leaves the target as it was.
TEST(BookCommands, FailedBuildsLeaveTheTargetAsItWas) {
  const std::string old_book = BuiltBook(kSmallBook);
  ASSERT_EQ(old_book.size(), 16u + 5 * kBookRecordSize);
  const std::string fail = "Unable to convert the ASCI book input file.\n";
  struct Case {
    std::string line, expect;
  } cases[] = {
      {"build-book b.bin b.bin\n",
       "\n\nThe input ASCII book file and the output book file are the same file <b.bin>\n" + fail},
      {"build-book junk.txt old.bin\n",
       "\nERROR- No move of the input ASCII book file <junk.txt> was accepted;"
       "\n       the book file <old.bin> was not written.\n" + fail},
      {"build-book in.txt new.bin\n", "\nASCII input book file converted into binary file new.bin\n"},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  const command_runs::CaseRun run = command_runs::RunCases(
      lines, {{"b.bin", old_book}, {"old.bin", old_book}, {"junk.txt", "1. e4 e5\n# comment\n"}, {"in.txt", "c4\n"}});
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& printed = run.outputs[i];
    EXPECT_TRUE(printed.size() >= cases[i].expect.size() &&
                printed.compare(printed.size() - cases[i].expect.size(), std::string::npos, cases[i].expect) == 0)
        << cases[i].line << printed;
  }
  const e2e::Result& r = run.result;
  EXPECT_EQ(FileText(r, "b.bin"), old_book);
  EXPECT_EQ(FileText(r, "old.bin"), old_book);
  EXPECT_EQ(FileText(r, "new.bin").size(), 16u + kBookRecordSize);
  EXPECT_EQ(r.files.size(), 5u) << "no temporary file is left";
}

TEST(BookCommands, DefaultBookRoundTrip) {
  const std::string text = SourceFile("book/openings.txt");
  ASSERT_FALSE(text.empty());
  // The default book builds without any message.
  const e2e::Result built = RunLines("build-book openings.txt book.bin\n", {{"openings.txt", text}});
  EXPECT_TRUE(Contains(built.out, "\n\nASCII input book file converted into binary file book.bin\n")) << built.out;
  EXPECT_FALSE(Contains(built.out, "ERROR")) << built.out;
  const std::string book = FileText(built, "book.bin");
  ASSERT_GT(book.size(), 16u + 1000u * 17u);

  const e2e::Result written = RunLines(
      "write-book book.txt\nwrite-book --verbose verbose.txt\nbuild-book book.txt again.bin\n", {{"book.bin", book}},
      {"-xlog", "-book", "book.bin"});
  EXPECT_TRUE(Contains(written.out, "\nOpening book written successfully to file book.txt\n")) << written.out;
  EXPECT_TRUE(Contains(written.out, "\nOpening book written successfully to file verbose.txt\n"));
  EXPECT_TRUE(Contains(written.out, "\nASCII input book file converted into binary file again.bin\n"));
  EXPECT_FALSE(Contains(written.out, "ERROR"));
  const std::string lines = FileText(written, "book.txt");
  EXPECT_EQ(lines.compare(0, 3, "e4 "), 0) << lines.substr(0, 200);
  // Every line is moves with a space after each; the verbose form has one
  // braced text per move.
  const std::vector<std::string> plain = SortedLines(lines);
  const std::vector<std::string> verbose = SortedLines(FileText(written, "verbose.txt"));
  ASSERT_EQ(plain.size(), verbose.size());
  for (const std::string& l : plain) ASSERT_TRUE(!l.empty() && l.back() == ' ') << l;
  for (const std::string& l : verbose) ASSERT_TRUE(IsVerboseLine(l)) << l;

  // The book built from the written text holds the same lines.
  const e2e::Result again =
      RunLines("write-book again.txt\n", {{"again.bin", FileText(written, "again.bin")}}, {"-xlog", "-book", "again.bin"});
  EXPECT_EQ(SortedLines(FileText(again, "again.txt")), plain);
}

TEST(BookCommands, EngineAnswersFromTheBook) {
  if (FindCommand("new") == nullptr || FindCommand("go") == nullptr)
    GTEST_SKIP() << "the engine does not play moves at the console in this build";
  const std::string book = BuiltBook("e4 c5 Nf3\ne4 e6 d4\nd4 Nf6\n");
  e2e::Options o;
  o.args = {"-xlog", "-book", "book.bin"};
  o.files = {{"book.bin", book}};
  o.input = "st 1\ne4\nquit\n";
  e2e::Result r = e2e::Run(o);
  EXPECT_TRUE(Contains(r.out, "\nBOOK\n")) << r.out;
  const std::string reply = BlackFirstMove(r.out);
  EXPECT_TRUE(reply == "c5" || reply == "e6") << r.out;

  // With the book off the engine searches its reply.
  o.input = "st 1\nbook off\ne4\nquit\n";
  r = e2e::Run(o);
  EXPECT_FALSE(Contains(r.out, "BOOK")) << r.out;
  EXPECT_NE(BlackFirstMove(r.out), "") << r.out;
}

// A record whose move word promotes to no piece at all (piece field 7)
// under the start position: the file is no book the builder wrote, and it
// is refused whole with a message naming the record.
TEST(BookCommands, ImpossiblePromotionWordRefusesTheBook) {
  std::string book = BuiltBook("e4\nd4\n");
  ASSERT_EQ(book.size(), 16u + 2u * kBookRecordSize);
  BookRecord bad = DecodeBookRecord(reinterpret_cast<const unsigned char*>(book.data() + 16));
  bad.move = 0x39006;
  unsigned char bytes[kBookRecordSize];
  EncodeBookRecord(bad, bytes);
  book.append(reinterpret_cast<const char*>(bytes), kBookRecordSize);
  const e2e::Result r = RunLines("bk\nxboard\nbk\n", {{"book.bin", book}}, {"-xlog", "-book", "book.bin"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(Contains(r.out, "\nERROR- The book file \"book.bin\" is damaged: record 3 holds no move."
                              "\n       No opening book will be used.\n"))
      << r.out;
  EXPECT_TRUE(Contains(r.out, "\nOpening book was NOT loaded.")) << r.out;
  EXPECT_TRUE(Contains(r.out, "\tOpening book was not loaded\n")) << r.out;
}

// An option word is never taken for the file name.
TEST(BookCommands, WriteBookWithoutAFileName) {
  const std::string syntax = "\n<< ERROR- >> The syntax of this command is:\n\n     write-book [--verbose|-v] <file>\n";
  const e2e::Result r = RunLines("write-book --verbose\nwrite-book -v\nwrite-book a.txt b.txt\n",
                                 {{"book.bin", BuiltBook(kSmallBook)}}, {"-xlog", "-book", "book.bin"});
  EXPECT_EQ(e2e::CountOccurrences(r.out, syntax), 3) << r.out;
  EXPECT_FALSE(r.HasFile("--verbose"));
  EXPECT_FALSE(r.HasFile("-v"));
  EXPECT_FALSE(r.HasFile("a.txt"));
}

// The distinct (position, move) pairs of a binary book.
std::set<std::pair<HashKey, Move>> BookMoves(const std::string& bytes) {
  std::set<std::pair<HashKey, Move>> moves;
  for (size_t at = 16; at + kBookRecordSize <= bytes.size(); at += kBookRecordSize) {
    const BookRecord r = DecodeBookRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    moves.insert({r.key, r.move});
  }
  return moves;
}

// Lines that transpose into each other: the text stays small instead of
// holding every path, and the book built from it has the same moves.
TEST(BookCommands, TransposingLinesAreWrittenOnce) {
  // Two lines of twelve "diamonds": each four plies long, played in one
  // order in the first line and in the other in the second, meeting again
  // after it. Written path by path that is 2^12 = 4096 lines (over 600 KB).
  const char* const diamonds[][4] = {
      {"Nf3", "Nf6", "Nc3", "Nc6"}, {"a3", "a6", "h3", "h6"},   {"b3", "b6", "g3", "g6"},
      {"d3", "d6", "e3", "e6"},     {"a4", "a5", "h4", "h5"},   {"b4", "b5", "g4", "g5"},
      {"Bd2", "Bd7", "Be2", "Be7"}, {"Rb1", "Rb8", "Rg1", "Rg8"}, {"Qc1", "Qc8", "Kf1", "Kf8"},
      {"Ra1", "Ra8", "Rh1", "Rh8"}, {"Qd1", "Qd8", "Kg2", "Kg7"}, {"Bc1", "Bc8", "Bf1", "Bf8"},
  };
  std::string first, second;
  for (const auto& d : diamonds) {
    first += std::string(d[0]) + " " + d[1] + " " + d[2] + " " + d[3] + " ";
    second += std::string(d[2]) + " " + d[3] + " " + d[0] + " " + d[1] + " ";
  }
  const std::string book = BuiltBook(first + "\n" + second + "\n");
  const e2e::Result written =
      RunLines("write-book out.txt\n", {{"book.bin", book}}, {"-xlog", "-book", "book.bin"});
  EXPECT_TRUE(Contains(written.out, "\nOpening book written successfully to file out.txt\n")) << written.out;
  const std::string out = FileText(written, "out.txt");
  EXPECT_GT(out.size(), 0u);
  EXPECT_LT(out.size(), 64000u) << out.substr(0, 400);
  EXPECT_EQ(BookMoves(BuiltBook(out)), BookMoves(book));
}

// A text line too long for the reader is reported as malformed and left
// out; the lines around it are built.
TEST(BookCommands, OverlongTextLineIsSkipped) {
  std::string huge;
  while (huge.size() < 20000) huge += "Nf3 Nf6 Ng1 Ng8 ";
  const e2e::Result r = RunLines("build-book in.txt book.bin\n",
                                 {{"in.txt", "e4 e5\n" + huge + "\nd4 d5\n"}});
  EXPECT_TRUE(Contains(r.out, "\nERROR- Line 2 is malformed: it is longer than 4095 characters."
                              "\nThis line of play will be excluded from the opening book.\n"))
      << r.out.substr(0, 2000);
  EXPECT_TRUE(Contains(r.out, "\nASCII input book file converted into binary file book.bin\n"));
  EXPECT_EQ(e2e::CountOccurrences(r.out, "ERROR"), 1);
  EXPECT_EQ(BookMoves(FileText(r, "book.bin")), BookMoves(BuiltBook("e4 e5\nd4 d5\n")));
}
