// The opening book table: the record format, loading with its messages and
// read errors, merging and finishing, the choice of a book move by style with
// the legality check, the listing of a position's moves, and the book at the
// root of the search and in the hint.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "book_test_util.h"
#include "console/numbers.h"
#include "engine/notation.h"
#include "engine/setup.h"
#include "search_fixture.h"

using namespace booktest;

namespace {

// Compared with the whole captured output, leading newline included, so a change of one character
// in the loader's text fails the tests. A file whose signature is short or wrong prints just this
// when no book was loaded before.
const std::string kWarning =
    "\n<<-- WARNING -->>\n\n  Book identification signature did not match."
    "\n  Unable to load the opening book.  Please, regenerate"
    "\n  the opening book using the \"build-book\" command.\n";

Position Start() { return board_test::Pos(kStartFen); }

// The word comes from a lookup in the start position, not from hand-packed bits, so the tests do
// not depend on the bit layout of a move. It suits White's first moves only.
Move StartMove(const char* from, const char* to) { return board_test::Find(Start(), WHITE, from, to); }

// A stream that delivers `bytes` and then fails with a read error once
// `fail_at` bytes have been delivered.
struct FailingSource {
  // `at` counts the bytes already handed out. It never passes the smaller of `fail_at` and the
  // size of `bytes`, which keeps the subtractions in ReadFailing from wrapping round.
  std::string bytes;
  size_t fail_at;
  size_t at = 0;
};

// Read callback in the form fopencookie wants: the number of bytes copied, 0 at the end of the
// data, or -1 with errno set for an error.
ssize_t ReadFailing(void* cookie, char* buffer, size_t n) {
  auto* s = static_cast<FailingSource*>(cookie);
  // The test comes before the copy, so the bytes ahead of `fail_at` are still delivered and the
  // error shows on the next call. With `fail_at` 0 the very first read fails.
  if (s->at >= s->fail_at) {
    errno = EIO;
    return -1;
  }
  // The smallest of what the caller asks for, what is left before the failure and what is left of
  // the data. With 10 bytes delivered, `fail_at` 16 and a request for 17, k is 6. If the data ends
  // first, k becomes 0, which stdio takes as end of file.
  const size_t k = std::min({n, s->fail_at - s->at, s->bytes.size() - s->at});
  std::memcpy(buffer, s->bytes.data() + s->at, k);
  s->at += k;
  return ssize_t(k);
}

}  // namespace

TEST(BookRecord, LittleEndianLayout) {
  // The eight key bytes all differ, so any swap of two would show. The negative value checks the
  // sign: -2 is stored as FE FF FF FF. The fields take 8 + 4 + 4 + 1 = 17 bytes without padding.
  const BookRecord r{0x0102030405060708ull, 0x00215E34u, -2, 5};
  const std::string b = RecordBytes(r);
  const unsigned char expect[] = {8, 7, 6, 5, 4, 3, 2, 1, 0x34, 0x5E, 0x21, 0, 0xFE, 0xFF, 0xFF, 0xFF, 5};
  ASSERT_EQ(b.size(), 17u);
  EXPECT_EQ(std::memcmp(b.data(), expect, 17), 0);
  // Decoding the same bytes shows that writer and reader agree, and that -2 comes back negative
  // and not as a large unsigned number.
  const BookRecord back = DecodeBookRecord(reinterpret_cast<const unsigned char*>(b.data()));
  EXPECT_EQ(back.key, r.key);
  EXPECT_EQ(back.move, r.move);
  EXPECT_EQ(back.value, r.value);
  EXPECT_EQ(back.flags, r.flags);
}

class BookLoad : public BookFixture {};

TEST_F(BookLoad, SignatureOnlyIsAnEmptyBook) {
  ScratchDir dir;
  // A signature with no records after it is a valid file: the table exists and counts as loaded,
  // though it holds nothing. That differs from a refused file, after which engine.book is null.
  WriteFile(dir / "empty.bin", Signature());
  std::string out;
  bool ok = false;
  out = Captured([&] { ok = LoadBook((dir / "empty.bin").c_str()); });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(engine.book_loaded);
  ASSERT_NE(engine.book, nullptr);
  EXPECT_EQ(engine.book->UsedBuckets(), 0);
  EXPECT_EQ(out, "\nOpening book: \"" + (dir / "empty.bin") + "\" (style: solid)\nUtilization: 0/16384 (0%)\n");
}

