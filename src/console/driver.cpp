// The main loop: a state machine that reads commands, plays the user's and
// the engine's moves, ponders on the opponent's time, analyses without a
// time limit, and ends games (announcement, PGN into the log, the question
// whether to play again).
#include "driver.h"

#include <cctype>
#include <optional>
#include <string>

#include "commands.h"
#include "engine/book.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/game.h"
#include "engine/move.h"
#include "engine/movegen.h"
#include "engine/setup.h"
#include "input.h"
#include "output.h"
#include "pgn.h"
#include "position_commands.h"
#include "settings.h"
#include "uci.h"

int state = ST_IDLE;
bool force_mode = false;
Move user_move = 0;
Move predicted_move = 0;
SearchResult search_result;
int game_state = GAME_GOES_ON;

namespace {

bool IsGameOver(int code) { return code >= GAME_REPETITION && code <= GAME_NO_MATERIAL; }

void RedrawAtConsole() {
  if (!xboard_mode) RedrawBoard();
}

// Reads input when no command is queued (after the prompt at the console)
// and runs the queued lines.
void ReadAndProcess() {
  if (!CommandQueued()) {
    PrintPromptAndRedraw();
    ReadInput(0);
  }
  last_command_result = ProcessCommands();
  state = last_command_result.next_state;
}

void ReadyStep() {
  ReadAndProcess();
  if (state != ST_USER_MOVE && !force_mode && engine.analysis_mode) state = ST_ANALYZE;
}

// A search of the current position. Ponder and analysis searches run
// without a time limit.
void RunSearch(bool analysis, bool infinite) {
  const GamePosition root = engine.Current();
  StartSearchFromGame();
  engine.infinite = infinite;
  Think(search_result, root, analysis, false);
  engine.infinite = false;
}

// Pondering needs the engine's own move just made, a legal predicted reply
// of the opponent, and no mode that keeps the engine from playing.
bool ShouldPonder() {
  if (force_mode || engine.analysis_mode || !engine.pondering || engine.position_refused) return false;
  // No move can come once the input has ended: the program ends instead.
  if (InputEnded()) return false;
  const int at = engine.current_pos;
  if (at == 0 || (at == 1 && IsPlaceholder(engine.game[0]))) return false;
  const GamePosition& g = engine.Current();
  if ((g.side & 1) == engine.engine_color) return false;
  // A prediction left over from another position is never played.
  if (!IsLegalMoveIn(g, engine.predicted_move)) return false;
  if (engine.book_loaded) {
    Position p;
    BuildPosition(g, p);
    Move book_move = 0;
    if (BookMove(p, Color(g.side & 1), &book_move)) return false;
  }
  return true;
}

// The time since clock_mark goes to the engine's clock (its own thinking).
void ChargeEngineThinking() {
  const uint32_t now = NowCentiseconds();
  if (clock_mark) ChargeEngineClock(now - clock_mark);
  clock_mark = now;
}

// Plays the search's move. A move that is not legal here (which a search
// must never return) is replaced by the first legal move, so the game
// record stays sound; false when the side to move has no move at all.
bool PlaySearchResult() {
  const GamePosition& g = engine.Current();
  if (!IsLegalMoveIn(g, search_result.best_move)) {
    Position p;
    BuildPosition(g, p);
    Move list[kMaxMoves];
    if (GenerateLegal(p, Color(g.side & 1), 0, list) == 0) return false;
    Print("\nERROR- The search returned no legal move; the first legal move is played.\n");
    search_result.best_move = list[0];
    search_result.status = STATUS_SEARCHED;
  }
  PlayEngineMove(search_result);
  return true;
}

void PonderStep() {
  if (CommandQueued()) {
    last_command_result = ProcessCommands();
    state = last_command_result.next_state;
    return;
  }
  state = ST_IDLE;
  if (!xboard_mode) {
    Print("\n");
    PrintMove(predicted_move);
  }
  PlayUserMove(predicted_move);
  if (IsGameOver(GameStateTest())) {
    // A reply that ends the game is not pondered on.
    TakeBack();
    state = ST_READY;
    return;
  }
  if (engine.hint[0] != '?') {
    XboardPrint("\nHint: %s", engine.hint);
    Print("\nHint: %s\n", engine.hint);
  }
  RunSearch(false, true);
  switch (state) {
    case ST_PONDER_HIT:   // the search went on as the engine's own search
    case ST_PONDER_MISS:  // that state takes the predicted move back
      break;
    case ST_RUN_COMMAND:
    case ST_QUIT:
      TakeBack();
      break;
    default:
      // The ponder search ended by itself: wait for the opponent's real
      // move in the position before the prediction. A command that ran
      // during the search may have changed the state; the predicted move
      // still goes.
      TakeBack();
      state = ST_READY;
      break;
  }
}

void AnalyzeStep() {
  state = ST_IDLE;
  // No analysis of the board the interface's refused position left behind.
  if (engine.position_refused) return;
  game_state = GameStateTest();
  // Resignation concerns games only; analysis goes on.
  if (game_state != GAME_GOES_ON && game_state != GAME_RESIGNATION) return;
  RunSearch(true, true);
  if (search_result.finished && state == ST_IDLE) state = ST_WAIT;
}

void UserMoveStep() {
  const uint32_t now = NowCentiseconds();
  if (!force_mode && clock_mark) ChargeOpponentClock(now - clock_mark);
  clock_mark = now;
  PlayUserMove(user_move);
  RedrawAtConsole();
  state = ST_AFTER_USER_MOVE;
}

void AfterUserMoveStep() {
  game_state = GameStateTest();
  if (IsGameOver(game_state)) {
    state = ST_READY;
    if (!engine.analysis_mode) {
      AnnounceGameOver(game_state);
      state = AskPlayAgain();
    }
    return;
  }
  state = ST_THINK;
  if (force_mode || engine.analysis_mode) {
    state = ST_IDLE;
    const int not_to_move = (engine.Current().side & 1) ^ 1;
    engine.engine_color = not_to_move;
    AssignClocks(not_to_move);
    if (!force_mode && engine.analysis_mode) state = ST_ANALYZE;
  }
}

void ThinkStep() {
  clock_mark = NowCentiseconds();
  RunSearch(false, false);
  ChargeEngineThinking();
  PlaySearchResult();
  state = ST_AFTER_ENGINE_MOVE;
}

void AfterEngineMoveStep() {
  game_state = GameStateTest();
  if (game_state != GAME_GOES_ON) {
    AnnounceGameOver(game_state);
    state = AskPlayAgain();
  } else {
    state = ST_IDLE;
  }
}

void Step() {
  switch (state) {
    case ST_QUIT:
      quit_requested = true;
      break;
    case ST_WAIT:
      ReadAndProcess();
      break;
    case ST_READY:
      ReadyStep();
      break;
    case ST_ANALYZE:
      AnalyzeStep();
      break;
    case ST_PONDER:
      PonderStep();
      break;
    case ST_PONDER_HIT:
      ChargeEngineThinking();
      PlaySearchResult();
      state = ST_AFTER_ENGINE_MOVE;
      RedrawAtConsole();
      break;
    case ST_PONDER_MISS:
      TakeBack();
      state = ST_USER_MOVE;
      break;
    case ST_RUN_COMMAND: {
      CommandHandler handler = deferred_handler;
      deferred_handler = nullptr;
      state = handler ? handler(word_count, words) : ST_IDLE;
      if (!force_mode && engine.analysis_mode) state = ST_ANALYZE;
      break;
    }
    case ST_USER_MOVE:
      UserMoveStep();
      break;
    case ST_AFTER_USER_MOVE:
      AfterUserMoveStep();
      break;
    case ST_THINK:
      ThinkStep();
      break;
    case ST_AFTER_ENGINE_MOVE:
      AfterEngineMoveStep();
      break;
    case ST_IDLE:
    default:
      if (ShouldPonder()) {
        predicted_move = engine.predicted_move;
        state = ST_PONDER;
      } else {
        ReadyStep();
      }
      break;
  }
}

}  // namespace

