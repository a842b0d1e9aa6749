// Building the binary book from text lines (notations, marks, annotations,
// errors, long lines) and writing the loaded book back out as text (plain
// and verbose forms, transpositions back into the line, the round trip).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "book_test_util.h"
#include "engine/notation.h"

using namespace booktest;

namespace {

// What one build left behind, copied out so that it outlives the scratch directory. When no book
// file was written, records stays empty and out still holds the messages.
struct Built {
  bool ok = false;
  bool written = false;  // the book file exists
  std::string out;
  std::vector<BookRecord> records;
};

// Runs BuildBook on the text in a scratch directory and checks the file's frame before decoding
// it. Every test that calls it therefore also checks the signature, the record size and that a
// file exists exactly when the build reports success.
Built Build(const std::string& text) {
  ScratchDir dir;
  WriteFile(dir / "in.txt", text);
  Built b;
  b.out = Captured([&] { b.ok = BuildBook((dir / "in.txt").c_str(), (dir / "out.bin").c_str()); });
  b.written = std::filesystem::exists(dir / "out.bin");
  // A book is written exactly when the build succeeds.
  EXPECT_EQ(b.written, b.ok) << text;
  // Without a file ReadFile returns an empty string, and the unsigned size minus 16 below would
  // wrap around.
  if (!b.written) return b;
  const std::string bytes = ReadFile(dir / "out.bin");
  EXPECT_EQ(bytes.substr(0, 16), Signature());
  // Records stops at the last complete record and drops a partial one silently, so a truncated
  // file shows up only here.
  EXPECT_EQ((bytes.size() - 16) % kBookRecordSize, 0u);
  b.records = Records(bytes);
  return b;
}

// Plays SAN moves from the initial position; the keys before each move and
// the moves themselves.
struct Line {
  // Parallel vectors: keys[i] belongs to the position in which moves[i] is played, which is how a
  // book record pairs them.
  std::vector<HashKey> keys;
  std::vector<Move> moves;
};

// Two forms of the position are kept in step: ParseMove reads the GamePosition, while Make and
// KeyOf work on the Position built from it. Each round rebuilds the Position, so every move is
// made at ply 0 however long the line is.
Line Play(const std::vector<std::string>& sans) {
  Line line;
  GamePosition g = board_test::Game(kStartFen);
  for (const std::string& san : sans) {
    Position p;
    BuildPosition(g, p);
    Move m = 0;
    EXPECT_TRUE(ParseMove(g, Color(g.side), san.c_str(), &m)) << san;
    // The key has to be taken before Make, since a record is filed under the position the move is
    // played from.
    line.keys.push_back(KeyOf(p));
    line.moves.push_back(m);
    Make(p, 0, m);
    // The side is saved before StorePosition writes to g, so the flip below does not depend on
    // what that call leaves in g.side.
    const int side = g.side;
    StorePosition(p, g);
    g.side = 1 - side;
  }
  return line;
}

// Loads a binary book built from `text` into the engine.
void LoadBuilt(const std::string& text) {
  // The directory is removed on return, so tests work from the table in the engine and not from
  // the file. An ASSERT inside the lambda leaves only the lambda: after a failed build the load is
  // skipped, the failure is recorded and the caller goes on.
  ScratchDir dir;
  WriteFile(dir / "in.txt", text);
  Captured([&] {
    ASSERT_TRUE(BuildBook((dir / "in.txt").c_str(), (dir / "book.bin").c_str()));
    ASSERT_TRUE(LoadBook((dir / "book.bin").c_str()));
  });
}

// Writes whatever book the engine holds at the moment of the call, so a book has to be loaded
// first. Console output is swallowed and only the file's text is returned.
std::string Written(bool verbose) {
  ScratchDir dir;
  bool ok = false;
  Captured([&] { ok = WriteBook((dir / "out.txt").c_str(), verbose); });
  EXPECT_TRUE(ok);
  return ReadFile(dir / "out.txt");
}

// Every position of the loaded book with its moves, for comparing books.
std::map<HashKey, std::set<Move>> MovesByPosition() {
  // Ordered containers make the comparison independent of the order in which positions and moves
  // were inserted. Counts, values and marks are left out, so two books are equal here when they
  // offer the same moves in the same positions.
  std::map<HashKey, std::set<Move>> out;
  for (const BookPositionEntry& e : engine.book->entries)
    for (const BookMoveEntry& m : e.moves) out[e.key].insert(m.move);
  return out;
}

// A printf format whose %s takes "White" or "Black". It follows the first part of the illegal-move
// message; malformed annotations have an ending without the colour.
const char* kIllegalTail =
    "\nColor moving: %s\nThis move and all the moves following in this line\n"
    "of play will be excluded from the opening book.";

}  // namespace

