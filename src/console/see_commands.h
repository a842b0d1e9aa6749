// The static-exchange commands: swap/see for one move of a colour and
// swap-all/see-all for the exchange on one square.
#pragma once

int SwapCommand(int argc, char** argv);     // swap, see
int SwapAllCommand(int argc, char** argv);  // swap-all, see-all
