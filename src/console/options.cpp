// The option table of the interfaces and its setters: the hash tables,
// threads, pondering, the book, contempt, the log, the tablebases and the
// Syzygy probe settings, king safety, resignation, the move overhead, the
// number of analysis lines, the playing level and UCI's analysis mode.
#include "options.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "base/log_file.h"
#include "base/numbers.h"
#include "base/output.h"
#include "base/settings.h"
#include "book_commands.h"
#include "engine/book.h"
#include "engine/engine.h"
#include "engine/evalhash.h"
#include "engine/play_level.h"
#include "engine/root_lines.h"
#include "engine/pawnhash.h"
#include "engine/search_threads.h"
#include "engine/tablebase.h"
#include "engine/tt.h"
#include "tablebase_commands.h"
#include "thread_commands.h"
#include "xboard_settings.h"

// UCI_Chess960: castling is written and read as the king taking its own
// rook (e1h1), also where king and rooks stand as in normal chess.
bool uci_chess960 = false;

namespace {

// Writes the same two words that ValueHasKind accepts for a check option, so a value shown can be
// sent back unchanged.
std::string Truth(bool b) { return b ? "true" : "false"; }
std::string Number(long n) { return std::to_string(n); }

std::string HashCurrent() {
  const uint64_t bytes = uint64_t(engine.tt ? engine.tt->EntryCount() : 0) * kTTEntrySize;
  // Rounded down to whole megabytes, but at least 1, the lowest value the option offers. A missing
  // table or one below a megabyte therefore also reads as 1.
  return Number(long(std::max<uint64_t>(1, bytes >> 20)));
}
Refusal HashApply(const std::string& v) {
  const std::optional<long> mb = ReadWholeNumber(v.c_str());
  // Less than a megabyte reads as too small, more than the machine gives as
  // too large.
  std::optional<uint64_t> bytes;
  // Three cases are kept apart: text that is no number leaves `bytes` empty, a number below 1
  // becomes 0, and a large one is cut to one megabyte above the maximum. The cut comes before the
  // shift, so a huge number cannot overflow, yet it still lies above the limit. 64 becomes
  // 67108864 bytes.
  if (mb) bytes = *mb < 1 ? 0 : uint64_t(std::min(*mb, MaxHashMegabytes() + 1)) << 20;
  const TableSize size = SizeTable(bytes, kTTEntrySize, kTTMinExponent, uint64_t(MaxHashMegabytes() + 1) << 20);
  // Returns before the resize, so a refused size leaves the present table and its contents alone.
  if (size.error) return std::string(size.error) + kHashNotAltered;
  ResizeTranspositionTable(*size.exponent);
  return kTaken;
}

std::string ThreadsCurrent() { return Number(engine.threads); }
Refusal ThreadsApply(const std::string& v) {
  const std::optional<int> n = ReadThreadSetting(v.c_str());
  // Nothing has been changed at this point, so a refused count leaves the threads and the tables
  // as they were.
  if (!n) return ThreadCountError();
  SetSearchThreads(*n);
  RefitTablesToMemory();
  return kTaken;
}

std::string PonderCurrent() { return Truth(engine.pondering); }
Refusal PonderApply(const std::string& v) {
  // Only the exact word "true" switches this on; other text switches it off without an error.
  // ValueHasKind is the check that tells a proper truth value from other words. The other check
  // options are set in the same way.
  engine.pondering = v == "true";
  return kTaken;
}

std::string OwnBookCurrent() { return Truth(engine.book_on); }
Refusal OwnBookApply(const std::string& v) {
  engine.book_on = v == "true";
  return kTaken;
}

// No name and an empty name both read as "<empty>", which BookFileApply takes back as the request
// for no book.
std::string BookFileCurrent() { return book_file && !book_file->empty() ? *book_file : "<empty>"; }
Refusal BookFileApply(const std::string& v) {
  if (v.empty() || v == "<empty>") {
    // The book and its name go together, so that BookFileCurrent does not name a book that has
    // been released.
    ReleaseBook();
    book_file.reset();
    return kTaken;
  }
  // A file that cannot be loaded leaves the loaded book in place; the book
  // printed why.
  if (!LoadBook(v.c_str())) return std::string();
  // Recorded only after the load succeeded. After a failure the option goes on naming the book
  // that is still in use.
  book_file = v;
  return kTaken;
}

// The words are the choices listed for "Book Style" in kOptions and must stay in step with them. A
// style without a case of its own reads as "solid".
std::string BookStyleCurrent() {
  switch (engine.book_style) {
    case BOOK_FREQ: return "freq";
    case BOOK_RANDOM: return "random";
    case BOOK_FIRST: return "first";
    default: return "solid";
  }
}
Refusal BookStyleApply(const std::string& v) {
  if (!SetBookStyle(v)) return std::string(kBookStyleError);
  return kTaken;
}

// A button has no value to show, but its row in the table still needs a function here.
std::string NoCurrent() { return ""; }
Refusal ClearHashApply(const std::string&) {
  // Each of the three tables may be absent, so each is tested by itself.
  if (engine.tt) engine.tt->Clear();
  if (engine.pawn_hash) engine.pawn_hash->Clear();
  if (engine.eval_hash) engine.eval_hash->Clear();
  return kTaken;
}

// The draw value in centipawns below zero for the engine: positive avoids
// draws, as a stronger engine's rating difference does.
constexpr long kMinContempt = -100, kMaxContempt = 100;
// The option's value in the interface's own sign and unit. engine.contempt holds the same setting
// with the opposite sign and ten times as large, so the two must change together.
int contempt_centipawns = 0;
std::string ContemptCurrent() { return Number(contempt_centipawns); }
Refusal ContemptApply(const std::string& v) {
  const std::optional<long> n = ReadInRange(v, kMinContempt, kMaxContempt);
  if (!n) return RangeError("contempt", " of centipawns", kMinContempt, kMaxContempt, "Contempt");
  contempt_centipawns = int(*n);
  // 25 centipawns become -250, a draw worth a quarter of a pawn less than nothing to the engine.
  engine.contempt = -10 * contempt_centipawns;
  return kTaken;
}

// Needs both the wish to log and an open file, so a log that could not be opened reads as false
// although LogApply took the value.
std::string LogCurrent() { return Truth(logging && log_file); }
Refusal LogApply(const std::string& v) {
  if (v == "true") {
    logging = true;
    // Switching the log off does not close the file here, so switching it on again goes on with
    // the file already open.
    if (!log_file) OpenLogFile();
  } else {
    logging = false;
  }
  return kTaken;
}

// The two tablebase paths of the interface. The engine reads one directory
// list that may hold either kind of table, so a change of either option
// restarts the tables on both lists together. A list with something that is
// no directory is taken (no tables are used; the start-up's message says
// so): Xboard sends its default directories, present or not, at every start.
std::string dtm_path, syzygy_path;

// Shows an unset path as the word that TablebasePathApply accepts for clearing it.
std::string PathCurrent(const std::string& path) { return path.empty() ? "<empty>" : path; }
Refusal TablebasePathApply(std::string& path, const std::string& v) {
  // `path` refers to one of the two variables above, so it must be stored before the list is
  // joined; otherwise the tables would start again on the old directory.
  path = (v == "<empty>") ? "" : v;
  std::string both = dtm_path;
  // The colon is added only between two paths that are both set: "/a" and "/b" give "/a:/b", while
  // "/b" alone stays "/b".
  if (!both.empty() && !syzygy_path.empty()) both += ':';
  both += syzygy_path;
  SetTablebasePath(both.c_str());
  return kTaken;
}
std::string DtmPathCurrent() { return PathCurrent(dtm_path); }
Refusal DtmPathApply(const std::string& v) { return TablebasePathApply(dtm_path, v); }
std::string SyzygyPathCurrent() { return PathCurrent(syzygy_path); }
Refusal SyzygyPathApply(const std::string& v) { return TablebasePathApply(syzygy_path, v); }

// The cache size is kept in bytes and shown in whole megabytes, with 1 as the least, to match the
// lower limit in kOptions.
std::string CacheCurrent() { return Number(long(std::max<uint32_t>(1, engine.tb_cache_size >> 20))); }
Refusal CacheApply(const std::string& v) { return SetTablebaseCacheMegabytes(v); }

// These limits serve both the row in kOptions and the check in the setter, so the range an
// interface is told is the range that is enforced. The other pairs of limits below work the same
// way.
constexpr long kMinProbeDepth = 1, kMaxProbeDepth = 100;
std::string ProbeDepthCurrent() { return Number(engine.syzygy_probe_depth); }
Refusal ProbeDepthApply(const std::string& v) {
  const std::optional<long> n = ReadInRange(v, kMinProbeDepth, kMaxProbeDepth);
  if (!n) return RangeError("Syzygy probe depth", " of plies", kMinProbeDepth, kMaxProbeDepth, "Syzygy probe depth");
  engine.syzygy_probe_depth = int(*n);
  return kTaken;
}

constexpr long kMaxProbeLimit = 7;  // the largest Syzygy tables
std::string ProbeLimitCurrent() { return Number(engine.syzygy_probe_limit); }
Refusal ProbeLimitApply(const std::string& v) {
  // Zero is a valid limit here, unlike the probe depth, which starts at 1.
  const std::optional<long> n = ReadInRange(v, 0, kMaxProbeLimit);
  if (!n) return RangeError("Syzygy probe limit", " of men", 0, kMaxProbeLimit, "Syzygy probe limit");
  engine.syzygy_probe_limit = int(*n);
  return kTaken;
}

std::string FiftyMoveCurrent() { return Truth(engine.syzygy_50_move_rule); }
Refusal FiftyMoveApply(const std::string& v) {
  engine.syzygy_50_move_rule = v == "true";
  return kTaken;
}

std::string SwindleCurrent() { return Truth(engine.swindle); }
Refusal SwindleApply(const std::string& v) {
  engine.swindle = v == "true";
  return kTaken;
}

constexpr long kMinKingSafety = -200, kMaxKingSafety = 200;
// The engine keeps a factor, the option a percentage: 1.5 reads as 150. Rounding, rather than
// cutting off, gives back the number that was set even where the factor has no exact binary form.
std::string KingSafetyCurrent() { return Number(std::lround(engine.king_safety_scale * 100.0f)); }
Refusal KingSafetyApply(const std::string& v) { return SetKingSafety(v); }

constexpr long kMinResignCutoff = 3, kMaxResignCutoff = 50;
// The engine counts in thousandths of a pawn and the option in whole pawns: 5000 reads as 5, and a
// fraction of a pawn would be dropped.
std::string ResignCurrent() { return Number(engine.resign_threshold / 1000); }
Refusal ResignApply(const std::string& v) { return SetResignationCutoff(v); }

constexpr long kMinResignMoves = 1, kMaxResignMoves = 100;
std::string ResignMovesCurrent() { return Number(engine.resign_moves); }
Refusal ResignMovesApply(const std::string& v) {
  const std::optional<long> n = ReadInRange(v, kMinResignMoves, kMaxResignMoves);
  if (!n) return RangeError("resignation move count", "", kMinResignMoves, kMaxResignMoves, "Resignation move count");
  engine.resign_moves = int(*n);
  return kTaken;
}

constexpr long kMaxMoveOverhead = 5000;  // milliseconds
std::string OverheadCurrent() { return Number(long(engine.move_overhead_ms)); }
Refusal OverheadApply(const std::string& v) {
  const std::optional<long> n = ReadInRange(v, 0, kMaxMoveOverhead);
  if (!n) return RangeError("move overhead", " of milliseconds", 0, kMaxMoveOverhead, "Move overhead");
  // The range starts at 0, so the conversion to an unsigned number cannot wrap.
  engine.move_overhead_ms = uint32_t(*n);
  return kTaken;
}

std::string MultiPvCurrent() { return Number(engine.multi_pv); }
Refusal MultiPvApply(const std::string& v) {
  // Checked here so that the interface gets an error naming the range. MultiPvCommand instead
  // relies on the result of SetMultiPv.
  const std::optional<long> n = ReadInRange(v, 1, kMaxMultiPv);
  if (!n) return RangeError("number of lines", "", 1, kMaxMultiPv, "MultiPV");
  SetMultiPv(int(*n));
  return kTaken;
}

// The level as UCI and Xboard set it: on or off, and its Elo figure, which
// is kept while the level is off.
std::string LimitCurrent() { return Truth(engine.level_on); }
Refusal LimitApply(const std::string& v) {
  SetLevelOn(v == "true");
  return kTaken;
}
std::string LevelEloCurrent() { return Number(engine.level_elo); }
Refusal LevelEloApply(const std::string& v) {
  const std::optional<long> n = ReadInRange(v, kMinLevelElo, kMaxLevelElo);
  if (!n) return RangeError("playing level", " of Elo", kMinLevelElo, kMaxLevelElo, "Playing level");
  // Stores the figure and leaves the switching on to LimitApply, since an interface sends the two
  // as separate options. SetStrength does both at once.
  SetLevelElo(int(*n));
  return kTaken;
}

// Kept here rather than in the engine's settings; other code reads it through UciShowWdl.
bool uci_show_wdl = false;
std::string ShowWdlCurrent() { return Truth(uci_show_wdl); }
Refusal ShowWdlApply(const std::string& v) {
  uci_show_wdl = v == "true";
  return kTaken;
}

// Read by other code through UciAnalyseMode; setting it changes nothing else here.
bool uci_analyse_mode = false;

std::string Chess960Current() { return Truth(uci_chess960); }
Refusal Chess960Apply(const std::string& v) {
  uci_chess960 = v == "true";
  return kTaken;
}
std::string AnalyseModeCurrent() { return Truth(uci_analyse_mode); }
Refusal AnalyseModeApply(const std::string& v) {
  uci_analyse_mode = v == "true";
  return kTaken;
}

// Each row gives the name, type, lowest and highest value, choices of a combo, the interfaces that
// see it, and the functions that read and set it. Types without a range hold zeros. The playing
// level appears twice under different names with the same functions, one pair for each interface.
// The hash and thread maximums are asked for once, when the table is set up.
const Option kOptions[] = {
    {"Hash", OptionType::kSpin, 1, MaxHashMegabytes(), nullptr, kBothInterfaces, HashCurrent, HashApply},
    {"Threads", OptionType::kSpin, 1, MaxSearchThreads(), nullptr, kBothInterfaces, ThreadsCurrent, ThreadsApply},
    {"Ponder", OptionType::kCheck, 0, 0, nullptr, kBothInterfaces, PonderCurrent, PonderApply},
    {"OwnBook", OptionType::kCheck, 0, 0, nullptr, kBothInterfaces, OwnBookCurrent, OwnBookApply},
    {"Book File", OptionType::kFile, 0, 0, nullptr, kBothInterfaces, BookFileCurrent, BookFileApply},
    {"Book Style", OptionType::kCombo, 0, 0, "solid freq random first", kBothInterfaces, BookStyleCurrent,
     BookStyleApply},
    {"Clear Hash", OptionType::kButton, 0, 0, nullptr, kBothInterfaces, NoCurrent, ClearHashApply},
    {"Contempt", OptionType::kSpin, kMinContempt, kMaxContempt, nullptr, kBothInterfaces, ContemptCurrent,
     ContemptApply},
    {"Log", OptionType::kCheck, 0, 0, nullptr, kBothInterfaces, LogCurrent, LogApply},
    {"SyzygyPath", OptionType::kPath, 0, 0, nullptr, kBothInterfaces, SyzygyPathCurrent, SyzygyPathApply},
    {"GaviotaTbPath", OptionType::kPath, 0, 0, nullptr, kBothInterfaces, DtmPathCurrent, DtmPathApply},
    {"GaviotaTbCache", OptionType::kSpin, 1, kMaxTablebaseCacheMegabytes, nullptr, kBothInterfaces, CacheCurrent,
     CacheApply},
    {"SyzygyProbeDepth", OptionType::kSpin, kMinProbeDepth, kMaxProbeDepth, nullptr, kBothInterfaces,
     ProbeDepthCurrent, ProbeDepthApply},
    {"Syzygy50MoveRule", OptionType::kCheck, 0, 0, nullptr, kBothInterfaces, FiftyMoveCurrent, FiftyMoveApply},
    {"SyzygyProbeLimit", OptionType::kSpin, 0, kMaxProbeLimit, nullptr, kBothInterfaces, ProbeLimitCurrent,
     ProbeLimitApply},
    {"Swindle", OptionType::kCheck, 0, 0, nullptr, kBothInterfaces, SwindleCurrent, SwindleApply},
    {"King Safety", OptionType::kSpin, kMinKingSafety, kMaxKingSafety, nullptr, kBothInterfaces, KingSafetyCurrent,
     KingSafetyApply},
    {"Move Overhead", OptionType::kSpin, 0, kMaxMoveOverhead, nullptr, kBothInterfaces, OverheadCurrent,
     OverheadApply},
    // A UCI interface decides resignations itself.
    {"Resign Threshold", OptionType::kSpin, kMinResignCutoff, kMaxResignCutoff, nullptr, kXboardOption,
     ResignCurrent, ResignApply},
    {"Resign Moves", OptionType::kSpin, kMinResignMoves, kMaxResignMoves, nullptr, kXboardOption,
     ResignMovesCurrent, ResignMovesApply},
    {"MultiPV", OptionType::kSpin, 1, kMaxMultiPv, nullptr, kBothInterfaces, MultiPvCurrent, MultiPvApply},
    {"UCI_LimitStrength", OptionType::kCheck, 0, 0, nullptr, kUciOption, LimitCurrent, LimitApply},
    {"UCI_Elo", OptionType::kSpin, kMinLevelElo, kMaxLevelElo, nullptr, kUciOption, LevelEloCurrent, LevelEloApply},
    {"Limit Strength", OptionType::kCheck, 0, 0, nullptr, kXboardOption, LimitCurrent, LimitApply},
    {"Elo", OptionType::kSpin, kMinLevelElo, kMaxLevelElo, nullptr, kXboardOption, LevelEloCurrent, LevelEloApply},
    {"UCI_AnalyseMode", OptionType::kCheck, 0, 0, nullptr, kUciOption, AnalyseModeCurrent, AnalyseModeApply},
    {"UCI_ShowWDL", OptionType::kCheck, 0, 0, nullptr, kUciOption, ShowWdlCurrent, ShowWdlApply},
    {"UCI_Chess960", OptionType::kCheck, 0, 0, nullptr, kUciOption, Chess960Current, Chess960Apply},
};

}  // namespace