TEST_F(BookLoad, EveryChangedSignatureByteIsRejected) {
  ScratchDir dir;
  const BookRecord r{KeyOf(Start()), StartMove("e2", "e4"), 0, 0};
  // One bit is flipped in one signature byte per pass, while the record behind it stays good, so
  // the signature alone can be the cause of the refusal.
  for (int i = 0; i < 16; ++i) {
    std::string bytes = BookBytes({r});
    bytes[i] = char(bytes[i] ^ 0x01);
    WriteFile(dir / "bad.bin", bytes);
    // Starts as true so that the false checked below has to come from LoadBook.
    bool ok = true;
    const std::string out = Captured([&] { ok = LoadBook((dir / "bad.bin").c_str()); });
    EXPECT_FALSE(ok) << "byte " << i;
    EXPECT_FALSE(engine.book_loaded) << "byte " << i;
    EXPECT_EQ(engine.book, nullptr) << "byte " << i;
    EXPECT_EQ(out, kWarning) << "byte " << i;
  }
}

// Every file refused, with no book before (the engine stays without one)
// and with a book loaded before (that book stays in use).
TEST_F(BookLoad, FilesThatCannotBeLoaded) {
  ScratchDir dir;
  const BookRecord r{KeyOf(Start()), StartMove("e2", "e4"), 0, 0};
  const std::string one = BookBytes({r});
  WriteFile(dir / "short.bin", Signature().substr(0, 10));
  WriteFile(dir / "nothing.bin", "");
  // The file is 16 + 17 bytes long; without its last byte, record 1 keeps 16 of 17, the figures in
  // the expected message.
  WriteFile(dir / "cut.bin", one.substr(0, one.size() - 1));
  // The added record is complete in length, so it gets past the check for a cut file and has to be
  // refused for its contents: its move word 0x5a5a5a5a has bits above those of a move.
  WriteFile(dir / "junk.bin", one + std::string(kBookRecordSize, '\x5a'));
  // On Linux fopen can open a directory for reading, and the error comes only with the first read.
  // The expected message is still the one for a file that cannot be opened.
  std::filesystem::create_directory(dir / "folder.bin");
  const std::string none = "\n       No opening book will be used.\n";
  const std::string kept = "\n       The opening book loaded before stays in use.\n";
  struct Case {
    std::string file;
    std::string message;  // before the line that says what stays
    bool always_says;     // the message says what stays also without a book before
  } cases[] = {
      {dir / "missing.bin", "\nERROR- Unable to open the book file \"" + (dir / "missing.bin") + "\"", true},
      {dir / "folder.bin", "\nERROR- Unable to open the book file \"" + (dir / "folder.bin") + "\"", true},
      {dir / "short.bin", kWarning, false},
      {dir / "nothing.bin", kWarning, false},
      {dir / "cut.bin", "\nERROR- The book file \"" + (dir / "cut.bin") + "\" is cut short: record 1 has 16 of its 17 bytes.",
       true},
      {dir / "junk.bin", "\nERROR- The book file \"" + (dir / "junk.bin") + "\" is damaged: record 2 holds no move.", true},
  };
  WriteFile(dir / "good.bin", one);
  for (const Case& c : cases) {
    for (bool book_before : {false, true}) {
      // Each pass starts without a book, so what the previous pass left cannot decide the result.
      ReleaseBook();
      if (book_before) Captured([&] { LoadBook((dir / "good.bin").c_str()); });
      ASSERT_EQ(engine.book_loaded, book_before);
      // The pointer is compared afterwards, so a refused load must keep the very same table, not
      // an equal copy. The Find below then checks that its contents are still there.
      const BookTable* before = engine.book;
      bool ok = true;
      const std::string out = Captured([&] { ok = LoadBook(c.file.c_str()); });
      EXPECT_FALSE(ok) << c.file;
      EXPECT_EQ(engine.book_loaded, book_before) << c.file;
      EXPECT_EQ(engine.book, before) << c.file;
      if (book_before) {
        EXPECT_NE(engine.book->Find(r.key), nullptr) << c.file;
      }
      // With a book before, each message ends with the line that it stays. Without one, the line
      // about no book follows for the open, cut and damage errors, while the signature warning
      // stands alone.
      EXPECT_EQ(out, c.message + (book_before ? kept : c.always_says ? none : "")) << c.file << " " << book_before;
    }
  }
}

