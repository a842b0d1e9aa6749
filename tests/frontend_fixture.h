// Shared by the in-process front-end tests: puts the settings, the engine's
// time and mode fields, the driver globals and the input queue back to their
// start-up values, and can put a pipe in place of standard input.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "base/settings.h"
#include "console/commands.h"
#include "console/driver.h"
#include "console/input.h"
#include "engine/engine.h"
#include "engine/timecontrol.h"

inline void ResetFrontEnd() {
  book_file.reset();
  tb_path.reset();
  log_dir.reset();
  logging = true;
  xboard_mode = false;
  show_pv = true;
  ics_mode = 0;
  test_mode = false;
  test_input = test_output = nullptr;
  test_seconds = 0;
  quit_requested = false;
  check_failed = false;

  engine.tt_exponent = 20;
  engine.pawn_exponent = 18;
  engine.eval_exponent = 20;
  engine.current_pos = 0;
  engine.search_type = SEARCH_FIXED_TIME;
  engine.fixed_time = 3000;
  engine.max_depth = 6;
  engine.moves_per_control = 40;
  engine.base_time = 0;
  engine.increment = 0;
  engine.clock[WHITE] = engine.clock[BLACK] = 0;
  ResetPeriodCount();
  engine.engine_clock = BLACK;
  engine.opponent_clock = WHITE;
  engine.time_per_move = 0;
  engine.resign_threshold = 7000;
  engine.tb_cache_size = 8388608;
  engine.king_safety_scale = 1.25f;
  engine.pov_display = 0;
  engine.book_style = 1;
  engine.analysis_mode = engine.pondering = engine.searching = false;
  engine.infinite = engine.timed_out = engine.ponder_hit = false;
  engine.level_on = false;
  engine.level_elo = kDefaultLevelElo;

  state = ST_IDLE;
  force_mode = false;
  deferred_handler = nullptr;
  clock_mark = search_start = base_time_per_move = 0;
  ResetInput();
}

// Replaces descriptor 0 by the read end of a pipe for the fixture's life.
class StdinPipe {
 public:
  StdinPipe() {
    saved_ = dup(0);
    int fds[2];
    if (pipe(fds) == 0) {
      dup2(fds[0], 0);
      close(fds[0]);
      write_fd_ = fds[1];
    }
  }
  ~StdinPipe() {
    if (write_fd_ >= 0) close(write_fd_);
    dup2(saved_, 0);
    close(saved_);
  }
  bool Write(const std::string& text) {
    return write(write_fd_, text.data(), text.size()) == ssize_t(text.size());
  }
  void Close() {
    if (write_fd_ >= 0) close(write_fd_);
    write_fd_ = -1;
  }

 private:
  int saved_ = -1;
  int write_fd_ = -1;
};

// Replaces descriptor 0 by a terminal (the slave of a pseudo-terminal) for
// the object's life; Write types on it. The terminal delivers whole lines.
class StdinTerminal {
 public:
  StdinTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0) return;
    saved_ = dup(0);
    dup2(slave_, 0);
  }
  ~StdinTerminal() {
    if (saved_ >= 0) {
      dup2(saved_, 0);
      close(saved_);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  bool Ready() const { return saved_ >= 0; }
  bool Write(const std::string& text) {
    return write(master_, text.data(), text.size()) == ssize_t(text.size());
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  int saved_ = -1;
};
