// Questions about paths that start-up, the log and the tablebases ask
// before they use one.
#pragma once

#include <string>

// Does the path name a directory?
bool IsDirectory(const char* path);

// Can the file be opened for reading (a directory cannot)?
bool CanOpenForReading(const std::string& path);
