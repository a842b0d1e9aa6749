// Start-up in its fixed order: settings from the environment, then the
// configuration file, then the command line; the log file; the banner; the
// engine; an optional batch test run; the main loop; shutdown.
#include "startup.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "config.h"
#include "driver.h"
#include "engine/attacks.h"
#include "engine/book.h"
#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/evalhash.h"
#include "engine/pawnhash.h"
#include "engine/position.h"
#include "engine/recognizers.h"
#include "engine/rephash.h"
#include "engine/setup.h"
#include "engine/tablebase.h"
#include "engine/tt.h"
#include "epd_runner.h"
#include "input.h"
#include "install_paths.h"
#include "numbers.h"
#include "output.h"
#include "settings.h"
#include "standalone.h"
#include "uci.h"

namespace {

// Carries the program from its arguments to its exit status. The sources of settings write to the
// same globals one after another, so a later one replaces what an earlier one left, and the log,
// the book and the engine's tables are made only when these values are final. Steps that can end
// the run early return an optional exit status, where nullopt means carry on. A batch test runs
// after the engine is built and sets quit_requested before the main loop is entered. Shutdown then
// releases the tables and closes the log last.
constexpr int kCommandLineError = 2;
constexpr int kCheckFailed = 3;
// Log names end in .000 to .999, so the number never needs a fourth digit.
constexpr int kLogFileLimit = 1000;

// A path that cannot be examined, for instance because it does not exist, counts as no directory.
// A symbolic link is followed to its target.
bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Directories are ruled out first, since on Linux opening one for reading with fopen can succeed.
bool CanOpenForReading(const std::string& path) {
  if (IsDirectory(path.c_str())) return false;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Could the file be written (created or replaced) without touching it now?
bool CanWriteFile(const std::string& path) {
  if (IsDirectory(path.c_str())) return false;
  // An existing file needs write permission of its own; for a new one, the directory must allow
  // writing and searching.
  if (access(path.c_str(), F_OK) == 0) return access(path.c_str(), W_OK) == 0;
  const size_t slash = path.find_last_of('/');
  // The directory is "." for "out.res", "/" for "/out.res" and "runs" for "runs/out.res". Without
  // the middle case, a file in the root would give an empty directory name.
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return IsDirectory(dir.c_str()) && access(dir.c_str(), W_OK | X_OK) == 0;
}

void LowerInPlace(char* text) {
  for (char* p = text; *p; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
}

bool StartsWith(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Does the command line choose UCI mode (-uci, not overruled by a later
// -xboard)? Asked before anything is printed, as the parser itself runs after
// the configuration file. Option words are recognised by their beginning and
// in any case, as the parser does.
bool CommandLineChoosesUci(int argc, char** argv) {
  bool uci = false;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i] || argv[i][0] != '-') continue;
    if (strncasecmp(argv[i] + 1, "uci", 3) == 0) uci = true;
    if (strncasecmp(argv[i] + 1, "xboard", 6) == 0) uci = false;
  }
  return uci;
}

// -test <input> <output> <seconds>, with `at` on the option word. Returns
// the exit status on failure.
std::optional<int> ReadTestOption(int argc, char** argv, int at) {
  // The last value stands at at + 3, so with the option at 1 there must be at least 5 words.
  if (at + 3 >= argc) {
    PrintAlways("\nUSAGE: %s -test <input>.epd ", argv[0]);
    PrintAlways("<output>.res <time/position in seconds>");
    return kCommandLineError;
  }
  test_input = argv[at + 1];
  // The file is opened only to prove that it can be read. FindTestInput may give another path than
  // the word typed, but test_input keeps the typed word, and that is what the batch run receives.
  const std::optional<std::string> input = FindTestInput(test_input);
  FILE* in = input ? std::fopen(input->c_str(), "r") : nullptr;
  if (!in) {
    PrintAlways("\nERROR: unable to open the input");
    PrintAlways(" test file");
    PrintAlways("\n\n   %s", test_input);
    return kCommandLineError;
  }
  std::fclose(in);
  // The results file is only checked here: the run makes it once the input
  // has yielded a position, so an older one stays when nothing can be run.
  test_output = argv[at + 2];
  // The check is made on the results name derived from the typed word, not on the word itself.
  if (!CanWriteFile(DeriveTestFileNames(test_output, false).results)) {
    PrintAlways("\nERROR: unable to open the output test file");
    PrintAlways("\n\n   %s", test_output);
    return kCommandLineError;
  }
  // Negative seconds would become an unlimited time per position.
  std::optional<long> seconds = ReadWholeNumber(argv[at + 3]);
  // RunTestSuiteFromCommandLine multiplies the seconds by 100, and the upper limit of 21474836
  // keeps that product within an int. Zero is accepted.
  if (!seconds || *seconds < 0 || *seconds > long(INT_MAX / 100)) {
    PrintAlways("\nERROR: The format entered for the");
    PrintAlways("number of seconds was incorrect.");
    return kCommandLineError;
  }
  test_seconds = int(*seconds);
  // Set last, so an option that failed above never starts a test run.
  test_mode = true;
  return std::nullopt;
}

}  // namespace

void ReadEnvironment() {
  // An unset variable leaves the value already there, so the default book survives unless another
  // is named.
  if (const char* v = std::getenv("TORVO_OPENING_BOOK")) book_file = v;
  if (const char* v = std::getenv("TORVO_TB_PATH")) tb_path = v;
  if (const char* v = std::getenv("TORVO_LOG_PATH")) log_dir = v;
  // A shorter speed estimate for quick runs (tests); malformed values are ignored.
  if (std::optional<long> cs = ReadWholeNumber(std::getenv("TORVO_SPEED_TEST")))
    if (*cs >= 1 && *cs <= 300) speed_test_centiseconds = int(*cs);
}

// The current directory comes before TORVO_RC_PATH and HOME, and in each the dotted name is tried
// first. The first readable file wins alone; files further down the order are not merged in.
std::optional<std::string> FindConfigFile() {
  const char* directories[] = {".", std::getenv("TORVO_RC_PATH"), std::getenv("HOME")};
  for (const char* dir : directories) {
    if (!dir) continue;
    for (const char* name : {".torvorc", "torvo.rc"}) {
      std::string path = std::string(dir) + "/" + name;
      if (CanOpenForReading(path)) return path;
    }
  }
  return std::nullopt;
}

// Both kinds of slash separate, so "/usr/bin/torvo" gives "torvo". A path ending in a separator
// gives an empty name, as does a null one.
std::string ProgramBaseName(const char* path) {
  if (!path) return std::string();
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// Goes through the words once, from left to right. An option with values moves i past them so that
// they are not taken for options. The options -xbook, -xegtb and -xlog only set flags here, which
// are applied after the loop. The result is the status to end with, 0 after the help text, or
// nullopt to go on.
std::optional<int> ParseCommandLine(int argc, char** argv) {
  bool no_book = false, no_tablebases = false, no_log = false, log_asked = false;
  for (int i = 0; i < argc; ++i) {
    char* arg = argv[i];
    if (!arg || arg[0] != '-') continue;
    // This changes argv itself. Only the option word is lowered here, so book names and tablebase
    // paths keep their case.
    LowerInPlace(arg + 1);
    const char* option = arg + 1;
    // Fixed before i moves, so it still speaks of the word after the option when a branch below
    // has already stepped onto that word.
    const bool has_next = i + 1 < argc;
    switch (option[0]) {
      case 'b':
        // After -xbook the option is dropped without looking at its value, so a missing name is no
        // error then. A name without a leading dash is skipped by the loop as an ordinary word.
        if (!StartsWith(option, "book") || no_book) break;
        if (!has_next) {
          PrintAlways("\nERROR: the -book option should be invoked as...");
          PrintAlways("\n\n   -book [binary book file name]\n");
          return kCommandLineError;
        }
        book_file = argv[++i];
        break;
      case 'e':
        if (!StartsWith(option, "egtb") || no_tablebases) break;
        if (!has_next) {
          PrintAlways("\nERROR: the -egtb option should be invoked as...");
          PrintAlways("\n\n   -egtb [directory (or directories)");
          PrintAlways(" to the tablebases]\n");
          PrintAlways("\n\nThe path can contain multiple ");
          PrintAlways("directories separated by a colan");
          return kCommandLineError;
        }
        tb_path = argv[++i];
        break;
      case '-':  // --help, as the usual spelling
      case 'h':
        // The text starts after the first dash, so "--help" arrives here as "-help". A bare "h"
        // must match exactly, while "help" may have more letters behind it.
        if (!StartsWith(option, "help") && std::strcmp(option, "h") != 0 && std::strcmp(option, "-help") != 0) break;
        std::fputs(UsageText(ProgramBaseName(argv[0])).c_str(), stdout);
        std::fflush(stdout);
        return 0;
      case 'i':
        if (!StartsWith(option, "ics")) break;
        // The word is lowered so that "Kibitz" matches too. Each test below checks has_next first,
        // because without a next word argv[i] is still the option itself.
        if (has_next) LowerInPlace(argv[++i]);
        if (has_next && StartsWith(argv[i], "kibitz")) {
          ics_mode = 1;
        } else if (has_next && StartsWith(argv[i], "whisper")) {
          ics_mode = 2;
        } else if (has_next && StartsWith(argv[i], "quiet")) {
          ics_mode = 0;
        } else {
          PrintAlways("\nERROR: the format for the -ics option is\n");
          PrintAlways("\n  -ics [kibitz|whisper|quiet(default)]\n");
          return kCommandLineError;
        }
        break;
      case 'l':
        if (!StartsWith(option, "log") || no_log) break;
        if (has_next) LowerInPlace(argv[++i]);
        if (!has_next || !(StartsWith(argv[i], "on") || StartsWith(argv[i], "off"))) {
          PrintAlways("\nERROR: the format for the -log option");
          PrintAlways(" is -log [on|off]\n");
          return kCommandLineError;
        }
        if (StartsWith(argv[i], "off")) logging = false;
        log_asked = StartsWith(argv[i], "on");
        break;
      case 't':
        if (!StartsWith(option, "test")) break;
        if (std::optional<int> status = ReadTestOption(argc, argv, i)) return status;
        // ReadTestOption leaves i alone, so its three values are passed over here.
        i += 3;
        break;
      case 'u':
        if (!StartsWith(option, "uci")) break;
        // UCI and Xboard mode exclude each other, and each option clears the other's flag, so the
        // last one given decides.
        uci_mode = true;
        xboard_mode = false;
        break;
      case 'x':
        if (StartsWith(option, "xboard")) {
          xboard_mode = true;
          uci_mode = false;
          // Output prints nothing while show_pv is false, so an Xboard session starts without
          // thinking lines.
          show_pv = false;
        } else if (StartsWith(option, "xbook")) {
          no_book = true;
        } else if (StartsWith(option, "xegtb")) {
          no_tablebases = true;
        } else if (StartsWith(option, "xlog")) {
          no_log = true;
        }
        break;
      default:
        break;  // unknown options are skipped
    }
  }
  // The -x options win over everything, wherever they stand.
  if (no_book) book_file.reset();
  if (no_tablebases) tb_path.reset();
  if (no_log) logging = false;
  // A UCI engine writes no log file unless asked: by -log on (the last -log
  // counts), or by its Log option later.
  if (uci_mode) logging = log_asked && !no_log;
  return std::nullopt;
}

// Returns the text instead of printing it; the caller chooses where it goes.
std::string UsageText(const std::string& name) {
  const char* n = name.c_str();
  std::string text;
  auto add = [&text](const char* piece) { text += piece; };
  // The piece given here is a format with exactly one %s for the program name, while add takes its
  // text literally. A piece longer than 511 characters is cut by snprintf, which only a very long
  // program name could cause.
  auto add_name = [&text, n](const char* format) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, n);
    text += buffer;
  };
  add("\nNAME");
  add_name("\n\t%s");
  add("\n");
  add("\nSYNOPSIS");
  add_name("\n\t%s [-auto] [-book path+file name] [-egtb path] [-help]");
  add("\n\t[-log [on|off]] [-test <input.epd> <output.res> ");
  add("<seconds/position>]");
  add("\n\t[-uci] [-xboard] [-xbook] [-xegtb]");
  add("\n");
  add("\nDESCRIPTION");
  add_name("\n\t%s is a freeware chess program that ");
  add("runs under both Windows");
  add("\n\tand Linux.  It can be run at the command line or under any");
  add("\n\tgraphical interface that supports the Xboard protocol.");
  add("\n");
  add("\n\t-book path+file name");
  add("\n\t\tLoads the binary opening book named.  The book can also");
  add("\n\t\tbe named by the TORVO_OPENING_BOOK environment variable");
  add("\n\t\tor in the configuration file.");
  add("\n");
  add("\n\t-egtb path");
  add("\n\t\tUses the endgame tablebases found in path.  The path can");
  add("\n\t\tname several directories separated by colons.  It can");
  add("\n\t\talso be set by the TORVO_TB_PATH environment variable.");
  add("\n");
  add("\n\t-help, -h, --help");
  add("\n\t\tDisplay this message.");
  add("\n");
  add("\n\t-ics [kibitz|whisper|quiet]");
  add("\n\t\tOn a chess server, kibitzed analysis is shown to all");
  add("\n\t\tobservers including the opponent; whispered analysis is");
  add("\n\t\tshown to the observers only.  quiet (the default) shows");
  add("\n\t\tnothing.");
  add("\n");
  add("\n\t-log [on|off]");
  add("\n\t\tAll output is logged to the file \"torvolog.xxx\", where");
  add("\n\t\txxx is a number between 000 and 999.");
  add("\n");
  add("\n\t-test <input.epd> <output.res> seconds/move");
  add("\n\t\tRuns the EPD test suite <input.epd> in batch mode with");
  add("\n\t\tthe given seconds per position and writes the results");
  add("\n\t\tto <output.res>.  The \".epd\" suffix is required.");
  add("\n");
  add("\n\t-uci");
  add("\n\t\tEnables UCI mode (the Universal Chess Interface).");
  add("\n");
  add("\n\t-xboard");
  add("\n\t\tEnables Xboard/Winboard mode.");
  add("\n");
  add("\n\t-xbook");
  add("\n\t\tDo not load the opening book, even if one is named by");
  add("\n\t\tthe environment, the configuration file or -book.");
  add("\n");
  add("\n\t-xegtb");
  add("\n\t\tDo not use the endgame tablebases.");
  add("\n");
  add("\n\t-xlog");
  add("\n\t\tDo not create a log file; this option");
  add("\n\t\ttakes precedence over the \"-log\" option.");
  add("\n");
  add_name("\n\t%s --version, -v");
  add("\n\t\tPrints the version and stops.");
  add("\n");
  add_name("\n\t%s bench [depth]");
  add("\n\t\tSearches the bench positions to the depth (8 by default)");
  add("\n\t\ton one thread and prints the nodes and nodes a second.");
  add("\n\n");
  return text;
}

