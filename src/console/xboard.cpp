// The Xboard protocol's commands: the mode switch and feature negotiation,
// game control (new, force, go, white, black, analyze, exit, hard, easy,
// post, nopost), and information (ping, hint, result, name, rating, ics,
// ics-seek; bk is the book's). Whatever the interface must read goes
// through XboardPrint.
#include "xboard.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "base/numbers.h"
#include "base/output.h"
#include "base/settings.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/fen.h"
#include "engine/pgn.h"
#include "engine/rephash.h"
#include "engine/setup.h"
#include "engine/timecontrol.h"
#include "xboard_settings.h"

// Turns the words of a typed command into changes of shared state: the engine's colour, modes and
// ratings, the game header, and the force and display flags. The handlers do not search
// themselves; they return an ST_ state, and go and analyze ask for work through ST_THINK and
// ST_ANALYZE. The flag xboard_mode, set by the first handler, decides in many of them between a
// protocol line and console text. Arguments are checked before state changes, so a command refused
// for its form leaves the earlier settings in force.
int protocol_version = 1;

namespace {

// Narrows through long, since a cast alone would turn a number too large for int into a different
// one. Where long is 64 bits, 3000000000 parses but comes back as nullopt, the same result as text
// that is no number.
std::optional<int> ReadInt(const char* text) {
  const std::optional<long> n = ReadWholeNumber(text);
  if (!n || *n > INT_MAX || *n < INT_MIN) return std::nullopt;
  return int(*n);
}

// The current position with `side` to move and move number 1 becomes a new
// game.
int SetSideToMove(int side) {
  // The board the interface means was refused; this one is not it.
  if (engine.position_refused) return ST_READY;
  // Works on a copy of the position; the game itself changes only when the edited copy is loaded
  // again as FEN.
  GamePosition g = engine.Current();
  // An en passant target belongs to the side that was to move.
  if ((g.side & 1) != side) g.ep_square = 0;
  g.side = side;
  g.fullmove = 1;
  SetPositionFromFen(WriteFen(g).c_str());
  return ST_READY;
}

}  // namespace

int XboardCommand(int, char**) {
  xboard_mode = true;
  return ST_READY;
}

// Stores the announced version first, then sends the feature list only for version 2 or higher and
// only in Xboard mode. At the console the same command just reports the number.
int ProtoverCommand(int argc, char** argv) {
  const std::optional<int> n = argc == 2 ? ReadInt(argv[1]) : std::nullopt;
  if (!n) {
    Print("\nERROR- The syntax for this command is:\n");
    Print("\n   protover <n>\n");
    Print("\nWhere <n> donates the xboard protocol supported.");
    if (argc == 2) {
      Print("\nUnfortunately, it appears the protocol number was");
      Print("\nentered incorrectly.");
    }
    return ST_READY;
  }
  protocol_version = *n;
  // Zero, negative numbers and 1 all count as version 1, which has no feature negotiation, so
  // nothing is sent.
  if (*n < 2) {
    protocol_version = 1;
    return ST_READY;
  }
  if (!xboard_mode) {
    Print("\nXBOARD: PROTOCOL Ver.: %d \"protover2\" command", *n);
    return ST_READY;
  }
  // Each feature is a promise about the handlers: ping=1 needs PingCommand to answer, and
  // setboard=1 and analyze=1 need their commands to exist. Change a value here only together with
  // the code behind it.
  XboardPrint("\nfeature ping=1 setboard=1 playother=0 colors=0 san=1");
  XboardPrint("feature sigint=0 sigterm=1");
  XboardPrint("feature usermove=0 time=1 draw=0 reuse=1 analyze=1");
  XboardPrint("feature myname=\"%s\"", engine.display_name.c_str());
  XboardPrint("feature variants=\"normal,fischerandom\" name=1 ics=1 pause=0 smp=1");
  XboardPrint("feature exclude=1");
  SendSettingFeatures();
  // Must stay last, after the setting features: done=1 tells the interface that the list is
  // complete.
  XboardPrint("feature done=1");
  return ST_READY;
}

int AcceptedCommand(int, char**) {
  Print("\nXBOARD: PROTOCOL Ver.: %d \"accepted\" command", protocol_version);
  return ST_READY;
}

int RejectedCommand(int, char**) {
  Print("\nXBOARD: PROTOCOL Ver.: %d \"rejected\" command", protocol_version);
  return ST_READY;
}