class BookBuild : public BookFixture {};

TEST_F(BookBuild, LinesBecomeRecordsInFileOrder) {
  const Line line = Play({"e4", "e5", "Nf3", "Nc6"});
  Built b = Build("e4 e5 Nf3 Nc6\n");
  EXPECT_TRUE(b.ok);
  ASSERT_EQ(b.records.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(b.records[i].key, line.keys[i]) << i;
    EXPECT_EQ(b.records[i].move, line.moves[i]) << i;
    EXPECT_EQ(b.records[i].value, 0) << i;
    EXPECT_EQ(b.records[i].flags, 0) << i;
  }
  // Ties the expected keys to a position set up directly from the FEN, so a mistake in Play's own
  // bookkeeping cannot hide behind equal results.
  EXPECT_EQ(b.records[0].key, KeyOf(board_test::Pos(kStartFen)));

  // Twice: eight records, merged into counts of 2 only when loaded.
  b = Build("e4 e5 Nf3 Nc6\ne4 e5 Nf3 Nc6\n");
  ASSERT_EQ(b.records.size(), 8u);
  BookTable t;
  for (const BookRecord& r : b.records) MergeBookRecord(t, r);
  // Two equal lines give eight records but only four positions. Merging must find the existing
  // move and raise its count to 2 instead of adding a second entry.
  for (size_t i = 0; i < 4; ++i) {
    const BookPositionEntry* e = t.Find(line.keys[i]);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->moves.size(), 1u);
    EXPECT_EQ(e->moves[0].move, line.moves[i]);
    EXPECT_EQ(e->moves[0].count, 2);
  }
}

