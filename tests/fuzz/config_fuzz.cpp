// Fuzz target: a configuration file. Whatever it holds, the settings it
// leaves must be ones the engine can start with: table sizes below the 2 GB
// limit, scales and thresholds inside their ranges, known styles.
#include <string>

#include "base/settings.h"
#include "console/config.h"
#include "engine/engine.h"
#include "fuzz_support.h"

namespace {

// Runs each input through the configuration reader and judges the settings left in the global
// engine record and path options. Those globals outlive a call, so every run starts from fixed
// defaults, writes the bytes to a scratch file, reads it, checks the result and puts the defaults
// back.
constexpr uint64_t kMaxTableBytes = uint64_t(1) << 31;

void ResetSettings() {
  book_file.reset();
  tb_path.reset();
  log_dir.reset();
  logging = true;
  engine.tt_exponent = 20;
  engine.pawn_exponent = 18;
  engine.eval_exponent = 20;
  engine.tb_cache_size = 8388608;
  engine.king_safety_scale = 1.25f;
  engine.resign_threshold = 7000;
  engine.pov_display = 0;
  engine.book_style = 1;
}

// The bound of 40 comes before each shift because a huge exponent would wrap: 16 << 60 is 0 in 64
// bits and would pass. With 16-byte entries exponent 26 gives 1 GB and passes, while 27 gives
// exactly 2 GB and fails.
void CheckSettings(const std::string& path) {
  // Entry sizes of the main, pawn and evaluation tables.
  if (engine.tt_exponent > 40 || (uint64_t(16) << engine.tt_exponent) >= kMaxTableBytes)
    fuzz::Fail("main table size out of range", std::to_string(engine.tt_exponent));
  if (engine.pawn_exponent > 40 || (uint64_t(64) << engine.pawn_exponent) >= kMaxTableBytes)
    fuzz::Fail("pawn table size out of range", std::to_string(engine.pawn_exponent));
  if (engine.eval_exponent > 40 || (uint64_t(16) << engine.eval_exponent) >= kMaxTableBytes)
    fuzz::Fail("evaluation table size out of range", std::to_string(engine.eval_exponent));
  if (engine.tb_cache_size >= kMaxTableBytes) fuzz::Fail("tablebase cache out of range", path);
  // Written as a negated range so that a NaN, for which both comparisons are false, fails too.
  if (!(engine.king_safety_scale >= -2.0f && engine.king_safety_scale <= 2.0f))
    fuzz::Fail("king-safety scale out of range", std::to_string(engine.king_safety_scale));
  if (engine.resign_threshold < 3000 || engine.resign_threshold > 50000)
    fuzz::Fail("resignation threshold out of range", std::to_string(engine.resign_threshold));
  if (engine.pov_display < 0 || engine.pov_display > 3) fuzz::Fail("unknown point of view", path);
  if (engine.book_style < 1 || engine.book_style > 4) fuzz::Fail("unknown book style", path);
  // An unset path is fine; one that is set but empty is not.
  for (const auto* s : {&book_file, &tb_path, &log_dir})
    if (*s && s->value().empty()) fuzz::Fail("an empty path was taken", path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetSettings();
  const std::string path = fuzz::WriteScratchFile("torvo.rc", data, size);
  ReadConfigFile(path.c_str());
  CheckSettings(path);
  // The reset turns logging on again, so it is switched off after it, as StartEngine left it.
  ResetSettings();
  logging = false;
  return 0;
}