void AnnounceGameOver(int code) {
  const bool white_to_move = (engine.Current().side & 1) == WHITE;
  const char* side = white_to_move ? "WHITE" : "BLACK";
  const char* result = "1/2-1/2";
  const char* comment = "";
  switch (code) {
    case GAME_CHECKMATE:
      Print("\nGAME-OVER!! %s is checkmated.", side);
      result = white_to_move ? "0-1" : "1-0";
      comment = white_to_move ? "{Black mates}" : "{White mates}";
      break;
    case GAME_STALEMATE:
      Print("\nGAME-OVER!! %s is stalemated.", side);
      comment = "{Stalemate}";
      break;
    case GAME_REPETITION:
      Print("\nGAME-OVER!! It's a DRAW because this positions has");
      Print("\noccurred for the 3rd time (three-fold repetition rule).");
      comment = "{Three-fold repetition}";
      break;
    case GAME_FIFTY_MOVES:
      Print("\nGAME-OVER!! It's a DRAW because no capture, pawn move,");
      Print("\nor castling move has taken place in over fifty moves.");
      comment = "{Fifty-move rule}";
      break;
    case GAME_NO_MATERIAL:
      Print("\nGAME-OVER!! It's a DRAW because neither side has");
      Print("\nenough firepower to win (insufficient material).");
      comment = "{Insufficient material}";
      break;
    case GAME_RESIGNATION:
      Print("\nGAME-OVER!! I resign.");
      result = white_to_move ? "1-0" : "0-1";
      comment = white_to_move ? "{Black resigns}" : "{White resigns}";
      break;
    default:
      return;
  }
  SetResult(result, comment);
  XboardPrint("%s %s", result, comment);
}

int AskPlayAgain() {
  if (xboard_mode) return ST_READY;
  WriteGameToLog();
  Print("\n\nWould you like to play again?\n-- Enter (Y)es or (N)o");
  Print("\n");
  std::optional<std::string> line = NextInputLine();
  std::string answer;
  if (line) {
    for (char c : line->substr(0, 79))
      if (!std::isspace(static_cast<unsigned char>(c))) answer += char(std::tolower(static_cast<unsigned char>(c)));
  }
  Print("\n");
  if (!answer.empty() && answer[0] == 'y') {
    SetInitialPosition();
    clock_mark = 0;
    RedrawAtConsole();
    return ST_READY;
  }
  return ST_QUIT;
}

void RunMainLoop() {
  while (!quit_requested) {
    if (uci_mode)
      UciStep();
    else
      Step();
  }
  // A game ended by quit, the end of input or a termination signal.
  WriteUnfinishedGame();
}
