// The opening book table: loading the binary file with its merging rules and
// finishing (percentages, sort), the load report, choosing a book move by
// style with its legality check, and the text listing of a position's moves.
#include "book.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "../base/numbers.h"
#include "../base/output.h"
#include "engine.h"
#include "makemove.h"
#include "move.h"
#include "movegen.h"
#include "notation.h"

void EncodeBookRecord(const BookRecord& r, unsigned char out[kBookRecordSize]) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(r.key >> (8 * i));
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<unsigned char>(r.move >> (8 * i));
  const uint32_t value = static_cast<uint32_t>(r.value);
  for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<unsigned char>(value >> (8 * i));
  out[16] = r.flags;
}

BookRecord DecodeBookRecord(const unsigned char in[kBookRecordSize]) {
  BookRecord r{};
  for (int i = 7; i >= 0; --i) r.key = (r.key << 8) | in[i];
  for (int i = 3; i >= 0; --i) r.move = (r.move << 8) | in[8 + i];
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | in[12 + i];
  r.value = static_cast<int32_t>(value);
  r.flags = in[16];
  return r;
}

const BookPositionEntry* BookTable::Find(HashKey key) const {
  for (int32_t i = heads[Bucket(key)]; i >= 0; i = entries[i].next)
    if (entries[i].key == key) return &entries[i];
  return nullptr;
}

BookPositionEntry* BookTable::Find(HashKey key) {
  return const_cast<BookPositionEntry*>(static_cast<const BookTable*>(this)->Find(key));
}

BookPositionEntry& BookTable::Insert(HashKey key) {
  if (BookPositionEntry* e = Find(key)) return *e;
  // Chains keep insertion order: the new entry goes to the end.
  const int32_t index = int32_t(entries.size());
  entries.push_back(BookPositionEntry{key, {}, -1});
  int32_t* link = &heads[Bucket(key)];
  while (*link >= 0) link = &entries[*link].next;
  *link = index;
  return entries.back();
}

int BookTable::UsedBuckets() const {
  return int(std::count_if(heads.begin(), heads.end(), [](int32_t h) { return h >= 0; }));
}

namespace {

// A move first seen: value bit if given, then "!", then "?" (so "?" wins
// when a record carries both marks).
BookMoveEntry NewBookMove(const BookRecord& r) {
  uint8_t flags = r.flags & kBookHasValue;
  if (r.flags & kBookPreferred) flags = uint8_t((flags & ~kBookMarks) | kBookPreferred);
  if (r.flags & kBookAvoided) flags = uint8_t((flags & ~kBookMarks) | kBookAvoided);
  return BookMoveEntry{r.move, 1, r.value, flags};
}

void SetMark(BookMoveEntry& m, uint8_t mark) { m.flags = uint8_t((m.flags & ~kBookMarks) | mark); }

}  // namespace

void MergeBookRecord(BookTable& table, const BookRecord& r) {
  BookPositionEntry& e = table.Insert(r.key);
  for (BookMoveEntry& m : e.moves) {
    if (m.move != r.move) continue;
    // Seen before: "?" first, then "!", so "!" wins.
    if (r.flags & kBookAvoided) SetMark(m, kBookAvoided);
    if (r.flags & kBookPreferred) SetMark(m, kBookPreferred);
    if (m.count < UINT16_MAX) ++m.count;  // saturates rather than wrapping to 0
    if (r.flags & kBookHasValue) {
      if (m.flags & kBookHasValue) {
        m.value = int32_t((int64_t(m.value) + r.value) / 2);
      } else {
        m.value = r.value;
        m.flags |= kBookHasValue;
      }
    }
    return;
  }
  e.moves.push_back(NewBookMove(r));
}

void FinishBookTable(BookTable& table) {
  for (BookPositionEntry& e : table.entries) {
    for (BookMoveEntry& m : e.moves)
      if (m.flags & kBookAvoided) m.count = 0;
    std::stable_sort(e.moves.begin(), e.moves.end(),
                     [](const BookMoveEntry& a, const BookMoveEntry& b) { return a.count > b.count; });
    int64_t total = 0;
    for (const BookMoveEntry& m : e.moves) total += m.count;
    for (BookMoveEntry& m : e.moves) {
      if (m.flags & kBookAvoided) continue;
      const int pct = int(double(m.count) / double(total) * 100.0 + 0.5);
      m.count = uint16_t(pct > 0 ? pct : 1);
    }
  }
}

