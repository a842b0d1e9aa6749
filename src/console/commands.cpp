// Command processing: each queued line is split into words and either run
// through the command table or read as a move; and the input poll of a
// running search, which decides what acts at once, what stops the search and
// what waits until the search is over.
#include "commands.h"

#include <cstring>
#include <optional>
#include <string>

#include "base/clock.h"
#include "base/output.h"
#include "base/settings.h"
#include "driver.h"
#include "engine/engine.h"
#include "engine/notation.h"
#include "input.h"

CommandResult last_command_result = {false, ST_IDLE};
CommandHandler deferred_handler = nullptr;
int word_count = 0;
char* words[kMaxWords + 1] = {};

namespace {

char line_buffer[kMaxLineLength + 1];

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits line_buffer in place; words beyond the 128th are ignored.
void SplitWords() {
  word_count = 0;
  char* p = line_buffer;
  while (*p && word_count < kMaxWords) {
    while (IsSeparator(*p)) ++p;
    if (!*p) break;
    words[word_count++] = p;
    while (*p && !IsSeparator(*p)) ++p;
    if (*p) *p++ = '\0';
  }
  words[word_count] = nullptr;
}

// Reads `text` as a move in game-record entry `index`.
bool ReadMoveAt(int index, const char* text, Move* move) {
  if (index < 0 || index >= int(engine.game.size())) return false;
  const GamePosition& g = engine.game[size_t(index)];
  return ParseMove(g, Color(g.side), text, move);
}

void UnrecognizedHint() { Print("Type 'help' to see a list of the supported commands.\n"); }

// Does a word that is neither a command nor a legal move look like a move
// (castling, or a piece letter or file with a rank digit)? The interface is
// told which of the two it was.
bool LooksLikeMove(const char* word) {
  if (std::strncmp(word, "O-O", 3) == 0 || std::strncmp(word, "0-0", 3) == 0 || std::strncmp(word, "o-o", 3) == 0)
    return true;
  if (!std::strchr("KQRBNPkqrbnpabcdefgh", word[0]) || word[0] == '\0') return false;
  for (const char* p = word; *p; ++p)
    if (*p >= '1' && *p <= '8') return true;
  return false;
}

// The answer the Xboard protocol requires for a rejected word, so that the
// interface can take its move back.
void RejectToInterface(const char* word) {
  if (LooksLikeMove(word))
    XboardPrint("Illegal move: %s", word);
  else
    XboardPrint("Error (unknown command): %s", word);
}

// A word that is no command: a move, or an error whose number tells in
// which state it was rejected.
CommandResult ReadMoveWord(const char* word) {
  Move move = 0;
  if (!engine.searching) {
    // After a refused position a move would be read on the old board.
    if (!engine.position_refused && ReadMoveAt(engine.current_pos, word, &move)) {
      user_move = move;
      return {false, ST_USER_MOVE};
    }
    RejectToInterface(word);
    Print("\n\nERROR- Unrecognized command(3)");
    Print("\nType 'help' to see a list of the supported commands.\n");
    return {false, ST_IDLE};
  }
  if (engine.analysis_mode) {
    if (ReadMoveAt(engine.current_pos, word, &move)) {
      user_move = move;
      engine.infinite = false;
      return {false, ST_USER_MOVE};
    }
    RejectToInterface(word);
    Print("\n\nERROR- Unrecognized command(1)\n");
    UnrecognizedHint();
    return {true, ST_ANALYZE};
  }
  // Pondering: the predicted move is already on the board, so the word is
  // read in the position before it.
  bool readable = false;
  if (engine.current_pos < 1) {
    Print("\nERROR- Invalid previous position.");
  } else {
    readable = ReadMoveAt(engine.current_pos - 1, word, &move);
  }
  if (!readable) {
    RejectToInterface(word);
    Print("\n\nERROR- Unrecognized command(2)\n");
    UnrecognizedHint();
    return {true, ST_IDLE};
  }
  user_move = move;
  engine.ponder_hit = move == predicted_move;
  engine.infinite = false;
  if (!engine.ponder_hit) return {false, ST_PONDER_MISS};
  // Ponder hit: the search goes on as the engine's own timed search, its
  // time counted from now. The time since the engine's last move was the
  // opponent's; its clock is charged as if the move were not yet on the
  // board, which is when the new-period rule counts it.
  const uint64_t now_ms = NowMilliseconds();
  const uint32_t now = uint32_t(now_ms / 10);
  if (clock_mark) {
    --engine.current_pos;
    ChargeOpponentClock(now - clock_mark);
    ++engine.current_pos;
  }
  PrepareMoveTime();
  base_time_per_move = engine.time_per_move;
  clock_mark = now;
  StartSearchClock(now_ms);
  return {true, ST_PONDER_HIT};
}

// Runs ProcessCommands inside a ponder or analysis search.
bool ProcessDuringSearch() {
  last_command_result = ProcessCommands();
  state = last_command_result.next_state;
  if (!last_command_result.continue_search) {
    engine.searching = false;
    return true;
  }
  return false;
}

}  // namespace

