// HTML pages through the real program: write-html's board table, the pages
// and index of test-html with their navigation and the engine's verdict,
// the square images written beside the pages, and a page moved elsewhere
// and loaded in a headless browser whose screenshot must show the board's
// squares and men.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board_shot.h"
#include "command_runs.h"
#include "e2e.h"

namespace fs = std::filesystem;

namespace {

using command_runs::Contains;
using command_runs::FileText;
using board_shot::ExpectedImages;

// The 26 square images of the source tree, by name.
std::map<std::string, std::string> SourceImages() {
  std::map<std::string, std::string> images;
  for (const auto& entry : fs::directory_iterator(fs::path(TORVO_SOURCE_DIR) / "src/bitmaps")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    images[entry.path().filename().string()] = bytes.str();
  }
  return images;
}

// True when `directory`/bitmaps of the run holds exactly the source images.
testing::AssertionResult HoldsTheImages(const e2e::Result& r, const std::string& directory) {
  const std::string prefix = directory.empty() ? "bitmaps/" : directory + "/bitmaps/";
  for (const auto& [name, bytes] : SourceImages()) {
    auto it = r.files.find(prefix + name);
    if (it == r.files.end()) return testing::AssertionFailure() << prefix + name << " is missing";
    if (it->second != bytes) return testing::AssertionFailure() << prefix + name << " differs from src/bitmaps";
  }
  return testing::AssertionSuccess();
}

std::vector<std::string> ImagesOnPage(const std::string& page) {
  std::vector<std::string> images;
  const std::regex img("<TD><IMG ALT=\"[A-Za-z ]*\" *SRC=\"bitmaps/([a-z]{3}\\.bm)\"></TD>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), img); it != std::sregex_iterator(); ++it)
    images.push_back((*it)[1]);
  return images;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

constexpr char kEveryMan[] = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R";

}  // namespace

TEST(HtmlPages, WriteHtmlBoardHoldsEveryMan) {
  const e2e::Result r = command_runs::RunLines(std::string("setboard ") + kEveryMan +
                                               " b KQkq - 2 2\nwrite-html board.html\nwrite-html\n");
  const std::string page = FileText(r, "board.html");
  EXPECT_TRUE(page.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Final//EN\">\n<HTML>"
                         "\n<HEAD><TITLE>board.html</TITLE></HEAD>"
                         "\n<BODY BGColor=\"#ffffff\" text=\"#000000\">\n\nBlack to move\n\n<H1>board.html</H1>\n"
                         "\n<TABLE Border=1 CellSpacing=0 CellPadding=0>\n<TR>",
                         0) == 0)
      << page.substr(0, 300);
  EXPECT_EQ(ImagesOnPage(page), ExpectedImages(kEveryMan));
  EXPECT_TRUE(Contains(page, "\n<TD><IMG ALT=\"Black Rook\"   SRC=\"bitmaps/wbr.bm\"></TD>"));
  EXPECT_TRUE(Contains(page, "\n<TD><IMG ALT=\"White Knight\" SRC=\"bitmaps/wwn.bm\"></TD>"));
  EXPECT_TRUE(Contains(page, "\n<TD><IMG ALT=\" \"            SRC=\"bitmaps/bsq.bm\"></TD>"));
  EXPECT_TRUE(EndsWith(page, "\n</TR>\n\n</TABLE>\n</BODY>\n</HTML>")) << page;
  EXPECT_EQ(e2e::CountOccurrences(page, "\n<TR>"), 8);
  EXPECT_TRUE(Contains(r.out, "\n\nERROR- Command syntax is 'write-html <filename>'"
                              "\n  This command writes the current position in HTML format.\n"));
  EXPECT_TRUE(HoldsTheImages(r, ""));
}

// The images go beside each page, whatever the directory; a wrong image is
// replaced, and a place where they cannot go is reported.
TEST(HtmlPages, SquareImagesBesideThePages) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string command;
    std::string directory;  // where the images must be, "" for none
    bool error;
  } cases[] = {
      {"subdirectory", {{"pages/readme", ""}}, "write-html pages/board.html", "pages", false},
      {"a wrong image is replaced", {{"pages/bitmaps/wwk.bm", "junk"}, {"pages/bitmaps/bsq.bm", "x"}},
       "write-html pages/board.html", "pages", false},
      {"test pages", {{"one.epd", "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8;\n"}}, "sd 2\ntest-html one.epd one", "one",
       false},
      {"no room", {{"pages/bitmaps", "a file, not a directory"}}, "write-html pages/board.html", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const e2e::Result r = command_runs::RunLines(c.command + "\n", c.files);
    if (!c.directory.empty()) {
      EXPECT_TRUE(HoldsTheImages(r, c.directory));
    }
    EXPECT_EQ(Contains(r.out, "\nERROR- Unable to write the board images into <pages/bitmaps>"), c.error) << r.out;
  }
}

