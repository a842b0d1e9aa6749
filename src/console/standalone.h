// Runs that take the place of a session when they are the first word of the
// command line: `torvo bench [depth]`, the bench positions searched on one
// thread with the node total and speed on the last line as distributed
// testing frameworks read them, and `torvo --version` (or `-v`).
#pragma once

#include <optional>

// The exit status when argv[1] names a stand-alone run (which has then
// run), else nullopt: the program starts as usual.
std::optional<int> RunStandalone(int argc, char** argv);