TEST_F(BookLoad, ReadErrorsLeaveNoBook) {
  const BookRecord r{KeyOf(Start()), StartMove("e2", "e4"), 0, 0};
  // 16 signature bytes and three records of 17 make 67 bytes, so each failure point lies inside
  // the data. 33 is the end of record 1, 41 is just after the key of record 2, and 49 is just
  // before its flags byte.
  const std::string bytes = BookBytes({r, r, r});
  // During the signature, at a record boundary, inside a record's fields.
  for (size_t fail_at : {size_t(0), size_t(10), size_t(16), size_t(33), size_t(33 + 8), size_t(33 + 16)}) {
    FailingSource src{bytes, fail_at};
    // The members are read, write, seek and close. Only reading is needed, and without a close
    // function `src` is left alone by fclose; it must outlive `f`.
    cookie_io_functions_t io{ReadFailing, nullptr, nullptr, nullptr};
    std::FILE* f = fopencookie(&src, "r", io);
    ASSERT_NE(f, nullptr);
    // Without a buffer stdio does not read ahead, so the failure meets the loader at the field it
    // is reading.
    setvbuf(f, nullptr, _IONBF, 0);
    bool ok = true;
    const std::string out = Captured([&] { ok = LoadBookFrom(f, "cookie"); });
    // LoadBookFrom leaves the stream open on failure too; closing it is up to the caller.
    std::fclose(f);
    EXPECT_FALSE(ok) << fail_at;
    EXPECT_FALSE(engine.book_loaded) << fail_at;
    EXPECT_EQ(engine.book, nullptr) << fail_at;
    // An error inside the signature gives this message as well, not the signature warning: a
    // failed read is told apart from a file with the wrong bytes or too few of them.
    EXPECT_EQ(out, "\nERROR- binary book file was read incorrectly.") << fail_at;
  }
}

// A file that ends inside a record (a copy cut short) is refused whole,
// wherever the cut falls.
TEST_F(BookLoad, PartialLastRecordRefusesTheFile) {
  ScratchDir dir;
  const Move e4 = StartMove("e2", "e4"), d4 = StartMove("d2", "d4");
  const HashKey key = KeyOf(Start());
  const std::string whole = BookBytes({{key, e4, 0, 0}, {key, d4, 0, 0}});
  for (size_t keep : {size_t(1), size_t(8), size_t(12), size_t(16)}) {
    // Keeps the signature, all of record 1 and `keep` bytes of record 2. The cuts fall inside the
    // key, after the key, after the move and before the flags; with `keep` 8 the file has 41
    // bytes.
    WriteFile(dir / "cut.bin", whole.substr(0, 16 + kBookRecordSize + keep));
    bool ok = true;
    const std::string out = Captured([&] { ok = LoadBook((dir / "cut.bin").c_str()); });
    EXPECT_FALSE(ok) << keep;
    EXPECT_FALSE(engine.book_loaded) << keep;
    EXPECT_NE(out.find("is cut short: record 2 has " + std::to_string(keep) + " of its 17 bytes."), std::string::npos)
        << out;
  }
  WriteFile(dir / "whole.bin", whole);
  // The uncut file is the counterpart: both records share one key, so they fill one bucket and
  // become two moves of one position.
  ASSERT_TRUE(Captured([&] { EXPECT_TRUE(LoadBook((dir / "whole.bin").c_str())); }).find("Utilization: 1/16384") !=
              std::string::npos);
  ASSERT_NE(engine.book->Find(key), nullptr);
  EXPECT_EQ(engine.book->Find(key)->moves.size(), 2u);
}

// Records the book builder never writes make the whole file refused; the
// limits of what it writes still load.
TEST_F(BookLoad, RecordsAreCheckedBeforeTheFileIsTaken) {
  ScratchDir dir;
  const HashKey key = KeyOf(Start());
  const Move e4 = StartMove("e2", "e4");
  struct Case {
    const char* name;
    BookRecord record;
    // The text expected after the record number, without the closing full stop.
    const char* problem;  // null: loads
  } cases[] = {
      {"no move", {key, 0, 0, 0}, "holds no move"},
      {"bits above the move word", {key, e4 | (1u << 22), 0, 0}, "holds no move"},
      {"promotion to a king", {key, 0x39006, 0, 0}, "holds no move"},
      {"from and to the same square", {key, (12u << 9) | (12u << 3), 0, 0}, "holds no move"},
      {"unknown flag bit", {key, e4, 0, 8}, "has unknown flag bits"},
      {"value without its flag", {key, e4, 35, 0}, "has a value without its flag"},
      {"value above the range", {key, e4, kBookValueLimit + 1, kBookHasValue}, "has a value out of range"},
      {"value below the range", {key, e4, -kBookValueLimit - 1, kBookHasValue}, "has a value out of range"},
      {"largest value, both marks", {key, e4, kBookValueLimit, kBookHasValue | kBookMarks}, nullptr},
      {"smallest value", {key, e4, -kBookValueLimit, kBookHasValue | kBookAvoided}, nullptr},
  };
  for (const Case& c : cases) {
    // A case that loads would otherwise leave its book in use, and book_loaded would still be true
    // after the next refused file.
    ReleaseBook();
    // The odd record comes third, after two good ones.
    WriteFile(dir / "b.bin", BookBytes({{key, e4, 0, 0}, {key, StartMove("d2", "d4"), 0, 0}, c.record}));
    bool ok = false;
    const std::string out = Captured([&] { ok = LoadBook((dir / "b.bin").c_str()); });
    // The limits themselves are valid: kBookValueLimit and its negative load, one step beyond
    // either is refused. Two good records ahead do not save the file.
    EXPECT_EQ(ok, c.problem == nullptr) << c.name << out;
    EXPECT_EQ(engine.book_loaded, c.problem == nullptr) << c.name;
    if (c.problem) {
      EXPECT_NE(out.find(std::string("is damaged: record 3 ") + c.problem + "."), std::string::npos) << c.name << out;
    }
  }
}