TEST_F(BookBuild, TokensMarksAndAnnotations) {
  const Line line = Play({"e4", "e5", "Nf3"});
  const Move e4 = line.moves[0], e5 = line.moves[1];
  struct Expect {
    Move move;
    int32_t value;
    uint8_t flags;
  };
  // A plain move has value 0 and no flag, while a number in braces sets kBookHasValue. Values are
  // clamped to 6000 either way: 7000 becomes 6000, -6001 becomes -6000, and a number of thirty
  // digits also ends at 6000 instead of overflowing.
  struct Case {
    const char* text;
    std::vector<Expect> records;
  } cases[] = {
      {"e4! e5?", {{e4, 0, kBookPreferred}, {e5, 0, kBookAvoided}}},
      {"e4,e5\tNf3\r", {{e4, 0, 0}, {e5, 0, 0}, {line.moves[2], 0, 0}}},
      {"{e4,35}", {{e4, 35, kBookHasValue}}},
      {"{ e4,35 }", {{e4, 35, kBookHasValue}}},
      {"{ e4 , 35 } e5", {{e4, 35, kBookHasValue}, {e5, 0, 0}}},
      {"{e4 35}", {{e4, 35, kBookHasValue}}},
      {"{ e4 35 }", {{e4, 35, kBookHasValue}}},
      {"{e4,35 }", {{e4, 35, kBookHasValue}}},
      {"{e4,+35}", {{e4, 35, kBookHasValue}}},
      {"{e4,-35}", {{e4, -35, kBookHasValue}}},
      {"{e4,7000}", {{e4, 6000, kBookHasValue}}},
      {"{e4,-6001}", {{e4, -6000, kBookHasValue}}},
      {"{e4,6000}", {{e4, 6000, kBookHasValue}}},
      {"{e4,123456789012345678901234567890}", {{e4, 6000, kBookHasValue}}},
      {"{e4!,35} {e5?,-10}", {{e4, 35, kBookHasValue | kBookPreferred}, {e5, -10, kBookHasValue | kBookAvoided}}},
      // The other notations of the move reader.
      {"e2e4 e7-e5 Ng1f3", {{e4, 0, 0}, {e5, 0, 0}, {line.moves[2], 0, 0}}},
      {"Pe2e4 E5 N1f3", {{e4, 0, 0}, {e5, 0, 0}, {line.moves[2], 0, 0}}},
  };
  for (const Case& c : cases) {
    const Built b = Build(std::string(c.text) + "\n");
    EXPECT_TRUE(b.ok) << c.text;
    // A build without complaints prints a single line end, so any message at all fails this check.
    EXPECT_EQ(b.out, "\n") << c.text;
    // Must be an ASSERT: the loop below indexes both vectors by the expected size.
    ASSERT_EQ(b.records.size(), c.records.size()) << c.text;
    for (size_t i = 0; i < c.records.size(); ++i) {
      EXPECT_EQ(b.records[i].move, c.records[i].move) << c.text << " #" << i;
      EXPECT_EQ(b.records[i].value, c.records[i].value) << c.text << " #" << i;
      EXPECT_EQ(b.records[i].flags, c.records[i].flags) << c.text << " #" << i;
    }
  }
}

TEST_F(BookBuild, AlternativeFormsAndChecks) {
  // Captures without the rank, check marks and castling.
  const Built b = Build("e4 d5 ed5 Qxd5 Nc3 Qa5 d4 c6 Bc4 Nf6 Nf3 Bf5 O-O e6 Bd2 Bb4 a3 Bxc3 Bxc3 Qb6\n"
                        "e4 e5 Nf3 d6 Bb5+ c6 Ba4\n");
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.out, "\n");
  // Twenty plies from the first line and seven from the second; one rejected notation would drop
  // the rest of its line and lower the total.
  EXPECT_EQ(b.records.size(), 27u);
}