std::span<const Option> AllOptions() { return kOptions; }

// Ignores case, and treats an option of the other interface as unknown: "elo" finds "Elo" for
// Xboard but gives null for UCI, where the name is "UCI_Elo". The pointer leads into kOptions and
// stays valid while the program runs.
const Option* FindOption(const std::string& name, unsigned interface) {
  for (const Option& o : kOptions)
    if ((o.interfaces & interface) && strcasecmp(o.name, name.c_str()) == 0) return &o;
  return nullptr;
}

// Judges only the form of the value, not its range or meaning: "abc" passes for a spin option and
// is then refused by that option's setter.
bool ValueHasKind(const Option& o, const std::string& value, bool has_value) {
  switch (o.type) {
    case OptionType::kCheck:
      // The comparison is exact, so "True" or "1" is refused here instead of being read as false
      // by a setter.
      return value == "true" || value == "false";
    case OptionType::kButton:
      return !has_value;
    default:
      // A value that was given but is empty passes; BookFileApply, for one, takes it as no book.
      return has_value;
  }
}

int ContemptCentipawns() { return contempt_centipawns; }

void TakeStartupContempt() {
  static bool taken = false;
  // The reverse of the step in ContemptApply: an engine value of -250 becomes 25. The division
  // drops anything finer than a centipawn.
  if (!taken) contempt_centipawns = -engine.contempt / 10;
  // Later calls do nothing, so a contempt the engine takes on during play does not replace the
  // value the user set.
  taken = true;
}

