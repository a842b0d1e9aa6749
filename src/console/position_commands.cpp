// Commands on the current position: setboard, new960 (a Chess960 start),
// loadfen/nextfen over a file of FEN lines, savefen, the edit mode of old Xboard interfaces, the three
// mirror images, and the redraw of the board with the console prompt.
#include "position_commands.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/output.h"
#include "base/settings.h"
#include "driver.h"
#include "engine/bitboard.h"
#include "engine/chess960.h"
#include "engine/engine.h"
#include "engine/fen.h"
#include "engine/flip.h"
#include "engine/move.h"
#include "engine/pgn.h"
#include "engine/position.h"
#include "engine/setup.h"
#include "engine/timecontrol.h"
#include "input.h"

namespace {

// The file read by loadfen, one FEN text per line, and the line set last.
std::vector<std::string> loaded_fens;
int loaded_index = -1;

constexpr int kMaxFenLine = 2047;
constexpr size_t kMaxEditLine = 127;

void DrawEntry(const GamePosition& g) {
  Position p;
  BuildPosition(g, p);
  PrintBoard(p.board);
  Print("\n%s", WriteFen(g).c_str());
  Print("\n");
}

// name + ".fen" unless the name already holds ".fen" somewhere.
std::string WithFenExtension(const char* name) {
  std::string path(name);
  if (path.find(".fen") == std::string::npos) path += ".fen";
  return path;
}

void SetLoadedLine(int index) {
  loaded_index = index;
  SetPositionFromFen(loaded_fens[size_t(index)].c_str());
  // The time spent on the change is charged to nobody.
  clock_mark = 0;
}

// An interface is told when its position is refused. The board it believes
// in is then not the engine's, so moves and searches are refused until a
// position is accepted.
void RefuseInterfacePosition() {
  if (!xboard_mode) return;
  engine.position_refused = true;
  XboardPrint("tellusererror Illegal position");
}

}  // namespace

void RedrawBoard() { DrawEntry(engine.Current()); }

void PrintPromptAndRedraw() {
  if (xboard_mode) return;
  RedrawBoard();
  Print("\n %s<%d> ", engine.Current().side == WHITE ? "WHITE" : "BLACK", engine.current_pos / 2 + 1);
}

int RedrawCommand(int, char**) {
  if (xboard_mode) return ST_IDLE;
  if (engine.searching) Print("\n");
  if (engine.searching && engine.infinite && !engine.analysis_mode) {
    // Pondering: the predicted move is on the board; show the position the
    // user still has to move in.
    if (engine.current_pos > 0) DrawEntry(engine.game[size_t(engine.current_pos - 1)]);
  } else {
    RedrawBoard();
  }
  return ST_IDLE;
}

int SetboardCommand(int argc, char** argv) {
  if (argc != 7) {
    RefuseInterfacePosition();
    Print("\n<< ERROR >>-");
    Print("\n\nThe syntax for this command is 'setboard <FEN>'.");
    Print("\nThe FEN encoded input should contain six fields");
    Print("\ncorresponding to...\n");
    Print("\n  1. The actual chess position encoding");
    Print("\n  2. The side with the right to move");
    Print("\n  3. The castling rights of each side");
    Print("\n  4. The enpassant square (if any)");
    Print("\n  5. The 50-move draw count");
    Print("\n  6. The move number for the position");
    Print("\n");
    Print("\nFor example:");
    Print("\nsetboard 2kr3r/pp1q1ppp/5n2/1Nb5/2Pp1B2/7Q/P4PPP/1R3RK1");
    Print("w - - 0 1");
    return ST_READY;
  }
  std::string fen = argv[1];
  for (int i = 2; i < 7; ++i) fen += std::string(" ") + argv[i];
  if (!SetPositionFromFen(fen.c_str())) RefuseInterfacePosition();
  return ST_READY;
}

int New960Command(int argc, char** argv) {
  std::optional<long> number;
  if (argc == 1 || (argc == 2 && std::strcmp(argv[1], "random") == 0))
    number = long(NextRandom()) * kChess960Starts / 32768;
  else if (argc == 2)
    number = ReadWholeNumber(argv[1]);
  if (argc > 2 || !number || *number < 0 || *number >= kChess960Starts) {
    Print("\n<< ERROR >>-");
    Print("\n\nThe syntax for this command is 'new960 [<N>|random]', where <N>");
    Print("\nis the number of a Chess960 start position, from 0 to 959.");
    Print("\nWithout it, or with random, a start is chosen at random.\n");
    return ST_READY;
  }
  // A new game, as with new: the one it replaces goes into the log.
  WriteUnfinishedGame();
  force_mode = false;
  engine.chess960 = true;
  SetPositionFromFen(Chess960Fen(int(*number)).c_str());
  clock_mark = 0;
  Print("\nChess960 start position %ld\n", *number);
  return ST_READY;
}

int LoadfenCommand(int argc, char** argv) {
  if (argc < 2) {
    Print("\n<< ERROR >>-");
    Print("\n\nThis syntax for this command is 'loadfen <filename>',");
    Print("\nwhere <filename> is the name of the file to open.\n");
    return ST_IDLE;
  }
  const std::string path = WithFenExtension(argv[1]);
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    Print("\n\nERROR- Unable to open file < %s >\n", argv[1]);
    return ST_IDLE;
  }
  std::vector<std::string> lines;
  char buffer[kMaxFenLine + 1];
  while (std::fgets(buffer, sizeof buffer, f)) lines.emplace_back(buffer);
  std::fclose(f);
  if (lines.empty()) {
    // Nothing to set up: the position and the earlier list stay.
    Print("\nNo FEN positions have been loaded yet.");
    return ST_IDLE;
  }
  loaded_fens = std::move(lines);
  SetLoadedLine(0);
  return ST_IDLE;
}