TEST_F(BookBuild, BadTokensDropTheRestOfTheLine) {
  // The ply in a message counts from 0, so it equals the number of records already written for
  // that line: "e4 e5 Nf6" keeps two and reports ply 2. Moves before the bad token stay in the
  // book.
  struct Case {
    const char* text;
    size_t records;        // written before the bad token
    const char* message;   // the message's first part
    const char* color;     // side to move for the illegal-move message, else null
  } cases[] = {
      {"1. e4 e5", 0, "\nERROR- The move <1.> [ ply: 0 ] line: 1 was illegal for the position...\n", "White"},
      {"1 e4", 0, "\nERROR- The move <1> [ ply: 0 ] line: 1 was illegal for the position...\n", "White"},
      {"e5 e4", 0, "\nERROR- The move <e5> [ ply: 0 ] line: 1 was illegal for the position...\n", "White"},
      {"e4 e5 Nf6", 2, "\nERROR- The move <Nf6> [ ply: 2 ] line: 1 was illegal for the position...\n", "White"},
      {"e4 e5 Nf3 Nc6 Nf3", 4, "\nERROR- The move <Nf3> [ ply: 4 ] line: 1 was illegal for the position...\n",
       "White"},
      {"d4 e5 d5 f5 e4 Nd4", 5, "\nERROR- The move <Nd4> [ ply: 5 ] line: 1 was illegal for the position...\n",
       "Black"},
      {"e4!? e5", 0, "\nERROR- The move <e4!?> [ ply: 0 ] line: 1 was illegal for the position...\n", "White"},
      {"d4 {d5,abc} c4", 1, "\nERROR- Move type {xx,yy} is malformed, [ ply: 1 ] line: 1", nullptr},
      {"{e4,}", 0, "\nERROR- Move type {xx,yy} is malformed, [ ply: 0 ] line: 1", nullptr},
      {"{e4,3x}", 0, "\nERROR- Move type {xx,yy} is malformed, [ ply: 0 ] line: 1", nullptr},
      {"{e4,-}", 0, "\nERROR- Move type {xx,yy} is malformed, [ ply: 0 ] line: 1", nullptr},
      {"{e4,35 e5", 0, "\nERROR- Move type {xx,yy} is malformed, [ ply: 0 ] line: 1", nullptr},
      {"e4 {e5", 1, "\nERROR- Move type {xx,yy} is malformed, [ ply: 1 ] line: 1", nullptr},
      {"e4 {", 1, "\nERROR- Move type {xx,yy} is malformed, [ ply: 1 ] line: 1", nullptr},
      {"{Nf6,20} e4", 0, "\nERROR- The move <Nf6> [ ply: 0 ] line: 1 was illegal for the position...\n", "White"},
  };
  for (const Case& c : cases) {
    // The next line is built as usual.
    const Built b = Build(std::string(c.text) + "\nc4\n");
    EXPECT_TRUE(b.ok) << c.text;
    // The extra record is the "c4" of the second line, which shows that an error ends only its own
    // line.
    ASSERT_EQ(b.records.size(), c.records + 1) << c.text;
    std::string expect = c.message;
    if (c.color) {
      char tail[256];
      std::snprintf(tail, sizeof tail, kIllegalTail, c.color);
      expect += tail;
    } else {
      expect += "\nThis move and all the moves following in this line\nof play will be excluded from the opening book.";
    }
    // Only the start is compared, because a drawing of the board follows the message. The leading
    // line end is the one that a build without errors prints too.
    EXPECT_EQ(b.out.compare(0, 1 + expect.size(), "\n" + expect), 0) << c.text << "\n" << b.out;
    // The board follows, then one line end; the "c4" line prints nothing.
    EXPECT_NE(b.out.find("\n     "), std::string::npos) << c.text;
    EXPECT_EQ(b.out.back(), '\n') << c.text;
  }
}

TEST_F(BookBuild, MessagesNameTheLineNumber) {
  const Built b = Build("e4 e5\n# comment\n\nd4 Nf3?? d5\n");
  EXPECT_EQ(b.records.size(), 3u);
  // The backslash keeps the two question marks and the bracket from forming a trigraph, which
  // older C++ modes replace with a closing brace.
  EXPECT_NE(b.out.find("<Nf3?\?> [ ply: 1 ] line: 4 was illegal"), std::string::npos) << b.out;
  EXPECT_NE(b.out.find("\nColor moving: Black"), std::string::npos);
}

TEST_F(BookBuild, ProgressEvery500Lines) {
  std::string text;
  // One line past 1000 shows that the count is reported at multiples of 500 and not once more at
  // the end.
  for (int i = 0; i < 1001; ++i) text += "e4\n";
  const Built b = Build(text);
  EXPECT_EQ(b.out, "\n500 lines processed...\n1000 lines processed...\n");
  EXPECT_EQ(b.records.size(), 1001u);
}

TEST_F(BookBuild, LinesLongerThanTheSearchPlies) {
  std::string text;
  // Thirty rounds of four plies make 120, and e4 is the 121st record, at index 120. It is all one
  // text line, because the only line end comes after e4.
  for (int i = 0; i < 30; ++i) text += "Nf3 Nf6 Ng1 Ng8 ";
  text += "e4\n";
  const Built b = Build(text);
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.out, "\n");
  ASSERT_EQ(b.records.size(), 121u);
  // The shuffle comes back to the initial position every four plies.
  EXPECT_EQ(b.records[120].key, KeyOf(board_test::Pos(kStartFen)));
  EXPECT_EQ(b.records[120].move, Play({"e4"}).moves[0]);
}

