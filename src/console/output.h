// Output routing: console, Xboard interface and log file; internal errors.
//
// Print: console (unless Xboard or UCI mode) and log. PrintAlways: log, then
// console with "\n" appended in Xboard mode (in UCI mode standard error, or
// the active PrintCapture). XboardPrint: Xboard mode only,
// followed by "\n". UciPrint: one line to the UCI interface, copied into the
// log. Every write is flushed at once.
#pragma once

#include <cstdio>
#include <string>

void Print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void PrintAlways(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void XboardPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void UciPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes only to the log file (when logging and a log is open).
void LogOnly(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Reports a consistency failure with its code text, file and line, then ends
// the program with status 1.
[[noreturn]] void InternalError(int code, const char* file, int line);
const char* InternalErrorText(int code);

// While a PrintCapture is alive, the text of Print (and in UCI mode that of
// PrintAlways) is also collected in it; the UCI front end sends such reports
// on as info lines. Captures nest: the innermost one collects.
class PrintCapture {
 public:
  PrintCapture();
  ~PrintCapture();
  PrintCapture(const PrintCapture&) = delete;
  PrintCapture& operator=(const PrintCapture&) = delete;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::string* outer_;
};

// The page of the test position being searched under test-html, null
// otherwise. While a SearchOutputCopy is alive, everything Print writes also
// goes to that page (the search's iteration lines are copied into it).
extern FILE* html_page_file;
struct SearchOutputCopy {
  SearchOutputCopy();
  ~SearchOutputCopy();
  SearchOutputCopy(const SearchOutputCopy&) = delete;
  SearchOutputCopy& operator=(const SearchOutputCopy&) = delete;
};