// The pong repeats the number it was given, because the interface matches answers to its pings by
// it; "ping 7" gives "pong 7".
int PingCommand(int argc, char** argv) {
  const std::optional<int> n = argc == 2 ? ReadInt(argv[1]) : std::nullopt;
  if (!n) {
    Print("\nERROR- the ping command is not correct.\n");
    return ST_IDLE;
  }
  if (xboard_mode)
    XboardPrint("pong %d", *n);
  else
    Print("\nXBOARD: PROTOCOL Ver.: %d \"ping %d\" command", protocol_version, *n);
  return ST_IDLE;
}

int NewCommand(int, char**) {
  force_mode = false;
  SetInitialPosition();
  clock_mark = 0;
  return ST_READY;
}

// variant <name>: the game that follows "new" is normal chess or Chess960
// (fischerandom); the interface then sends the start with setboard.
int VariantCommand(int argc, char** argv) {
  // A wrong number of arguments leaves the name empty, which then fails the same test as an
  // unknown variant.
  const std::string name = argc == 2 ? argv[1] : "";
  if (name != "normal" && name != "fischerandom") {
    if (xboard_mode)
      XboardPrint("Error (unknown variant): %s", argc >= 2 ? argv[1] : "");
    else
      Print("\nERROR- The variants are normal and fischerandom (Chess960).\n");
    return ST_READY;
  }
  // Assigned both ways, so "variant normal" also switches Chess960 off after an earlier
  // fischerandom game.
  engine.chess960 = name == "fischerandom";
  return ST_READY;
}

int ForceCommand(int, char**) {
  force_mode = true;
  engine.analysis_mode = false;
  return ST_READY;
}

// Makes the engine play whichever side is to move, leaves force mode and hands it its clock before
// asking for a search. A refused position stops it first, because the board held is not the one
// the interface means.
int GoCommand(int, char**) {
  if (engine.position_refused) {
    XboardPrint("Error (illegal position): go");
    return ST_READY;
  }
  force_mode = false;
  const int side = engine.Current().side & 1;
  engine.engine_color = side;
  AssignClocks(side);
  return ST_THINK;
}

int WhiteCommand(int, char**) { return SetSideToMove(WHITE); }
int BlackCommand(int, char**) { return SetSideToMove(BLACK); }

int AnalyzeCommand(int, char**) {
  if (!xboard_mode) Print("\nAnalysis mode enabled.");
  engine.analysis_mode = true;
  force_mode = false;
  return ST_ANALYZE;
}

int ExitCommand(int, char**) {
  if (!xboard_mode) Print("\nAnalysis mode disabled.\n");
  engine.analysis_mode = false;
  return ST_READY;
}

int HardCommand(int, char**) {
  engine.pondering = true;
  if (!xboard_mode) Print("\nPondering turned ON");
  return ST_IDLE;
}

int EasyCommand(int, char**) {
  engine.pondering = false;
  if (!xboard_mode) Print("\nPondering turned OFF");
  return ST_IDLE;
}

int PostCommand(int, char**) {
  show_pv = true;
  if (!xboard_mode) Print("\nPrincipal variation display turned ON");
  return ST_READY;
}

int NopostCommand(int, char**) {
  show_pv = false;
  if (!xboard_mode) Print("\nPrincipal variation display turned OFF");
  return ST_IDLE;
}

// The interface gets a line only when there is a hint, a leading '?' marking that there is none;
// the console prints the stored text either way.
int HintCommand(int, char**) {
  if (xboard_mode) {
    if (engine.hint[0] != '?') XboardPrint("\nHint: %s", engine.hint);
    return ST_IDLE;
  }
  // Two half-moves make one move number: current_pos 4 and 5 both give 3, and the dots mark a move
  // by Black.
  Print("\nHint: %d", engine.current_pos / 2 + 1);
  if ((engine.Current().side & 1) == BLACK) Print("...");
  Print(" %s\n", engine.hint);
  return ST_IDLE;
}

