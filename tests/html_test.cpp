// HTML pages through the real program: write-html's board table, the pages
// and index of test-html with their navigation, and a page loaded in a
// headless browser whose screenshot must show the board's squares and men.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "command_runs.h"
#include "e2e.h"

namespace fs = std::filesystem;

namespace {

using command_runs::Contains;
using command_runs::FileText;

// The expected image of every square, a8 to h1, from a FEN placement: "w" on
// a light square (a8 is light), "b" on a dark one, then the man or "sq".
std::vector<std::string> ExpectedImages(const std::string& placement) {
  std::vector<std::string> images;
  for (char c : placement) {
    if (c == '/') continue;
    const int n = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : 1;
    for (int i = 0; i < n; ++i) {
      const int sq = int(images.size());
      std::string name = ((sq / 8 + sq % 8) % 2 == 0) ? "w" : "b";
      if (std::isdigit(static_cast<unsigned char>(c)))
        name += "sq";
      else
        name += std::string(1, std::isupper(static_cast<unsigned char>(c)) ? 'w' : 'b') +
                char(std::tolower(static_cast<unsigned char>(c)));
      images.push_back(name + ".bm");
    }
  }
  return images;
}

std::vector<std::string> ImagesOnPage(const std::string& page) {
  std::vector<std::string> images;
  const std::regex img("<TD><IMG ALT=\"[A-Za-z ]*\" *SRC=\"\\.\\./\\.\\./src/bitmaps/([a-z]{3}\\.bm)\"></TD>");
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
  EXPECT_TRUE(Contains(page, "\n<TD><IMG ALT=\"Black Rook\"   SRC=\"../../src/bitmaps/wbr.bm\"></TD>"));
  EXPECT_TRUE(Contains(page, "\n<TD><IMG ALT=\"White Knight\" SRC=\"../../src/bitmaps/wwn.bm\"></TD>"));
  EXPECT_TRUE(Contains(page, "\n<TD><IMG ALT=\" \"            SRC=\"../../src/bitmaps/bsq.bm\"></TD>"));
  EXPECT_TRUE(EndsWith(page, "\n</TR>\n\n</TABLE>\n</BODY>\n</HTML>")) << page;
  EXPECT_EQ(e2e::CountOccurrences(page, "\n<TR>"), 8);
  EXPECT_TRUE(Contains(r.out, "\n\nERROR- Command syntax is 'write-html <filename>'"
                              "\n  This command writes the current position in HTML format.\n"));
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
  const std::string second = FileText(r, "s17/pos00002.html");
  const std::string nav2 =
      "<A HREF=\"./pos00001.html\">[prev]</A>  <A HREF=\"./index.html\">[index]</A>  "
      "<A HREF=\"./pos00003.html\">[next]</A></CENTER>";
  EXPECT_EQ(e2e::CountOccurrences(second, nav2), 2);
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

namespace {

// An 8-bit RGB or RGBA PNG decoded into RGB pixels.
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

uint32_t BigEndian(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

bool DecodePng(const std::string& file, Image& image) {
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  std::string idat;
  int channels = 0;
  for (size_t at = 8; at + 8 <= file.size();) {
    const uint32_t length = BigEndian(file, at);
    const std::string kind = file.substr(at + 4, 4);
    if (kind == "IHDR") {
      image.width = int(BigEndian(file, at + 8));
      image.height = int(BigEndian(file, at + 12));
      const int depth = uint8_t(file[at + 16]), colour = uint8_t(file[at + 17]);
      if (depth != 8 || (colour != 2 && colour != 6) || file[at + 20] != 0) return false;
      channels = colour == 2 ? 3 : 4;
    } else if (kind == "IDAT") {
      idat += file.substr(at + 8, length);
    }
    at += 12 + length;
  }
  if (channels == 0) return false;
  const size_t stride = size_t(image.width) * channels;
  std::vector<unsigned char> raw((stride + 1) * image.height);
  uLongf raw_size = raw.size();
  if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK)
    return false;
  std::vector<unsigned char> prev(stride, 0), line(stride);
  image.rgb.resize(size_t(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* in = &raw[y * (stride + 1)];
    for (size_t i = 0; i < stride; ++i) {
      const int a = i >= size_t(channels) ? line[i - channels] : 0, b = prev[i],
                c = i >= size_t(channels) ? prev[i - channels] : 0;
      int v = in[1 + i];
      switch (in[0]) {
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      line[i] = uint8_t(v);
    }
    for (int x = 0; x < image.width; ++x)
      for (int k = 0; k < 3; ++k) image.rgb[(size_t(y) * image.width + x) * 3 + k] = line[size_t(x) * channels + k];
    prev = line;
  }
  return true;
}

bool Is(const unsigned char* px, int r, int g, int b) { return px[0] == r && px[1] == g && px[2] == b; }

// Colours the square images are drawn with.
constexpr int kLight[3] = {240, 217, 181};
constexpr int kDark[3] = {181, 136, 99};
constexpr int kWhiteMan[3] = {255, 255, 255};
constexpr int kBlackMan[3] = {20, 20, 20};

}  // namespace

TEST(HtmlPages, BrowserShowsTheBoard) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  const e2e::Result r = command_runs::RunLines(std::string("setboard ") + kEveryMan +
                                               " w KQkq - 2 3\nwrite-html board.html\n");
  ASSERT_TRUE(r.HasFile("board.html"));
  // The page goes two directories below a copy of the images, as the
  // relative path of its image references expects.
  const fs::path scratch = fs::temp_directory_path() / ("torvo_html_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "d1/d2");
  fs::create_directories(scratch / "profile");
  fs::create_directories(scratch / "src");
  fs::copy(fs::path(TORVO_SOURCE_DIR) / "src/bitmaps", scratch / "src/bitmaps");
  std::ofstream(scratch / "d1/d2/board.html", std::ios::binary) << r.files.at("board.html");
  // The browser's sandbox cannot start as root.
  std::string command = "cd " + scratch.string() +
                        " && timeout 120 chromium --headless --disable-gpu --disable-quic --no-first-run "
                        "--disable-background-networking --disable-component-update --disable-sync "
                        "--user-data-dir=" + (scratch / "profile").string() +
                        " --screenshot=" + (scratch / "shot.png").string() + " --window-size=600,700" +
                        (geteuid() == 0 ? " --no-sandbox" : "") + " file://" +
                        (scratch / "d1/d2/board.html").string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream shot_file(scratch / "shot.png", std::ios::binary);
  std::ostringstream shot;
  shot << shot_file.rdbuf();
  Image image;
  ASSERT_TRUE(DecodePng(shot.str(), image)) << "screenshot is no readable PNG";
  fs::remove_all(scratch);

  // The board's extent: every pixel in a square colour.
  int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* px = image.At(x, y);
      if (Is(px, kLight[0], kLight[1], kLight[2]) || Is(px, kDark[0], kDark[1], kDark[2])) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  ASSERT_GT(x1 - x0, 8 * 30) << "no board drawn";
  ASSERT_GT(y1 - y0, 8 * 30) << "no board drawn";
  const double pitch_x = (x1 - x0 + 1) / 8.0, pitch_y = (y1 - y0 + 1) / 8.0;
  const std::vector<std::string> images = ExpectedImages(kEveryMan);
  for (int sq = 0; sq < 64; ++sq) {
    // Below the centre of the square every man is solid.
    const int x = x0 + int((sq % 8 + 0.5) * pitch_x), y = y0 + int((sq / 8 + 0.7) * pitch_y);
    const std::string& name = images[size_t(sq)];
    const int* want = name.substr(1, 2) == "sq" ? (name[0] == 'w' ? kLight : kDark)
                                                : (name[1] == 'w' ? kWhiteMan : kBlackMan);
    const unsigned char* px = image.At(x, y);
    EXPECT_TRUE(Is(px, want[0], want[1], want[2]))
        << "square " << sq << " (" << name << ") shows " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
  }
}
