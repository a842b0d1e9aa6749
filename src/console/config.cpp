// Reading the configuration file. Each line is "key value", "key = value" or
// "key=value"; keys ignore case and accept "_" for "-"; "#" starts a comment.
// Unknown keys are ignored; a value that cannot be read is refused with the
// line's number and the message of the command that sets the same thing,
// and the setting keeps its value.
#include "config.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/output.h"
#include "base/settings.h"
#include "base/textlines.h"
#include "book_commands.h"
#include "engine/book.h"
#include "engine/engine.h"
#include "engine/evalhash.h"
#include "engine/pawnhash.h"
#include "engine/search_threads.h"
#include "engine/tt.h"
#include "options.h"
#include "thread_commands.h"

namespace {

constexpr size_t kMaxConfigLine = 511;
constexpr uint64_t kMaxTableBytes = uint64_t(1) << 31;

// One switchable feature (log, book, tablebases) as the file left it.
struct Switch {
  bool on = false;
  bool off = false;
  bool path_missing = true;
};

std::vector<std::string> SplitWords(std::string line) {
  std::replace(line.begin(), line.end(), '=', ' ');
  std::vector<std::string> out;
  size_t i = 0;
  const char* separators = " \n\r\t";
  while (true) {
    i = line.find_first_not_of(separators, i);
    if (i == std::string::npos) break;
    size_t end = line.find_first_of(separators, i);
    out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
    if (end == std::string::npos) break;
    i = end;
  }
  return out;
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// "true" or "false" (any case, possibly followed by more); nothing for any
// other value.
std::optional<bool> ReadTruth(const std::string& value) {
  if (StartsWithNoCase(value, "true")) return true;
  if (StartsWithNoCase(value, "false")) return false;
  return std::nullopt;
}

// The table sizes the file sets, each read as its console command reads it.
struct TableKey {
  const char* key;
  uint32_t entry_size;
  int minimum;
  uint8_t* exponent;
  const char* not_altered;
};

const TableKey* FindTableKey(const std::string& key) {
  static const TableKey keys[] = {
      {"hash", kTTEntrySize, kTTMinExponent, &engine.tt_exponent, kHashNotAltered},
      {"pawn-hash", sizeof(PawnHashEntry), kPawnHashMinExponent, &engine.pawn_exponent, kPawnHashNotAltered},
      {"eval-hash", sizeof(EvalHashEntry), kEvalHashMinExponent, &engine.eval_exponent,
       "\n       Evaluation hash table size not altered."},
  };
  for (const TableKey& k : keys)
    if (key == k.key) return &k;
  return nullptr;
}

// A key that switches a feature on (true) or off (false; switch_off then
// clears its setting). Without a value the feature is switched off after
// `missing_message`.
std::string ApplySwitch(const std::string& key, const std::string& value, bool has_value,
                        const char* missing_message, const char* what, Switch& feature, void (*switch_off)()) {
  if (!has_value) PrintAlways("%s", missing_message);
  const std::optional<bool> on = has_value ? ReadTruth(value) : std::optional<bool>(false);
  if (!on) return "\nERROR- The value of \"" + key + "\" must be true or false.\n       " + what + " not altered.\n";
  if (*on) {
    feature.on = true;
  } else {
    switch_off();
    feature.off = true;
  }
  return std::string();
}

// A key that names the feature's file or directory. Without a value, after
// `missing_message`, the feature is switched off when `off_when_missing`.
void ApplyPath(const std::string& value, bool has_value, const char* missing_message,
               std::optional<std::string>& setting, Switch& feature, bool off_when_missing) {
  if (has_value) {
    setting = value;
    feature.path_missing = false;
    return;
  }
  PrintAlways("%s", missing_message);
  if (off_when_missing) {
    setting.reset();
    feature.off = true;
  }
}

// Reads one line's key and value into the settings. An empty result means
// the line was taken (or ignored as unknown); otherwise it is the message of
// the command that sets the same thing (or the setting's own), and the
// setting stays as it was.
std::string ApplyLine(const std::string& key, const std::string& value, bool has_value, Switch& log,
                      Switch& book, Switch& tb) {
  const std::string missing = "\nERROR- Configuration file \"" + key + "\" argument missing.";

  if (key == "create-log") {
    return ApplySwitch(key, value, has_value,
                       "\nERROR- Configuration file \"create-log\" argument missing."
                       "\n       No log file will be created\n",
                       "Logging", log, [] { logging = false; });
  } else if (key == "log-path") {
    ApplyPath(value, has_value,
              "\nERROR- Configuration file \"log-path\" argument missing."
              "\n       The log will be saved in the current working dir.\n",
              log_dir, log, false);
  } else if (key == "use-opening-book") {
    return ApplySwitch(key, value, has_value,
                       "\nERROR- Configuration file \"use-opening-book\" arg missing."
                       "\n       No opening book will be loaded.\n",
                       "Book use", book, [] { book_file.reset(); });
  } else if (key == "opening-book") {
    ApplyPath(value, has_value,
              "\nERROR- Configuration file \"opening-book\" arg missing."
              "\n       No opening book will be loaded.\n",
              book_file, book, true);
  } else if (key == "opening-style") {
    if (!has_value) return missing + kBookStyleError;
    if (StartsWithNoCase(value, "solid"))
      engine.book_style = BOOK_SOLID;
    else if (StartsWithNoCase(value, "freq"))
      engine.book_style = BOOK_FREQ;
    else if (StartsWithNoCase(value, "random"))
      engine.book_style = BOOK_RANDOM;
    else if (StartsWithNoCase(value, "first"))
      engine.book_style = BOOK_FIRST;
    else
      return kBookStyleError;
  } else if (const TableKey* table = FindTableKey(key)) {
    if (!has_value) return missing + table->not_altered;
    const TableSize size = ReadTableSize(value.c_str(), table->entry_size, table->minimum, kMaxTableBytes);
    if (size.error) return std::string(size.error) + table->not_altered;
    *table->exponent = uint8_t(*size.exponent);
  } else if (key == "threads") {
    const std::optional<int> n = has_value ? ReadThreadSetting(value.c_str()) : std::nullopt;
    if (!n) return (has_value ? std::string() : missing) + ThreadCountError();
    SetSearchThreads(*n);
  } else if (key == "use-tb") {
    return ApplySwitch(key, value, has_value,
                       "\nERROR- Configuration file \"use-tb\" argument missing."
                       "\n       Tablebases will NOT be used.\n",
                       "Tablebase use", tb, [] { tb_path.reset(); });
  } else if (key == "tb-path") {
    ApplyPath(value, has_value,
              "\nERROR- Configuration file \"tb-path\" argument missing."
              "\n       Tablebases will NOT be used.\n",
              tb_path, tb, true);
  } else if (key == "tb-cache") {
    constexpr char kCacheNotAltered[] = "\n       Tablebase cache size not altered.";
    if (!has_value) return missing + kCacheNotAltered;
    const TableSize size = ReadTableSize(value.c_str(), 1, 0, kMaxTableBytes);
    if (size.error) return std::string(size.error) + kCacheNotAltered;
    engine.tb_cache_size = uint32_t(size.bytes);
  } else if (key == "strength") {
    if (const Refusal refused = SetStrength(value)) return (has_value ? std::string() : missing) + *refused;
  } else if (key == "king-safety-scalar") {
    if (const Refusal refused = SetKingSafety(value)) return (has_value ? std::string() : missing) + *refused;
  } else if (key == "resignation-cutoff") {
    if (const Refusal refused = SetResignationCutoff(value)) return (has_value ? std::string() : missing) + *refused;
  } else if (key == "pov-display") {
    if (strcasecmp(value.c_str(), "black") == 0)
      engine.pov_display = 1;
    else if (strcasecmp(value.c_str(), "engine") == 0)
      engine.pov_display = 2;
    else if (strcasecmp(value.c_str(), "player") == 0)
      engine.pov_display = 3;
    else
      return (has_value ? std::string() : missing) +
             "\nERROR- The point of view must be black, engine or player."
             "\n       Score display not altered.\n";
  }
  return std::string();
}

}  // namespace

void ReadConfigFile(const char* path) {
  std::ifstream in(path);
  if (!in) {
    Print("\nUnable to open configuration file: %s", path);
    return;
  }
  Switch log, book, tb;
  std::string line;
  for (int number = 1; ReadBoundedLine(in, line, kMaxConfigLine); ++number) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    std::string key = words[0];
    for (char& ch : key) {
      ch = char(std::tolower(static_cast<unsigned char>(ch)));
      if (ch == '_') ch = '-';
    }
    const bool has_value = words.size() > 1;
    const std::string message = ApplyLine(key, has_value ? words[1] : std::string(), has_value, log, book, tb);
    if (!message.empty()) {
      // Where the refused line is, then why.
      PrintAlways("\nConfiguration file line %d: %s", number, Trimmed(line).c_str());
      PrintAlways("%s", message.c_str());
    }
  }

  // A feature switched off anywhere in the file stays off.
  if (log.off) log_dir.reset();
  if (book.off) book_file.reset();
  if (tb.off) tb_path.reset();

  if (log.on && log.path_missing) {
    PrintAlways("\nERROR- Configuration file problem.  The \"create-log\"");
    PrintAlways("\n       variable was set to true, but no log path was supplied.");
    PrintAlways("\n       The log file will be saved to the local directory.\n");
  }
  if (book.on && book.path_missing) {
    PrintAlways("\nERROR- Configuration file problem.  The \"use-opening-book\"");
    PrintAlways("\n       variable was set to true, but no book path was supplied.");
    PrintAlways("\n       No opening book will be loaded.\n");
  }
  if (tb.on && tb.path_missing) {
    PrintAlways("\nERROR- Configuration file problem.  The \"use-tb\" variable");
    PrintAlways("\n       was set to true, but no EGTB path was supplied.");
    PrintAlways("\n       Endgame tablebases will NOT be loaded.\n");
  }
}
