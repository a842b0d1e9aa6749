// HTML pages of positions: the board as a table of square images (light and
// dark square, man or empty), write-html for the current position, and the
// test-suite pages with their navigation and index.
#include "html.h"

#include <cstdio>

#include "driver.h"
#include "engine/engine.h"
#include "engine/position.h"
#include "engine/types.h"
#include "output.h"

namespace {

// Alternative text (padded to 15 characters) and image suffix per board code.
struct ManImage {
  const char* alt;
  const char* image;
};
constexpr ManImage kMen[14] = {
    {"\"White King\"   ", "wk"}, {"\"White Queen\"  ", "wq"}, {"\"White Rook\"   ", "wr"},
    {"\"White Bishop\" ", "wb"}, {"\"White Knight\" ", "wn"}, {"\"White Pawn\"   ", "wp"},
    {nullptr, nullptr},          {nullptr, nullptr},          {"\"Black King\"   ", "bk"},
    {"\"Black Queen\"  ", "bq"}, {"\"Black Rook\"   ", "br"}, {"\"Black Bishop\" ", "bb"},
    {"\"Black Knight\" ", "bn"}, {"\"Black Pawn\"   ", "bp"},
};
constexpr ManImage kEmptySquare = {"\" \"            ", "sq"};

void WritePageHead(FILE* f, const char* title) {
  std::fprintf(f, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Final//EN\">");
  std::fprintf(f, "\n<HTML>");
  std::fprintf(f, "\n<HEAD><TITLE>%s</TITLE></HEAD>", title);
}

void WriteLinkedBody(FILE* f) {
  std::fprintf(f, "\n<BODY BGColor=\"#ffffff\" text=\"#000000\" ");
  std::fprintf(f, "LINK= \"#ff3300\" VLINK= \"#000066\">");
  std::fprintf(f, "\n");
}

// Linked numbers, a line break before every fifteenth from the first.
void WriteNumberLinks(FILE* f, const std::vector<int>& numbers) {
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i % 15 == 0) std::fprintf(f, "\n");
    std::fprintf(f, "<A HREF=\"./%s\">%d</A>", TestPageName(numbers[i]).c_str(), numbers[i]);
    if (i + 1 < numbers.size()) std::fprintf(f, ", ");
  }
}

}  // namespace

std::string TestPageName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "pos%05d.html", n);
  return name;
}

void WriteHtmlBoard(FILE* f, const uint32_t board[64]) {
  std::fprintf(f, "\n<TABLE Border=1 CellSpacing=0 CellPadding=0>");
  bool light = true;  // a8 is a light square
  for (int row = 0; row < 8; ++row) {
    std::fprintf(f, "\n<TR>");
    for (int file = 0; file < 8; ++file) {
      const uint32_t code = board[row * 8 + file];
      const ManImage& man = code < 14 && kMen[code].alt ? kMen[code] : kEmptySquare;
      std::fprintf(f, "\n<TD><IMG ALT=%sSRC=\"../../src/bitmaps/%c%s.bm\"></TD>", man.alt, light ? 'w' : 'b',
                   man.image);
      light = !light;
    }
    std::fprintf(f, "\n</TR>\n");
    light = !light;
  }
  std::fprintf(f, "\n</TABLE>");
}

void WriteTestPageHead(FILE* f, const std::string& title, int move_count, const std::string& display, int count,
                       int n, const uint32_t board[64], bool white_to_move) {
  WritePageHead(f, title.c_str());
  WriteLinkedBody(f);
  std::fprintf(f, "\n<CENTER>");
  if (n > 1) std::fprintf(f, "<A HREF=\"./%s\">[prev]</A>  ", TestPageName(n - 1).c_str());
  std::fprintf(f, "<A HREF=\"./index.html\">[index]</A>");
  if (n < count) std::fprintf(f, "  <A HREF=\"./%s\">[next]</A>", TestPageName(n + 1).c_str());
  std::fprintf(f, "</CENTER>");
  std::fprintf(f, "\n<TABLE Border=0 CellSpacing=10 CellPadding=0>");
  std::fprintf(f, "\n<TD>");
  std::fprintf(f, "\n<H3 ALIGN=\"center\">");
  WriteHtmlBoard(f, board);
  std::fprintf(f, "\n</H3>");
  std::fprintf(f, "\n</TD>");
  std::fprintf(f, "\n<TD>");
  std::fprintf(f, "\n<H2 ALIGN=\"center\"><a>Test Position</a> #%d</H2>", n);
  std::fprintf(f, "\n<PRE>");
  std::fprintf(f, "\n<CENTER><STRONG>%s to move</STRONG>", white_to_move ? "White" : "Black");
  std::fprintf(f, move_count == 1 ? "\nBest move: <B>%s</B>" : "\nBest moves: <B>%s</B>", display.c_str());
  std::fprintf(f, "</CENTER>");
  std::fprintf(f, "\n</PRE>");
  std::fprintf(f, "\n</TD>");
  std::fprintf(f, "\n</TABLE>");
  std::fprintf(f, "\n<PRE>");
  std::fflush(f);
}

