// Shared by the two command-stream fuzz targets: runs a stream of command
// lines through the real main loop, in console or in Xboard mode, with every
// search cut short, and checks the game record afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

void RunCommandStream(const uint8_t* data, size_t size, bool xboard);

}  // namespace fuzz