TEST_F(BookLoad, UtilizationCountsBucketsNotPositions) {
  ScratchDir dir;
  const Move e4 = StartMove("e2", "e4");
  // Keys 5 and 5 + 16384 share a bucket; 7 has its own.
  WriteFile(dir / "b.bin", BookBytes({{5, e4, 0, 0}, {5 + 16384, e4, 0, 0}, {7, e4, 0, 0}}));
  const std::string out = Captured([&] { LoadBook((dir / "b.bin").c_str()); });
  // 2 / 16384 is 0.0001220703, or 0.01220703 percent, printed with four significant digits as
  // 0.01221.
  EXPECT_NE(out.find("\nUtilization: 2/16384 (0.01221%)\n"), std::string::npos) << out;
  // Both keys of the shared bucket must be found, so a lookup has to compare the whole key and not
  // stop at the bucket number. Key 6 falls in an empty bucket and gives null.
  EXPECT_NE(engine.book->Find(5), nullptr);
  EXPECT_NE(engine.book->Find(5 + 16384), nullptr);
  EXPECT_EQ(engine.book->Find(6), nullptr);
}

TEST_F(BookLoad, StyleNamesInTheReport) {
  ScratchDir dir;
  WriteFile(dir / "b.bin", Signature());
  // Indexed by the style's number, with a filler at 0. The order of the names must follow that of
  // the style constants.
  const char* names[] = {"", "solid", "freq", "random", "1st"};
  for (int style = BOOK_SOLID; style <= BOOK_FIRST; ++style) {
    engine.book_style = style;
    const std::string out = Captured([&] { LoadBook((dir / "b.bin").c_str()); });
    EXPECT_NE(out.find(std::string("(style: ") + names[style] + ")"), std::string::npos) << out;
  }
}

// Merging and finishing, on the records of one position.
struct MergeCase {
  const char* name;
  std::vector<BookRecord> records;  // key 1
  // The state after FinishBookTable, when `count` holds a percentage and no longer a number of
  // records.
  std::vector<BookMoveEntry> expect;
};

TEST(BookMerge, RecordsOfOnePosition) {
  // Merging only compares these words, so they need not be real moves; it is enough that they
  // differ.
  constexpr Move A = 0x1000, B = 0x2000, C = 0x3000, D = 0x4000;
  // Avoided moves are left out of the total: three A and one B give 75 and 25, while C gets 0.
  // Percentages are rounded to the nearest, so 1 of 3 is 33 and 2 of 3 is 67, and a sum may be 99.
  // Two values are averaged with the fraction dropped: (35 + 40) / 2 gives 37.
  const MergeCase cases[] = {
      {"three, one and an avoided move",
       {{1, A, 0, 0}, {1, B, 0, 0}, {1, A, 0, 0}, {1, C, 0, kBookAvoided}, {1, A, 0, 0}},
       {{A, 75, 0, 0}, {B, 25, 0, 0}, {C, 0, 0, kBookAvoided}}},
      {"values 35 and 40", {{1, A, 35, kBookHasValue}, {1, A, 40, kBookHasValue}}, {{A, 100, 37, kBookHasValue}}},
      {"negative values truncate towards zero",
       {{1, A, -35, kBookHasValue}, {1, A, -40, kBookHasValue}},
       {{A, 100, -37, kBookHasValue}}},
      {"a value arriving later is taken whole", {{1, A, 0, 0}, {1, A, 40, kBookHasValue}}, {{A, 100, 40, kBookHasValue}}},
      {"equal counts keep the file order", {{1, C, 0, 0}, {1, A, 0, 0}, {1, B, 0, 0}},
       {{C, 33, 0, 0}, {A, 33, 0, 0}, {B, 33, 0, 0}}},
      {"the largest count first", {{1, D, 0, 0}, {1, B, 0, 0}, {1, B, 0, 0}}, {{B, 67, 0, 0}, {D, 33, 0, 0}}},
      {"a later '!' wins over '?'", {{1, A, 0, kBookAvoided}, {1, A, 0, kBookPreferred}}, {{A, 100, 0, kBookPreferred}}},
      {"a later '?' wins over '!'", {{1, A, 0, kBookPreferred}, {1, A, 0, kBookAvoided}}, {{A, 0, 0, kBookAvoided}}},
      {"both marks on a new move: '?'", {{1, A, 0, kBookMarks}}, {{A, 0, 0, kBookAvoided}}},
      {"both marks on a known move: '!'", {{1, A, 0, 0}, {1, A, 0, kBookMarks}}, {{A, 100, 0, kBookPreferred}}},
  };
  for (const MergeCase& c : cases) {
    BookTable t;
    for (const BookRecord& r : c.records) MergeBookRecord(t, r);
    // Turns counts into percentages and puts the moves in order, so it has to run once all records
    // are merged.
    FinishBookTable(t);
    const BookPositionEntry* e = t.Find(1);
    ASSERT_NE(e, nullptr) << c.name;
    // Stops the test on a wrong size, since the loop below indexes `moves` by the length of the
    // expected list.
    ASSERT_EQ(e->moves.size(), c.expect.size()) << c.name;
    for (size_t i = 0; i < c.expect.size(); ++i) {
      EXPECT_EQ(e->moves[i].move, c.expect[i].move) << c.name << " #" << i;
      EXPECT_EQ(e->moves[i].count, c.expect[i].count) << c.name << " #" << i;
      EXPECT_EQ(e->moves[i].value, c.expect[i].value) << c.name << " #" << i;
      EXPECT_EQ(e->moves[i].flags, c.expect[i].flags) << c.name << " #" << i;
    }
  }
}