// Takes the first free number, so with torvolog.000 and torvolog.001 present the log is
// torvolog.002. If no file can be opened the run goes on, with log_file still null.
void OpenLogFile() {
  if (!logging) return;
  // A bad directory does not stop the program: clearing log_dir makes the base name below relative
  // to the current directory.
  if (log_dir && !IsDirectory(log_dir->c_str())) {
    PrintAlways("\nERROR(1)- The path to the log file directory is invalid.");
    PrintAlways("\n  Path supplied: \"%s\"", log_dir->c_str());
    PrintAlways("\n  The log file will be saved to the current working dir.\n");
    log_dir.reset();
  }
  std::string base;
  try {
    base = log_dir ? *log_dir + "/torvolog" : std::string("torvolog");
  } catch (const std::bad_alloc&) {
    PrintAlways("\nERROR(1.2)- Unable to allocate enough memory to open the ");
    PrintAlways("log file.");
    logging = false;
    return;
  }
  for (int n = 0; n < kLogFileLimit; ++n) {
    std::string name;
    try {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, ".%03d", n);
      name = base + suffix;
    } catch (const std::bad_alloc&) {
      PrintAlways("\nERROR(2)- Unable to allocate enough memory");
      PrintAlways("\n          to open the log file.");
      return;
    }
    // A file that exists but cannot be read passes this test; the exclusive open then fails with
    // EEXIST and the loop moves on.
    if (CanOpenForReading(name) || IsDirectory(name.c_str())) continue;
    // Exclusive creation: a file that appeared since the test is skipped,
    // never overwritten.
    FILE* f = std::fopen(name.c_str(), "wx");
    if (f) {
      log_file = f;
      engine.log_number = n;
      return;
    }
    // Other errors, such as a directory without write permission, would usually meet the next
    // numbers as well, so the search ends there instead of trying them all.
    if (errno == EEXIST) continue;
    PrintAlways("\nUnable to open log file < %s >", name.c_str());
    logging = false;
    return;
  }
  // All 1000 names are taken: the run goes unlogged.
}

