// The EPD test runner: reading test files (EPD, or the line-oriented "svfe"
// script format), the command front of test, test-html and eval-test, and the
// run: one search per position in test mode, the results file's entries, the
// statistical report and the totals.
#include "epd_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "driver.h"
#include "engine/engine.h"
#include "engine/fen.h"
#include "engine/notation.h"
#include "engine/position.h"
#include "engine/search.h"
#include "engine/search_output.h"
#include "engine/setup.h"
#include "eval_test.h"
#include "html.h"
#include "numbers.h"
#include "output.h"
#include "position_commands.h"

// RunEpdTest resets these totals, SearchTestPosition adds to them once per search, and the report,
// the closing totals and the page footers read them. The evaluation test leaves them alone.
EpdRunTotals epd_totals;
bool test_html = false;

namespace {

// The read buffer is one byte larger, for the terminating null that fgets adds.
constexpr int kMaxLine = 511;
constexpr const char* kWordSeparators = " \r\t\n";

// Splits text like repeated strtok calls: each call skips leading
// separators and returns the text up to the next one (or the end).
class Tokenizer {
 public:
  explicit Tokenizer(std::string text) : text_(std::move(text)) {}
  // The separators may differ from call to call, which the readers use to take an opcode and then
  // a whole operand. In "bm Nf3 Qh5; id x", a call with white space returns "bm", the next with
  // ";\r\n" returns "Nf3 Qh5", and the one after starts behind the ";".
  std::optional<std::string> Next(const char* separators) {
    while (at_ < text_.size() && std::strchr(separators, text_[at_])) ++at_;
    if (at_ >= text_.size()) return std::nullopt;
    const size_t end = text_.find_first_of(separators, at_);
    const size_t stop = end == std::string::npos ? text_.size() : end;
    std::string token = text_.substr(at_, stop - at_);
    // Exactly one separator is consumed after a token. At the end of the text at_ stays at the
    // size, so the next call returns nullopt.
    at_ = stop == text_.size() ? stop : stop + 1;
    return token;
  }

