// Syzygy tables through the installed probing library. The library is
// opened at run time with its symbols kept local: its start-up function has
// the same name as the distance-to-mate library's (which is opened the same
// way), and each calls its own through its symbol table.
#include "syzygy_kit.h"

#include <tbprobe.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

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

// Start-up on an empty path releases the tables (the library's own release
// function also frees arrays that a later start-up still uses). While it
// unmaps the files the library reports errors that did not happen (the files
// are unmapped); its standard-error output is discarded for that call.
void ReleaseTables() {
  std::fflush(stderr);
  const int saved = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, 2);
  lib.init("");
  if (saved >= 0 && null >= 0) dup2(saved, 2);
  if (null >= 0) close(null);
  if (saved >= 0) close(saved);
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

int Initialise(const std::string& directories) {
  Shutdown();
  if (directories.empty() || !OpenLibrary()) return 0;
  if (!lib.init(directories.c_str())) return 0;
  loaded = true;
  largest = int(*lib.largest);
  if (largest == 0) Shutdown();
  return largest;
}

void Shutdown() {
  if (loaded) ReleaseTables();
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
