// Commands of the game in progress: resign, takeback (undo) and remove.
#pragma once

int ResignCommand(int argc, char** argv);
int TakebackCommand(int argc, char** argv);  // takeback, undo
int RemoveCommand(int argc, char** argv);