TEST(BookMerge, RareMoveKeepsOnePercentAndCountsSaturate) {
  BookTable t;
  // 300 of 301 records round to 100 percent, and 1 of 301 would round to 0 but is raised to 1. The
  // percentages of a position can therefore add up to more than 100.
  for (int i = 0; i < 300; ++i) MergeBookRecord(t, {9, 0x1000, 0, 0});
  MergeBookRecord(t, {9, 0x2000, 0, 0});
  for (int i = 0; i < 70000; ++i) MergeBookRecord(t, {10, 0x1000, 0, 0});
  MergeBookRecord(t, {10, 0x2000, 0, 0});
  // Must be read before FinishBookTable replaces the count by a percentage. A 16-bit count that
  // wrapped would show 70000 - 65536 = 4464 here.
  EXPECT_EQ(t.Find(10)->moves[0].count, UINT16_MAX);
  FinishBookTable(t);
  ASSERT_EQ(t.Find(9)->moves.size(), 2u);
  EXPECT_EQ(t.Find(9)->moves[0].count, 100);
  EXPECT_EQ(t.Find(9)->moves[1].count, 1);
  // 70000 records do not wrap round to a small count.
  EXPECT_EQ(t.Find(10)->moves[0].count, 100);
  EXPECT_EQ(t.Find(10)->moves[1].count, 1);
}

class BookChoice : public BookFixture {};