 private:
  std::string text_;
  size_t at_ = 0;
};

// The pieces of the file as read, each with the number of the line it
// belongs to (a line longer than the buffer comes in several pieces).
struct TextLine {
  int number;
  std::string text;
};

std::vector<TextLine> ReadLines(FILE* in) {
  std::vector<TextLine> lines;
  std::rewind(in);
  char buffer[kMaxLine + 1];
  int number = 1;
  while (std::fgets(buffer, sizeof buffer, in)) {
    lines.push_back({number, buffer});
    // The number moves on only when the piece ends its line, so the pieces of an overlong line
    // share one number in later messages.
    if (std::strchr(buffer, '\n')) ++number;
  }
  return lines;
}

// Gives nullopt for a line holding nothing but separators, which is how ReadEpd recognises a blank
// line.
std::optional<std::string> FirstWord(const std::string& line) { return Tokenizer(line).Next(kWordSeparators); }

// "D3" (or ";D3", as the enumeration suites write it): the depth, else 0.
int PerftOpcodeDepth(std::string word) {
  if (!word.empty() && word[0] == ';') word.erase(0, 1);
  // Two or three characters allow one or two digits: "D3" gives 3 and "D12" gives 12, while "D123"
  // gives 0. Zero also stands for "not a perft opcode", so "D0" is treated as an ordinary word.
  if (word.size() < 2 || word.size() > 3 || word[0] != 'D') return 0;
  const std::optional<long> depth = ReadWholeNumber(word.c_str() + 1);
  // Both characters after the D must be digits, so a sign is refused whatever the number reader
  // itself accepts.
  const bool digits = std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits && depth && *depth > 0 ? int(*depth) : 0;
}

// The count operand of a "Dn" operation, its ";" removed.
std::optional<uint64_t> PerftCount(std::string word) {
  // One trailing ";" is dropped, so "400;" reads as 400. An operand that was only ";" becomes
  // empty and has no count.
  if (!word.empty() && word.back() == ';') word.pop_back();
  if (word.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : word) {
    const uint64_t digit = uint64_t(c - '0');
    // The bound is tested before multiplying, so value * 10 + digit cannot wrap. For
    // 18446744073709551615 the last step compares 1844674407370955161 with (UINT64_MAX - 5) / 10,
    // which is equal, and passes; a final 6 lowers the bound by one and the operand is refused.
    if (c < '0' || c > '9' || value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Each piece with at least one word gives a record, even when its fields make no position. The
// judging is left to PrepareTestEntries, which can then report the line number.
std::vector<EpdTestRecord> ReadEpd(const std::vector<TextLine>& lines) {
  std::vector<EpdTestRecord> records;
  for (const auto& [number, line] : lines) {
    if (!FirstWord(line)) continue;
    EpdTestRecord r;
    r.line = number;
    Tokenizer t(line);
    // The first four words are the board, side to move, castling rights and en passant square. A
    // short line ends the loop early and leaves an incomplete FEN for the later check to judge.
    for (int field = 0; field < 4; ++field) {
      const std::optional<std::string> word = t.Next(kWordSeparators);
      if (!word) break;
      if (field > 0) r.fen += ' ';
      r.fen += *word;
    }
    // EPD has no move counters, but the FEN reader is given a full six-field string:
    // "4k3/8/8/8/8/8/4P3/4K3 w - -" becomes "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1".
    r.fen += " 0 1";
    while (const std::optional<std::string> word = t.Next(kWordSeparators)) {
      if (const int depth = PerftOpcodeDepth(*word)) {
        // A depth with no count after it is still recorded, with an empty count. In ";D1 20 ;D2
        // 400" the pairs are (1, 20) and (2, 400).
        const std::optional<std::string> count = t.Next(kWordSeparators);
        r.perft_counts.push_back({depth, count ? PerftCount(*count) : std::nullopt});
        continue;
      }
      // Words that are no known opcode are passed over one at a time, which also skips the
      // counters of a line that holds a full FEN.
      if (*word != "bm" && *word != "am" && *word != "id") continue;
      // The operand runs to the ";" and not to the next space, so a list of several moves stays
      // together. A later operation of the same kind replaces the earlier one.
      std::optional<std::string> operand = t.Next(";\r\n");
      if (!operand) continue;
      if (*word == "bm") {
        r.expected = operand;
      } else if (*word == "am") {
        r.avoided = operand;
      } else {
        // Quotes are removed wherever they stand, so id "A 01" is kept as A 01.
        operand->erase(std::remove(operand->begin(), operand->end(), '"'), operand->end());
        r.id = operand;
      }
    }
    records.push_back(std::move(r));
  }
  return records;
}

// Echo lines are gathered until the next "svfe" line, whose record takes them; the move lines that
// follow go to the newest record. Lines with other keywords are ignored.
std::vector<EpdTestRecord> ReadScript(const std::vector<TextLine>& lines) {
  std::vector<EpdTestRecord> records;
  std::vector<std::string> echoes;
  for (const auto& [number, line] : lines) {
    Tokenizer t(line);
    const std::optional<std::string> keyword = t.Next(kWordSeparators);
    if (!keyword) continue;
    // The space is missing from these separators on purpose: a FEN or a move list contains spaces
    // and must come back whole.
    const std::optional<std::string> operand = t.Next("\t\n\r");
    if (*keyword == "svfe") {
      // A keyword without its operand gives up the whole script, including the records already
      // read. RunTestFiles then finds no positions and runs nothing.
      if (!operand) return {};
      EpdTestRecord r;
      r.line = number;
      r.fen = *operand;
      r.comments = std::move(echoes);
      // A moved-from vector has no guaranteed content, so it is emptied here before it collects
      // the lines of the next record.
      echoes.clear();
      records.push_back(std::move(r));
    } else if (*keyword == "echo") {
      if (operand) echoes.push_back(*operand);
    } else if (*keyword == "srch" || *keyword == "avmv") {
      if (!operand) return {};
      // A move line before the first position has no record to belong to.
      if (records.empty()) continue;
      (*keyword == "srch" ? records.back().expected : records.back().avoided) = *operand;
    }
  }
  return records;
}

// Looks anywhere in the text, not just at its end, so the name rules below also count an extension
// in the middle of a name or path.
bool Contains(const std::string& text, const char* piece) { return text.find(piece) != std::string::npos; }

// Reads the words of `text` as moves of g into the entry's list; the first
// word that is no legal move, or nullopt when every word is one.
std::optional<std::string> ReadTestMoves(const std::string& text, bool avoided, TestEntry& e) {
  const GamePosition& g = e.position;
  // Just the first 127 characters of the list are read.
  Tokenizer t(text.substr(0, 127));
  while (std::optional<std::string> word = t.Next(kWordSeparators)) {
    // A mate sign is turned into a check sign before parsing, so "Qh7#" is read, and later
    // displayed, as "Qh7+".
    if (!word->empty() && word->back() == '#') word->back() = '+';
    Move m = 0;
    if (!ParseMove(g, Color(g.side & 1), word->c_str(), &m) || !e.moves.Add(m, avoided)) return word;
    // The list and the display text belong to the entry, not to this call, so an avoided move that
    // follows an expected one also gets its comma.
    if (e.moves.count > 1) e.display += ", ";
    e.display += word->substr(0, 14);
  }
  return std::nullopt;
}

// A one-move or whole line from the root, written from the root's move number.
std::string LineText(int pv_end, PvEntry* row) {
  const GamePosition& g = engine.Current();
  // A move number of zero or less is replaced by 1, so the printed line starts from a usable
  // number.
  return PVText(g.fullmove > 0 ? g.fullmove : 1, pv_end, row);
}

void WriteBanner(FILE* out) {
  std::fprintf(out, "\n***-------------------------------------------------");
  std::fprintf(out, "-------------------***");
}

constexpr const char* kPad = "\n                               ";

// Each column is four characters wide, and the cells written by WriteTableRows must keep that
// width to stay under their heading. Pass false when the caller has already written the line break
// and indent, as the mate table does.
void WriteTableHeader(FILE* out, bool first_line) {
  if (first_line) std::fprintf(out, "\n       ");
  for (int i = 1; i <= 15; ++i) std::fprintf(out, "%4d", i);
  std::fprintf(out, "\n      +");
  for (int i = 0; i < 15; ++i) std::fprintf(out, "----");
  std::fprintf(out, "+");
}

// The row label counts full rows of 15, so a position's number is label * 15 + column. The 17th
// value has k = 16 and lands in row 1, column 2. The values must be in position order, which holds
// because each search appends one.
template <typename Cell>
void WriteTableRows(FILE* out, const std::vector<int>& values, Cell cell) {
  for (size_t k = 0; k < values.size(); ++k) {
    if (k % 15 == 0) std::fprintf(out, "\n  %3d |", int(k / 15));
    cell(values[k]);
  }
}

// The missed list holds position numbers, whereas depths, scores and times are indexed by position
// number less one. An empty missed list simply prints no numbers.
void WriteReport(FILE* out, const EpdRunTotals& t) {
  WriteBanner(out);
  if (t.missed.empty())
    std::fprintf(out, "\n                       No positions were missed!!");
  else if (t.missed.size() == 1)
    std::fprintf(out, "%sOne position missed.", kPad);
  else
    std::fprintf(out, "%s%d positions missed.", kPad, int(t.missed.size()));
  WriteBanner(out);
  for (size_t k = 0; k < t.missed.size(); ++k) {
    std::fprintf(out, k % 10 == 0 ? "\n %4d" : "%4d", t.missed[k]);
    if (k + 1 < t.missed.size()) std::fprintf(out, ", ");
  }
  std::fprintf(out, "\n");

  const auto plain = [out](int v) { std::fprintf(out, "%4d", v); };
  std::fprintf(out, "\nDepth reached for each position:");
  std::fprintf(out, "\n");
  WriteTableHeader(out, true);
  WriteTableRows(out, t.depths, plain);

  // Mate scores lie within 1000 of 999999, with either sign. The table below prints the distance:
  // 999994 gives 5 and -999996 gives 3. A score of exactly 998999 is not counted as a mate.
  const auto is_mate = [](int s) { return s > 998999 || s < -998999; };
  const int mates = int(std::count_if(t.scores.begin(), t.scores.end(), is_mate));
  std::fprintf(out, "\n\n");
  WriteBanner(out);
  std::fprintf(out, "%s", kPad);
  if (mates == 0)
    std::fprintf(out, "No mates found.");
  else if (mates == 1)
    std::fprintf(out, "One mate found.");
  else
    std::fprintf(out, "%d mates found.", mates);
  WriteBanner(out);
  std::fprintf(out, "\n\n");
  std::fprintf(out, "\n Depth of mates found in plies from the leaf nodes.");
  std::fprintf(out, "\n---------------------------------------------------");
  std::fprintf(out, "\n (Note- This is NOT how many moves it takes for each");
  std::fprintf(out, "\n mate to occur, but is instead a useful search metric.");
  std::fprintf(out, "\n\n       ");
  WriteTableHeader(out, false);
  // Other scores print a dot padded to the full cell width, so the columns stay aligned.
  WriteTableRows(out, t.scores, [out, is_mate](int s) {
    if (is_mate(s))
      std::fprintf(out, "%4d", 999999 - (s < 0 ? -s : s));
    else
      std::fprintf(out, "   .");
  });

  std::fprintf(out, "\n\n");
  std::fprintf(out, "\nTime spent (in seconds) on each position:");
  std::fprintf(out, "\n");
  WriteTableHeader(out, true);
  WriteTableRows(out, t.times, plain);
  std::fprintf(out, "\n");

  // Histogram of the whole seconds per position, bars scaled to 60.
  const int most = t.times.empty() ? 0 : *std::max_element(t.times.begin(), t.times.end());
  // One bucket per second from 0 to the longest time. The extra one gives the longest time a valid
  // index and leaves at least one bucket when there are no times, so taking the maximum below is
  // valid.
  std::vector<int> buckets(size_t(most) + 1, 0);
  for (int v : t.times) ++buckets[size_t(v)];
  const int largest = *std::max_element(buckets.begin(), buckets.end());
  std::fprintf(out, "\n Seconds \n");
  for (size_t s = 0; s < buckets.size(); ++s) {
    // A run of empty buckets prints a single "..." line. Times 0, 0 and 5 give a bar of 60 for
    // second 0, one "...", then a bar of 30 for second 5.
    if (buckets[s] == 0) {
      if (s == 0 || buckets[s - 1] != 0) std::fprintf(out, "\n   ...");
      continue;
    }
    // The division is reached only for a filled bucket, so largest is at least 1. The bar is
    // rounded down: 1 position against a largest of 100 gives 0.6, hence no bar, just the count.
    const int bar = int(buckets[s] * (60.0 / largest));
    std::fprintf(out, "\n%5d  ", int(s));
    for (int i = 0; i < bar; ++i) std::fputc('=', out);
    if (bar > 0) std::fprintf(out, "  ");
    std::fprintf(out, "%d", buckets[s]);
  }
  std::fprintf(out, "\n\n\n");
}

// The averages divide by count, so it must be above zero; RunTestFiles refuses a run without
// positions. Skipped lines are outside all averages and the percentage.
void WriteTotals(FILE* out, const EpdRunTotals& t, int count, int skipped) {
  std::fprintf(out, " %s", DateText().c_str());
  std::fprintf(out, "\n Total time........................................ ");
  long whole = long(t.seconds);
  if (whole < 0) whole = 0;
  // Each unit is what remains of the larger one. 3725.5 seconds prints as "1 hr 2 min 5 sec
  // (3725.5 sec)": leading units of zero are left out, while the seconds always appear.
  const long days = whole / 86400, hours = whole % 86400 / 3600, minutes = whole % 3600 / 60;
  if (days > 0) std::fprintf(out, "%ld day ", days);
  if (hours > 0) std::fprintf(out, "%ld hr ", hours);
  if (minutes > 0) std::fprintf(out, "%ld min ", minutes);
  std::fprintf(out, "%ld sec ", whole % 60);
  std::fprintf(out, "(%g sec)", t.seconds);
  std::fprintf(out, "\n Average time/position............................. %.2f sec", t.seconds / count);
  std::fprintf(out, "\n Total nodes searched.............................. %lld", (long long)t.nodes);
  // With no measured time the speed line is left out, which avoids dividing by zero.
  if (t.seconds > 0)
    std::fprintf(out, "\n Average nodes/second.............................. %.2f", double(t.nodes) / t.seconds);
  std::fprintf(out, "\n Average branching factor.......................... %.2f", t.branching / count);
  std::fprintf(out, "\n Average fullwidth search reached.................. %.2f", double(t.depth_sum) / count);
  std::fprintf(out, "\n Average extended search depth..................... %.2f", double(t.pv_end_sum) / count);
  std::fprintf(out, "\n Positions solved correctly........................ %d/%d", t.solved, count);
  std::fprintf(out, "\n Percentage correct................................ %.2f%%", t.solved * 100.0 / count);
  if (skipped > 0) std::fprintf(out, "\n%s%d", " Lines skipped (no test position).................. ", skipped);
  std::fprintf(out, "\n\n");
  std::fflush(out);
}

std::string PagePath(const std::string& base, const std::string& page) { return base + "/" + page; }

// Searches the entry's position (already the current position) and records
// it as position n of count.
void SearchTestPosition(const TestEntry& e, int count, FILE* out, const std::string& base) {
  // ShowTestRecord must have run for the same entry first, because the search and the move numbers
  // come from the engine's current position and not from e.position.
  const int n = e.number;
  const EpdTestRecord& r = *e.record;
  const GamePosition& g = engine.Current();
  const bool white = (g.side & 1) == WHITE;
  test_move_list = e.moves;

  if (test_html) {
    // If the page cannot be opened, the pointer stays null and the position is still searched and
    // counted, only without a page.
    html_page_file = std::fopen(PagePath(base, TestPageName(n)).c_str(), "w");
    if (html_page_file) {
      Position p;
      BuildPosition(g, p);
      WriteTestPageHead(html_page_file, base, test_move_list.count, (white ? "1 " : "1...") + e.display, count, n,
                        p.board, white);
    }
  }
  // Cleared before the search, so a solved position cannot make the next one pass.
  test_solved = false;
  StartSearchFromGame();
  SearchResult result;
  Think(result, engine.Current(), false, true);

  EpdRunTotals& t = epd_totals;
  t.branching += result.branching;
  // Going through uint32_t keeps the low 32 bits as an unsigned value, so a count that reads as -1
  // adds 4294967295 and does not lower the total.
  t.nodes += uint64_t(uint32_t(result.nodes));
  t.depth_sum += result.depth;
  t.pv_end_sum += result.pv_end;
  // The time is in hundredths of a second. A result of 250 adds 2.5 to the total but is stored as
  // 2 in the list of whole seconds.
  t.seconds += result.time / 100.0;
  t.times.push_back(result.time / 100);
  t.depths.push_back(result.depth);
  t.scores.push_back(result.score);

  // A line of one entry, so the best move can be written by LineText with its move number like a
  // full variation.
  PvEntry best[1] = {{0, result.best_move}};
  std::fprintf(out, "\nTest #:%d - %s", n, r.fen.c_str());
  std::fprintf(out, "\nSolution(s): %s %s: ", engine.display_name.c_str(), LineText(1, best).c_str());
  // An entry that reached this point has at least one move, so when there is no expected list the
  // avoided one exists and may be dereferenced. With both present, just the expected list is
  // printed.
  if (r.expected)
    std::fprintf(out, "%s", r.expected->c_str());
  else
    std::fprintf(out, "Avoid %s", r.avoided->c_str());
  if (test_solved) {
    ++t.solved;
    Print("\nSTOP Test: %d %s\n", n, "PASSED");
    std::fprintf(out, " %s", "OK");
  } else {
    t.missed.push_back(n);
    Print("\nSTOP Test: %d %s\n", n, "FAILED");
    std::fprintf(out, " %s", "BAD");
  }
  // Tests the pointer and not test_html, since opening the page may have failed. It is set to null
  // after closing so that nothing later writes to a closed file.
  if (html_page_file) {
    WriteTestPageResult(html_page_file, LineText(1, best), test_solved);
    std::fclose(html_page_file);
    html_page_file = nullptr;
  }
  std::fprintf(out, " Score: %d Nodes: %ld time: %ld", result.score, long(result.nodes), long(result.time / 100));
  // Entries past the line's end are left over from earlier searches.
  const int plies = std::min({result.depth, result.pv_end, 32});
  // With no plies to show, an empty line takes the place of the variation, keeping the layout of
  // the entry.
  std::fprintf(out, "\n%s\n", plies > 0 ? LineText(plies, engine.pv[0]).c_str() : "");
  // Flushed after each position, so the entries already finished are handed to the system before
  // the next, possibly long, search.
  std::fflush(out);
}

// A second pass over the pages is needed because each footer receives the full list of missed
// positions, known only after the last search. The pages are opened for appending to keep what the
// search run wrote.
void WriteHtmlFooters(const std::string& base, int count) {
  for (int n = 1; n <= count; ++n) {
    FILE* f = std::fopen(PagePath(base, TestPageName(n)).c_str(), "a");
    if (!f) continue;
    WriteTestPageFoot(f, count, n, epd_totals.missed);
    std::fclose(f);
  }
  if (FILE* f = std::fopen(PagePath(base, "index.html").c_str(), "w")) {
    WriteTestIndex(f, base, count, epd_totals.missed);
    std::fclose(f);
  }
}

// Makes sure the directory for the pages exists; the working directory is
// the same afterwards.
bool PrepareHtmlDirectory(const std::string& base) {
  char here[4096];
  if (!getcwd(here, sizeof here)) return false;
  // Changing into the directory tests both that it exists and that it can be entered. When this
  // fails the working directory has not changed, so the mkdir branch has nothing to restore.
  if (chdir(base.c_str()) != 0) {
    if (mkdir(base.c_str(), 0755) != 0) return false;
    return true;
  }
  // Going back is part of success: the page paths and a relative results name are resolved from
  // the original directory.
  return chdir(here) == 0;
}

int TestFront(int argc, char** argv, bool eval_test) {
  if (argc < 3) {
    Print("\n<< ERROR >>-");
    Print("\n\nThis syntax for this command is ");
    Print("'%s <input[.epd]> <output[.res]>'.", argv[0]);
    Print("\nThe .RES and .EPD extension do not need to be added since");
    Print("\nthe program will automatically search for them.");
    Print("\n");
    return ST_IDLE;
  }
  // The returned bool is dropped because RunTestFiles has already printed its message; the command
  // ends idle either way.
  RunTestFiles(argv[1], argv[2], eval_test);
  return ST_IDLE;
}

}  // namespace

std::vector<EpdTestRecord> LoadEpdTests(FILE* in) {
  // All lines are read before the format is chosen, since a script may start with "echo" lines and
  // show its first "svfe" only later.
  const std::vector<TextLine> lines = ReadLines(in);
  for (const TextLine& line : lines)
    if (FirstWord(line.text) == "svfe") return ReadScript(lines);
  return ReadEpd(lines);
}

std::optional<std::string> FindTestInput(const std::string& name) {
  struct stat st;
  const auto is_file = [&st](const std::string& path) { return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode); };
  // The name as given wins. For "wac" the second try is "wac.epd"; a missing "wac.epd" is not
  // tried again with a doubled extension.
  if (is_file(name)) return name;
  if (!Contains(name, ".epd") && is_file(name + ".epd")) return name + ".epd";
  return std::nullopt;
}

TestFileNames DeriveTestFileNames(const char* results, bool eval_test) {
  TestFileNames names;
  names.results = results;
  if (!Contains(names.results, ".res") && !Contains(names.results, ".evl")) names.results += eval_test ? ".evl" : ".res";
  // The base starts from the raw argument, so an extension added above is not in it. "out/wac"
  // gives results "out/wac.res" and base "wac"; "out/wac.evl" keeps its ending in the base.
  // Without a directory part, the HTML pages go below the working directory.
  names.base = results;
  const size_t slash = names.base.find_last_of("/\\");
  if (slash != std::string::npos) names.base.erase(0, slash + 1);
  const size_t res = names.base.find(".res");
  if (res != std::string::npos) names.base.erase(res);
  return names;
}

std::string DateText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, "%a %b %d %H:%M:%S %Y", &local);
  return text;
}

