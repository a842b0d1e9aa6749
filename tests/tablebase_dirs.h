// Where the tests find tablebases: the distance-to-mate tables of the
// installed package, and the Syzygy tables beside the repository (or in
// TORVO_TEST_SYZYGY); tests that need the latter skip without them.
#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace tbdirs {

constexpr const char* kDtm = "/usr/share/gaviotatb/gtb4";
constexpr const char* kNoSyzygy =
    "no Syzygy tables: set TORVO_TEST_SYZYGY or put them in ../shared/testdata/syzygy";

inline bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The Syzygy directory, or "" when there is none.
inline std::string Syzygy() {
  if (const char* env = std::getenv("TORVO_TEST_SYZYGY"))
    if (IsDirectory(env)) return env;
  std::string beside = TORVO_SOURCE_DIR;
  beside.append("/../shared/testdata/syzygy");
  return IsDirectory(beside) ? beside : "";
}

}  // namespace tbdirs