TEST_F(BookChoice, StylesPickByTheirRules) {
  const Position p = Start();
  const HashKey key = KeyOf(p);
  const Move m[5] = {StartMove("e2", "e4"), StartMove("d2", "d4"), StartMove("c2", "c4"), StartMove("g1", "f3"),
                     StartMove("g2", "g3")};
  // `pick` restates each style's rule for a random number from 0 to 32767. With r = 20000, two
  // solid candidates give 20000 * 2 / 32768 = 1, five random ones give 3, and freq gives 61, past
  // the 60 of the first move and so the second. Where the shares add up to 70 only, a freq number
  // of 70 or more takes the last move.
  struct Case {
    const char* name;
    int style;
    std::vector<int> pct;
    // Expected index for a first random number r (-1: no book move).
    int (*pick)(int r);
  } cases[] = {
      {"solid 60/30/10: the first two", BOOK_SOLID, {60, 30, 10}, [](int r) { return r * 2 / 32768; }},
      {"solid 5 x 20: none", BOOK_SOLID, {20, 20, 20, 20, 20}, [](int) { return -1; }},
      {"solid 70/20/10: the first only", BOOK_SOLID, {70, 20, 10}, [](int) { return 0; }},
      {"solid 25 qualifies", BOOK_SOLID, {50, 25, 25}, [](int r) { return r * 3 / 32768; }},
      {"freq by running sum", BOOK_FREQ, {60, 30, 10},
       [](int r) {
         const int p = r * 100 / 32768;
         return p < 60 ? 0 : p < 90 ? 1 : 2;
       }},
      {"freq falls back to the last move", BOOK_FREQ, {40, 30},
       [](int r) {
         const int p = r * 100 / 32768;
         return p < 40 ? 0 : 1;
       }},
      {"random over all", BOOK_RANDOM, {96, 1, 1, 1, 1}, [](int r) { return r * 5 / 32768; }},
      {"first", BOOK_FIRST, {10, 50, 40}, [](int) { return 0; }},
  };
  for (const Case& c : cases) {
    std::vector<BookMoveEntry> moves;
    // The shares go in as finished percentages, without merging, so a list such as 40 and 30 need
    // not add up to 100.
    for (size_t i = 0; i < c.pct.size(); ++i) moves.push_back({m[i], uint16_t(c.pct[i]), 0, 0});
    Install(key, moves);
    engine.book_style = c.style;
    std::vector<bool> seen(c.pct.size(), false);
    for (uint32_t seed = 0; seed < 400; ++seed) {
      // Seeding is repeated before each choice, because `pick` is given the first random number of
      // that seed. BookMove must take its choice from that number; an extra draw before it would
      // break the match.
      SeedRandom(seed * 7919u);
      const int expect = c.pick(FirstRandom(seed * 7919u));
      Move got = 0;
      const bool found = BookMove(p, WHITE, &got);
      if (expect < 0) {
        EXPECT_FALSE(found) << c.name << " seed " << seed;
        continue;
      }
      ASSERT_TRUE(found) << c.name << " seed " << seed;
      EXPECT_EQ(got, m[expect]) << c.name << " seed " << seed;
      seen[expect] = true;
    }
    // Over many seeds every move that may be picked is picked.
    for (size_t i = 0; i < c.pct.size(); ++i) {
      bool possible = false;
      // Steps of 7 are fine enough: the narrowest share in these cases is 10 percent, about 3277
      // values of r. The comparison works both ways, so a move below the solid limit must never
      // have been seen.
      for (int r = 0; r < 32768 && !possible; r += 7) possible = c.pick(r) == int(i);
      EXPECT_EQ(seen[i], possible) << c.name << " move " << i;
    }
  }
}

TEST_F(BookChoice, PreferredMoveAlwaysAndAvoidedMovesNever) {
  const Position p = Start();
  const HashKey key = KeyOf(p);
  const Move e4 = StartMove("e2", "e4"), d4 = StartMove("d2", "d4"), c4 = StartMove("c2", "c4");
  struct Case {
    const char* name;
    std::vector<BookMoveEntry> moves;
    Move expect;  // 0: no book move
  } cases[] = {
      {"'!' on a rare move", {{e4, 80, 0, 0}, {d4, 15, 0, 0}, {c4, 5, 0, kBookPreferred}}, c4},
      {"first of two '!'", {{e4, 50, 0, 0}, {d4, 30, 0, kBookPreferred}, {c4, 20, 0, kBookPreferred}}, d4},
      {"only '?' moves", {{e4, 0, 0, kBookAvoided}, {d4, 0, 0, kBookAvoided}}, 0},
      {"'?' after the others", {{d4, 100, 0, 0}, {e4, 0, 0, kBookAvoided}}, d4},
      {"no moves", {}, 0},
  };
  for (const Case& c : cases) {
    Install(key, c.moves);
    // The answer must be the same for each style and seed, so a '!' overrules the style's own rule
    // and the shares. In the case with one unmarked move, that move is the sole candidate left.
    for (int style = BOOK_SOLID; style <= BOOK_FIRST; ++style) {
      engine.book_style = style;
      for (uint32_t seed : {1u, 99u, 12345u, 4000000000u}) {
        SeedRandom(seed);
        Move got = 0;
        const bool found = BookMove(p, WHITE, &got);
        EXPECT_EQ(found, c.expect != 0) << c.name << " style " << style;
        if (found) {
          EXPECT_EQ(got, c.expect) << c.name << " style " << style;
        }
      }
    }
  }
}