const char* BookStyleName(int style) {
  switch (style) {
    case BOOK_FREQ: return "freq";
    case BOOK_RANDOM: return "random";
    case BOOK_FIRST: return "1st";
    default: return "solid";
  }
}

void PrintBookInfo(const char* file) {
  const int used = engine.book ? engine.book->UsedBuckets() : 0;
  Print("\nOpening book: \"%s\" (style: %s)", file, BookStyleName(engine.book_style));
  Print("\nUtilization: %d/%d (%.4g%%)", used, BookTable::kBuckets, double(used) * 100.0 / BookTable::kBuckets);
  Print("\n");
}

void ReleaseBook() {
  delete engine.book;
  engine.book = nullptr;
  engine.book_loaded = false;
}

namespace {

// The second line of a failed load: a book loaded before is kept.
void PrintWhatStays() {
  if (engine.book_loaded)
    Print("\n       The opening book loaded before stays in use.\n");
  else
    Print("\n       No opening book will be used.\n");
}

void PrintOpenFailure(const char* file) {
  Print("\nERROR- Unable to open the book file \"%s\"", file);
  PrintWhatStays();
}

void PrintSignatureWarning() {
  Print("\n<<-- WARNING -->>");
  Print("\n");
  Print("\n  Book identification signature did not match.");
  Print("\n  Unable to load the opening book.  Please, regenerate");
  Print("\n  the opening book using the \"build-book\" command.");
  Print("\n");
  if (engine.book_loaded) PrintWhatStays();
}

void PrintReadError() {
  Print("\nERROR- binary book file was read incorrectly.");
  if (engine.book_loaded) PrintWhatStays();
}

// Reads exactly n bytes: 1 done, 0 end of file (also in the middle of a
// field; `got` then says how many came), -1 read error.
int ReadExactly(std::FILE* in, unsigned char* buffer, size_t n, size_t* got = nullptr) {
  const size_t read = std::fread(buffer, 1, n, in);
  if (got) *got = read;
  if (read == n) return 1;
  return std::ferror(in) ? -1 : 0;
}

// Why a record cannot come from the book builder, or null. The builder
// writes a generated move word, only the three flag bits, and a value only
// with its flag, clamped to the annotation range.
const char* RecordProblem(const BookRecord& r) {
  if (!IsWellFormed(r.move) || (r.move & ~kMoveMask) != 0) return "holds no move";
  if (r.flags & ~(kBookHasValue | kBookMarks)) return "has unknown flag bits";
  if (!(r.flags & kBookHasValue) && r.value != 0) return "has a value without its flag";
  if (r.value > kBookValueLimit || r.value < -kBookValueLimit) return "has a value out of range";
  return nullptr;
}

}  // namespace

bool LoadBookFrom(std::FILE* in, const char* file) {
  // The new table is built aside and replaces the loaded one only when the
  // whole file has been read and every record is well formed.
  BookTable* table = nullptr;
  try {
    table = new BookTable;
    unsigned char signature[sizeof kBookSignature];
    const int got = ReadExactly(in, signature, sizeof signature);
    if (got < 0) {
      PrintReadError();
      delete table;
      return false;
    }
    if (got == 0 || std::memcmp(signature, kBookSignature, sizeof signature) != 0) {
      PrintSignatureWarning();
      delete table;
      return false;
    }
    // Field by field, as the record is laid out: key, move, value, flags.
    static constexpr size_t kFieldSizes[] = {8, 4, 4, 1};
    for (long number = 1;; ++number) {
      unsigned char bytes[kBookRecordSize];
      size_t at = 0;
      int got_field = 1;
      for (size_t size : kFieldSizes) {
        size_t part = 0;
        got_field = ReadExactly(in, bytes + at, size, &part);
        at += part;
        if (got_field <= 0) break;
      }
      if (got_field < 0) {
        PrintReadError();
        delete table;
        return false;
      }
      if (got_field == 0 && at == 0) break;  // end of file after the last record
      const BookRecord record = DecodeBookRecord(bytes);
      const char* problem = got_field == 0 ? nullptr : RecordProblem(record);
      if (got_field == 0 || problem) {
        if (got_field == 0)
          Print("\nERROR- The book file \"%s\" is cut short: record %ld has %d of its %d bytes.", file, number,
                int(at), kBookRecordSize);
        else
          Print("\nERROR- The book file \"%s\" is damaged: record %ld %s.", file, number, problem);
        PrintWhatStays();
        delete table;
        return false;
      }
      MergeBookRecord(*table, record);
    }
    FinishBookTable(*table);
  } catch (const std::bad_alloc&) {
    delete table;
    return false;
  }
  ReleaseBook();
  engine.book = table;
  engine.book_loaded = true;
  PrintBookInfo(file);
  return true;
}