TEST_F(BookBuild, FilesThatCannotBeUsed) {
  ScratchDir dir;
  WriteFile(dir / "in.txt", "e4\n");
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string in, out, message;
  } cases[] = {
      {dir / "missing.txt", dir / "a.bin", "\n\nUnable to open the input ASCII book file <" + (dir / "missing.txt") + ">\n"},
      {dir / "folder", dir / "a.bin", "\n\nUnable to open the input ASCII book file <" + (dir / "folder") + ">\n"},
      {dir / "in.txt", dir / "folder", "\n\nUnable to open the output book file <" + (dir / "folder") + ">\n"},
      {dir / "in.txt", dir / "no/such/dir.bin", "\n\nUnable to open the output book file <" + (dir / "no/such/dir.bin") + ">\n"},
      // Writes that fail are a failed build.
      {dir / "in.txt", "/dev/full", "\n"},
  };
  // A folder exists but cannot serve as a book or a text. The Linux device /dev/full opens
  // normally and fails on writing, so that case gets past both open messages and must still return
  // false.
  for (const Case& c : cases) {
    bool ok = true;
    const std::string out = Captured([&] { ok = BuildBook(c.in.c_str(), c.out.c_str()); });
    EXPECT_FALSE(ok) << c.in << " -> " << c.out;
    EXPECT_EQ(out, c.message) << c.in << " -> " << c.out;
  }
  // A failed open of the input must not leave an empty output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "a.bin"));
}

namespace {

// The names in a directory, sorted.
std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted before tests compare them
  // with a literal list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// A build that accepts no move writes nothing: the old book stays.
TEST_F(BookBuild, NoAcceptedMoveLeavesTheOldBook) {
  // The bytes only have to be recognisable afterwards; a build that truncated the output before it
  // had a move to write would lose them.
  const std::string old_book = BookBytes({{0x1234, 0x0c1c, 0, 0}});
  for (const char* text : {"", "   \n\n", "# e4 e5\n", "xx yy\n", "1. e4\n", "{e4,}\n"}) {
    ScratchDir dir;
    WriteFile(dir / "in.txt", text);
    WriteFile(dir / "book.bin", old_book);
    bool ok = true;
    const std::string out = Captured([&] { ok = BuildBook((dir / "in.txt").c_str(), (dir / "book.bin").c_str()); });
    EXPECT_FALSE(ok) << text;
    const std::string message = "\nERROR- No move of the input ASCII book file <" + (dir / "in.txt") +
                                "> was accepted;\n       the book file <" + (dir / "book.bin") + "> was not written.\n";
    // Rejected tokens print their own errors first, so only the end of the output is compared. The
    // size check comes first because the subtraction is unsigned.
    EXPECT_TRUE(out.size() >= message.size() && out.compare(out.size() - message.size(), message.size(), message) == 0)
        << text << "\n" << out;
    EXPECT_EQ(ReadFile(dir / "book.bin"), old_book) << text;
    // The exact list also catches a temporary file left beside the book.
    EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"book.bin", "in.txt"})) << text;
  }
}

