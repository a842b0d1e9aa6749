// The tablebase commands: egtb-cache reads a size in bytes, kilobytes or
// megabytes and sets the cache up again; swindle switches swindle mode.
#include "tablebase_commands.h"

#include <cstring>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "base/output.h"
#include "commands.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/tablebase.h"

namespace {

// Sizes from 2^31 bytes on do not fit the cache size.
constexpr long kMaxCacheBytes = 0x7FFFFFFFL;
// The shift gives 0x7FFFFFFF >> 20 = 2047, so the megabyte limit in the header and the byte limit
// here cannot drift apart without stopping the build.
static_assert(kMaxTablebaseCacheMegabytes == kMaxCacheBytes >> 20);
constexpr char kInvalidMegabytes[] = "\nERROR- The number of megabytes entered was invalid.\n";

// The length test comes first because s.size() - n is unsigned and would wrap for a text shorter
// than the suffix. Case counts, so the caller lists each spelling it takes.
bool EndsWith(const std::string& s, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

int EgtbCacheCommand(int argc, char** argv) {
  if (argc != 2) {
    Print("\n<< ERROR >>-");
    Print("\n\nThis syntax for this command is ");
    Print("egtb-cache [ 524288 | 1024kb | 1M ]\n");
    Print("\nThe example command sets the EGTB cache size to");
    Print("524288 bytes,");
    Print("\n1024 kilobytes or 1 megabyte (1048576 bytes)\n");
    return ST_IDLE;
  }
  // A failed allocation leaves the tables found but disabled; a smaller
  // size may still succeed.
  if (engine.tb_max_men == 0) {
    Print("\nUnable to comply because no endgame tablebases were found.");
    return ST_IDLE;
  }
  std::string text = argv[1];
  long unit = 1;
  const char* invalid = "\nERROR- The number of bytes entered was invalid.\n";
  // The unit is cut off before the number is read: "1024kb" becomes "1024" with unit 1024. A text
  // with none of these endings is read as bytes.
  if (EndsWith(text, "M") || EndsWith(text, "m")) {
    unit = 1048576;
    text.pop_back();
    invalid = kInvalidMegabytes;
  } else if (EndsWith(text, "kb") || EndsWith(text, "kB") || EndsWith(text, "Kb") || EndsWith(text, "KB")) {
    unit = 1024;
    text.resize(text.size() - 2);
    invalid = "\nERROR- The number of kilobytes entered was invalid.\n";
  }
  const std::optional<long> number = ReadWholeNumber(text.c_str());
  // Dividing the limit, rather than multiplying first, keeps a large number from overflowing the
  // product: with M the most is 2147483647 / 1048576 = 2047, with kb 2097151.
  if (!number || *number > kMaxCacheBytes / unit) {
    Print("%s", invalid);
    return ST_IDLE;
  }
  const long bytes = *number * unit;
  // Zero or less passes the check above but keeps the old size; the set-up below still runs.
  if (bytes > 0) engine.tb_cache_size = uint32_t(bytes);
  SetupTBCache();
  Print("\n");
  return ST_IDLE;
}

std::optional<std::string> SetTablebaseCacheMegabytes(const std::string& megabytes) {
  const std::optional<long> n = ReadWholeNumber(megabytes.c_str());
  if (!n || *n < 1 || *n > kMaxTablebaseCacheMegabytes) return std::string(kInvalidMegabytes);
  // The range check keeps the shift within 32 bits: 2047 << 20 is 2146435072.
  engine.tb_cache_size = uint32_t(*n) << 20;
  if (engine.tb_max_men > 0) SetupTBCache();
  return std::nullopt;
}

// Only an exact lower-case "on" or "off" changes the mode; anything else prints the help and
// leaves it alone.
int SwindleCommand(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "on") == 0) {
    engine.swindle = true;
  } else if (argc == 2 && std::strcmp(argv[1], "off") == 0) {
    engine.swindle = false;
  } else {
    Print("\n<< ERROR >> - This syntax for this command is:");
    Print("\nswindle [on|off]\n");
    Print("\nThis command is only useful if the endgame tablebases are");
    Print("\nloaded.  If the engine detects an EGTB draw at the root");
    Print("\nthen in swindle mode it will select the draw move that");
    Print("\nprolongs the game the longest in the hopes that the");
    Print("\nopponent will make a mistake and convert the draw into a");
    Print("\nloss.");
    Print("\n ");
  }
  return ST_IDLE;
}
