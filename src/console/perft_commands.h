// The move-generator verification commands: perft (node counts by move type
// with the partial-generator cross-check) and perf (generator and
// make/unmake speed), both on a private copy of the current position, and
// perft-epd over every position of a test file.
#pragma once

int PerftCommand(int argc, char** argv);
int PerfCommand(int argc, char** argv);
int PerftEpdCommand(int argc, char** argv);
