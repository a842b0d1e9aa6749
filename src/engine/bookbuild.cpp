// Building the binary opening book from a text book (lines of moves with
// marks and {move,value} annotations) and writing the loaded book back out
// as text lines. Both work on private positions; the game is not touched.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../base/numbers.h"
#include "../base/output.h"
#include "../base/textlines.h"
#include "book.h"
#include "engine.h"
#include "fen.h"
#include "makemove.h"
#include "move.h"
#include "movegen.h"
#include "notation.h"
#include "setup.h"

namespace {

// The working position of a line is kept at ply 0: after every move it is
// stored and rebuilt, so a line of any length stays inside the per-ply
// arrays.
void Advance(Position& p, Move m) {
  Make(p, 0, m);
  GamePosition g;
  StorePosition(p, g);
  BuildPosition(g, p);
}

HashKey KeyOf(const Position& p) { return PositionKey(p, 0); }

Position InitialPosition() {
  GamePosition g{};
  ReadFen(kInitialFen, g);
  Position p;
  BuildPosition(g, p);
  return p;
}

std::vector<std::string> SplitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// An optionally signed decimal integer (digits only after the sign), clamped
// to the annotation range; a number too long for a long is clamped too.
std::optional<int32_t> ReadAnnotationValue(const std::string& text) {
  size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  for (size_t j = i; j < text.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(text[j]))) return std::nullopt;
  const std::optional<long> v = ReadWholeNumber(text.c_str());
  long value = v ? *v : (text[0] == '-' ? -kBookValueLimit : kBookValueLimit);
  if (value > kBookValueLimit) value = kBookValueLimit;
  if (value < -kBookValueLimit) value = -kBookValueLimit;
  return int32_t(value);
}

// The legal move that the book text names: its SAN without check mark
// exactly, else any of the forms the move reader accepts.
bool FindBookTextMove(Position& p, Color side, const std::string& text, Move* out) {
  Move list[kMaxMoves];
  const int n = GenerateAll(p, side, 0, list);
  auto legal = [&](Move m) {
    Position trial = p;
    Make(trial, 0, m);
    return !InCheck(trial, side);
  };
  for (int i = 0; i < n; ++i) {
    if (text == MoveToSanNoCheck(p, list[i]) && legal(list[i])) {
      *out = list[i];
      return true;
    }
  }
  char typed[64];
  std::snprintf(typed, sizeof typed, "%s", text.c_str());
  NormalizeMoveText(typed);
  if (typed[0] == '\0') return false;
  for (int i = 0; i < n; ++i) {
    if (MoveMatchesText(p, list[i], typed) && legal(list[i])) {
      *out = list[i];
      return true;
    }
  }
  return false;
}

void PrintLineExcluded(const Position& p) {
  Print("\nThis move and all the moves following in this line");
  Print("\nof play will be excluded from the opening book.");
  PrintBoard(p.board);
  Print("\n");
}

// Writes the records of one text line, counting them in `records`; false on
// a write error.
bool BuildLine(std::FILE* out, const std::string& line, int line_number, long& records) {
  const std::vector<std::string> tokens = SplitTokens(line);
  Position p = InitialPosition();
  Color side = WHITE;
  int ply = 0;
  for (size_t t = 0; t < tokens.size(); ++t) {
    std::string move_text = tokens[t];
    BookRecord record{KeyOf(p), 0, 0, 0};

    if (move_text[0] == '{') {
      // {move,value}: the brace may stand alone, and so may the closing one.
      bool ok = true;
      if (move_text.size() == 1) {
        if (t + 1 < tokens.size())
          move_text = tokens[++t];
        else
          ok = false;
      } else {
        move_text.erase(0, 1);
      }
      std::string value_text;
      if (ok && t + 1 < tokens.size()) {
        value_text = tokens[++t];
        if (value_text.back() == '}') {
          value_text.pop_back();
        } else if (t + 1 < tokens.size() && tokens[t + 1] == "}") {
          ++t;
        } else {
          ok = false;
        }
      } else {
        ok = false;
      }
      const std::optional<int32_t> value = ok ? ReadAnnotationValue(value_text) : std::nullopt;
      if (!value) {
        Print("\nERROR- Move type {xx,yy} is malformed,");
        Print(" [ ply: %d ] line:", ply);
        Print(" %d", line_number);
        PrintLineExcluded(p);
        return true;
      }
      record.value = *value;
      record.flags |= kBookHasValue;
    }

    const std::string written = move_text;
    if (!move_text.empty() && move_text.back() == '?') {
      move_text.pop_back();
      record.flags |= kBookAvoided;
    } else if (!move_text.empty() && move_text.back() == '!') {
      move_text.pop_back();
      record.flags |= kBookPreferred;
    }

    Move m = 0;
    if (move_text.empty() || !FindBookTextMove(p, side, move_text, &m)) {
      Print("\nERROR- The move <%s> [ ply: %d ] line:", written.c_str(), ply);
      Print(" %d was illegal for the position...\n", line_number);
      Print("\nColor moving: %s", side == WHITE ? "White" : "Black");
      PrintLineExcluded(p);
      return true;
    }
    record.move = m;
    unsigned char bytes[kBookRecordSize];
    EncodeBookRecord(record, bytes);
    if (std::fwrite(bytes, 1, sizeof bytes, out) != sizeof bytes) return false;
    ++records;
    Advance(p, m);
    ++ply;
    side = Opponent(side);
  }
  return true;
}

