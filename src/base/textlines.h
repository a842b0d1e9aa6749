// Reading text files a line at a time with a bound on the length kept, so
// that a file without line ends (a device, a damaged file) cannot fill the
// memory.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

// Reads the next line of `in` into `line` (without its newline), keeping at
// most `limit` characters; the rest of a longer line is read and dropped, and
// `*cut` (when given) tells that it happened. False at the end of the input
// with nothing read.
bool ReadBoundedLine(std::istream& in, std::string& line, size_t limit, bool* cut = nullptr);
