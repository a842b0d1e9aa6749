// The commands that set the number of search threads: `threads N` at the
// console and the Xboard protocol's `cores N`.
#pragma once

int ThreadsCommand(int argc, char** argv);
int CoresCommand(int argc, char** argv);