bool UciAnalyseMode() { return uci_analyse_mode; }
bool UciShowWdl() { return uci_show_wdl; }

// Makes one line of a message laid out over several: "\nERROR- A.\n       B.\n" becomes "ERROR- A.
// B.". Each run of white space turns into one blank, and none is left at either end. The
// characters are cast to unsigned because isspace is undefined for negative values.
std::string OneLine(const std::string& text) {
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Happens when only white space was left at the end of the text; the outer loop then stops.
    if (i == start) continue;
    if (!line.empty()) line.push_back(' ');
    line.append(text, start, i - start);
  }
  return line;
}

std::optional<long> ReadInRange(const std::string& text, long min, long max) {
  const std::optional<long> n = ReadWholeNumber(text.c_str());
  // Both ends belong to the range. Text that is no number and a number outside the range give the
  // same result, so callers have one error for both.
  if (!n || *n < min || *n > max) return std::nullopt;
  return n;
}

std::string RangeError(const char* what, const char* unit, long min, long max, const char* setting) {
  // `unit` brings its own leading blank, so an empty one leaves no double space. For contempt the
  // text reads "The contempt must be a whole number of centipawns from -100 to 100.", followed by
  // "Contempt not altered." on the next line.
  return std::string("\nERROR- The ") + what + " must be a whole number" + unit + " from " + Number(min) + " to " +
         Number(max) + ".\n       " + setting + " not altered.\n";
}

