// The move-generator verification commands: perft (node counts by move type
// with the partial-generator cross-check) and perf (generator and
// make/unmake speed). Both work on a private copy of the current position.
#pragma once

int PerftCommand(int argc, char** argv);
int PerfCommand(int argc, char** argv);