// Completes the game header and writes the game to the log, provided at least one move was really
// played. A predicted move is taken off for the writing and put back afterwards.
int ResultCommand(int argc, char** argv) {
  if (!xboard_mode || argc < 2) return ST_READY;
  std::vector<PgnMove>& moves = game_header.moves;
  // While pondering the predicted reply stands on the board; it was never
  // played and stays out of the record.
  const bool pondering = engine.searching && engine.infinite && !engine.analysis_mode;
  std::optional<PgnMove> predicted;
  if (pondering && !moves.empty()) {
    predicted = moves.back();
    moves.pop_back();
  }
  if (!moves.empty()) {
    std::string comment;
    // Joins the words after the result, each followed by a blank, so the comment ends in one.
    for (int i = 2; i < argc; ++i) comment += std::string(argv[i]) + " ";
    SetResult(argv[1], comment.c_str());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    game_header.date = PgnDate(local);
    const std::string me = engine.display_name, opponent = engine.opponent_name;
    // Names and ratings go in by colour, so engine_color must still be that of the finished game.
    if (engine.engine_color == WHITE) {
      game_header.white = me;
      game_header.black = opponent;
      game_header.white_elo = engine.engine_rating;
      game_header.black_elo = engine.opponent_rating;
    } else {
      game_header.white = opponent;
      game_header.black = me;
      game_header.white_elo = engine.opponent_rating;
      game_header.black_elo = engine.engine_rating;
    }
    WriteGameToLog();
  }
  // Put back even when nothing was logged, so that the move list again agrees with the board the
  // running search stands on.
  if (predicted) moves.push_back(*predicted);
  return ST_READY;
}

int NameCommand(int argc, char** argv) {
  if (argc < 1) {
    Print("\nERROR- The syntax for this command is:\n");
    Print("\n   name \"Opponent's name\"\n");
    return ST_READY;
  }
  Print("\nOpponent's name: ");
  std::string name;
  // Rebuilds a name of several words with single blanks between them; without words the stored
  // name becomes empty.
  for (int i = 1; i < argc; ++i) {
    Print("%s ", argv[i]);
    if (i > 1) name += ' ';
    name += argv[i];
  }
  engine.opponent_name = name;
  return ST_READY;
}

int RatingCommand(int argc, char** argv) {
  if (argc != 3) {
    Print("\nERROR- The syntax for this command is:\n");
    Print("\n   rating xxxx yyyy\n");
    Print("\n where xxxx - represents the engine's rating");
    Print("\n   and yyyy - represents the opponent's rating\n");
    return ST_READY;
  }
  const std::optional<int> mine = ReadInt(argv[1]);
  if (!mine) {
    Print("\nERROR- The format of the engine's rating is incorrect");
    return ST_READY;
  }
  const std::optional<int> theirs = ReadInt(argv[2]);
  if (!theirs) {
    Print("\nERROR- The format of the opponent's rating is incorrect");
    return ST_READY;
  }
  // Ratings far outside any scale would overflow the contempt formula.
  if (*mine < -100000 || *mine > 100000 || *theirs < -100000 || *theirs > 100000) {
    Print("\nERROR- The format of the engine's rating is incorrect");
    return ST_READY;
  }
  // Reached only when both numbers have passed, so the two ratings and the contempt derived from
  // them change together.
  engine.engine_rating = *mine;
  engine.opponent_rating = *theirs;
  SetContempt(*mine, *theirs);
  // Scores are in thousandths of a pawn: a draw score of 250 prints as 0.25.
  Print("\ncontempt factor= %.2f pawns", DrawScore(WHITE) / 1000.0);
  return ST_READY;
}

int IcsCommand(int argc, char** argv) {
  if (argc != 2) {
    Print("\nERROR- The syntax for this command is:\n");
    Print("\n   ics \"ICS HOSTNAME\"\n");
    return ST_READY;
  }
  // A host of "-" does not set ics_connected, yet it is still stored as host and as the game's
  // site.
  if (std::strcmp(argv[1], "-") != 0) {
    ics_connected = true;
    Print("\nICS host: %s\n", argv[1]);
  }
  engine.ics_host = argv[1];
  game_header.site = argv[1];
  return ST_READY;
}

int IcsSeekCommand(int argc, char** argv) {
  if (argc != 3) {
    Print("\n<< ERROR >>-");
    Print("\n\nThis syntax for this command is 'ics-seek <t> <inc>',");
    Print("\nwhere <t> is the base time the game should be played in");
    Print("\nand <inc> is the number of seconds that will be added to");
    Print("\nthe clock after each move is made.");
    return ST_IDLE;
  }
  const std::optional<int> t = ReadInt(argv[1]);
  if (!t) {
    Print("\n<< ERROR- >> The time value entered was incorrect.");
    Print("\n");
    return ST_IDLE;
  }
  const std::optional<int> inc = ReadInt(argv[2]);
  if (!inc) {
    Print("\n<< ERROR- >> The increment value entered was incorrect.");
    Print("\n");
    return ST_IDLE;
  }
  // Both numbers are passed on unchanged: "ics-seek 5 3" becomes "tellics seek 5 3", which the
  // interface forwards to the chess server.
  XboardPrint("tellics seek %d %d", *t, *inc);
  return ST_IDLE;
}
