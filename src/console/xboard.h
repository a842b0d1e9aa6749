// The Xboard protocol's commands (feature negotiation, game control and
// information) and the protocol version the interface announced.
#pragma once

// Set by protover; 1 until then.
extern int protocol_version;

int XboardCommand(int argc, char** argv);
int ProtoverCommand(int argc, char** argv);
int AcceptedCommand(int argc, char** argv);
int RejectedCommand(int argc, char** argv);
int PingCommand(int argc, char** argv);
int NewCommand(int argc, char** argv);
int VariantCommand(int argc, char** argv);
int ForceCommand(int argc, char** argv);
int GoCommand(int argc, char** argv);
int WhiteCommand(int argc, char** argv);
int BlackCommand(int argc, char** argv);
int AnalyzeCommand(int argc, char** argv);
int ExitCommand(int argc, char** argv);
int HardCommand(int argc, char** argv);
int EasyCommand(int argc, char** argv);
int PostCommand(int argc, char** argv);
int NopostCommand(int argc, char** argv);
int HintCommand(int argc, char** argv);
int ResultCommand(int argc, char** argv);
int NameCommand(int argc, char** argv);
int RatingCommand(int argc, char** argv);
int IcsCommand(int argc, char** argv);
int IcsSeekCommand(int argc, char** argv);
