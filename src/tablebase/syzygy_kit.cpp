// Syzygy tables through the installed probing library. The library is
// opened at run time with its symbols kept local: its start-up function has
// the same name as the distance-to-mate library's (which is opened the same
// way), and each calls its own through its symbol table. Every table file is
// checked before the library sees it; when one is unsound the library is
// given a directory of links to the sound ones instead.
#include "syzygy_kit.h"

#include <tbprobe.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "link_directory.h"

namespace syzygy_kit {
namespace {

using InitFn = bool (*)(const char*);
using WdlFn = unsigned (*)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                           unsigned, bool);
using RootFn = unsigned (*)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                            unsigned, unsigned, bool, unsigned*);

struct Library {
  void* handle = nullptr;
  InitFn init = nullptr;
  WdlFn wdl = nullptr;
  RootFn root = nullptr;
  unsigned* largest = nullptr;
};
Library lib;
bool loaded = false;
int largest = 0;
tablebase_links::LinkDirectory links;  // the links to the sound files, while in use

// First bytes of the two kinds of table file.
constexpr unsigned char kWdlMagic[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr unsigned char kDtzMagic[4] = {0xD7, 0x66, 0x0C, 0xA5};
// A table file is whole 64-byte blocks and a 16-byte checksum.
constexpr uintmax_t kBlockBytes = 64, kChecksumBytes = 16;

bool OpenLibrary() {
  if (lib.handle) return true;
  for (const char* name : {"libfathom.so.1", "libfathom.so"}) {
    lib.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (lib.handle) break;
  }
  if (!lib.handle) return false;
  lib.init = reinterpret_cast<InitFn>(dlsym(lib.handle, "tb_init"));
  lib.wdl = reinterpret_cast<WdlFn>(dlsym(lib.handle, "tb_probe_wdl_impl"));
  lib.root = reinterpret_cast<RootFn>(dlsym(lib.handle, "tb_probe_root_impl"));
  lib.largest = static_cast<unsigned*>(dlsym(lib.handle, "TB_LARGEST"));
  if (!lib.init || !lib.wdl || !lib.root || !lib.largest) {
    dlclose(lib.handle);
    lib = Library{};
    return false;
  }
  return true;
}

bool IsTableFile(const std::string& file) {
  const size_t n = file.size();
  return n > 5 && (file.compare(n - 5, 5, ".rtbw") == 0 || file.compare(n - 5, 5, ".rtbz") == 0);
}

RootMove Decode(unsigned result) {
  RootMove m;
  m.from = int(TB_GET_FROM(result));
  m.to = int(TB_GET_TO(result));
  m.promotes = int(TB_GET_PROMOTES(result));
  m.wdl = int(TB_GET_WDL(result));
  m.dtz = int(TB_GET_DTZ(result));
  return m;
}

// Runs the library's start-up on `path` with its output discarded: it
// writes its own messages to standard output, which carries protocol lines.
bool QuietInit(const char* path) {
  std::fflush(stdout);
  std::fflush(stderr);
  const int null = open("/dev/null", O_WRONLY);
  int saved[2] = {-1, -1};
  for (int fd : {1, 2}) {
    saved[fd - 1] = dup(fd);
    if (saved[fd - 1] >= 0 && null >= 0) dup2(null, fd);
  }
  const bool ok = lib.init(path);
  for (int fd : {1, 2}) {
    if (saved[fd - 1] >= 0 && null >= 0) dup2(saved[fd - 1], fd);
    if (saved[fd - 1] >= 0) close(saved[fd - 1]);
  }
  if (null >= 0) close(null);
  return ok;
}

// Start-up on an empty path releases the tables (the library's own release
// function also frees arrays that a later start-up still uses). While it
// unmaps the files the library reports errors that did not happen (the files
// are unmapped), hence the quiet start-up.
void ReleaseTables() { QuietInit(""); }

// Why the library must not see the table file, or null.
const char* FileProblem(const std::filesystem::path& file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size % kBlockBytes != kChecksumBytes) return "Incomplete";
  unsigned char head[4] = {};
  std::FILE* in = std::fopen(file.c_str(), "rb");
  const bool read = in && std::fread(head, 1, sizeof head, in) == sizeof head;
  if (in) std::fclose(in);
  const bool wdl = file.extension() == ".rtbw";
  return read && std::memcmp(head, wdl ? kWdlMagic : kDtzMagic, sizeof head) == 0 ? nullptr : "Corrupt";
}

// The path the library is given: the directories themselves (joined by
// colons) when all their table files are sound, else a new directory of
// links to the sound ones (a name found twice: the first sound file, as the
// library would take the first). The unsound files are added to `left_out`.
std::string PathOfSoundTables(const std::vector<std::string>& directories, std::vector<LeftOut>& left_out) {
  std::map<std::string, std::string> sound;
  std::string joined;
  for (const std::string& d : directories) {
    joined += (joined.empty() ? "" : ":") + d;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(d, error)) {
      const std::string name = entry.path().filename().string();
      if (!IsTableFile(name)) continue;
      if (const char* problem = FileProblem(entry.path()))
        left_out.push_back({entry.path().string(), problem});
      else
        sound.emplace(name, entry.path().string());
    }
  }
  if (left_out.empty()) return joined;
  std::vector<std::pair<std::string, std::string>> name_and_target(sound.begin(), sound.end());
  if (!links.Make("torvo-syzygy", name_and_target)) return joined;  // the library's own checks must do
  return links.Path();
}

}  // namespace

bool HoldsTables(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return false;
  bool found = false;
  while (dirent* e = readdir(dir))
    if (IsTableFile(e->d_name)) {
      found = true;
      break;
    }
  closedir(dir);
  return found;
}

InitResult Initialise(const std::vector<std::string>& directories) {
  Shutdown();
  InitResult result;
  if (directories.empty()) return result;
  const std::string path = PathOfSoundTables(directories, result.left_out);
  if (!OpenLibrary() || !QuietInit(path.c_str())) {
    links.Remove();
    return result;
  }
  loaded = true;
  largest = int(*lib.largest);
  if (largest == 0) Shutdown();
  result.largest = largest;
  return result;
}

void Shutdown() {
  if (loaded) ReleaseTables();
  links.Remove();
  loaded = false;
  largest = 0;
}

int ProbeWdl(const Board& b) {
  if (!loaded) return kFailed;
  const unsigned r = lib.wdl(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns, b.ep,
                             b.white_to_move);
  return r == TB_RESULT_FAILED ? kFailed : int(r);
}

bool ProbeRoot(const Board& b, RootMove* best, RootMove* moves, int* count) {
  *count = 0;
  if (!loaded) return false;
  unsigned results[TB_MAX_MOVES];
  const unsigned r = lib.root(b.white, b.black, b.kings, b.queens, b.rooks, b.bishops, b.knights, b.pawns,
                              b.rule50, b.ep, b.white_to_move, results);
  if (r == TB_RESULT_FAILED || r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) return false;
  *best = Decode(r);
  for (int i = 0; i < TB_MAX_MOVES && results[i] != TB_RESULT_FAILED && *count < kMaxRootMoves; ++i)
    moves[(*count)++] = Decode(results[i]);
  return true;
}

}  // namespace syzygy_kit