Refusal SetKingSafety(const std::string& percent) {
  const std::optional<long> v = ReadInRange(percent, kMinKingSafety, kMaxKingSafety);
  if (!v) return RangeError("king-safety scale", "", kMinKingSafety, kMaxKingSafety, "King-safety scale");
  // 150 percent is stored as the factor 1.5. Negative percentages are in range and give a negative
  // factor.
  engine.king_safety_scale = float(*v) / 100.0f;
  return kTaken;
}

Refusal SetResignationCutoff(const std::string& pawns) {
  const std::optional<long> v = ReadInRange(pawns, kMinResignCutoff, kMaxResignCutoff);
  if (!v)
    return RangeError("resignation cutoff", " of pawns", kMinResignCutoff, kMaxResignCutoff, "Resignation threshold");
  // Whole pawns become thousandths, so 5 is stored as 5000; ResignCurrent divides by the same
  // 1000.
  engine.resign_threshold = int(*v) * 1000;
  return kTaken;
}

Refusal SetStrength(const std::string& value) {
  // Tested before the number, since "off" would otherwise fail as one. Upper and lower case count
  // alike, and the Elo figure is not touched.
  if (strcasecmp(value.c_str(), "off") == 0) {
    SetLevelOn(false);
    return kTaken;
  }
  const std::optional<long> n = ReadInRange(value, kMinLevelElo, kMaxLevelElo);
  if (!n)
    return "\nERROR- The playing level must be off or a whole number of Elo from " + Number(kMinLevelElo) + " to " +
           Number(kMaxLevelElo) + ".\n       Playing level not altered.\n";
  // The figure is set before the level is switched on, so the level does not start with an older
  // figure. A refused value has returned above, leaving both as they were.
  SetLevelElo(int(*n));
  SetLevelOn(true);
  return kTaken;
}

std::string StrengthText() {
  // The stored figure is left out while the level is off, because it then has no effect on play.
  return engine.level_on ? "Elo " + Number(engine.level_elo) : std::string("full strength");
}
