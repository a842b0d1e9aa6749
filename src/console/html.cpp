// HTML pages of positions: the board as a table of square images (light and
// dark square, man or empty), write-html for the current position, and the
// test-suite pages with their navigation and index; the square images the
// program carries, written beside the pages.
#include "html.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver.h"
#include "engine/engine.h"
#include "engine/position.h"
#include "engine/types.h"
#include "output.h"

namespace {

// Alternative text (padded to 15 characters) and image suffix per board code.
struct ManImage {
  // The text carries its own quotes and trailing blanks, because WriteHtmlBoard prints it bare
  // between ALT= and SRC=. The blanks also keep the two attributes apart. A null pointer marks a
  // board code that stands for no man.
  const char* alt;
  const char* image;
};
// Indexed by board code: 0 to 5 are the white men and 8 to 13 the black ones, each from king down
// to pawn. Codes 6 and 7 are gaps, kept as null entries so that the index needs no translation.
constexpr ManImage kMen[14] = {
    {"\"White King\"   ", "wk"}, {"\"White Queen\"  ", "wq"}, {"\"White Rook\"   ", "wr"},
    {"\"White Bishop\" ", "wb"}, {"\"White Knight\" ", "wn"}, {"\"White Pawn\"   ", "wp"},
    {nullptr, nullptr},          {nullptr, nullptr},          {"\"Black King\"   ", "bk"},
    {"\"Black Queen\"  ", "bq"}, {"\"Black Rook\"   ", "br"}, {"\"Black Bishop\" ", "bb"},
    {"\"Black Knight\" ", "bn"}, {"\"Black Pawn\"   ", "bp"},
};
constexpr ManImage kEmptySquare = {"\" \"            ", "sq"};

// Leaves the HTML element open: the caller writes the body and both closing tags.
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
    // WriteTestIndex calls this inside a PRE block, so the newline shows on the page as a real
    // line break.
    if (i % 15 == 0) std::fprintf(f, "\n");
    std::fprintf(f, "<A HREF=\"./%s\">%d</A>", TestPageName(numbers[i]).c_str(), numbers[i]);
    if (i + 1 < numbers.size()) std::fprintf(f, ", ");
  }
}

// True when `path` holds exactly `image`.
bool HoldsImage(const std::string& path, const SquareImage& image) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // One byte more than the image, so that a longer file is noticed: for an image of 200 bytes, a
  // file of 300 reads as 201 and fails the size test below.
  std::vector<unsigned char> bytes(image.size + 1);
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return read == image.size && std::memcmp(bytes.data(), image.bytes, image.size) == 0;
}

bool WriteImage(const std::string& path, const SquareImage& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(image.bytes, 1, image.size, f) == image.size;
  // The close comes first in the condition, so the file is closed even after a short write. Its
  // result counts because buffered bytes may fail to reach the disk only then.
  return std::fclose(f) == 0 && written;
}

// The directory part of a file name ("." for a bare name).
std::string DirectoryOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // A slash at position 0 would leave an empty string, so the root is named outright: "/a.html"
  // gives "/", while "out/a.html" gives "out".
  return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace

bool WriteSquareImages(const std::string& directory) {
  const std::string images = directory + "/" + kImageDirectory;
  struct stat st;
  // A directory that already exists is accepted, also through a symbolic link, since stat follows
  // links. Otherwise mkdir makes one level only, so `directory` itself must exist.
  bool ok = (stat(images.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || mkdir(images.c_str(), 0755) == 0;
  for (const SquareImage& image : SquareImages()) {
    // The first failure ends the work. Images written before it stay in place.
    if (!ok) break;
    const std::string path = images + "/" + image.name;
    ok = HoldsImage(path, image) || WriteImage(path, image);
  }
  if (!ok) Print("\nERROR- Unable to write the board images into <%s>: %s\n", images.c_str(), std::strerror(errno));
  return ok;
}

std::string TestPageName(int n) {
  char name[32];
  // Five digits are a minimum, not a limit: 7 gives pos00007.html and 123456 gives pos123456.html.
  // The longest int still fits the buffer.
  std::snprintf(name, sizeof name, "pos%05d.html", n);
  return name;
}

void WriteHtmlBoard(FILE* f, const uint32_t board[64]) {
  std::fprintf(f, "\n<TABLE Border=1 CellSpacing=0 CellPadding=0>");
  bool light = true;  // a8 is a light square
  for (int row = 0; row < 8; ++row) {
    std::fprintf(f, "\n<TR>");
    for (int file = 0; file < 8; ++file) {
      // The board runs from a8 along each rank and down to h1, so e1 is row 7, file 4, index 60.
      const uint32_t code = board[row * 8 + file];
      // The range test must come before the lookup. Since the code is unsigned, one comparison
      // bounds it, and a gap in kMen then falls back to the empty square.
      const ManImage& man = code < 14 && kMen[code].alt ? kMen[code] : kEmptySquare;
      // The letter before the suffix is the colour of the square, not of the man: a white king on
      // e1, a dark square, uses bwk.bm.
      std::fprintf(f, "\n<TD><IMG ALT=%sSRC=\"%s/%c%s.bm\"></TD>", man.alt, kImageDirectory,
                   light ? 'w' : 'b', man.image);
      light = !light;
    }
    std::fprintf(f, "\n</TR>\n");
    // Eight changes along the row bring the colour back to where the row began. This extra one
    // makes the next row start on the opposite colour.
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
  // The count only chooses between singular and plural; the moves themselves arrive ready to print
  // in `display`.
  std::fprintf(f, move_count == 1 ? "\nBest move: <B>%s</B>" : "\nBest moves: <B>%s</B>", display.c_str());
  std::fprintf(f, "</CENTER>");
  std::fprintf(f, "\n</PRE>");
  std::fprintf(f, "\n</TD>");
  std::fprintf(f, "\n</TABLE>");
  // Stays open for the text that follows and is closed by WriteTestPageFoot, so the head, the
  // result and the foot must be written in that order.
  std::fprintf(f, "\n<PRE>");
  std::fflush(f);
}

void WriteTestPageResult(FILE* f, const std::string& move, bool solved) {
  std::fprintf(f, "\n\n<STRONG>Torvo's move: %s  %s</STRONG>", move.c_str(), solved ? "OK" : "BAD");
  std::fflush(f);
}

void WriteTestPageFoot(FILE* f, int count, int n, const std::vector<int>& missed) {
  std::fprintf(f, "\n</PRE>");
  std::fprintf(f, "\n<HR NOSHADE SIZE=\"2\">");
  // A suite of one position gets no second navigation row.
  if (count > 1) {
    std::fprintf(f, "\n<CENTER>");
    if (n > 1) std::fprintf(f, "<A HREF=\"./%s\">[prev]</A>  ", TestPageName(n - 1).c_str());
    std::fprintf(f, "<A HREF=\"./index.html\">[index]</A>");
    if (n < count) std::fprintf(f, "  <A HREF=\"./%s\">[next]</A>", TestPageName(n + 1).c_str());
    std::fprintf(f, "</CENTER>");
  }
  for (size_t k = 0; k < missed.size(); ++k) {
    // Looks for this page's own place in the missed list. Links need at least two missed
    // positions, and a page that was not missed gets none. With 3, 8 and 12 missed, page 8 links
    // back to 3 and on to 12.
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
  // Pages are numbered from 1, as in the file names, so a count of 0 gives an empty list.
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
  // The command's own name is counted, so 2 means exactly one file name. That name also becomes
  // the page's title and heading.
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
  // Only the lowest bit of `side` tells the colour.
  std::fprintf(f, "\n\n%s to move", (g.side & 1) == WHITE ? "White" : "Black");
  std::fprintf(f, "\n");
  std::fprintf(f, "\n<H1>%s</H1>", argv[1]);
  std::fprintf(f, "\n");
  Position p;
  BuildPosition(g, p);
  WriteHtmlBoard(f, p.board);
  std::fprintf(f, "\n</BODY>\n</HTML>");
  std::fclose(f);
  // The page names its images relative to itself, so they go beside the page and not into the
  // current directory. The result is not needed here, because WriteSquareImages reports a failure
  // itself, and the page is already complete.
  WriteSquareImages(DirectoryOf(argv[1]));
  return ST_IDLE;
}