TEST(HtmlPages, OnePositionRun) {
  // Missed: the engine takes the queen instead.
  const e2e::Result r = command_runs::RunLines(
      "sd 3\ntest-html one.epd one\n", {{"one.epd", "4k3/8/8/8/8/8/3q4/3QK3 w - - bm Kf1; am Qxd2;\n"}});
  ASSERT_TRUE(r.HasFile("one.res"));
  const std::string page = FileText(r, "one/pos00001.html");
  EXPECT_TRUE(Contains(page, "<HEAD><TITLE>one</TITLE></HEAD>"));
  EXPECT_TRUE(Contains(page, "\n<CENTER><A HREF=\"./index.html\">[index]</A></CENTER>\n<TABLE Border=0"));
  EXPECT_TRUE(Contains(page, "\n<H2 ALIGN=\"center\"><a>Test Position</a> #1</H2>"));
  EXPECT_TRUE(Contains(page, "\n<CENTER><STRONG>White to move</STRONG>\nBest moves: <B>1 Kf1, Qxd2</B></CENTER>"));
  EXPECT_EQ(ImagesOnPage(page), ExpectedImages("4k3/8/8/8/8/8/3q4/3QK3"));
  // The engine's move and the verdict close the search output.
  EXPECT_TRUE(Contains(page, "\n\n<STRONG>Torvo's move: 1. Qxd2  BAD</STRONG>\n</PRE>")) << page;
  // The search's lines are copied into the open block.
  EXPECT_TRUE(std::regex_search(page, std::regex("\n<PRE>\n\\+  2  00:00:00 ")));
  // Footer: no navigation block for a single page and no missed links for a
  // single missed position.
  EXPECT_TRUE(EndsWith(page, "\n</PRE>\n<HR NOSHADE SIZE=\"2\">\n</BODY>\n</HTML>\n"))
      << page.substr(page.size() > 120 ? page.size() - 120 : 0);
  EXPECT_FALSE(Contains(page, "positions missed"));
  const std::string index = FileText(r, "one/index.html");
  EXPECT_TRUE(Contains(index, "\n<H3 ALIGN=\"center\"><A>Test Suite: one</A></H3>"));
  EXPECT_TRUE(Contains(index, "\n   ALL THE POSITIONS\n\n<A HREF=\"./pos00001.html\">1</A>\n </PRE>"));
  EXPECT_TRUE(Contains(index, "\n   THE POSITIONS MISSED\n\n<A HREF=\"./pos00001.html\">1</A>\n</PRE>"));
  EXPECT_FALSE(Contains(r.out, "Unable to create"));
}

