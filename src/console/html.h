// HTML pages of positions: the board table of square images, write-html for
// the current position, and the pages and index that test-html writes for a
// test suite.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The board table; square images are referenced under ../../src/bitmaps/.
void WriteHtmlBoard(FILE* f, const uint32_t board[64]);

// "pos%05d.html" of position n.
std::string TestPageName(int n);

// The head of test page n of N: navigation, board, side to move, the
// expected moves' display text, and an open <PRE> for the search output.
void WriteTestPageHead(FILE* f, const std::string& title, int move_count, const std::string& display, int count,
                       int n, const uint32_t board[64], bool white_to_move);
// The foot of page n: navigation and the links between missed positions.
void WriteTestPageFoot(FILE* f, int count, int n, const std::vector<int>& missed);
void WriteTestIndex(FILE* f, const std::string& title, int count, const std::vector<int>& missed);

int WriteHtmlCommand(int argc, char** argv);
