// Program start-up and shutdown: the environment, the configuration-file
// search, the command line with its usage text, the numbered log file, the
// banner, engine initialisation and the orderly end of the run.
#pragma once

#include <optional>
#include <string>

// The whole run: start-up, main loop, shutdown. Returns the exit status:
// 0 after -help, quit or a finished test run, 2 after a command-line error
// or a -test run that could not run (no position, no results file), 3 when
// a check at the console found faults (check_failed).
int RunProgram(int argc, char** argv);

// Reads TORVO_OPENING_BOOK, TORVO_TB_PATH and TORVO_LOG_PATH.
void ReadEnvironment();

// Path of the first readable configuration file (.torvorc, then torvo.rc, in
// ".", $TORVO_RC_PATH and $HOME), or nullopt.
std::optional<std::string> FindConfigFile();

// Applies the options. Returns the exit status when the program must stop
// now (-help, or an option used wrongly), else nullopt. Option words are
// lower-cased in place.
std::optional<int> ParseCommandLine(int argc, char** argv);

// The part of a program path after its last "/" or "\".
std::string ProgramBaseName(const char* path);

// The text of -help for the program name `name`.
std::string UsageText(const std::string& name);

// Opens the first free log file torvolog.000 ... torvolog.999 (in log_dir
// when that names a directory); an existing log is never overwritten.
void OpenLogFile();

// Builds the engine record for the program `name`.
void InitializeEngine(const char* name);

// The batch run of -test: the test of test_input into test_output at
// test_seconds a position; returns the exit status.
int RunTestSuiteFromCommandLine();

// Frees what start-up built, says goodbye and closes the log.
void Shutdown();