bool LoadBook(const char* file) {
  // A directory opens for reading here but is no book file.
  struct stat st;
  std::FILE* in = nullptr;
  if (stat(file, &st) == 0 && !S_ISDIR(st.st_mode)) in = std::fopen(file, "rb");
  if (!in) {
    PrintOpenFailure(file);
    return false;
  }
  const bool ok = LoadBookFrom(in, file);
  std::fclose(in);
  return ok;
}

bool IsLegalBookMove(const Position& p, Color side, Move m, Move* out) {
  if (!IsWellFormed(m) || ColorOf(m) != side || (m & ~kMoveMask) != 0) return false;
  Move list[kMaxMoves];
  const int n = GenerateAll(p, side, 0, list);
  for (int i = 0; i < n; ++i) {
    if ((list[i] & kMoveMask) != m) continue;
    // The trial make writes ply 1 of a copy: the caller's position stays as it was.
    Position trial = p;
    Make(trial, 0, list[i]);
    if (InCheck(trial, side)) return false;
    if (out) *out = list[i];
    return true;
  }
  return false;
}

namespace {

HashKey KeyAtRoot(const Position& p) { return PositionKey(p, 0); }

}  // namespace

bool BookMove(const Position& p, Color side, Move* out) {
  if (!engine.book_loaded || !engine.book) return false;
  const BookPositionEntry* e = engine.book->Find(KeyAtRoot(p));
  if (!e || e->moves.empty()) return false;
  const std::vector<BookMoveEntry>& moves = e->moves;

  // The moves not marked "?" come first after finishing.
  int k = 0;
  while (k < int(moves.size()) && !(moves[k].flags & kBookAvoided)) ++k;
  if (k == 0) return false;

  int chosen = -1;
  for (int i = 0; i < k && chosen < 0; ++i)
    if (moves[i].flags & kBookPreferred) chosen = i;
  if (chosen < 0) {
    switch (engine.book_style) {
      case BOOK_FREQ: {
        const int pick = int(int64_t(NextRandom()) * 100 / 32768);
        int sum = 0;
        chosen = k - 1;
        for (int i = 0; i < k; ++i) {
          sum += moves[i].count;
          if (sum > pick) {
            chosen = i;
            break;
          }
        }
        break;
      }
      case BOOK_RANDOM:
        chosen = int(int64_t(NextRandom()) * k / 32768);
        break;
      case BOOK_FIRST:
        chosen = 0;
        break;
      default: {  // solid: only the moves played at least a quarter of the time
        int m = 0;
        for (int i = 0; i < k; ++i)
          if (moves[i].count >= 25) ++m;
        if (m == 0) return false;
        chosen = m == 1 ? 0 : int(int64_t(NextRandom()) * m / 32768);
        break;
      }
    }
  }
  // Keys ignore the side to move, and a file may hold anything: only a legal
  // move of the side to move is played.
  return IsLegalBookMove(p, side, moves[chosen].move, out);
}

std::string BookMovesText(const Position& p, Color side) {
  const BookPositionEntry* e = engine.book ? engine.book->Find(KeyAtRoot(p)) : nullptr;
  if (!e) return "<< ERROR- >> No book match found";
  std::string text;
  Position scratch = p;
  for (const BookMoveEntry& m : e->moves) {
    Move legal = 0;
    // A move of the other colour (same board, other side to move) or one
    // foreign to the position has no SAN here; it is shown by its squares.
    if (IsLegalBookMove(p, side, m.move, &legal))
      text += MoveToSan(scratch, legal);
    else if (IsWellFormed(m.move))
      text += MoveToCoordinate(m.move);
    else
      text += "(none)";
    if (m.flags & kBookAvoided) text += "?";
    if (m.flags & kBookPreferred) text += "!";
    char pct[16];
    std::snprintf(pct, sizeof pct, " %d%% ", int(m.count));
    text += pct;
  }
  return text;
}