int NextfenCommand(int, char**) {
  if (loaded_index < 0) {
    Print("\nNo FEN positions have been loaded yet.");
  } else if (loaded_index + 1 >= int(loaded_fens.size())) {
    Print("\nThe last position is currently loaded.\n");
  } else {
    SetLoadedLine(loaded_index + 1);
  }
  return ST_IDLE;
}

int SavefenCommand(int argc, char** argv) {
  if (argc < 2) {
    Print("\n\n<< ERROR >>\n");
    Print("\nThe syntax for this command is:\n");
    Print("\n    savepos <fenfile>\n");
    return ST_IDLE;
  }
  const std::string path = WithFenExtension(argv[1]);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    Print("\n\nERROR- unable to open file <%s>", argv[1]);
    return ST_IDLE;
  }
  std::fprintf(f, "%s\n", WriteFen(engine.Current()).c_str());
  std::fclose(f);
  return ST_IDLE;
}

namespace {

// Square number of a two-character name ("e4"), or -1.
int SquareFromName(const char* s) {
  if (s[0] < 'a' || s[0] > 'h' || s[1] < '1' || s[1] > '8') return -1;
  return MakeSquare(s[0] - 'a', '8' - s[1]);
}

void EmptySquare(GamePosition& g, int sq) {
  for (auto& colour : g.bb)
    for (Bitboard& b : colour) b &= ~SquareBB(sq);
}

void DrawEditedBoard(const GamePosition& g) {
  Position p;
  BuildPosition(g, p);
  PrintBoard(p.board);
}

uint8_t CastlingFromPlacement(const GamePosition& g) {
  uint8_t rights = 0;
  if (Has(g.bb[WHITE][KING], E1)) {
    if (Has(g.bb[WHITE][ROOK], H1)) rights |= CASTLE_WK;
    if (Has(g.bb[WHITE][ROOK], A1)) rights |= CASTLE_WQ;
  }
  if (Has(g.bb[BLACK][KING], E8)) {
    if (Has(g.bb[BLACK][ROOK], H8)) rights |= CASTLE_BK;
    if (Has(g.bb[BLACK][ROOK], A8)) rights |= CASTLE_BQ;
  }
  return rights;
}

// The edit line as it is acted on: at most 127 characters, without line
// ends and white space, in lower case.
std::string EditWords(const std::string& line) {
  std::string text;
  for (char c : line.substr(0, kMaxEditLine)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isspace(u)) text += char(std::tolower(u));
  }
  return text;
}

}  // namespace

int EditCommand(int, char**) {
  GamePosition edited = engine.Current();
  Color colour = WHITE;
  for (;;) {
    Print("\n%s", colour == WHITE ? "Edit Mode- current color: WHITE> " : "Edit Mode- current color: BLACK> ");
    // Lines come through the input queue, so none the interface sent after
    // "edit" is lost or reordered, the final "." included.
    std::optional<std::string> line = NextInputLine();
    if (!line) return ST_READY;  // input ended: the edit is abandoned
    if (line->empty() || *line == "\r") continue;
    const std::string text = EditWords(*line);
    const char command = text.empty() ? '\0' : text[0];
    if (command == '.') break;
    const char* piece_at = std::strchr("kqrbnp", command);
    if (command == '#') {
      for (auto& c : edited.bb)
        for (Bitboard& b : c) b = 0;
      edited.ep_square = 0;
      edited.fifty = 0;
    } else if (command == 'c') {
      colour = Opponent(colour);
    } else if ((command != '\0' && piece_at) || command == 'x') {
      const int sq = text.size() >= 3 ? SquareFromName(text.c_str() + 1) : -1;
      if (sq < 0) {
        Print("ERROR- Unknown square");
      } else {
        EmptySquare(edited, sq);
        if (command != 'x') {
          static constexpr PieceType kType[6] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
          edited.bb[colour][kType[piece_at - "kqrbnp"]] |= SquareBB(sq);
        }
      }
    } else {
      Print("ERROR- I don't understand that command.");
    }
    DrawEditedBoard(edited);
  }
  edited.side = engine.Current().side;
  edited.castle = CastlingFromPlacement(edited);
  if (!SetPositionFromFen(WriteFen(edited).c_str())) RefuseInterfacePosition();
  return ST_READY;
}

namespace {

int Flip(bool (*operation)(), const char* failure) {
  if (!operation()) {
    Print("\n<< ERROR >>-");
    Print("%s", failure);
    Print("\n");
  }
  return ST_IDLE;
}

}  // namespace

int FlipTbCommand(int, char**) {
  return Flip(FlipBoardTopBottom, "Unable to perform the requested top-to-bottom transformation.");
}

int FlipLrCommand(int, char**) {
  return Flip(FlipBoardLeftRight, "Unable to perform the requested left-to-right transformation.");
}

int FlipTblrCommand(int, char**) {
  return Flip(FlipBoardBoth, "Unable to perform the top-bottom/left-right transformation.");
}