// Where a build writes. A regular file, or a name not taken yet, is written
// as a temporary file in the same directory and renamed over the target only
// once the whole book is written, so a failed build leaves the old book as it
// was. A device or a pipe (/dev/null) is written directly.
class BookTarget {
 public:
  ~BookTarget() { Abandon(); }

  bool Open(const char* output_file) {
    struct stat st;
    const bool exists = stat(output_file, &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return false;
    if (exists && !S_ISREG(st.st_mode)) {
      file_ = std::fopen(output_file, "wb");
      return file_ != nullptr;
    }
    // Through a symbolic link the file it names is replaced, not the link.
    char resolved[PATH_MAX];
    final_path_ = exists && realpath(output_file, resolved) ? resolved : output_file;
    std::string pattern = final_path_ + ".XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    temp_path_ = pattern;
    // The new book gets the old one's permissions, or those of a new file.
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    file_ = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
    if (!file_) {
      close(fd);
      Abandon();
      return false;
    }
    return true;
  }

  std::FILE* file() const { return file_; }

  // Closes the file and puts it in place; false (and the target untouched)
  // when anything failed.
  bool Commit() {
    bool ok = !std::ferror(file_);
    if (std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    if (temp_path_.empty()) return ok;
    if (!ok) {
      Abandon();
      return false;
    }
    if (std::rename(temp_path_.c_str(), final_path_.c_str()) != 0) {
      Print("\n\nUnable to replace the output book file <%s>\n", final_path_.c_str());
      Abandon();
      return false;
    }
    temp_path_.clear();
    return true;
  }

  // Removes what was written; the target stays as it was.
  void Abandon() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temp_path_.empty()) unlink(temp_path_.c_str());
    temp_path_.clear();
  }

 private:
  std::FILE* file_ = nullptr;
  std::string final_path_;
  std::string temp_path_;  // empty when the target is written directly
};

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// Longest text-book line read; verbose lines of 100 moves stay well below.
constexpr size_t kMaxBookLineLength = 4095;

