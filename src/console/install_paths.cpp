// The data directory of an installed program and the default book in it.
#include "install_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr const char* kDefaultBook = "book.bin";

// A directory can pass the access test too, so the file type is checked first. A link to a regular
// file counts, since stat follows it.
bool IsReadableFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::optional<std::string> InstalledDataDirectory() {
  char self[PATH_MAX];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::nullopt;
  std::string program(self, size_t(n));
  const size_t slash = program.find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  // TORVO_DATA_FROM_PROGRAM: the data directory relative to the program's.
  const std::string data = program.substr(0, slash) + "/" + TORVO_DATA_FROM_PROGRAM;
  char resolved[PATH_MAX];
  struct stat st;
  // realpath resolves links and ".." steps and fails when nothing is there, so the caller gets an
  // absolute path or nothing.
  if (!realpath(data.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return std::string(resolved);
}

std::optional<std::string> DefaultBookFile() {
  if (std::optional<std::string> data = InstalledDataDirectory()) {
    const std::string book = *data + "/" + kDefaultBook;
    if (IsReadableFile(book)) return book;
  }
  // Reached also when the data directory exists but holds no readable book.
  if (IsReadableFile(kDefaultBook)) return std::string(kDefaultBook);
  return std::nullopt;
}
