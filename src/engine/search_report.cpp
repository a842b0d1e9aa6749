// The progress record, the clock check every front end's poll begins with,
// the report that keeps to the clock alone, and the poll interval.
#include "search_report.h"

#include <algorithm>

#include "../base/clock.h"
#include "engine.h"
#include "timecontrol.h"

SearchProgress search_progress;

bool StopWhenTimeIsUp() {
  if (engine.infinite || engine.search_type == SEARCH_FIXED_DEPTH) return false;
  if (NowCentiseconds() - search_start < engine.time_per_move) return false;
  engine.searching = false;
  engine.timed_out = true;
  return true;
}

bool ClockReport::MustStop(const SearchProgress&) { return !engine.searching || StopWhenTimeIsUp(); }

void SetPollInterval(int64_t nodes, uint32_t centiseconds) {
  // The next search polls about every hundredth of a second: a coarser
  // interval lets a timed search run past its budget and lose on time.
  if (centiseconds == 0) return;
  const int64_t interval = nodes * 100 / centiseconds / kPollsPerSecond;
  engine.poll_interval = uint32_t(std::clamp<int64_t>(interval, 1, 1 << 30));
}