bool ReadTestPosition(const EpdTestRecord& r, GamePosition& g) {
  // Zero from ReadFen and 50 from CheckGamePosition are the accepting values here. The order
  // matters: the check runs only on a position that was read.
  return ReadFen(r.fen.c_str(), g) == 0 && CheckGamePosition(g) == 50;
}

std::vector<TestEntry> PrepareTestEntries(const std::vector<EpdTestRecord>& records, bool with_moves) {
  std::vector<TestEntry> entries(records.size());
  int number = 0;
  char text[256];
  for (size_t i = 0; i < records.size(); ++i) {
    const EpdTestRecord& r = records[i];
    TestEntry& e = entries[i];
    // The entry points into the caller's vector, so the records must outlive the entries and must
    // not be moved or resized while a run uses them.
    e.record = &r;
    if (!ReadTestPosition(r, e.position)) {
      std::snprintf(text, sizeof text, "\nERROR- Line %d: fen incorrect- Skipping...", r.line);
      e.skipped = text;
      continue;
    }
    if (with_moves) {
      std::optional<std::string> bad;
      if (r.expected) bad = ReadTestMoves(*r.expected, false, e);
      // The avoided list is read only if the expected one was good, so the message names the first
      // bad move.
      if (!bad && r.avoided) bad = ReadTestMoves(*r.avoided, true, e);
      if (bad) {
        std::snprintf(text, sizeof text, "\nERROR- Line %d: the move %.100s is illegal for the position- Skipping...",
                      r.line, bad->c_str());
        e.skipped = text;
        continue;
      }
      // Reached when neither list is given, or when the lists hold no words.
      if (e.moves.count == 0) {
        std::snprintf(text, sizeof text, "\nERROR- Line %d: no expected or avoided move- Skipping...", r.line);
        e.skipped = text;
        continue;
      }
    }
    // A number is given only after every check, so the numbers have no gaps: of three records with
    // a bad second one, the entries get 1, 0 and 2. The page names and the footer loop rely on
    // this.
    e.number = ++number;
  }
  return entries;
}

