// The tablebase commands: the size of the tablebase cache (egtb-cache) and
// swindle mode (swindle).
#pragma once

#include <optional>
#include <string>

int EgtbCacheCommand(int argc, char** argv);

// The tablebase cache in megabytes for an interface: 1 to the most the cache
// takes; the cache is set up again at once when tables are loaded, and
// otherwise when they are. The refusal in egtb-cache's words, or nothing.
constexpr long kMaxTablebaseCacheMegabytes = 2047;
std::optional<std::string> SetTablebaseCacheMegabytes(const std::string& megabytes);
int SwindleCommand(int argc, char** argv);
