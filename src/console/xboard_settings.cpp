// The Xboard protocol's settings: the memory, egt and option features with
// the memory, egtpath and option commands. Each option is set through the
// option table's setter, so it takes effect at once and a refused value
// gets the console's message.
#include "xboard_settings.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "base/output.h"
#include "base/settings.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/evalhash.h"
#include "engine/pawnhash.h"
#include "engine/tt.h"
#include "options.h"

namespace {

// The memory `memory` gave the tables, in bytes (none until it is given).
std::optional<uint64_t> memory_budget;

// A refusal: to the interface as one tellusererror line, at the console as
// the console prints it.
void Refuse(const std::string& message) {
  if (xboard_mode)
    XboardPrint("tellusererror %s", OneLine(message).c_str());
  else
    Print("%s", message.c_str());
}

// Sets an option; the refusal's message, or what the setter printed when it
// has none, goes to the user.
void SetOption(const Option& o, const std::string& value, bool has_value) {
  if (!ValueHasKind(o, value, has_value)) {
    Refuse(std::string("\nERROR- ") +
           (o.type == OptionType::kCheck    ? "The value of \"" + std::string(o.name) + "\" must be 0 or 1."
            : o.type == OptionType::kButton ? "The button \"" + std::string(o.name) + "\" takes no value."
                                            : "The option \"" + std::string(o.name) + "\" needs a value.") +
           "\n");
    return;
  }
  Refusal refused;
  std::string printed;
  {
    const PrintCapture capture;
    refused = o.apply(value);
    printed = capture.Text();
  }
  if (refused) return Refuse(refused->empty() ? printed : *refused);
  LogOnly("\nXboard option %s set%s%s\n", o.name, has_value ? " to " : "", value.c_str());
}

// The option's feature text: NAME -KIND [VALUE [MIN MAX]], the combo's
// choices separated by " /// " with the one in force marked by "*".
std::string FeatureText(const Option& o) {
  std::string current = o.current();
  if (current == "<empty>") current.clear();
  std::string text = o.name;
  switch (o.type) {
    case OptionType::kSpin:
      return text + " -spin " + current + " " + std::to_string(o.min) + " " + std::to_string(o.max);
    case OptionType::kCheck:
      return text + " -check " + (current == "true" ? "1" : "0");
    case OptionType::kString:
      return text + " -string " + current;
    case OptionType::kFile:
      return text + " -file " + current;
    case OptionType::kPath:
      return text + " -path " + current;
    case OptionType::kCombo: {
      text += " -combo";
      const std::string vars = o.vars;
      size_t i = 0;
      bool first = true;
      while (i < vars.size()) {
        const size_t end = std::min(vars.find(' ', i), vars.size());
        const std::string choice = vars.substr(i, end - i);
        text += std::string(first ? " " : " /// ") + (choice == current ? "*" : "") + choice;
        first = false;
        i = end + 1;
      }
      return text;
    }
    case OptionType::kButton:
      return text + " -button";
  }
  return text;
}

int LargestExponent(uint64_t bytes, uint32_t entry_size, int minimum) {
  const std::optional<int> e = SizeToExponent(bytes, entry_size);
  return std::max(e.value_or(0), minimum);
}

// Builds the tables of the split; the reason when one could not be built
// (the tables built before it keep their new sizes).
std::optional<std::string> FitTables(uint64_t bytes) {
  const MemorySplit split = SplitMemory(bytes, engine.threads);
  ResizeTranspositionTable(split.main_exponent);
  if (!engine.pawn_hash->Resize(split.pawn_exponent))
    return std::string("\nERROR- Unable to allocate the requested memory.") + kPawnHashNotAltered;
  engine.pawn_exponent = uint8_t(split.pawn_exponent);
  if (!engine.eval_hash->Resize(split.eval_exponent))
    return std::string("\nERROR- Unable to allocate the requested memory.") +
           "\n       Evaluation hash table size not altered.";
  engine.eval_exponent = uint8_t(split.eval_exponent);
  return std::nullopt;
}

// The size report of the tables, as at start-up.
void PrintTableSizes() {
  PrintMainHashSize();
  PrintPawnHashSize();
  PrintEvalHashSize();
  Print("\n");
}

}  // namespace

void SendSettingFeatures() {
  XboardPrint("feature memory=1 egt=\"gaviota,syzygy\"");
  for (const Option& o : AllOptions())
    if (o.interfaces & kXboardOption) XboardPrint("feature option=\"%s\"", FeatureText(o).c_str());
}

MemorySplit SplitMemory(uint64_t bytes, int threads) {
  const uint64_t tables = 1 + 2 * uint64_t(std::max(threads, 1));
  const uint64_t share = bytes / tables;
  MemorySplit s;
  s.pawn_exponent = LargestExponent(share, sizeof(PawnHashEntry), kPawnHashMinExponent);
  s.eval_exponent = LargestExponent(share, sizeof(EvalHashEntry), kEvalHashMinExponent);
  const uint64_t others = uint64_t(std::max(threads, 1)) * ((uint64_t(1) << s.pawn_exponent) * sizeof(PawnHashEntry) +
                                                            (uint64_t(1) << s.eval_exponent) * sizeof(EvalHashEntry));
  s.main_exponent = LargestExponent(bytes > others ? bytes - others : 0, kTTEntrySize, kTTMinExponent);
  return s;
}

void RefitTablesToMemory() {
  if (!memory_budget) return;
  if (const std::optional<std::string> failed = FitTables(*memory_budget)) Refuse(*failed);
  PrintTableSizes();
}

int MemoryCommand(int argc, char** argv) {
  const long most = MaxHashMegabytes();
  const std::optional<long> mb = argc == 2 ? ReadInRange(argv[1], 1, most) : std::nullopt;
  if (!mb) {
    Refuse(RangeError("memory", " of megabytes", 1, most, "Hash table sizes"));
    return ST_READY;
  }
  memory_budget = uint64_t(*mb) << 20;
  RefitTablesToMemory();
  return ST_READY;
}

int EgtpathCommand(int argc, char** argv) {
  const std::string kind = argc >= 2 ? argv[1] : "";
  const Option* o = kind == "gaviota" ? FindOption("GaviotaTbPath", kXboardOption)
                    : kind == "syzygy" ? FindOption("SyzygyPath", kXboardOption)
                                       : nullptr;
  if (!o || argc < 3) {
    Refuse("\nERROR- The syntax for this command is: egtpath <gaviota|syzygy> <directory>\n");
    return ST_READY;
  }
  // A directory name may hold blanks.
  std::string directory = argv[2];
  for (int i = 3; i < argc; ++i) directory.append(" ").append(argv[i]);
  SetOption(*o, directory, true);
  return ST_READY;
}

int OptionCommand(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text.append(argv[i]);
  }
  const size_t equals = text.find('=');
  const std::string name = text.substr(0, equals);
  const Option* o = FindOption(name, kXboardOption);
  if (!o) {
    if (xboard_mode)
      XboardPrint("Error (unknown option): %s", name.c_str());
    else
      Print("\nERROR- Unknown option: %s\n", name.c_str());
    return ST_READY;
  }
  const bool has_value = equals != std::string::npos;
  std::string value = has_value ? text.substr(equals + 1) : "";
  // Xboard's checks are 1 and 0.
  if (o->type == OptionType::kCheck && (value == "1" || value == "0")) value = value == "1" ? "true" : "false";
  SetOption(*o, value, has_value);
  return ST_READY;
}