TEST_F(BookChoice, OnlyLegalMovesOfTheSideToMove) {
  // White's bishop on d2 is pinned by the queen on a5 against the king on e1.
  const Position pinned = board_test::Pos("4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1");
  // Find also returns moves that leave the king in check, which is what this case needs: going to
  // e3 opens the diagonal from a5 to e1.
  const Move bishop_move = board_test::Find(pinned, WHITE, "d2", "e3");
  const Move king_move = board_test::Find(pinned, WHITE, "e1", "f1");
  const Position start = Start();
  const Move e4 = StartMove("e2", "e4");
  const Move black_e5 = board_test::Find(board_test::Pos("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
                                         BLACK, "e7", "e5");
  // A lookup that failed would put 0 in the book, and the cases expecting a refusal would then
  // pass for the wrong reason.
  ASSERT_TRUE(bishop_move && king_move && e4 && black_e5);
  struct Case {
    const char* name;
    const Position* p;
    Color side;
    Move book;
    bool found;
  } cases[] = {
      {"legal", &start, WHITE, e4, true},
      {"a Black move with White to move", &start, WHITE, black_e5, false},
      {"White's move with Black to move", &start, BLACK, e4, false},
      {"pinned piece", &pinned, WHITE, bishop_move, false},
      {"king move out of the pin line", &pinned, WHITE, king_move, true},
      {"not a move of the position", &start, WHITE, e4 ^ (1u << 3), false},
      {"ill-formed word", &start, WHITE, 0x7u | (4u << 3) | (4u << 9), false},
      {"bits above the move", &start, WHITE, e4 | (1u << 25), false},
      {"no move", &start, WHITE, 0, false},
  };
  for (const Case& c : cases) {
    Install(KeyOf(*c.p), {{c.book, 100, 0, 0}});
    // The single entry is picked without any limit on its share or a random number, so a refusal
    // can only come from the check of the move.
    engine.book_style = BOOK_FIRST;
    Move got = 0;
    EXPECT_EQ(BookMove(*c.p, c.side, &got), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(got, c.book) << c.name;
    }
  }
}

TEST_F(BookChoice, NotLoadedOrNotInTheBook) {
  const Position p = Start();
  Move got = 0;
  EXPECT_FALSE(BookMove(p, WHITE, &got));
  // A book is loaded, but its one position has a key that differs in the lowest bit, so the lookup
  // misses.
  Install(KeyOf(p) ^ 1, {{StartMove("e2", "e4"), 100, 0, 0}});
  EXPECT_FALSE(BookMove(p, WHITE, &got));
  Install(KeyOf(p), {{StartMove("e2", "e4"), 100, 0, 0}});
  // The table still holds the position with a legal move; clearing the flag alone must keep the
  // book from being used.
  engine.book_loaded = false;
  EXPECT_FALSE(BookMove(p, WHITE, &got));
}

TEST_F(BookChoice, MovesText) {
  const Position p = Start();
  const Move e4 = StartMove("e2", "e4"), d4 = StartMove("d2", "d4"), nf3 = StartMove("g1", "f3");
  const Move black_e5 = board_test::Find(board_test::Pos("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"),
                                         BLACK, "e7", "e5");
  EXPECT_EQ(BookMovesText(p, WHITE), "<< ERROR- >> No book match found");
  Install(KeyOf(p), {{e4, 60, 35, kBookHasValue | kBookPreferred}, {d4, 39, 0, 0}, {black_e5, 1, 0, 0},
                     {nf3, 0, 0, kBookAvoided}});
  // Moves are listed in stored order, each followed by a space, the last one too. A move of the
  // given side gets short notation, another one its two squares, as in e7-e5. The stored value 35
  // is not shown.
  EXPECT_EQ(BookMovesText(p, WHITE), "e4! 60% d4 39% e7-e5 1% Nf3? 0% ");
  // The same entry is found with Black as the side, because the key comes from the position. The
  // side just decides which moves get short notation, so here the forms are swapped.
  EXPECT_EQ(BookMovesText(Start(), BLACK), "e2-e4! 60% d2-d4 39% e5 1% g1-f3? 0% ");
  Install(KeyOf(p) ^ 1, {{e4, 100, 0, 0}});
  EXPECT_EQ(BookMovesText(p, WHITE), "<< ERROR- >> No book match found");
  // A word that is no move at all (a promotion to piece 7) is listed safely.
  Install(KeyOf(p), {{e4, 50, 0, 0}, {Move(0x39006), 50, 0, 0}});
  EXPECT_EQ(BookMovesText(p, WHITE), "e4 50% (none) 50% ");
}

// The book at the root of a search and in the hint.
class BookAtRoot : public searchtest::SearchFixture {
 protected:
  // The base set-up runs first so that the settings below are not overwritten by it. BOOK_FIRST
  // takes chance out of the choice, and depth 2 keeps the cases that really search short.
  void SetUp() override {
    SearchFixture::SetUp();
    ReleaseBook();
    engine.book_on = true;
    engine.book_style = BOOK_FIRST;
    engine.max_depth = 2;
    logging = false;
  }
  // These globals outlive the test, so a failed assertion must not leave Xboard mode, an endless
  // search or a book to the next one.
  void TearDown() override {
    ReleaseBook();
    xboard_mode = false;
    engine.infinite = false;
  }
  // The reply is stored under the key of the current position, so the game must be loaded first.
  // engine.book takes over the new table, and the old one is released before the pointer is
  // replaced.
  void InstallAfterE4(Move reply) {
    ReleaseBook();
    auto* t = new BookTable;
    t->Insert(engine.Current().key).moves = {{reply, 100, 0, 0}};
    engine.book = t;
    engine.book_loaded = true;
  }
};

TEST_F(BookAtRoot, BookMoveIsPlayedWithoutSearch) {
  Load(kStartFen, {"e4"});
  Move c5 = 0;
  ASSERT_TRUE(ParseMove(engine.Current(), BLACK, "c5", &c5));
  InstallAfterE4(c5);
  struct Case {
    const char* name;
    // The book is passed over when it is off, in a test-suite search, and in a search without time
    // limit unless that search is an analysis. Xboard mode does not change this, just what is
    // printed.
    bool book_on, analysis, test, infinite, xboard;
    bool book;
  } cases[] = {
      {"normal", true, false, false, false, false, true},
      {"book off", false, false, false, false, false, false},
      {"test-suite search", true, false, true, false, false, false},
      {"pondering (no time limit)", true, false, false, true, false, false},
      {"analysis", true, true, false, true, false, true},
      {"Xboard analysis", true, true, false, true, true, true},
      {"Xboard game", true, false, false, false, true, true},
  };
  for (const Case& c : cases) {
    engine.book_on = c.book_on;
    engine.infinite = c.infinite;
    xboard_mode = c.xboard;
    engine.search_type = SEARCH_FIXED_DEPTH;
    const SearchResult r = Run(c.analysis, c.test);
    // Restored before the checks, so their outcome and the next case do not depend on this case's
    // modes.
    xboard_mode = false;
    engine.infinite = false;
    if (c.book) {
      EXPECT_EQ(r.best_move, c5) << c.name;
      EXPECT_EQ(r.status, STATUS_BOOK) << c.name;
      EXPECT_EQ(r.depth, 1) << c.name;
      EXPECT_EQ(r.pv_end, 1) << c.name;
      EXPECT_EQ(r.finished, 1) << c.name;
      EXPECT_EQ(r.nodes, 0) << c.name;
      // In Xboard mode console text goes only to the log.
      EXPECT_EQ(out_.find("\nBOOK\n") != std::string::npos, !c.xboard) << c.name << ": " << out_;
      // Only Xboard analysis gets this line: four zeros and then the book moves in the form of
      // BookMovesText, whose trailing space explains the gap before the bracket.
      EXPECT_EQ(out_.find("0 0 0 0 (c5 100% )\n") != std::string::npos, c.xboard && c.analysis)
          << c.name << ": " << out_;
    } else {
      EXPECT_NE(r.status, STATUS_BOOK) << c.name;
      EXPECT_GT(r.nodes, 0) << c.name;
      EXPECT_EQ(out_.find("BOOK"), std::string::npos) << c.name;
    }
  }
}

TEST_F(BookAtRoot, IllegalBookMoveFallsBackToTheSearch) {
  Load(kStartFen, {"e4"});
  Move e4 = 0;
  // Parsed in game[0], the position before 1. e4, since the word could not be parsed as a move of
  // Black in the current one.
  ASSERT_TRUE(ParseMove(engine.game[0], WHITE, "e4", &e4));
  // White's move stored under the key of a Black-to-move position.
  InstallAfterE4(e4);
  const SearchResult r = Run();
  // The refused book move must not end the search or be returned: a normal search runs and finds a
  // reply for Black.
  EXPECT_EQ(r.status, STATUS_SEARCHED);
  EXPECT_NE(r.best_move, e4);
  EXPECT_EQ(out_.find("BOOK"), std::string::npos);
}

TEST_F(BookAtRoot, HintComesFromTheBookFirst) {
  Load(kStartFen, {"e4"});
  Move c5 = 0, e5 = 0;
  ASSERT_TRUE(ParseMove(engine.Current(), BLACK, "c5", &c5));
  ASSERT_TRUE(ParseMove(engine.Current(), BLACK, "e5", &e5));
  // Without a book the legal prediction stays.
  engine.predicted_move = e5;
  ComputeHint();
  EXPECT_STREQ(engine.hint, "e5");
  InstallAfterE4(c5);
  // Set again before each call because ComputeHint may overwrite it: when the book gives the hint,
  // the book move also becomes the predicted move.
  engine.predicted_move = e5;
  ComputeHint();
  EXPECT_STREQ(engine.hint, "c5");
  EXPECT_EQ(engine.predicted_move, c5);
  // A book move that is not legal here is no hint.
  Move e4 = 0;
  ASSERT_TRUE(ParseMove(engine.game[0], WHITE, "e4", &e4));
  InstallAfterE4(e4);
  engine.predicted_move = e5;
  ComputeHint();
  EXPECT_STREQ(engine.hint, "e5");
  // With neither a legal book move nor a prediction, the hint is the placeholder text, not the one
  // left by the call before.
  engine.predicted_move = 0;
  ComputeHint();
  EXPECT_STREQ(engine.hint, "???");
}
