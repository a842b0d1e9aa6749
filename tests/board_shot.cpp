// The browser check of HTML boards: chromium's screenshot of a page,
// decoded here (8-bit RGB or RGBA PNG through zlib), sampled square by square.
#include "board_shot.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace board_shot {

namespace {

// An 8-bit RGB or RGBA PNG decoded into RGB pixels.
struct Image {
  // Pixels lie row by row from the top left, three bytes each with no padding between rows.
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // No bounds check: x and y must lie inside the image. With a width of 600, pixel (10, 2) starts
  // at byte (2 * 600 + 10) * 3 = 3630.
  const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Each byte goes through uint8_t first, because a signed char of 0x80 or more would spread its
// sign bit over the higher bytes. The bytes 00 00 02 58 give 600.
uint32_t BigEndian(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

// Gathers the compressed data from the chunks, inflates it in one call, then undoes the row
// filters from top to bottom. On false, image may already hold a size without pixels.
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
      // Byte 20 is the interlace method; the row loop below needs plain top-to-bottom rows, so
      // anything but 0 is refused.
      if (depth != 8 || (colour != 2 && colour != 6) || file[at + 20] != 0) return false;
      channels = colour == 2 ? 3 : 4;
    } else if (kind == "IDAT") {
      // The IDAT chunks together carry a single zlib stream, so they must be joined in file order
      // before inflating.
      idat += file.substr(at + 8, length);
    }
    // Four bytes each of length, kind and checksum surround the data, hence 12.
    at += 12 + length;
  }
  if (channels == 0) return false;
  const size_t stride = size_t(image.width) * channels;
  // Every row is preceded by one filter byte: 600 by 700 RGB pixels take (1800 + 1) * 700 =
  // 1260700 bytes.
  std::vector<unsigned char> raw((stride + 1) * image.height);
  uLongf raw_size = raw.size();
  if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK)
    return false;
  // PNG filters treat the row above the first as zeros, so prev must start that way.
  std::vector<unsigned char> prev(stride, 0), line(stride);
  image.rgb.resize(size_t(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    const unsigned char* in = &raw[y * (stride + 1)];
    for (size_t i = 0; i < stride; ++i) {
      // The neighbours are already restored bytes of the same channel: a to the left, b above, c
      // above left. Left of the first pixel they count as 0.
      const int a = i >= size_t(channels) ? line[i - channels] : 0, b = prev[i],
                c = i >= size_t(channels) ? prev[i - channels] : 0;
      int v = in[1 + i];
      switch (in[0]) {
        case 1: v += a; break;
        case 2: v += b; break;
        case 3: v += (a + b) / 2; break;
        case 4: {
          // The Paeth predictor takes the neighbour nearest to a + b - c, with ties going to a,
          // then b. For a = 50, b = 80, c = 60, p is 70 and the distances are 20, 10 and 10, so b
          // is added.
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          v += (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
          break;
        }
        default: break;
      }
      // Filter sums wrap modulo 256: 250 + 10 is stored as 4.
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

// Takes the placement field alone, since any character but a slash or digit counts as a man. "r7"
// gives "wbr.bm", then "bsq.bm", "wsq.bm" and so on.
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

bool BrowserAvailable() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

testing::AssertionResult ShowsBoard(const std::string& page, const std::string& placement) {
  // The process id keeps test programs running side by side out of each other's directories.
  const fs::path scratch = fs::temp_directory_path() / ("torvo_shot_" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch / "profile");
  // The browser's sandbox cannot start as root.
  const std::string command = "cd " + scratch.string() +
                              " && timeout 120 chromium --headless --disable-gpu --disable-quic --no-first-run "
                              "--disable-background-networking --disable-component-update --disable-sync "
                              "--user-data-dir=" + (scratch / "profile").string() +
                              " --screenshot=" + (scratch / "shot.png").string() + " --window-size=600,700" +
                              (geteuid() == 0 ? " --no-sandbox" : "") + " file://" + page + " >/dev/null 2>&1";
  // A browser stopped by the timeout also ends with a nonzero status and lands here.
  if (std::system(command.c_str()) != 0) return testing::AssertionFailure() << "the browser failed: " << command;
  std::ifstream shot_file(scratch / "shot.png", std::ios::binary);
  std::ostringstream shot;
  shot << shot_file.rdbuf();
  // The picture is in memory by now. If none was written, the string is empty and DecodePng
  // refuses it.
  fs::remove_all(scratch);
  Image image;
  if (!DecodePng(shot.str(), image)) return testing::AssertionFailure() << "the screenshot is no readable PNG";

  // The board's extent: every pixel in a square colour.
  int x0 = image.width, y0 = image.height, x1 = -1, y1 = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* px = image.At(x, y);
      if (Is(px, kLight[0], kLight[1], kLight[2]) || Is(px, kDark[0], kDark[1], kDark[2])) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    }
  // With no matching pixel x1 is still -1 and x0 the full width, so the difference is negative and
  // fails here too.
  if (x1 - x0 <= 8 * 30 || y1 - y0 <= 8 * 30) return testing::AssertionFailure() << "no board drawn in " << page;
  // Both edges are inclusive, hence + 1: x0 = 10 and x1 = 329 give a pitch of 40, and column 4 is
  // sampled at x = 10 + 180 = 190.
  const double pitch_x = (x1 - x0 + 1) / 8.0, pitch_y = (y1 - y0 + 1) / 8.0;
  // The placement must cover all 64 squares, because the loop indexes the list without a check.
  const std::vector<std::string> images = ExpectedImages(placement);
  std::string wrong;
  for (int sq = 0; sq < 64; ++sq) {
    // Below the centre of the square every man is solid.
    const int x = x0 + int((sq % 8 + 0.5) * pitch_x), y = y0 + int((sq / 8 + 0.7) * pitch_y);
    const std::string& name = images[size_t(sq)];
    // The second letter of a man's name is w or b, so "sq" there can only mean an empty square.
    // The ground letter comes first, the man's colour second.
    const int* want = name.substr(1, 2) == "sq" ? (name[0] == 'w' ? kLight : kDark)
                                                : (name[1] == 'w' ? kWhiteMan : kBlackMan);
    const unsigned char* px = image.At(x, y);
    if (!Is(px, want[0], want[1], want[2]))
      wrong += "\nsquare " + std::to_string(sq) + " (" + name + ") shows " + std::to_string(px[0]) + "," +
               std::to_string(px[1]) + "," + std::to_string(px[2]);
  }
  if (!wrong.empty()) return testing::AssertionFailure() << page << wrong;
  return testing::AssertionSuccess();
}

// Uses a directory apart from ShowsBoard's own scratch directory, which that function empties
// before it loads the page.
testing::AssertionResult CopyShowsBoard(const std::map<std::string, std::string>& files, const std::string& page,
                                        const std::string& placement) {
  const fs::path elsewhere = fs::temp_directory_path() / ("torvo_pages_" + std::to_string(getpid()));
  fs::remove_all(elsewhere);
  for (const auto& [name, bytes] : files) {
    fs::create_directories((elsewhere / name).parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the browser opens the page.
    std::ofstream(elsewhere / name, std::ios::binary) << bytes;
  }
  // The result is kept in a variable so that the files stay in place until the browser is done.
  testing::AssertionResult shown = ShowsBoard((elsewhere / page).string(), placement);
  fs::remove_all(elsewhere);
  return shown;
}

}  // namespace board_shot
