// The opening-book commands: switching the book on and off, the selection
// style, building the binary book from a text book, writing the loaded book
// as text, and the bk report.
#include "book_commands.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/output.h"
#include "base/settings.h"
#include "driver.h"
#include "engine/book.h"
#include "engine/engine.h"

namespace {

// The cast matters for letters beyond ASCII: tolower has no defined result for a negative char
// other than EOF.
std::string Lowered(const char* text) {
  std::string s(text);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An option word is never a file name.
bool IsVerboseOption(const char* word) { return std::strcmp(word, "--verbose") == 0 || std::strcmp(word, "-v") == 0; }

}  // namespace

int BookCommand(int argc, char** argv) {
  if (argc != 2) {
    Print("\n<< ERROR- >> The syntax of this command is:");
    Print("\n\n     book [ on | off ]");
    Print("\n");
    return ST_IDLE;
  }
  const std::string arg = Lowered(argv[1]);
  // Two letters decide, so "ON" and "one" switch the book on and "offline" switches it off. Any
  // other word leaves the switch as it was, without a message.
  if (arg.compare(0, 2, "on") == 0)
    engine.book_on = true;
  else if (arg.compare(0, 2, "of") == 0)
    engine.book_on = false;
  return ST_IDLE;
}

int BookStyleCommand(int argc, char** argv) {
  if (argc != 2) {
    Print("\n<< ERROR- >> The syntax of this command is:");
    Print("\n\n    book-style <solid|freq|random|first>");
    Print("\n");
    return ST_IDLE;
  }
  if (!SetBookStyle(argv[1])) Print("%s", kBookStyleError);
  return ST_IDLE;
}

// The whole word must match, unlike in BookCommand. A refusal changes nothing and prints nothing,
// which leaves the wording to the caller; BookStyleCommand uses kBookStyleError.
bool SetBookStyle(const std::string& name) {
  const std::string style = Lowered(name.c_str());
  if (style == "freq")
    engine.book_style = BOOK_FREQ;
  else if (style == "solid")
    engine.book_style = BOOK_SOLID;
  else if (style == "random")
    engine.book_style = BOOK_RANDOM;
  else if (style == "first")
    engine.book_style = BOOK_FIRST;
  else
    return false;
  return true;
}

int BuildBookCommand(int argc, char** argv) {
  if (argc != 3) {
    Print("\n<< ERROR- >> The syntax of this command is:");
    Print("\n\n    build-book <input ASCII file> <output binary file>");
    Print("\n");
    return ST_IDLE;
  }
  if (BuildBook(argv[1], argv[2]))
    Print("\nASCII input book file converted into binary file %s", argv[2]);
  else
    Print("Unable to convert the ASCI book input file.");
  Print("\n");
  return ST_IDLE;
}

int WriteBookCommand(int argc, char** argv) {
  // With one argument, an option word is refused instead of becoming a file called "-v". With two,
  // the option must come first, so "write-book out.txt -v" only prints the syntax.
  const bool well_formed = (argc == 2 && !IsVerboseOption(argv[1])) || (argc == 3 && IsVerboseOption(argv[1]));
  if (!well_formed) {
    Print("\n<< ERROR- >> The syntax of this command is:");
    Print("\n\n     write-book [--verbose|-v] <file>");
    Print("\n");
    return ST_IDLE;
  }
  bool verbose = false;
  const char* file = argv[1];
  if (argc == 3) {
    verbose = true;
    file = argv[2];
  }
  if (WriteBook(file, verbose))
    Print("\nOpening book written successfully to file %s", file);
  else
    Print("\n<< ERROR- >> Unable to write the opening book");
  Print("\n");
  return ST_IDLE;
}

void PrintBookReport() {
  if (xboard_mode) {
    if (engine.book_loaded)
      XboardPrint("\tThe opening book was loaded%s", engine.book_on ? " and is on" : ", but is turned off");
    else
      XboardPrint("\tOpening book was not loaded");
  } else {
    if (engine.book_loaded)
      Print("\nThe opening book was loaded%s", engine.book_on ? " and is ON." : ", but is turned OFF.");
    else
      Print("\nOpening book was NOT loaded.");
  }
  // The test is on loaded, not on: a book that is switched off still has its moves listed.
  if (!engine.book_loaded) return;
  const GamePosition& g = engine.Current();
  Position p;
  // The report works on a Position of its own, built from the current game position, and does not
  // read engine.pos.
  BuildPosition(g, p);
  // The mask keeps the side to 0 or 1 before it becomes a Color.
  const std::string moves = BookMovesText(p, Color(g.side & 1));
  if (xboard_mode)
    XboardPrint("\t%s", moves.c_str());
  else
    Print("\n%s", moves.c_str());
}

// Both forms wrap the same PrintBookReport, which tests xboard_mode for itself, so the branch here
// adds only the lines around it. Returns ST_READY, where the other handlers here return ST_IDLE.
int BookReportCommand(int, char**) {
  if (xboard_mode) {
    XboardPrint("\tEngine: %s", engine.display_name.c_str());
    PrintBookReport();
    XboardPrint("\t ");
  } else {
    PrintBookReport();
    Print("\n");
  }
  return ST_READY;
}
