// Bounded line reading for the text files the program reads (the text book,
// the configuration file).
#include "textlines.h"

bool ReadBoundedLine(std::istream& in, std::string& line, size_t limit, bool* cut) {
  line.clear();
  bool over = false;
  bool any = false;
  for (;;) {
    const int c = in.get();
    if (c == std::char_traits<char>::eof()) break;
    any = true;
    if (c == '\n') break;
    if (line.size() < limit)
      line.push_back(char(c));
    else
      over = true;
  }
  if (cut) *cut = over;
  return any;
}
