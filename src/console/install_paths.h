// Where an installed Torvo keeps its data: the directory that `make install`
// and the Debian package fill beside the program's own prefix
// (<prefix>/games/torvo finds <prefix>/share/games/torvo), found from the
// program's real location, so a moved or staged installation still works.
#pragma once

#include <optional>
#include <string>

// The data directory beside the running program, when it exists.
std::optional<std::string> InstalledDataDirectory();

// The opening book used when none is named: book.bin in the data
// directory, else book.bin in the current directory; nullopt when neither
// can be read.
std::optional<std::string> DefaultBookFile();
