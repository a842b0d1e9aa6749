// End-to-end test helper: runs the real torvo binary in a fresh scratch
// directory with chosen arguments, environment and standard input, and
// reports what it printed, its exit status and the files it left behind.
// Session is the interactive form: write lines, read output with time-outs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

// "{scratch}" in arguments, environment values and file contents stands for
// the scratch directory's absolute path.
struct Options {
  std::vector<std::string> args;  // after argv[0]
  std::string argv0 = "torvo";    // the program path as the program sees it
  std::string binary = TORVO_BINARY;  // the program run (another of ours, such as the referee)
  // The child starts from a bare environment: PATH, sanitizer settings and
  // HOME = {scratch}/home (an empty directory). Entries here are added or
  // override; names in `unset` are removed.
  std::map<std::string, std::string> env;
  std::vector<std::string> unset;
  std::string input;                          // standard input, then end of input
  std::string input_file;                     // when set, standard input is this file instead
  std::map<std::string, std::string> files;   // created before the run (relative paths)
  std::vector<std::string> directories;       // created before the run
  int timeout_ms = 30000;
};

struct Result {
  std::string out;
  std::string err;
  int exit_status = -1;  // -1 when the program was killed
  bool timed_out = false;
  // Every regular file under the scratch directory after the run, by
  // relative path (the ones created beforehand included).
  std::map<std::string, std::string> files;

  bool HasFile(const std::string& name) const { return files.count(name) != 0; }
  // Contents of torvolog.NNN (empty when absent).
  std::string Log(int number = 0, const std::string& directory = "") const;
};

Result Run(const Options& options);

// Number of times `needle` occurs in `text`.
int CountOccurrences(const std::string& text, const std::string& needle);


class Session {
 public:
  explicit Session(const Options& options);  // options.input is ignored
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void Send(const std::string& text);
  void SendLine(const std::string& line) { Send(line + "\n"); }
  void CloseInput();
  // Sends signal `signal_number` to the program (while it runs).
  void Signal(int signal_number);

  // The next complete line of standard output (without its newline), or
  // nullopt when none arrives within the time-out or the output ended.
  std::optional<std::string> ReadLine(int timeout_ms);
  // Reads until everything read so far contains `needle` after the current
  // search mark; true when found within the time-out. The mark then moves
  // past the match, so repeated waits find successive occurrences.
  bool WaitFor(const std::string& needle, int timeout_ms);
  // Waits for the program to end; its exit status, or -1 after a time-out
  // (the program is then killed).
  int Wait(int timeout_ms);

  const std::string& Output() const { return output_; }
  int Pid() const { return pid_; }
  const std::string& Errors() const { return errors_; }
  const std::string& Scratch() const { return scratch_; }

 private:
  bool ReadSome(int timeout_ms);  // false at time-out or end of output

  std::string scratch_;
  int pid_ = -1;
  int in_fd_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool exited_ = false;
  int status_ = -1;
  std::string output_;
  std::string errors_;
  size_t line_pos_ = 0;  // start of the next unread line
  size_t mark_ = 0;      // search mark of WaitFor
};

}  // namespace e2e