// The text is never written over, by its own name or another name of it.
TEST_F(BookBuild, RefusesToWriteOverItsInput) {
  ScratchDir dir;
  const std::string text = "e4 e5 Nf3\n";
  WriteFile(dir / "in.txt", text);
  // The folder has to exist, or the path "sub/../in.txt" would not resolve to the input.
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_hard_link(dir / "in.txt", dir / "hard.txt");
  std::filesystem::create_symlink(dir / "in.txt", dir / "soft.txt");
  // Comparing path strings would catch only the first name. The other three reach the same file
  // through a parent step, a hard link and a symbolic link.
  for (const std::string& out_name : {dir / "in.txt", dir / "sub/../in.txt", dir / "hard.txt", dir / "soft.txt"}) {
    bool ok = true;
    const std::string out = Captured([&] { ok = BuildBook((dir / "in.txt").c_str(), out_name.c_str()); });
    EXPECT_FALSE(ok) << out_name;
    EXPECT_EQ(out, "\n\nThe input ASCII book file and the output book file are the same file <" + out_name + ">\n");
    EXPECT_EQ(ReadFile(dir / "in.txt"), text) << out_name;
  }
}

// A successful build replaces the book whole: through a symbolic link the
// file it names, with that file's permissions, and nothing else is left.
TEST_F(BookBuild, ReplacesTheBookWhole) {
  ScratchDir dir;
  WriteFile(dir / "in.txt", "e4 e5\n");
  WriteFile(dir / "real.bin", "an old book");
  // With a common umask of 022 a new file would get 0644, so 0640 at the end shows that the old
  // permissions were carried over.
  std::filesystem::permissions(dir / "real.bin", std::filesystem::perms(0640));
  std::filesystem::create_symlink(dir / "real.bin", dir / "link.bin");
  bool ok = false;
  Captured([&] { ok = BuildBook((dir / "in.txt").c_str(), (dir / "link.bin").c_str()); });
  ASSERT_TRUE(ok);
  // Renaming a new file onto the link's own name would turn the link into a regular file and leave
  // real.bin with its old content.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.bin"));
  EXPECT_EQ(Records(ReadFile(dir / "real.bin")).size(), 2u);
  EXPECT_EQ(std::filesystem::status(dir / "real.bin").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(DirectoryNames(dir.path()), (std::vector<std::string>{"in.txt", "link.bin", "real.bin"}));
}

class BookWrite : public BookFixture {};

TEST_F(BookWrite, LinesOfTheBook) {
  // Percentages are shares of the counts in one position: with e4 three times and d4 once they are
  // 75 and 25, and two e5 against one c5 round to 67 and 33. An avoided move shows 0%. Check signs
  // come from the board: Bb5+ returns as Bb5 because the c6 knight blocks, while Qxf7 gains a
  // plus.
  struct Case {
    const char* text;
    const char* plain;
    const char* verbose;
  } cases[] = {
      {"e4 e5\nd4\n", "e4 e5 \nd4 \n", "{e4,50%} {e5,100%} \n{d4,50%} \n"},
      {"e4 e5\ne4 c5\ne4 e5\nd4\n", "e4 e5 \ne4 c5 \nd4 \n",
       "{e4,75%} {e5,67%} \n{e4,75%} {c5,33%} \n{d4,25%} \n"},
      {"{e4!,35} e5?\n", "{e4!,35} e5? \n", "{e4!,35,100%} {e5?,0%} \n"},
      {"{d4,-20} {Nf6?,5}\n", "{d4,-20} {Nf6?,5} \n", "{d4,-20,100%} {Nf6?,5,0%} \n"},
      {"e4 e5 Nf3 Nc6 Bb5+ a6\n", "e4 e5 Nf3 Nc6 Bb5 a6 \n",
       "{e4,100%} {e5,100%} {Nf3,100%} {Nc6,100%} {Bb5,100%} {a6,100%} \n"},
      {"e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7\n", "e4 e5 Bc4 Nc6 Qh5 Nf6 Qxf7+ \n",
       "{e4,100%} {e5,100%} {Bc4,100%} {Nc6,100%} {Qh5,100%} {Nf6,100%} {Qxf7+,100%} \n"},
      // Transpositions join lines; the walk follows the book from there on.
      {"e4 e6 d4 d5\nd4 d5 e4 e6 Nc3\n", "e4 e6 d4 d5 Nc3 \nd4 d5 e4 e6 Nc3 \n", nullptr},
      // Back to a position of the line: the line ends there.
      {"Nf3 Nf6 Ng1 Ng8 e4\n", "Nf3 Nf6 Ng1 Ng8 \ne4 \n", nullptr},
      {"e4 e5 Nf3 Nc6 Ng1 Nb8 Nf3 d6\n", "e4 e5 Nf3 Nc6 Ng1 Nb8 \ne4 e5 Nf3 d6 \n", nullptr},
      // The same walk with the king: castling rights lost make it a new position.
      {"e4 e5 Ke2 Ke7 Ke1 Ke8 d4\n", "e4 e5 Ke2 Ke7 Ke1 Ke8 d4 \n", nullptr},
  };
  for (const Case& c : cases) {
    LoadBuilt(c.text);
    EXPECT_EQ(Written(false), c.plain) << c.text;
    // A null verbose text means that the case is about where lines end, which the plain form
    // already shows.
    if (c.verbose) {
      EXPECT_EQ(Written(true), c.verbose) << c.text;
    }
    ReleaseBook();
  }

  // A book without the initial position writes one empty line.
  ScratchDir dir;
  // The walk starts from the initial position, and the only key in this book is a different one,
  // so no move can be reached.
  WriteFile(dir / "other.bin", BookBytes({{0x1234, 0x0c1c, 0, 0}}));
  Captured([&] { ASSERT_TRUE(LoadBook((dir / "other.bin").c_str())); });
  EXPECT_EQ(Written(false), "\n");
  EXPECT_EQ(Written(true), "\n");
  ReleaseBook();
}

TEST_F(BookWrite, FailuresAreReported) {
  ScratchDir dir;
  bool ok = true;
  // SetUp released the book, so there is nothing to write: the call fails silently and must not
  // create the file.
  std::string out = Captured([&] { ok = WriteBook((dir / "x.txt").c_str(), false); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));

  LoadBuilt("e4 e5\n");
  out = Captured([&] { ok = WriteBook((dir / "no/such/x.txt").c_str(), false); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(out, "\nERROR- Unable to write to the file " + (dir / "no/such/x.txt"));
  out = Captured([&] { ok = WriteBook("/dev/full", true); });
  EXPECT_FALSE(ok);
}

TEST_F(BookWrite, WrittenTextBuildsTheSameBook) {
  const std::string source = ReadFile(std::string(TORVO_SOURCE_DIR) + "/book/openings.txt");
  // ReadFile returns an empty string for a missing file, so this stops the test with a clear
  // failure if the path is wrong.
  ASSERT_FALSE(source.empty());
  // The default book builds without a single message.
  const Built b = Build(source);
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(b.out.find("ERROR"), std::string::npos) << b.out;
  EXPECT_GT(b.records.size(), 2000u);

  LoadBuilt(source);
  // A copy is needed here, because the next LoadBuilt replaces the book in the engine.
  const auto original = MovesByPosition();
  const std::string text = Written(false);
  EXPECT_EQ(Build(text).out.find("ERROR"), std::string::npos);
  LoadBuilt(text);
  EXPECT_EQ(MovesByPosition(), original);
  // The marks survive too.
  const std::string again = Written(false);
  std::vector<std::string> a, b2;
  std::stringstream sa(text), sb(again);
  for (std::string l; std::getline(sa, l);) a.push_back(l);
  for (std::string l; std::getline(sb, l);) b2.push_back(l);
  // Rebuilding from the written text can change the order in which moves are stored and so the
  // order of the lines; sorting compares them as a collection.
  std::sort(a.begin(), a.end());
  std::sort(b2.begin(), b2.end());
  EXPECT_EQ(a, b2);
  // If the writer dropped the marks, both texts would lack them and still be equal, so a preferred
  // and an avoided move are looked for in the first one.
  EXPECT_NE(text.find("Nxe5! "), std::string::npos);
  EXPECT_NE(text.find("f6? "), std::string::npos);
}