void WriteTestPageFoot(FILE* f, int count, int n, const std::vector<int>& missed) {
  std::fprintf(f, "\n</PRE>");
  std::fprintf(f, "\n<HR NOSHADE SIZE=\"2\">");
  if (count > 1) {
    std::fprintf(f, "\n<CENTER>");
    if (n > 1) std::fprintf(f, "<A HREF=\"./%s\">[prev]</A>  ", TestPageName(n - 1).c_str());
    std::fprintf(f, "<A HREF=\"./index.html\">[index]</A>");
    if (n < count) std::fprintf(f, "  <A HREF=\"./%s\">[next]</A>", TestPageName(n + 1).c_str());
    std::fprintf(f, "</CENTER>");
  }
  for (size_t k = 0; k < missed.size(); ++k) {
    if (missed[k] != n || missed.size() < 2) continue;
    std::fprintf(f, "\n<BR>\n<CENTER>positions missed ");
    if (k > 0) std::fprintf(f, "<A HREF=\"./%s\">[prev]</A>", TestPageName(missed[k - 1]).c_str());
    if (k + 1 < missed.size()) std::fprintf(f, "<A HREF=\"./%s\">[next]</A>", TestPageName(missed[k + 1]).c_str());
    std::fprintf(f, "</CENTER>");
    break;
  }
  std::fprintf(f, "\n</BODY>\n</HTML>");
  std::fprintf(f, "\n");
}

void WriteTestIndex(FILE* f, const std::string& title, int count, const std::vector<int>& missed) {
  WritePageHead(f, title.c_str());
  WriteLinkedBody(f);
  std::fprintf(f, "\n<HR NOSHADE SIZE=\"2\">");
  std::fprintf(f, "\n<H3 ALIGN=\"center\"><A>Test Suite: %s</A></H3>", title.c_str());
  std::fprintf(f, "\n<HR NOSHADE SIZE=\"2\">");
  std::fprintf(f, "\n<PRE>");
  std::fprintf(f, "\n   ALL THE POSITIONS\n");
  std::vector<int> all;
  for (int i = 1; i <= count; ++i) all.push_back(i);
  WriteNumberLinks(f, all);
  std::fprintf(f, "\n </PRE>");
  std::fprintf(f, "\n<HR SIZE=1>");
  if (!missed.empty()) {
    std::fprintf(f, "\n<PRE>");
    std::fprintf(f, "\n   THE POSITIONS MISSED\n");
    WriteNumberLinks(f, missed);
    std::fprintf(f, "\n</PRE>");
  }
  std::fprintf(f, "\n</BODY>\n</HTML>");
}

int WriteHtmlCommand(int argc, char** argv) {
  if (argc != 2) {
    Print("\n\nERROR- Command syntax is 'write-html <filename>'");
    Print("\n  This command writes the current position in HTML format.");
    Print("\n");
    return ST_IDLE;
  }
  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    Print("\nERROR- Unable to open the file <%s>", argv[1]);
    return ST_IDLE;
  }
  const GamePosition& g = engine.Current();
  WritePageHead(f, argv[1]);
  std::fprintf(f, "\n<BODY BGColor=\"#ffffff\" text=\"#000000\">");
  std::fprintf(f, "\n\n%s to move", (g.side & 1) == WHITE ? "White" : "Black");
  std::fprintf(f, "\n");
  std::fprintf(f, "\n<H1>%s</H1>", argv[1]);
  std::fprintf(f, "\n");
  Position p;
  BuildPosition(g, p);
  WriteHtmlBoard(f, p.board);
  std::fprintf(f, "\n</BODY>\n</HTML>");
  std::fclose(f);
  return ST_IDLE;
}