// Each hash table is deleted before its successor is made, so the old and new ones need not fit in
// memory together. Deleting a null pointer does nothing, which covers the first call. The size
// reports come after the exponents have been read back.
void InitializeEngine(const char* name) {
  engine.display_name = std::string(name) + " " + version_text;
  ResizeTranspositionTable(engine.tt_exponent);
  delete engine.pawn_hash;
  engine.pawn_hash = new PawnHashTable(engine.pawn_exponent);
  delete engine.eval_hash;
  engine.eval_hash = new EvalHashTable(engine.eval_exponent);
  // The tables raise exponents below their smallest; the report shows what
  // was built.
  engine.pawn_exponent = uint8_t(std::countr_zero(engine.pawn_hash->EntryCount()));
  // For a power of two the number of trailing zero bits is its exponent: 65536 entries give 16.
  engine.eval_exponent = uint8_t(std::countr_zero(engine.eval_hash->EntryCount()));
  InitKeyTables();
  PrintMainHashSize();
  PrintPawnHashSize();
  PrintEvalHashSize();
  PrintRepHashSize();
  Print("\n");
  InitAttackTables();
  {
    // The inner braces end this object's life right after TBStartup, so it covers that step alone.
    const UciReport report;
    TBStartup(tb_path ? tb_path->c_str() : nullptr);
  }
  InitRecognizers();
  SetInitialPosition();
  EstimateCpuSpeed();
  Print("\n\nENGINE INITIALIZATION COMPLETE!!\n");
}