// As the numbers have no gaps, this count is also the highest position number.
int CountTestPositions(const std::vector<TestEntry>& entries) {
  return int(std::count_if(entries.begin(), entries.end(), [](const TestEntry& e) { return e.number > 0; }));
}

void ReportSkippedLine(const TestEntry& e, FILE* out) {
  Print("%s", e.skipped.c_str());
  std::fprintf(out, "%s", e.skipped.c_str());
}

void ShowTestRecord(const EpdTestRecord& r, int n) {
  Print("\nSTART Test: %d\n", n);
  // Makes the record the engine's current position, which both the search and the symmetry test
  // then work on.
  SetPositionFromFen(r.fen.c_str());
  RedrawBoard();
  if (r.id) Print("\n%s\n", r.id->c_str());
  for (const std::string& c : r.comments) Print("\n    %s\n", c.c_str());
}

void RunEpdTest(const std::vector<TestEntry>& entries, FILE* out, const std::string& base_name) {
  epd_totals = EpdRunTotals{};
  const int count = CountTestPositions(entries);
  std::fprintf(out, "\nFile: %s", base_name.c_str());
  std::fprintf(out, "\nDate: %s\n", DateText().c_str());
  std::fprintf(out, "========================================================");
  std::fprintf(out, "================= \n");
  std::fflush(out);

  for (const TestEntry& e : entries) {
    if (e.number == 0) {
      ReportSkippedLine(e, out);
      continue;
    }
    ShowTestRecord(*e.record, e.number);
    SearchTestPosition(e, count, out, base_name);
  }
  WriteReport(out, epd_totals);
  // Whatever was not numbered was skipped, so the difference is the number of skipped lines.
  WriteTotals(out, epd_totals, count, int(entries.size()) - count);
  if (test_html) WriteHtmlFooters(base_name, count);
}

