// Process-wide start-up settings, gathered from the environment, the
// configuration file and the command line before the engine starts.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

extern std::optional<std::string> book_file;
extern std::optional<std::string> tb_path;
extern std::optional<std::string> log_dir;
extern bool logging;
extern bool xboard_mode;
extern bool uci_mode;  // the UCI protocol for the rest of the run
extern bool show_pv;
extern int ics_mode;  // 0 quiet, 1 kibitz, 2 whisper
extern bool ics_connected;  // set by the `ics` command (host not "-")
extern bool test_mode;
extern const char* test_input;
extern const char* test_output;
extern int test_seconds;
extern bool quit_requested;
// Set when a check run at the console found a fault (perft-epd counts that
// differ from the file's); the program then ends with status 3.
extern bool check_failed;
extern FILE* log_file;
// The version, from the git history at build time (the generated
// torvo_version.cpp): "0.1+N.gHASH" between tags, the tag's number on one.
extern const char* const version_text;
// Length of the start-up CPU-speed estimate in centiseconds (TORVO_SPEED_TEST).
extern int speed_test_centiseconds;