int RunTestSuiteFromCommandLine() {
  engine.search_type = SEARCH_FIXED_TIME;
  // The fixed time is in centiseconds: 5 seconds become 500.
  engine.fixed_time = uint32_t(test_seconds) * 100;
  return RunTestFiles(test_input, test_output, false) ? 0 : kCommandLineError;
}

// The pointers are set to null after deletion, so none is left pointing at freed memory.
void Shutdown() {
  book_file.reset();
  tb_path.reset();
  log_dir.reset();
  delete engine.tt;
  engine.tt = nullptr;
  delete engine.pawn_hash;
  engine.pawn_hash = nullptr;
  delete engine.eval_hash;
  engine.eval_hash = nullptr;
  ReleaseBook();
  ShutdownTablebases();
  Print("\n");
  Print(" Thank you for playing.\n\n");
  XboardPrint("bye");
  // Closed after the farewell, so that those last lines can still be logged. The null pointer
  // marks the log as gone for output that follows.
  if (log_file) {
    std::fclose(log_file);
    log_file = nullptr;
  }
}

int RunProgram(int argc, char** argv) {
  // `torvo bench` and `torvo --version` replace the session.
  if (std::optional<int> status = RunStandalone(argc, argv)) return *status;
  // A stand-alone run has already returned, so this time-based seed does not reach the bench.
  SeedRandom(uint32_t(std::time(nullptr)));
  // Xboard interfaces send SIGINT on their own: it is ignored.
  std::signal(SIGINT, SIG_IGN);
  InstallTerminationHandler();
  // Unbuffered input leaves unread text in the descriptor, where a poll can see it, and unbuffered
  // output reaches an interface at once. The C library requires these calls before other
  // operations on the streams.
  std::setvbuf(stdin, nullptr, _IONBF, 0);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  // Tells an Xboard interface to wait until initialisation is over; a UCI
  // interface reads nothing before its handshake.
  uci_mode = CommandLineChoosesUci(argc, argv);
  if (!uci_mode) {
    std::fputs("feature done=0\n", stdout);
    std::fflush(stdout);
  }

  // The default book comes first: every other source overrides it.
  book_file = DefaultBookFile();
  ReadEnvironment();
  std::optional<std::string> config = FindConfigFile();
  if (config) ReadConfigFile(config->c_str());
  // Returning here skips Shutdown: the log, the book and the engine's tables have not been set up
  // yet.
  if (std::optional<int> status = ParseCommandLine(argc, argv)) return *status;

  OpenLogFile();
  // The banner waits for OpenLogFile so that it can be logged too; the configuration file was read
  // earlier, so its name is kept until now.
  Print("\n%s build: %s\n", ProgramBaseName(argv[0]).c_str(), version_text);
  if (config) {
    Print("\nCFG file: \"%s\"\n", config->c_str());
    config.reset();
  }
  // Empty when no source named a book or when -xbook cleared it.
  if (book_file) {
    const UciReport report;
    LoadBook(book_file->c_str());
  }
  InitializeEngine("Torvo");

  int status = 0;
  if (test_mode) {
    status = RunTestSuiteFromCommandLine();
    // The batch run is the whole session, so the main loop is entered with the request to quit
    // already made.
    quit_requested = true;
  }
  RunMainLoop();
  Shutdown();
  // A failed test run keeps its own status; a failed check replaces only a status of 0.
  if (status == 0 && check_failed) status = kCheckFailed;
  return status;
}