TEST(HtmlPages, SixteenPositionRun) {
  // Positions 2, 5 and 16 are missed; the others are mates found at once.
  std::string suite;
  for (int i = 1; i <= 16; ++i)
    suite += (i == 2 || i == 5 || i == 16) ? "4k3/8/8/8/8/8/3q4/3QK3 w - - bm Kf1;\n"
                                          : "6k1/5ppp/8/8/8/8/8/R5K1 w - - bm Ra8;\n";
  // A skipped line (its move is illegal) is no test position: no page, no
  // number.
  suite += "4k3/8/8/8/8/8/8/4K3 w - - bm Qh5;\n";
  const e2e::Result r = command_runs::RunLines("sd 3\ntest-html s17 runs/s17.res\n", {{"s17.epd", suite}, {"runs/readme", ""}},
                                               {"-xlog"});
  // The pages go below the working directory, named by the results file's base.
  ASSERT_TRUE(r.HasFile("s17/index.html")) << r.out;
  EXPECT_TRUE(Contains(FileText(r, "runs/s17.res"), "Positions solved correctly........................ 13/16"));
  const std::string first = FileText(r, "s17/pos00001.html");
  EXPECT_TRUE(Contains(first, "\n<CENTER><A HREF=\"./index.html\">[index]</A>  <A HREF=\"./pos00002.html\">[next]</A>"
                              "</CENTER>\n<TABLE"));
  EXPECT_TRUE(Contains(first, "\n<CENTER><STRONG>White to move</STRONG>\nBest move: <B>1 Ra8</B></CENTER>"));
  EXPECT_TRUE(std::regex_search(first, std::regex("\n\n<STRONG>Torvo's move: 1\\. Ra8[+#]  OK</STRONG>\n</PRE>")))
      << first;
  const std::string second = FileText(r, "s17/pos00002.html");
  const std::string nav2 =
      "<A HREF=\"./pos00001.html\">[prev]</A>  <A HREF=\"./index.html\">[index]</A>  "
      "<A HREF=\"./pos00003.html\">[next]</A></CENTER>";
  EXPECT_EQ(e2e::CountOccurrences(second, nav2), 2);
  EXPECT_TRUE(Contains(second, "\n\n<STRONG>Torvo's move: 1. Qxd2  BAD</STRONG>\n</PRE>")) << second;
  EXPECT_TRUE(Contains(second, "\n<BR>\n<CENTER>positions missed <A HREF=\"./pos00005.html\">[next]</A></CENTER>"));
  EXPECT_TRUE(Contains(FileText(r, "s17/pos00005.html"),
                       "\n<BR>\n<CENTER>positions missed <A HREF=\"./pos00002.html\">[prev]</A>"
                       "<A HREF=\"./pos00016.html\">[next]</A></CENTER>"));
  EXPECT_FALSE(Contains(FileText(r, "s17/pos00003.html"), "positions missed"));
  EXPECT_FALSE(r.HasFile("s17/pos00017.html"));
  const std::string index = FileText(r, "s17/index.html");
  EXPECT_TRUE(Contains(index, "\n   ALL THE POSITIONS\n\n<A HREF=\"./pos00001.html\">1</A>, "));
  EXPECT_TRUE(Contains(index, "<A HREF=\"./pos00015.html\">15</A>, \n<A HREF=\"./pos00016.html\">16</A>"
                              "\n </PRE>\n<HR SIZE=1>"));
  EXPECT_TRUE(Contains(index, "\n   THE POSITIONS MISSED\n\n<A HREF=\"./pos00002.html\">2</A>, "
                              "<A HREF=\"./pos00005.html\">5</A>, <A HREF=\"./pos00016.html\">16</A>\n</PRE>\n</BODY>\n</HTML>"));
}

// The page and its images, moved to another directory, still show the board.
TEST(HtmlPages, BrowserShowsTheBoard) {
  if (!board_shot::BrowserAvailable()) GTEST_SKIP() << "chromium is not installed";
  const e2e::Result r = command_runs::RunLines(std::string("setboard ") + kEveryMan +
                                               " w KQkq - 2 3\nwrite-html board.html\n");
  ASSERT_TRUE(r.HasFile("board.html"));
  EXPECT_TRUE(board_shot::CopyShowsBoard(r.files, "board.html", kEveryMan));
}
