// The opening-book commands (book, book-style, build-book, write-book, bk)
// and the book lines of the bk report.
#pragma once

#include <string>

// The book lines of the `bk` report for the current position: whether the
// book is loaded and on, then (when loaded) its moves for the position.
// Console form, or the tab-indented Xboard form.
void PrintBookReport();

int BookCommand(int argc, char** argv);
int BookStyleCommand(int argc, char** argv);
// Sets the book style named (solid, freq, random or first, any case); false
// for any other name.
bool SetBookStyle(const std::string& name);
// What book-style says when it refuses a style.
constexpr char kBookStyleError[] =
    "\n<< ERROR- >> 2nd argument is incorrect.\n\nAcceptable styles: solid | freq | random | first\n";
int BuildBookCommand(int argc, char** argv);
int WriteBookCommand(int argc, char** argv);
// bk: the engine's name (Xboard), the book report, the end of the block.
int BookReportCommand(int argc, char** argv);
