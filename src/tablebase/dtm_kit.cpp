// Distance-to-mate tables through the installed probing library: finding the
// table files, the library's start-up and block cache, and one probe that
// turns the library's answer (draw, mate for a side with its plies, unknown)
// into the kit's 16-bit value.
//
// The library is opened at run time with its symbols kept local, like the
// Syzygy library: both export a start-up function of the same name and call
// it through their own symbol tables, so with either linked into the program
// the other would call the wrong one.
#include "dtm_kit.h"

#include <gtb-probe.h>

#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <set>

namespace dtm_kit {
namespace {

struct Library {
  void* handle = nullptr;
  decltype(&::tb_init) init = nullptr;
  decltype(&::tb_done) done = nullptr;
  decltype(&::tb_probe_hard) probe = nullptr;
  decltype(&::tb_availability) availability = nullptr;
  decltype(&::tb_indexmemory) index_memory = nullptr;
  decltype(&::tbcache_init) cache_init = nullptr;
  decltype(&::tbcache_done) cache_done = nullptr;
  decltype(&::tbcache_is_on) cache_is_on = nullptr;
  decltype(&::tbpaths_init) paths_init = nullptr;
  decltype(&::tbpaths_add) paths_add = nullptr;
  decltype(&::tbpaths_done) paths_done = nullptr;
};
Library lib;

template <typename Fn>
bool Bind(Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(dlsym(lib.handle, name));
  return fn != nullptr;
}

bool OpenLibrary() {
  if (lib.handle) return true;
  for (const char* name : {"libgaviotatb.so.1", "libgaviotatb.so"}) {
    lib.handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (lib.handle) break;
  }
  if (!lib.handle) return false;
  const bool ok = Bind(lib.init, "tb_init") && Bind(lib.done, "tb_done") && Bind(lib.probe, "tb_probe_hard") &&
                  Bind(lib.availability, "tb_availability") && Bind(lib.index_memory, "tb_indexmemory") &&
                  Bind(lib.cache_init, "tbcache_init") && Bind(lib.cache_done, "tbcache_done") &&
                  Bind(lib.cache_is_on, "tbcache_is_on") && Bind(lib.paths_init, "tbpaths_init") &&
                  Bind(lib.paths_add, "tbpaths_add") && Bind(lib.paths_done, "tbpaths_done");
  if (!ok) {
    dlclose(lib.handle);
    lib = Library{};
  }
  return ok;
}

// Tables found, by material name ("kqk", "krkp": the stronger side's men
// first in the library's naming, kinds in the order q r b n p).
std::set<std::string> tables;
std::vector<std::string> table_names;  // index + 1 = table identifier
const char** library_paths = nullptr;
bool library_on = false;
constexpr int kWdlFraction = 96;  // share of the cache for win/draw/loss blocks

constexpr char kKindLetter[kKinds] = {'k', 'q', 'r', 'b', 'n', 'p'};
constexpr unsigned char kLibraryPiece[kKinds] = {tb_KING, tb_QUEEN, tb_ROOK, tb_BISHOP, tb_KNIGHT, tb_PAWN};

// The material name of a table file and its compression scheme (0 = none,
// 1..4), or false when the file is no table of this kind.
bool ParseTableFile(const std::string& file, std::string* name, int* scheme) {
  const size_t dot = file.find(".gtb");
  if (dot == std::string::npos || dot < 3) return false;
  const std::string rest = file.substr(dot + 4);
  if (rest.empty())
    *scheme = 0;
  else if (rest.size() == 4 && rest.compare(0, 3, ".cp") == 0 && rest[3] >= '1' && rest[3] <= '4')
    *scheme = rest[3] - '0';
  else
    return false;
  *name = file.substr(0, dot);
  if (std::count(name->begin(), name->end(), 'k') != 2 || (*name)[0] != 'k') return false;
  return name->find_first_not_of("kqrbnp") == std::string::npos;
}

// Calls fn(name, scheme) for every table file of the directory.
template <typename Fn>
void ForEachTable(const std::string& directory, Fn fn) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name;
    int scheme = 0;
    if (ParseTableFile(e->d_name, &name, &scheme)) fn(name, scheme);
  }
  closedir(dir);
}

std::string MaterialName(const int white[kKinds], const int black[kKinds]) {
  std::string s;
  for (const int* side : {white, black}) {
    s += 'k';
    for (int k = 1; k < kKinds; ++k) s.append(size_t(side[k]), kKindLetter[k]);
  }
  return s;
}

