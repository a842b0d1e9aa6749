// The tablebase commands: the size of the tablebase cache (egtb-cache) and
// swindle mode (swindle).
#pragma once

int EgtbCacheCommand(int argc, char** argv);
int SwindleCommand(int argc, char** argv);
