// Commands that set, save, edit, mirror and show the current position, and
// the board redraw with the prompt that the main loop shows at the console.
#pragma once

// Board diagram and FEN of the current position (console and log).
void RedrawBoard();

// The redraw followed by the prompt " WHITE<n> " / " BLACK<n> "; console
// mode only. The main loop calls it before it waits for console input.
void PrintPromptAndRedraw();

int SetboardCommand(int argc, char** argv);
int New960Command(int argc, char** argv);
int LoadfenCommand(int argc, char** argv);   // loadfen, loadpos, load
int NextfenCommand(int argc, char** argv);   // nextfen, next
int SavefenCommand(int argc, char** argv);   // savefen, savepos
int EditCommand(int argc, char** argv);
int RedrawCommand(int argc, char** argv);
int FlipTbCommand(int argc, char** argv);
int FlipLrCommand(int argc, char** argv);
int FlipTblrCommand(int argc, char** argv);
