// Distance-to-mate tables through the installed probing library: finding the
// table files and checking each before the library reads it, the library's
// start-up and block cache, and one probe that turns the library's answer
// (draw, mate for a side with its plies, unknown) into the kit's 16-bit
// value.
//
// The library is opened at run time with its symbols kept local, like the
// Syzygy library: both export a start-up function of the same name and call
// it through their own symbol tables, so with either linked into the program
// the other would call the wrong one.
#include "dtm_kit.h"

#include <gtb-probe.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "link_directory.h"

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
std::vector<std::string> table_names;  // index + 1 = table identifier
std::vector<std::string> table_paths;  // the file of each
std::vector<bool> read_failed;         // a probe of it failed
std::vector<std::string> read_failures;  // not yet taken
const char** library_paths = nullptr;
bool library_on = false;
// When some file had to be left out: a private directory of links to the
// files that may be read, which the library gets instead of the given ones.
tablebase_links::LinkDirectory links;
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

// Calls fn(file, name, scheme) for every table file of the directory.
template <typename Fn>
void ForEachTable(const std::string& directory, Fn fn) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    std::string name;
    int scheme = 0;
    if (ParseTableFile(e->d_name, &name, &scheme)) fn(std::string(e->d_name), name, scheme);
  }
  closedir(dir);
}

struct TableFile {
  std::string directory, file, name;
  int scheme;
  std::string Path() const { return directory + "/" + file; }
};

// The file layout the library relies on (numbers little-endian): a header
// of 40 bytes whose 32-bit word at byte 32 is where the block data begins;
// from byte 40 up to there the block index, one 32-bit file offset a block
// and after the last one the end of the file. The library takes the index
// size from that word and seeks to the offsets it holds, so a file whose
// header or index does not fit it crashes the library's reader.
constexpr uint32_t kIndexStart = 40;
constexpr uint32_t kIndexEndField = 32;

uint32_t Little32(const unsigned char* b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string CheckOpenTable(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "cannot be read";
  const uint64_t size = uint64_t(st.st_size);
  // A header and an index of at least one block.
  if (size < kIndexStart + 8) return "is too short for a table";
  unsigned char header[kIndexStart];
  if (pread(fd, header, kIndexStart, 0) != ssize_t(kIndexStart)) return "cannot be read";
  const uint32_t data_start = Little32(header + kIndexEndField);
  if (data_start < kIndexStart + 8 || (data_start - kIndexStart) % 4 != 0 || data_start > size)
    return "has a header that does not fit its size";
  std::vector<unsigned char> index(data_start - kIndexStart);
  if (pread(fd, index.data(), index.size(), kIndexStart) != ssize_t(index.size())) return "cannot be read";
  // The blocks follow the index, each after the one before and none empty,
  // and the last ends with the file.
  uint32_t previous = Little32(index.data());
  bool fits = previous == data_start;
  for (size_t at = 4; fits && at < index.size(); at += 4) {
    const uint32_t offset = Little32(index.data() + at);
    fits = offset > previous;
    previous = offset;
  }
  if (!fits || previous != size) return "has a block index that does not fit its size";
  return "";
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

std::string CheckTableFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "cannot be read";
  std::string reason = CheckOpenTable(fd);
  close(fd);
  return reason;
}

bool HoldsTables(const std::string& directory) {
  bool found = false;
  ForEachTable(directory, [&](const std::string&, const std::string&, int) { found = true; });
  return found;
}

InitResult Initialise(const std::vector<std::string>& directories) {
  Shutdown();
  InitResult r;
  // The files in the order of the directories, each directory's by name.
  std::vector<TableFile> files;
  for (const std::string& d : directories) {
    const size_t first = files.size();
    ForEachTable(d, [&](const std::string& file, const std::string& name, int scheme) {
      files.push_back(TableFile{d, file, name, scheme});
    });
    std::sort(files.begin() + long(first), files.end(),
              [](const TableFile& a, const TableFile& b) { return a.file < b.file; });
  }
  // Every file is checked; the library reads one compression scheme, the
  // one most of the sound files use.
  std::vector<bool> sound(files.size());
  int per_scheme[5] = {};
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string reason = CheckTableFile(files[i].Path());
    sound[i] = reason.empty();
    if (sound[i])
      ++per_scheme[files[i].scheme];
    else
      r.rejected.push_back(RejectedFile{files[i].Path(), reason});
  }
  const int scheme = int(std::max_element(per_scheme, per_scheme + 5) - per_scheme);
  if (per_scheme[scheme] == 0 || !OpenLibrary()) return r;
  // Of each name the first directory's file, as the library would take it.
  std::vector<const TableFile*> chosen;
  std::set<std::string> names, with_bad_file;
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].scheme != scheme) continue;
    if (!sound[i])
      with_bad_file.insert(files[i].directory);
    else if (names.insert(files[i].name).second)
      chosen.push_back(&files[i]);
  }
  std::vector<std::string> library_directories = directories;
  if (!with_bad_file.empty()) {
    std::vector<std::pair<std::string, std::string>> name_and_target;
    for (const TableFile* t : chosen) name_and_target.emplace_back(t->file, t->Path());
    if (links.Make("torvo-tables", name_and_target)) {
      library_directories = {links.Path()};
    } else {
      // Without the links only the directories without a bad file are read.
      std::erase_if(library_directories, [&](const std::string& d) { return with_bad_file.count(d) != 0; });
      std::erase_if(chosen, [&](const TableFile* t) { return with_bad_file.count(t->directory) != 0; });
    }
  }
  if (chosen.empty()) {
    links.Remove();
    return r;
  }
  std::sort(chosen.begin(), chosen.end(), [](const TableFile* a, const TableFile* b) { return a->name < b->name; });
  for (const TableFile* t : chosen) {
    table_names.push_back(t->name);
    table_paths.push_back(t->Path());
  }
  read_failed.assign(table_names.size(), false);
  library_paths = lib.paths_init();
  for (const std::string& d : library_directories) library_paths = lib.paths_add(library_paths, d.c_str());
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
  table_names.clear();
  table_paths.clear();
  read_failed.clear();
  read_failures.clear();
  links.Remove();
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
                     black_squares, white_pieces, black_pieces, &info, &plies)) {
    // Every position of a sound table has an answer (an illegal one is
    // "forbidden"): the library could not read the block that holds it.
    const size_t id = size_t(table < 0 ? -table : table) - 1;
    if (id < read_failed.size() && !read_failed[id]) {
      read_failed[id] = true;
      read_failures.push_back(table_paths[id]);
    }
    return kNoResult;
  }
  if (info == tb_DRAW) return 0;
  if (info != tb_WMATE && info != tb_BMATE) return kNoResult;
  const bool mover_mates = (info == tb_WMATE) == (side == 0);
  // Mating in n plies (n odd) is a mate in (n + 1) / 2 moves; being mated in
  // 2m plies is being mated in m moves.
  if (mover_mates) return int16_t(32767 - int(plies + 1) / 2);
  return int16_t(int(plies / 2) - 32766);
}

std::string TakeReadFailure() {
  if (read_failures.empty()) return "";
  std::string path = std::move(read_failures.front());
  read_failures.erase(read_failures.begin());
  return path;
}

}  // namespace dtm_kit
