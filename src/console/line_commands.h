// The commands that shape what an analysis shows: `multipv N` (how many
// lines, at the console and under Xboard) and the Xboard protocol's
// `exclude` and `include` (root moves left out of the analysis); and
// `strength`, the playing level of the engine's own moves.
#pragma once

int MultiPvCommand(int argc, char** argv);
int ExcludeCommand(int argc, char** argv);
// strength [<elo>|off]: shows or sets the playing level.
int StrengthCommand(int argc, char** argv);
int IncludeCommand(int argc, char** argv);
