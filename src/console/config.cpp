// Reading the configuration file. Each line is "key value", "key = value" or
// "key=value"; keys ignore case and accept "_" for "-"; "#" starts a comment.
// Unknown keys and malformed values are ignored line by line.
#include "config.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/search_threads.h"
#include "engine/textlines.h"
#include "numbers.h"
#include "output.h"
#include "settings.h"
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

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// "false" (any case, possibly followed by more) is false; anything else true.
bool ReadTruth(const std::string& value) { return !StartsWithNoCase(value, "false"); }

// A table size below 2^31 bytes, as the exponent of a table whose entries
// take entry_size bytes, raised to the table's minimum.
std::optional<uint8_t> ReadTableExponent(const std::string& value, uint32_t entry_size,
                                         int minimum) {
  std::optional<uint64_t> bytes = ReadSizeText(value.c_str());
  if (!bytes || *bytes >= kMaxTableBytes) return std::nullopt;
  std::optional<int> exponent = SizeToExponent(*bytes, entry_size);
  if (!exponent) return std::nullopt;
  return uint8_t(std::max(*exponent, minimum));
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
  while (ReadBoundedLine(in, line, kMaxConfigLine)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    std::string key = words[0];
    for (char& ch : key) {
      ch = char(std::tolower(static_cast<unsigned char>(ch)));
      if (ch == '_') ch = '-';
    }
    const bool has_value = words.size() > 1;
    const std::string value = has_value ? words[1] : std::string();

    if (key == "create-log") {
      if (!has_value) {
        PrintAlways("\nERROR- Configuration file \"create-log\" argument missing.");
        PrintAlways("\n       No log file will be created\n");
        logging = false;
        log.off = true;
      } else if (ReadTruth(value)) {
        log.on = true;
      } else {
        logging = false;
        log.off = true;
      }
    } else if (key == "log-path") {
      if (!has_value) {
        PrintAlways("\nERROR- Configuration file \"log-path\" argument missing.");
        PrintAlways("\n       The log will be saved in the current working dir.\n");
      } else {
        log_dir = value;
        log.path_missing = false;
      }
    } else if (key == "use-opening-book") {
      if (!has_value) {
        PrintAlways("\nERROR- Configuration file \"use-opening-book\" arg missing.");
        PrintAlways("\n       No opening book will be loaded.\n");
        book_file.reset();
        book.off = true;
      } else if (ReadTruth(value)) {
        book.on = true;
      } else {
        book_file.reset();
        book.off = true;
      }
    } else if (key == "opening-book") {
      if (!has_value) {
        PrintAlways("\nERROR- Configuration file \"opening-book\" arg missing.");
        PrintAlways("\n       No opening book will be loaded.\n");
        book_file.reset();
        book.off = true;
      } else {
        book_file = value;
        book.path_missing = false;
      }
    } else if (key == "opening-style") {
      if (!has_value) continue;
      if (StartsWithNoCase(value, "solid"))
        engine.book_style = 1;
      else if (StartsWithNoCase(value, "freq"))
        engine.book_style = 2;
      else if (StartsWithNoCase(value, "random"))
        engine.book_style = 3;
      else if (StartsWithNoCase(value, "first"))
        engine.book_style = 4;
    } else if (key == "hash") {
      if (!has_value) continue;
      if (auto e = ReadTableExponent(value, 16, 16)) engine.tt_exponent = *e;
    } else if (key == "threads") {
      if (!has_value) continue;
      // From 1 to the machine's cores; anything else is ignored.
      const std::optional<long> n = ReadThreadCount(value.c_str());
      if (n && *n >= 1 && *n <= MaxSearchThreads()) SetSearchThreads(int(*n));
    } else if (key == "pawn-hash") {
      if (!has_value) continue;
      if (auto e = ReadTableExponent(value, 64, 8)) engine.pawn_exponent = *e;
    } else if (key == "eval-hash") {
      if (!has_value) continue;
      if (auto e = ReadTableExponent(value, 16, 16)) engine.eval_exponent = *e;
    } else if (key == "use-tb") {
      if (!has_value) {
        PrintAlways("\nERROR- Configuration file \"use-tb\" argument missing.");
        PrintAlways("\n       Tablebases will NOT be used.\n");
        tb_path.reset();
        tb.off = true;
      } else if (ReadTruth(value)) {
        tb.on = true;
      } else {
        tb_path.reset();
        tb.off = true;
      }
    } else if (key == "tb-path") {
      if (!has_value) {
        PrintAlways("\nERROR- Configuration file \"tb-path\" argument missing.");
        PrintAlways("\n       Tablebases will NOT be used.\n");
        tb_path.reset();
        tb.off = true;
      } else {
        tb_path = value;
        tb.path_missing = false;
      }
    } else if (key == "tb-cache") {
      if (!has_value) continue;
      std::optional<uint64_t> bytes = ReadSizeText(value.c_str());
      if (bytes && *bytes < kMaxTableBytes) engine.tb_cache_size = uint32_t(*bytes);
    } else if (key == "king-safety-scalar") {
      if (!has_value) continue;
      if (std::optional<long> v = ReadWholeNumber(value.c_str()))
        engine.king_safety_scale = (*v >= -200 && *v <= 200) ? float(*v) / 100.0f : 1.25f;
    } else if (key == "resignation-cutoff") {
      if (!has_value) continue;
      std::optional<long> v = ReadWholeNumber(value.c_str());
      if (v && *v >= 3 && *v <= 50) engine.resign_threshold = int(*v) * 1000;
    } else if (key == "pov-display") {
      if (!has_value) continue;
      if (strcasecmp(value.c_str(), "black") == 0)
        engine.pov_display = 1;
      else if (strcasecmp(value.c_str(), "engine") == 0)
        engine.pov_display = 2;
      else if (strcasecmp(value.c_str(), "player") == 0)
        engine.pov_display = 3;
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