bool RunTestFiles(const char* input, const char* results, bool eval_test) {
  const std::optional<std::string> input_name = FindTestInput(input);
  FILE* in = input_name ? std::fopen(input_name->c_str(), "r") : nullptr;
  if (!in) {
    Print("\nERROR- Unable to open file << %s >>\n", input);
    return false;
  }
  const std::vector<EpdTestRecord> records = LoadEpdTests(in);
  // The records hold their own copies of the text, so the input is no longer needed once they are
  // loaded.
  std::fclose(in);
  // The evaluation test has no use for moves, so it also accepts positions without an expected or
  // avoided move.
  const std::vector<TestEntry> entries = PrepareTestEntries(records, !eval_test);
  if (CountTestPositions(entries) == 0) {
    // Nothing to run: no results file or HTML directory is made, and an
    // older file of that name stays as it was.
    Print("\nERROR- No positions found in << %s >>", input_name->c_str());
    if (!entries.empty()) Print(" (%d lines skipped)", int(entries.size()));
    Print("\n");
    return false;
  }
  const TestFileNames names = DeriveTestFileNames(results, eval_test);
  if (test_html && !PrepareHtmlDirectory(names.base)) {
    Print("\nERROR-");
    Print("\n  Unable to create (or access) the directory used to");
    Print("\n  hold the individual test positions in HTML format.\n");
    return false;
  }
  if (test_html) WriteSquareImages(names.base);
  FILE* out = std::fopen(names.results.c_str(), "w");
  if (!out) {
    Print("\nERROR- Unable to open file << %s >>\n", names.results.c_str());
    return false;
  }
  if (eval_test)
    RunEvalTest(entries, out, names.base);
  else
    RunEpdTest(entries, out, names.base);
  // The error flag has to be read before fclose, after which the stream may not be used. In the
  // test below fclose comes first, so the file is closed even if a write failed, and an error in
  // the final flush is caught too.
  const bool written = !std::ferror(out);
  if (std::fclose(out) != 0 || !written) {
    Print("\nERROR- Unable to write the file << %s >>\n", names.results.c_str());
    return false;
  }
  return true;
}

int TestCommand(int argc, char** argv) {
  test_html = false;
  return TestFront(argc, argv, false);
}

int TestHtmlCommand(int argc, char** argv) {
  // The flag is global and read throughout the run, so it is set around the call and cleared
  // afterwards, also when the run was refused.
  test_html = true;
  const int state = TestFront(argc, argv, false);
  test_html = false;
  return state;
}

int EvalTestCommand(int argc, char** argv) {
  test_html = false;
  return TestFront(argc, argv, true);
}