int TableId(const std::string& name) {
  const auto it = std::find(table_names.begin(), table_names.end(), name);
  return it == table_names.end() ? 0 : int(it - table_names.begin()) + 1;
}

int MirrorRanks(int sq) { return sq == kNoSquare ? sq : sq ^ 56; }

// The library's lists of one colour: squares and pieces, king first, each
// ended by its terminator.
void LibraryLists(const MenLists& men, unsigned squares[17], unsigned char pieces[17]) {
  int n = 0;
  for (int k = 0; k < kKinds; ++k)
    for (int i = 0; i < men.count[k]; ++i) {
      squares[n] = unsigned(men.square[k][i]);
      pieces[n] = kLibraryPiece[k];
      ++n;
    }
  squares[n] = tb_NOSQUARE;
  pieces[n] = tb_NOPIECE;
}

}  // namespace

bool HoldsTables(const std::string& directory) {
  bool found = false;
  ForEachTable(directory, [&](const std::string&, int) { found = true; });
  return found;
}

InitResult Initialise(const std::vector<std::string>& directories) {
  Shutdown();
  // The library reads one compression scheme: the one most files use.
  int per_scheme[5] = {};
  for (const std::string& d : directories)
    ForEachTable(d, [&](const std::string& name, int scheme) {
      ++per_scheme[scheme];
      tables.insert(name);
    });
  InitResult r;
  if (tables.empty() || !OpenLibrary()) {
    tables.clear();
    return r;
  }
  const int scheme = int(std::max_element(per_scheme, per_scheme + 5) - per_scheme);
  table_names.assign(tables.begin(), tables.end());
  library_paths = lib.paths_init();
  for (const std::string& d : directories) library_paths = lib.paths_add(library_paths, d.c_str());
  lib.init(0, scheme, library_paths);
  library_on = true;
  const unsigned available = lib.availability();
  for (int men = 5; men >= 3; --men)
    if (available & (3u << (2 * (men - 3)))) {
      r.max_men = men;
      break;
    }
  r.bytes = lib.index_memory();
  if (r.max_men == 0) Shutdown();
  return r;
}

bool SetCache(size_t bytes) {
  if (!library_on) return false;
  if (lib.cache_is_on()) lib.cache_done();
  return lib.cache_init(bytes, kWdlFraction) != 0;
}

void Shutdown() {
  if (library_on) {
    if (lib.cache_is_on()) lib.cache_done();
    lib.done();
    library_on = false;
  }
  if (library_paths) library_paths = lib.paths_done(library_paths);
  tables.clear();
  table_names.clear();
}

int FindTable(const int counts[2][kKinds]) {
  if (!library_on) return 0;
  if (const int id = TableId(MaterialName(counts[0], counts[1]))) return id;
  if (const int id = TableId(MaterialName(counts[1], counts[0]))) return -id;
  return 0;
}

Index MakeIndex(int table, int side, const MenLists men[2], int ep) {
  Index index;
  index.side = side;
  index.ep = ep;
  index.men[0] = men[0];
  index.men[1] = men[1];
  if (table < 0) {
    for (MenLists& m : index.men)
      for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < m.count[k]; ++i) m.square[k][i] = MirrorRanks(m.square[k][i]);
    index.ep = MirrorRanks(ep);
  }
  return index;
}

int16_t Value(int table, int side, const Index& index) {
  if (!library_on || table == 0) return kNoResult;
  unsigned white_squares[17], black_squares[17];
  unsigned char white_pieces[17], black_pieces[17];
  LibraryLists(index.men[0], white_squares, white_pieces);
  LibraryLists(index.men[1], black_squares, black_pieces);
  unsigned info = tb_UNKNOWN, plies = 0;
  const unsigned ep = index.ep == kNoSquare ? unsigned(tb_NOSQUARE) : unsigned(index.ep);
  if (!lib.probe(side == 0 ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, ep, tb_NOCASTLE, white_squares,
                     black_squares, white_pieces, black_pieces, &info, &plies))
    return kNoResult;
  if (info == tb_DRAW) return 0;
  if (info != tb_WMATE && info != tb_BMATE) return kNoResult;
  const bool mover_mates = (info == tb_WMATE) == (side == 0);
  // Mating in n plies (n odd) is a mate in (n + 1) / 2 moves; being mated in
  // 2m plies is being mated in m moves.
  if (mover_mates) return int16_t(32767 - int(plies + 1) / 2);
  return int16_t(int(plies / 2) - 32766);
}

}  // namespace dtm_kit