bool BuildBook(const char* input_file, const char* output_file) {
  // A directory opens as a stream here but holds no lines.
  struct stat in_st;
  std::ifstream in;
  if (stat(input_file, &in_st) == 0 && !S_ISDIR(in_st.st_mode)) in.open(input_file);
  if (!in.is_open()) {
    Print("\n\nUnable to open the input ASCII book file <%s>\n", input_file);
    return false;
  }
  // Writing the book over its own text would destroy both.
  struct stat out_st;
  if (stat(output_file, &out_st) == 0 && SameFile(in_st, out_st)) {
    Print("\n\nThe input ASCII book file and the output book file are the same file <%s>\n", output_file);
    return false;
  }
  BookTarget target;
  if (!target.Open(output_file)) {
    Print("\n\nUnable to open the output book file <%s>\n", output_file);
    return false;
  }
  std::FILE* out = target.file();
  bool ok = std::fwrite(kBookSignature, 1, sizeof kBookSignature, out) == sizeof kBookSignature;
  Print("\n");
  std::string line;
  int line_number = 0;
  long records = 0;
  bool cut = false;
  while (ok && ReadBoundedLine(in, line, kMaxBookLineLength, &cut)) {
    ++line_number;
    if (line_number % 500 == 0) Print("%d lines processed...\n", line_number);
    if (cut) {
      Print("\nERROR- Line %d is malformed: it is longer than %d characters.", line_number,
            int(kMaxBookLineLength));
      Print("\nThis line of play will be excluded from the opening book.\n");
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    ok = BuildLine(out, line, line_number, records);
  }
  // A failed read or write (a full disk) is a failed build, not a short book.
  if (in.bad()) ok = false;
  if (ok && records == 0) {
    Print("\nERROR- No move of the input ASCII book file <%s> was accepted;", input_file);
    Print("\n       the book file <%s> was not written.\n", output_file);
    target.Abandon();
    return false;
  }
  if (!ok) {
    target.Abandon();
    return false;
  }
  return target.Commit();
}

namespace {

struct BookWriter {
  std::FILE* out;
  bool verbose;
  std::string line;
  std::vector<HashKey> keys_on_line;  // positions of the current line, root first
  // Every path through the book is one line, but books whose lines
  // transpose into each other have exponentially many paths. Past a bound
  // on the moves written, linear in the book's size, a line ends at a
  // position whose moves were written already (by key and side to move), so
  // that each position is written once more at most. An ordinary book stays
  // well under the bound (the default book writes about 3.5 moves a book move).
  std::set<std::pair<HashKey, int>> written;
  size_t moves_left;

  void Emit() {
    // The line holds about one move per position on it.
    moves_left -= std::min(moves_left, keys_on_line.size());
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
  }

  static std::string MoveText(Position& p, Move legal, const BookMoveEntry& m, bool verbose) {
    const char* san = MoveToSan(p, legal);
    const char* mark = (m.flags & kBookPreferred) ? "!" : (m.flags & kBookAvoided) ? "?" : "";
    const char* mark_text = (m.flags & kBookPreferred) ? "!," : (m.flags & kBookAvoided) ? "?," : ",";
    const bool has_value = m.flags & kBookHasValue;
    char text[64];
    if (!verbose && !has_value)
      std::snprintf(text, sizeof text, "%s%s ", san, mark);
    else if (!verbose)
      std::snprintf(text, sizeof text, "{%s%s%d} ", san, mark_text, int(m.value));
    else if (!has_value)
      std::snprintf(text, sizeof text, "{%s%s%d%%} ", san, mark_text, int(m.count));
    else
      std::snprintf(text, sizeof text, "{%s%s%d,%d%%} ", san, mark_text, int(m.value), int(m.count));
    return text;
  }

  // Writes every book line through the position g with `side` to move. The
  // positions live on the heap so that a long line costs little stack.
  void Walk(const GamePosition& g, Color side) {
    auto p = std::make_unique<Position>();
    BuildPosition(g, *p);
    const HashKey key = KeyOf(*p);
    const BookPositionEntry* e = engine.book->Find(key);
    if (!e || e->moves.empty()) {
      Emit();
      return;
    }
    const bool first_visit = written.insert({key, int(side)}).second;
    if (!first_visit && moves_left == 0) {
      Emit();
      return;
    }
    keys_on_line.push_back(key);
    const size_t cut = line.size();
    bool wrote_any = false;
    for (const BookMoveEntry& m : e->moves) {
      Move legal = 0;
      // Moves of the other colour (a board reached with the other side to
      // move) and words foreign to the position cannot be played here.
      if (!IsLegalBookMove(*p, side, m.move, &legal)) continue;
      wrote_any = true;
      line += MoveText(*p, legal, m, verbose);
      GamePosition after;
      {
        auto next = std::make_unique<Position>(*p);
        Make(*next, 0, legal);
        StorePosition(*next, after);
      }
      // A transposition back to a board of this line would walk in a
      // circle: the line ends with the move that closes the circle.
      if (std::find(keys_on_line.begin(), keys_on_line.end(), after.key) != keys_on_line.end())
        Emit();
      else
        Walk(after, Opponent(side));
      line.resize(cut);
    }
    if (!wrote_any) Emit();
    keys_on_line.pop_back();
  }
};

}  // namespace

bool WriteBook(const char* output_file, bool verbose) {
  if (!engine.book_loaded || !engine.book) return false;
  std::FILE* out = std::fopen(output_file, "w");
  if (!out) {
    Print("\nERROR- Unable to write to the file %s", output_file);
    return false;
  }
  GamePosition root{};
  ReadFen(kInitialFen, root);
  size_t book_moves = 0;
  for (const BookPositionEntry& e : engine.book->entries) book_moves += e.moves.size();
  BookWriter writer{out, verbose, {}, {}, {}, 8 * book_moves + 1000};
  writer.Walk(root, WHITE);
  bool ok = !std::ferror(out);
  if (std::fclose(out) != 0) ok = false;
  return ok;
}