const CommandEntry* FindCommandRow(const char* word) {
  if (!word) return nullptr;
  for (int i = 0; i < command_count; ++i)
    if (std::strcmp(command_table[i].name, word) == 0) return &command_table[i];
  return nullptr;
}

const CommandEntry* FindCommand(const char* word) {
  if (!word) return nullptr;
  // First match wins; a row without a handler is no command yet.
  for (int i = 0; i < command_count; ++i)
    if (std::strcmp(command_table[i].name, word) == 0)
      return command_table[i].handler ? &command_table[i] : nullptr;
  return nullptr;
}

CommandResult ProcessCommands() {
  int last_state = ST_IDLE;
  for (;;) {
    std::optional<std::string> line = TakeCommandLine();
    if (!line) {
      // The interface closed our input: finish as "quit" would.
      if (InputEnded()) return {false, QuitCommand(0, nullptr)};
      return {true, last_state};
    }
    std::strncpy(line_buffer, line->c_str(), kMaxLineLength);
    line_buffer[kMaxLineLength] = '\0';
    if (line_buffer[0] == '\0' || line_buffer[0] == '\n') return {true, ST_IDLE};

    if (xboard_mode)
      LogOnly("\nXboard command: [%s] ", line_buffer);
    else
      LogOnly("%s ", line_buffer);

    SplitWords();
    if (word_count == 0) return {true, ST_IDLE};

    const CommandEntry* entry = FindCommand(words[0]);
    if (!entry) return ReadMoveWord(words[0]);

    if (!entry->runs_in_search && engine.searching) {
      if (engine.infinite) {
        engine.ponder_hit = false;
        engine.infinite = false;
      }
      deferred_handler = entry->handler;
      return {false, ST_RUN_COMMAND};
    }
    last_state = entry->handler(word_count, words);
    // A quit ends the batch: later lines must not undo it.
    if (last_state == ST_QUIT) return {false, ST_QUIT};
    // After "uci" the later lines are UCI commands, read by the UCI loop.
    if (uci_mode) return {true, ST_IDLE};
    if (!force_mode && engine.analysis_mode && show_pv) last_state = ST_ANALYZE;
    // So do states the main loop must act on (thinking, analysing): a later
    // line of the same read ("go" then "ping 1") would otherwise replace
    // them. The rest stays queued for the next round.
    if (last_state == ST_THINK || last_state == ST_ANALYZE) return {true, last_state};
  }
}

bool PollInput(const SearchProgress& progress) {
  if (!engine.searching) return true;

  if (!engine.infinite) {
    // The engine thinks on its own move: only the clock and "?" act now.
    if (StopWhenTimeIsUp()) return true;
    if (InputAvailable() && ReadInput(0) == INPUT_MOVE_NOW) {
      engine.searching = false;
      return true;
    }
    // A termination request stops it as well; the program ends after the move.
    if (TerminationRequested()) {
      engine.searching = false;
      return true;
    }
    return false;
  }

  // Pondering or analysing. Once the input has ended no command can ever
  // stop this search, so the end of input stops it (and quits) at once.
  if (CommandQueued() || InputEnded()) return ProcessDuringSearch();
  if (InputAvailable()) {
    int signal = ReadInput(0);
    if (engine.analysis_mode && signal == INPUT_STATUS) {
      XboardPrint("stat01: %d %ld %d %d %d %s", int(NowCentiseconds() - search_start),
                  long(progress.nodes), progress.depth, progress.moves_left, progress.moves_total,
                  progress.current_move);
      return false;
    }
    return ProcessDuringSearch();
  }
  return false;
}

int QuitCommand(int, char**) {
  engine.analysis_mode = false;
  engine.pondering = false;
  force_mode = false;
  return ST_QUIT;
}

int NothingCommand(int, char**) { return ST_IDLE; }
