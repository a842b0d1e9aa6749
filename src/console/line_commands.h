// The commands that shape what an analysis shows: `multipv N` (how many
// lines, at the console and under Xboard) and the Xboard protocol's
// `exclude` and `include` (root moves left out of the analysis).
#pragma once

int MultiPvCommand(int argc, char** argv);
int ExcludeCommand(int argc, char** argv);
int IncludeCommand(int argc, char** argv);
