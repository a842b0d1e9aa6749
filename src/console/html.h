// HTML pages of positions: the board table of square images, write-html for
// the current position, and the pages and index that test-html writes for a
// test suite. The square images are built into the program and written into
// a directory "bitmaps" beside the pages, so pages render wherever they are
// written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

// One square image (a PNG under the name the pages use, such as "wwk.bm").
struct SquareImage {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};
// The 26 images built into the program from src/bitmaps.
std::span<const SquareImage> SquareImages();

// The directory of the images, relative to the pages' directory.
inline constexpr const char* kImageDirectory = "bitmaps";

// Makes `directory`/bitmaps hold every square image, writing only the
// images that are missing or differ. A failure is reported; false then.
bool WriteSquareImages(const std::string& directory);

// The board table; square images are referenced under bitmaps/.
void WriteHtmlBoard(FILE* f, const uint32_t board[64]);

// "pos%05d.html" of position n.
std::string TestPageName(int n);

// The head of test page n of N: navigation, board, side to move, the
// expected moves' display text, and an open <PRE> for the search output.
void WriteTestPageHead(FILE* f, const std::string& title, int move_count, const std::string& display, int count,
                       int n, const uint32_t board[64], bool white_to_move);
// Closes the search output of a test page with the move the engine chose and
// whether it solved the position.
void WriteTestPageResult(FILE* f, const std::string& move, bool solved);
// The foot of page n: navigation and the links between missed positions.
void WriteTestPageFoot(FILE* f, int count, int n, const std::vector<int>& missed);
void WriteTestIndex(FILE* f, const std::string& title, int count, const std::vector<int>& missed);

int WriteHtmlCommand(int argc, char** argv);
