// Path questions, answered by stat and a trial open.
#include "files.h"

#include <sys/stat.h>

#include <cstdio>

bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanOpenForReading(const std::string& path) {
  if (IsDirectory(path.c_str())) return false;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}
