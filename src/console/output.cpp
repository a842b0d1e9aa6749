// Output routing to the console, the Xboard interface and the log file, and
// the internal-error report.
#include "output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings.h"

// Formats each message with the printf family and passes it to up to four sinks: standard output,
// the log file, the innermost live capture and the open test page. Besides the mode flags, two
// file-local variables steer this: copy_to_page, switched by SearchOutputCopy, and captured, which
// points into the live PrintCapture. A va_list is spent once a printf call has read it, so each
// sink gets its own va_start.
FILE* html_page_file = nullptr;

namespace {

bool copy_to_page = false;
std::string* captured = nullptr;  // the text of the innermost PrintCapture

void WriteLog(const char* fmt, va_list args) {
  if (logging && log_file) {
    vfprintf(log_file, fmt, args);
    fflush(log_file);
  }
}

// Appends the formatted text in two passes: the first only measures the length, the second writes
// into the grown string. Empty output or a formatting error (n of 0 or less) leaves the string as
// it was.
void Capture(const char* fmt, va_list args) {
  if (!captured) return;
  va_list again;
  va_copy(again, args);
  const int n = vsnprintf(nullptr, 0, fmt, args);
  if (n > 0) {
    const size_t at = captured->size();
    // vsnprintf also writes a terminating null, so one extra byte is reserved and then cut off.
    // Adding "abc" to 10 characters grows the string to 14, writes from index 10 and trims it to
    // 13.
    captured->resize(at + size_t(n) + 1);
    vsnprintf(captured->data() + at, size_t(n) + 1, fmt, again);
    captured->resize(at + size_t(n));
  }
  va_end(again);
}

}  // namespace

void Print(const char* fmt, ...) {
  va_list args;
  if (!xboard_mode && !uci_mode) {
    va_start(args, fmt);
    vfprintf(stdout, fmt, args);
    va_end(args);
    fflush(stdout);
  }
  va_start(args, fmt);
  WriteLog(fmt, args);
  va_end(args);
  va_start(args, fmt);
  Capture(fmt, args);
  va_end(args);
  if (copy_to_page && html_page_file) {
    va_start(args, fmt);
    vfprintf(html_page_file, fmt, args);
    va_end(args);
    fflush(html_page_file);
  }
}

SearchOutputCopy::SearchOutputCopy() { copy_to_page = true; }
SearchOutputCopy::~SearchOutputCopy() { copy_to_page = false; }

// The previous target is saved before it is replaced, and the destructor puts it back, so captures
// must end in the reverse order of their creation.
PrintCapture::PrintCapture() : outer_(captured) { captured = &text_; }
PrintCapture::~PrintCapture() { captured = outer_; }

void PrintAlways(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  WriteLog(fmt, args);
  va_end(args);
  // Standard output carries only protocol lines in UCI mode: the text goes
  // into the capture there, else to standard error.
  if (uci_mode && captured) {
    va_start(args, fmt);
    Capture(fmt, args);
    va_end(args);
    return;
  }
  FILE* out = uci_mode ? stderr : stdout;
  va_start(args, fmt);
  vfprintf(out, fmt, args);
  va_end(args);
  if (xboard_mode) fputc('\n', out);
  fflush(out);
}

namespace {
// One protocol line on standard output, its end added and flushed at once.
void WriteProtocolLine(const char* fmt, va_list args) {
  vfprintf(stdout, fmt, args);
  fputc('\n', stdout);
  fflush(stdout);
}
}  // namespace

void XboardPrint(const char* fmt, ...) {
  if (!xboard_mode) return;
  va_list args;
  va_start(args, fmt);
  WriteProtocolLine(fmt, args);
  va_end(args);
}

// Bypasses Capture, so protocol lines do not end up in a report being collected.
void UciPrint(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  WriteProtocolLine(fmt, args);
  va_end(args);
  if (logging && log_file) {
    fputs("\nUCI answer: ", log_file);
    va_start(args, fmt);
    vfprintf(log_file, fmt, args);
    va_end(args);
    fflush(log_file);
  }
}

void LogOnly(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  WriteLog(fmt, args);
  va_end(args);
}

const char* InternalErrorText(int code) {
  switch (code) {
    case 0: return "Bad input parameter";
    case 1: return "Head of the linked-list is corrupt.";
    case 2: return "Tail of the linked-list is corrupt.";
    case 3: return "The linked-list is corrupted.";
    case 4: return "A node of the linked-list is bad.";
    case 5: return "OUT OF MEMORY- memory allocation failed.";
    case 6: return "Hash mismatch?? - generated value != incremental";
    case 7: return "Data stored in the hash table is incorrect";
    case 8: return "Unrecognized move type.";
    case 9: return "Incorrect array bound.";
    case 10: return "Unintialized variable being used";
    case 13: return "EPD Processing error encountered.";
    default: return "Unknown error";
  }
}

void InternalError(int code, const char* file, int line) {
  Print("\n[%s]", InternalErrorText(code));
  Print("\nFile: %s Line: %d\n", file, line);
  // Flushes every open output stream. std::exit then ends the program without unwinding the stack,
  // so destructors of the callers' local objects do not run.
  fflush(nullptr);
  std::exit(1);
}
