// HTML boards as a browser shows them: the square images a FEN placement
// expects, and a headless browser's screenshot of a page checked square by
// square against the colours the images are drawn with.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace board_shot {

// The expected image of every square, a8 to h1, from a FEN placement: "w" on
// a light square (a8 is light), "b" on a dark one, then the man or "sq".
std::vector<std::string> ExpectedImages(const std::string& placement);

// True when the headless browser can be started.
bool BrowserAvailable();

// Loads the page (an absolute path) in the headless browser and checks that
// the screenshot shows the board of `placement`: every square's ground
// colour, or its man's colour just below the centre.
testing::AssertionResult ShowsBoard(const std::string& page, const std::string& placement);

// Writes `files` (relative path to contents, such as a run's files) into a
// fresh directory away from where they were made and checks `page` there
// as ShowsBoard does: pages and their images must travel together.
testing::AssertionResult CopyShowsBoard(const std::map<std::string, std::string>& files, const std::string& page,
                                        const std::string& placement);

}  // namespace board_shot
