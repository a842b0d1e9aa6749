// The command table: every command word in lookup order with its handler,
// its help text and whether it may run inside a ponder or analysis search.
// Rows of commands that are not built yet keep a null handler, so their
// words are unknown commands until the handler is added here.
#include <cstddef>

#include "book_commands.h"
#include "tablebase_commands.h"
#include "commands.h"
#include "engine/eval.h"
#include "engine/pawnhash.h"
#include "engine/tt.h"
#include "epd_runner.h"
#include "game_commands.h"
#include "html.h"
#include "line_commands.h"
#include "perft_commands.h"
#include "position_commands.h"
#include "see_commands.h"
#include "thread_commands.h"
#include "uci.h"
#include "xboard.h"
#include "xboard_settings.h"

namespace {

// N is deduced from the array passed by reference, so the count in a table row follows its text
// when lines are added or taken out. A plain pointer does not match the parameter and fails to
// compile, so a count cannot be taken from a text that has lost its array type.
template <size_t N>
constexpr int Count(const char* const (&)[N]) {
  return int(N);
}

// Help texts: each line is printed on its own line by the help pager.
constexpr const char* kBookHelp[] = {
    "book [on|off]",
    "",
    "  Turns the use of the loaded opening book on or off. The book",
    "  must have been loaded at start-up (-book, TORVO_OPENING_BOOK or",
    "  the configuration file)."
};
// The four words have to be those SetBookStyle accepts. It lowers the case and compares whole
// words, so "Solid" works and "sol" does not. kBookStyleError lists the same words and has to
// change along with this text.
constexpr const char* kBookStyleHelp[] = {
    "book-style <solid|freq|random|first>",
    "",
    "  Chooses how the engine picks among the book moves of a position:",
    "    solid  - prefers the moves that scored best,",
    "    freq   - picks moves in proportion to how often they were played,",
    "    random - picks any book move with equal chance,",
    "    first  - always plays the first book move."
};
// Both names are required, input first: BuildBookCommand prints its syntax for any other number of
// arguments and passes the names to BuildBook in this order.
constexpr const char* kBuildBookHelp[] = {
    "build-book <input text book> <output book file>",
    "",
    "  Reads a text file of opening lines (moves in SAN, one line per",
    "  opening) and writes the binary opening book file. The game in",
    "  progress is not touched."
};
// The rows for bye and quit run the same QuitCommand but have a text each, so that each can name
// the other word. Other pairs of equal commands, such as takeback and undo, share one text.
constexpr const char* kByeHelp[] = {
    "bye",
    "",
    "  Ends the program (also: quit)."
};
// The sizes in the syntax line are not one value spelled three ways: 1024kb and 1M are both
// 1048576 bytes, and 524288 is half of that.
constexpr const char* kEgtbCacheHelp[] = {
    "egtb-cache [ 524288 | 1024kb | 1M ]",
    "",
    "  Sets the size of the endgame tablebase cache: a number of bytes,",
    "  or a number followed by kb (kilobytes) or M (megabytes)."
};
// The group words are arguments of eval, not commands. The table has a single row for them all, so
// a new group needs a change to this text and to CmdEval but no new row.
constexpr const char* kEvalHelp[] = {
    "eval",
    "",
    "  Prints the static evaluation of the current position broken into",
    "  its terms. An option limits the report to one group of terms:",
    "  help, kings, kings-end, queens, rooks, bishops, knights, pawns",
    "  or square."
};
// A mirror image is the same position with the colours or the wings exchanged, so an even-handed
// evaluation scores it alike for the same player. A difference points to a term that treats one
// colour or one wing in another way.
constexpr const char* kEvalTestHelp[] = {
    "eval-test <input> <output>",
    "",
    "  Evaluates every position of the EPD file <input> and its mirror",
    "  images and writes the differences to <output> (extension .evl)."
};
// The rights cannot survive because the files change: a king on e1 lands on d1, and the rook from
// h1 stands on a1. The top-to-bottom flip leaves every man on its file.
constexpr const char* kFlipLrHelp[] = {
    "flip-lr",
    "",
    "  Mirrors the current position left to right (file a becomes",
    "  file h). Castling rights are lost."
};
// A white pawn on e2 becomes a black pawn on e7. Since the side to move is swapped with the men,
// the player to move faces the same problem as before, seen from the other side of the board.
constexpr const char* kFlipTbHelp[] = {
    "flip-tb",
    "",
    "  Mirrors the current position top to bottom and swaps the colours",
    "  of all men and the side to move."
};
// Here the white pawn on e2 ends as a black pawn on d7, with rank and file both mirrored. As in
// flip-lr, the king leaves its file.
constexpr const char* kFlipTblrHelp[] = {
    "flip-tblr",
    "",
    "  Mirrors the current position both top to bottom (swapping the",
    "  colours) and left to right."
};
// The smallest table takes 65536 * 16 = 1048576 bytes. The example 524288 is below that and is
// raised to it, so all three examples give the same table. Sizes between two powers are rounded
// down: 3M gives 131072 entries, which fill 2M.
constexpr const char* kHashHelp[] = {
    "hash <size>",
    "",
    "  Rebuilds the main transposition table with the given size. <size>",
    "  is a number of bytes, or a number followed by kb, m or mb; for",
    "  example: hash 524288, hash 1024kb, hash 1M. The table holds a",
    "  power of two entries of 16 bytes, at least 65536."
};
// Threads cost memory as well as cores: by this text four threads hold four pawn tables and four
// evaluation tables beside the one shared main table. The sizes set for the main thread are
// therefore multiplied by the number of threads.
constexpr const char* kThreadsHelp[] = {
    "threads [<N>]",
    "",
    "  Sets the number of search threads, from 1 (the default) to the",
    "  number of cores of the machine; without <N> it shows the number in",
    "  use. The threads search the same position and share the main hash",
    "  table; each thread beyond the first has pawn and evaluation tables",
    "  of its own, of the sizes the main thread's have."
};
// This is the interface's counterpart of threads. The number is an allowance and not a demand, so
// cores 8 on a machine with four cores means four threads.
constexpr const char* kCoresHelp[] = {
    "cores <N>",
    "",
    "  Xboard: the interface allows the engine <N> cores. The engine",
    "  searches with that many threads, at most one a core of the machine."
};
// The two arguments have different units: ics-seek 5 3 asks for five minutes with three seconds
// added a move.
constexpr const char* kIcsSeekHelp[] = {
    "ics-seek <t> <inc>",
    "",
    "  Sends a seek for a game of <t> minutes with an increment of <inc>",
    "  seconds to the chess server (through the Xboard interface)."
};
// The smallest table takes 256 * 64 = 16384 bytes. A size between two powers is rounded down:
// 100kb has room for 1600 entries, so the table gets 1024.
constexpr const char* kPhashHelp[] = {
    "phash <size>",
    "",
    "  Rebuilds the pawn hash table with the given size. <size> is a",
    "  number of bytes, or a number followed by kb, m or mb. The table",
    "  holds a power of two entries of 64 bytes, at least 256."
};
// One text serves the rows loadfen, loadpos and load, which all run LoadfenCommand; its last line
// names the other words for that reason. A change here shows under all three.
constexpr const char* kLoadfenHelp[] = {
    "loadfen <file>",
    "",
    "  Reads the file <file> (.fen is appended when the name does not",
    "  contain it), one FEN position per line, and sets up the first",
    "  position. nextfen steps to the following ones.",
    "  Also: loadpos, load."
};
// There is no file argument, so this command depends on an earlier loadfen for both the positions
// and the place reached among them. The row next shares the text and the handler.
constexpr const char* kNextfenHelp[] = {
    "nextfen",
    "",
    "  Sets up the next position of the file read by loadfen.",
    "  Also: next."
};
// Despite the likeness of the names, perf measures speed and perft counts sequences. The argument
// here is a number of rounds, while the one of perft is a depth, where each step multiplies the
// work.
constexpr const char* kPerfHelp[] = {
    "perf <N>",
    "",
    "  Generates, makes and unmakes all moves of the current position",
    "  <N> times and reports the speed."
};
// Known figures help to check a change in the move generator: from the initial position depth 1
// gives 20, depth 2 gives 400 and depth 3 gives 8902.
constexpr const char* kPerftHelp[] = {
    "perft <-v> [d]",
    "",
    "  Counts all legal move sequences from the current position to the",
    "  depth [d], broken down by move type, checking the move generator",
    "  at every node. With -v every root move is shown."
};
// The depth comes first here, before the two files. The quoted samples show the two places a
// semicolon may stand in a stated count; their 20 is the number of legal moves in the initial
// position.
constexpr const char* kPerftEpdHelp[] = {
    "perft-epd <d> <input> <output>",
    "",
    "  Counts the move sequences to depth <d> for every position of the",
    "  EPD file <input> and writes the counts to <output> (.cnt). Counts",
    "  the file states (\";D1 20\" or \"D1 20;\") are compared and each",
    "  difference is reported."
};
// The table lets this run during a ponder or analysis search, as it prints the position and asks
// nothing of the search.
constexpr const char* kRedrawHelp[] = {
    "redraw",
    "",
    "  Prints the board and the FEN of the current position (console",
    "  only)."
};
// Both numbers have to be met together. With resign 5 3 the engine gives up after three of its own
// moves in a row at five pawns or more behind; a better score in between breaks the row.
constexpr const char* kResignHelp[] = {
    "resign <m> <n>",
    "",
    "  The engine resigns after <n> consecutive moves of its own with a",
    "  score at least <m> pawns against it."
};
// The text is shared with the row savepos. The rule for the extension is the same as in loadfen,
// so a name typed without .fen in one command finds the same file in the other.
constexpr const char* kSavefenHelp[] = {
    "savefen <file>",
    "",
    "  Writes the FEN of the current position to <file> (.fen is",
    "  appended when the name does not contain it).",
    "  Also: savepos."
};
// Static exchange value is the gain left after the captures on one square have been played out.
// This form needs a colour and a square because it tries every capture there, where swap takes a
// single move. The row see-all shares the text.
constexpr const char* kSwapAllHelp[] = {
    "swap-all <color> <sq>",
    "",
    "  Shows the static exchange value of every capture of <color> on",
    "  the square <sq>.",
    "  Also: see-all."
};
// In the usual pawn units, a pawn that takes a guarded knight wins three and loses one, so the
// exchange is worth about two. Shared with the row see.
constexpr const char* kSwapHelp[] = {
    "swap <move>",
    "",
    "  Shows the static exchange value of <move> in the current",
    "  position.",
    "  Also: see."
};
// The mode matters in drawn tablebase positions only. The search is still held to moves that keep
// the draw, so it seeks practical chances without risking the half point.
constexpr const char* kSwindleHelp[] = {
    "swindle [on|off]",
    "",
    "  In a drawn tablebase position, swindle mode lets the search",
    "  choose among the moves that keep the draw the one that gives",
    "  the opponent the most chances to go wrong, instead of playing",
    "  the tablebase move."
};
// One ply hands the move to the other side, so two calls are needed to return to the same player's
// turn. The row undo has the same text and handler.
constexpr const char* kTakebackHelp[] = {
    "takeback",
    "",
    "  Takes back the last move (one ply). Also: undo."
};
constexpr const char* kTestHelp[] = {
    "test <input> <output>",
    "",
    "  Searches every position of the EPD file <input> (.epd) and",
    "  writes the results to <output> (.res), with the number of",
    "  positions solved."
};
// The text leans on that of test for the file extensions and the count of solved positions, so
// what is taken out there is lost here too.
constexpr const char* kTestHtmlHelp[] = {
    "test-html <input> <output>",
    "",
    "  As test, and also writes the results as HTML pages."
};
// The brackets stand for one option word in either spelling, not both: WriteBookCommand accepts
// one or two arguments and prints its syntax for three.
constexpr const char* kWriteBookHelp[] = {
    "write-book [--verbose|-v] <file>",
    "",
    "  Writes the lines of the loaded opening book to <file> as text,",
    "  one opening per line. --verbose or -v also shows the progress."
};
constexpr const char* kWriteHtmlHelp[] = {
    "write-html <file>",
    "",
    "  Writes an HTML page showing the current position to <file>."
};
// Unlike the text for uci, this one does not speak of the rest of the run, and the words of this
// table stay in use: many of its rows are commands of the Xboard protocol.
constexpr const char* kXboardHelp[] = {
    "xboard",
    "",
    "  Switches to Xboard mode: console messages go only to the log and",
    "  the engine talks the Xboard protocol on its output."
};
// After this command the input lines are UCI commands, so the words of this table no longer
// describe what can be typed. The inner quotes are escaped to appear as plain quotes.
constexpr const char* kUciHelp[] = {
    "uci",
    "",
    "  Switches to UCI mode for the rest of the run: console messages go",
    "  only to the log, the engine answers with its name, its options and",
    "  \"uciok\", and every later line is read as a UCI command."
};
// Two effects beside the new position need care: the engine's colour is set to Black, and force
// mode ends, so a front end that wants to enter moves for both sides has to send force after new.
constexpr const char* kNewHelp[] = {
    "new",
    "",
    "  Sets up the initial position; the engine plays Black. Leaves",
    "  force mode."
};
// The numbers 0 to 959 make the 960 positions of the variant's name. Castling has a spelling of
// its own because a king may start beside its castling square, where the squares alone could also
// mean an ordinary king move; the king never takes its own rook otherwise.
constexpr const char* kNew960Help[] = {
    "new960 [<N>|random]",
    "",
    "  Starts a new game of Chess960 from start position N (0 to 959, 518",
    "  being the initial position of chess), or from one chosen at random;",
    "  the engine plays Black. Castling puts king and rook on the squares",
    "  of normal chess; it is typed O-O and O-O-O, or as the king taking",
    "  its own rook (e1h1)."
};
// No start number is taken here, unlike new960: the interface picks the position and sends it as a
// FEN.
constexpr const char* kVariantHelp[] = {
    "variant <normal|fischerandom>",
    "",
    "  Xboard: the game after new is normal chess or Chess960",
    "  (fischerandom), whose start the interface sends with setboard."
};
constexpr const char* kQuitHelp[] = {
    "quit",
    "",
    "  Ends the program (also: bye)."
};
// The words computer, random, noop and the single dot all run NothingCommand. Their rows are
// marked true, so they can arrive during a ponder or analysis search without a need to end it.
constexpr const char* kComputerHelp[] = {
    "computer",
    "",
    "  Accepted for the Xboard protocol; does nothing."
};
constexpr const char* kRandomHelp[] = {
    "random",
    "",
    "  Accepted for the Xboard protocol; does nothing."
};
constexpr const char* kNoopHelp[] = {
    "noop",
    "",
    "  Does nothing."
};
// The row has the same handler as noop, so the status described for analysis is not the work of a
// handler of its own. Inside edit mode a dot has another meaning: it ends the mode.
constexpr const char* kDotHelp[] = {
    ".",
    "",
    "  A line holding only \".\" does nothing; during analysis in Xboard",
    "  mode it sends the status of the search."
};
// The row is marked true because a game can end while the engine ponders, for instance when the
// opponent resigns on his own time.
constexpr const char* kResultHelp[] = {
    "result { xxxx }",
    "",
    "  Records the result and its comment for the game record and writes",
    "  the game to the log (Xboard mode)."
};
// This is one of two commands whose text promises to leave analysis mode; the other is exit. The
// way out of force mode is go or new.
constexpr const char* kForceHelp[] = {
    "force",
    "",
    "  Force mode: moves are entered for both sides and the engine",
    "  makes no moves of its own. Also leaves analysis mode."
};
// The engine takes whichever side is to move, whatever colour it had before: sent with Black to
// move, it makes the engine play Black.
constexpr const char* kGoHelp[] = {
    "go",
    "",
    "  Leaves force mode; the engine takes the side to move and starts",
    "  thinking at once."
};
// The colour named is the side to move, and the engine gets the other one. It is therefore the
// opponent's turn afterwards, where go makes it the engine's.
constexpr const char* kWhiteHelp[] = {
    "white",
    "",
    "  Makes White the side to move (move number 1); the engine plays",
    "  Black."
};
constexpr const char* kBlackHelp[] = {
    "black",
    "",
    "  Makes Black the side to move (move number 1); the engine plays",
    "  White."
};
// A first number of 0 means the whole game. In level 40 5 0 the 300 seconds are shared by 40
// moves, 7.5 each on average. The colon decides the unit of <t>: 15 is fifteen minutes, :15 is
// fifteen seconds. The increment is in seconds whatever the form of <t>, so 0.1 is ten
// centiseconds.
constexpr const char* kLevelHelp[] = {
    "level <m> <t> <inc>",
    "",
    "  level 40 5 0    40 moves in 5 minutes",
    "  level 40 0:30 0 40 moves in 30 seconds",
    "  level 0 5 3     5 minutes for the game, 3 seconds increment",
    "  level 0 :15 30  15 seconds for the game, 30 seconds increment",
    "  level 0 0:15 0.1 15 seconds for the game, 0.1 seconds increment",
    "  level 40 5 2    40 moves in 5 minutes, 2 seconds increment",
    "  <t> is minutes, minutes:seconds or :seconds; <inc> is seconds, with",
    "  an optional decimal fraction."
};
// The unit is seconds, where time and otim count centiseconds: st 5 and time 500 name the same
// span.
constexpr const char* kStHelp[] = {
    "st <seconds/move>",
    "",
    "  The engine thinks <seconds/move> seconds on every move."
};
// The depth replaces the clock as the limit, so a large number can keep the engine on one move for
// very long.
constexpr const char* kSdHelp[] = {
    "sd <DEPTH>",
    "",
    "  The engine searches to <DEPTH> plies (2 to 31) on every move,",
    "  without a time limit."
};
// The clock counts hundredths, so 10500 / 100 gives the 105 seconds of the example. The row is
// marked true because Xboard interfaces send the clocks just before the opponent's move, when the
// engine may be pondering on it.
constexpr const char* kTimeHelp[] = {
    "time <N>",
    "",
    "  Sets the engine's clock to <N> centiseconds; for example time",
    "  10500 sets it to 105 seconds."
};
// Same unit and same freedom to run during a search as time; the two usually arrive as a pair.
constexpr const char* kOtimHelp[] = {
    "otim <N>",
    "",
    "  Sets the opponent's clock to <N> centiseconds."
};
// A line such as Pe4 names the man and the square but no colour. The colour is a state of the mode
// that c switches, so the order of the lines matters.
constexpr const char* kEditHelp[] = {
    "edit",
    "",
    "  Edit mode of old Xboard interfaces: men are placed one per line",
    "  (for example Pe4), # clears the board, c switches the colour and",
    "  . leaves edit mode."
};
// EPD lines carry only the first four of these fields. To use one here, add the two counters, for
// example "0 1".
constexpr const char* kSetboardHelp[] = {
    "setboard <FEN>",
    "",
    "  Sets up the position given as a FEN text of six fields:",
    "  placement, side to move, castling rights, en passant square,",
    "  half-move clock and move number."
};
constexpr const char* kHintHelp[] = {
    "hint",
    "",
    "  Shows the move the engine expects or suggests in the current",
    "  position."
};
// PrintBookReport lists the moves whenever a book is loaded, even when it is turned off. Without a
// book only the line saying so appears.
constexpr const char* kBkHelp[] = {
    "bk",
    "",
    "  Shows whether the opening book is loaded and on, and the book",
    "  moves of the current position."
};
// The order carries the meaning: the engine's rating comes first, and exchanging the numbers turns
// the sign of the difference that sets the draw value.
constexpr const char* kRatingHelp[] = {
    "rating xxxx yyyy",
    "",
    "  Sets the engine's rating xxxx and the opponent's rating yyyy;",
    "  the difference sets the draw value (contempt)."
};
// Two plies leave the same side to move as before, so a player can replace his last move after the
// engine has answered it. A single takeback would hand the move over.
constexpr const char* kRemoveHelp[] = {
    "remove",
    "",
    "  Takes back the last two moves (one of each side)."
};
// In the Xboard protocol hard and easy are the pair of words for pondering on and off. Each sets a
// state and does not toggle it, so sending one twice does no more than sending it once.
constexpr const char* kHardHelp[] = {
    "hard",
    "",
    "  The engine thinks on the opponent's time."
};
constexpr const char* kEasyHelp[] = {
    "easy",
    "",
    "  The engine does not think on the opponent's time."
};
// Both post and nopost are marked true in the table: they change what is shown, so the output can
// be switched while a search is running.
constexpr const char* kPostHelp[] = {
    "post",
    "",
    "  Shows the search output (depth, score, time, nodes, principal",
    "  variation) while the engine thinks."
};
constexpr const char* kNopostHelp[] = {
    "nopost",
    "",
    "  Hides the search output again."
};
// The rows of undo, new, setboard and exit are all marked false. That fits this text, as these
// commands end the search and do not run inside it.
constexpr const char* kAnalyzeHelp[] = {
    "analyze",
    "",
    "  The engine searches the current position without a time limit",
    "  until a move, undo, new, setboard or exit arrives."
};
// Each further line is another search of the root without the moves already ranked: with 3, the
// second line is the best of the moves left after the first. The time for an iteration grows with
// the number of lines.
constexpr const char* kMultiPvHelp[] = {
    "multipv [<N>]",
    "",
    "  Sets how many lines a search shows, from 1 (the default) to 64:",
    "  each iteration searches the best N root moves in turn, each with",
    "  its own score, and shows them best first. The move played is the",
    "  first line's. Without <N> it shows the number in use; during",
    "  analysis the analysis starts again with the new number."
};
// Weakness has two sources here, few nodes and a wide choice among the best moves, and both depend
// on the level. Analysis is exempt, so its scores say nothing about the level in force.
constexpr const char* kStrengthHelp[] = {
    "strength [<elo>|off]",
    "",
    "  Sets the playing level: the engine plays like a player of about",
    "  that Elo rating, from 800 to 1900, on the scale it was calibrated",
    "  against (the limited strength of a public engine). It searches a",
    "  small number of nodes and chooses among its best few moves, the",
    "  weaker the level the wider the choice; it does not ponder. Off",
    "  plays at full strength. Analysis always runs at full strength.",
    "  Without an argument it shows the level in force."
};
// The row is marked false, in keeping with the restart described: the set of root moves is changed
// between searches, not under a running one. To study one move alone, send exclude all and then
// include with that move.
constexpr const char* kExcludeHelp[] = {
    "exclude <move>|all",
    "",
    "  Analysis: leaves the move (or every move) of the current position",
    "  out of the analysis, which starts again at once. The moves left",
    "  out count for this position only."
};
constexpr const char* kIncludeHelp[] = {
    "include <move>|all",
    "",
    "  Analysis: takes a move left out by exclude (or every one) back",
    "  into the analysis of the current position."
};
constexpr const char* kExitHelp[] = {
    "exit",
    "",
    "  Leaves analysis mode."
};
// The feature list has consequences for other rows: under the Xboard protocol an interface sends
// words such as ping, setboard, memory, cores and option only to an engine that has announced
// them.
constexpr const char* kProtoverHelp[] = {
    "protover <n>",
    "",
    "  Sent by Xboard interfaces; from version 2 on the engine answers",
    "  with its feature list."
};
// These lines are the interface's replies to the feature list sent after protover. They need rows
// of their own so that they are not taken for unknown commands.
constexpr const char* kAcceptedHelp[] = {
    "accepted <feature>",
    "",
    "  Sent by Xboard interfaces; no effect."
};
constexpr const char* kRejectedHelp[] = {
    "rejected <feature>",
    "",
    "  Sent by Xboard interfaces; no effect."
};
// The number comes back unchanged, which lets the interface tell which of its pings has been
// answered. The row is marked true, so an answer does not have to wait for a ponder search to end.
constexpr const char* kPingHelp[] = {
    "ping <N>",
    "",
    "  Answered with pong <N> once every earlier command is done."
};
constexpr const char* kIcsHelp[] = {
    "ics <host>",
    "",
    "  Names the chess server the game is played on (- for none)."
};
// The figure is a total, unlike those of hash and phash, which size one table each. Since every
// search thread's tables come out of the same total, the number of threads affects how the memory
// is divided. Rounding to powers of two means that the tables can use less than <N>.
constexpr const char* kMemoryHelp[] = {
    "memory <N>",
    "",
    "  Xboard: the hash tables may use <N> megabytes together. The main",
    "  table and each search thread's pawn and evaluation tables get equal",
    "  shares (a power of two entries each), the main table what the others",
    "  leave; the sizes are reported as at start-up."
};
// The colon separates directories, so a directory with a colon in its name cannot be given. Naming
// one kind restarts both, so tables in use for the other kind are opened again as well.
constexpr const char* kEgtpathHelp[] = {
    "egtpath <gaviota|syzygy> <directory>",
    "",
    "  Xboard: the tablebases of that kind are in <directory> (a colon-",
    "  separated list of directories for several). The tables of both",
    "  kinds start again on the directories given."
};
// A check is an on/off option in the Xboard protocol, hence 1 and 0 in place of words. Buttons
// carry no value, so they have no equals sign.
constexpr const char* kOptionHelp[] = {
    "option <name>=<value>",
    "",
    "  Xboard: sets an engine option at once (option <name> for a button);",
    "  the options are announced after protover 2. Checks take 1 or 0."
};
constexpr const char* kNameHelp[] = {
    "name <opponent>",
    "",
    "  Records the opponent's name for the game record."
};
// This list is kept by hand and has to follow the table: a new row needs an entry here as well as
// a text of its own. Entries are in alphabetical order, unlike the rows. Each description starts
// in a fixed column, with dots leading up to it and blanks before its further lines; where the
// syntax is too long, as with book-style and build-book, the dots start on the next line. Words
// that repeat another command only point to it.
constexpr const char* kGeneralHelp[] = {
    "The supported commands:",
    "",
    "  . ................................... Does nothing (during analysis: shows",
    "                                        the search status).",
    "",
    "  accepted <feature> .................. Xboard: the interface accepted a",
    "                                        feature.",
    "",
    "  analyze ............................. Starts analysis mode.",
    "",
    "  bk .................................. Shows the book moves of the current",
    "                                        position.",
    "",
    "  black ............................... Makes Black the side to move.",
    "",
    "  book [on|off] ....................... Turns the use of the opening book on",
    "                                        or off.",
    "",
    "  book-style <solid|freq|random|first>",
    "  ..................................... Chooses how moves are picked from the",
    "                                        opening book.",
    "",
    "  build-book <input text book> <output book file>",
    "  ..................................... Builds a binary opening book from a",
    "                                        text book.",
    "",
    "  bye ................................. Ends the program (same as quit).",
    "",
    "  computer ............................ Does nothing (Xboard: the opponent is",
    "                                        a computer).",
    "",
    "  cores <N> ........................... Xboard: searches with N threads (at",
    "                                        most one a core).",
    "",
    "  easy ................................ Turns pondering off.",
    "",
    "  edit ................................ Enters the Xboard edit mode.",
    "",
    "  egtb-cache <size> ................... Sets the size of the endgame tablebase",
    "                                        cache.",
    "",
    "  egtpath <kind> <directory> .......... Xboard: sets the gaviota or syzygy",
    "                                        tablebase directory.",
    "",
    "  eval ................................ Shows the static evaluation of the",
    "                                        current position.",
    "",
    "  eval-test <input> <output> .......... Checks the evaluation's symmetry over",
    "                                        an EPD file.",
    "",
    "  exclude <move>|all .................. Leaves root moves out of the",
    "                                        analysis.",
    "",
    "  exit ................................ Leaves analysis mode.",
    "",
    "  flip-lr ............................. Mirrors the position left to right.",
    "",
    "  flip-tb ............................. Mirrors the position top to bottom,",
    "                                        swapping colours.",
    "",
    "  flip-tblr ........................... Applies flip-tb and flip-lr together.",
    "",
    "  force ............................... Stops the engine from making moves.",
    "",
    "  go .................................. The engine plays the side to move and",
    "                                        starts thinking.",
    "",
    "  hard ................................ Turns pondering on.",
    "",
    "  hash <size> ......................... Sets the size of the main",
    "                                        transposition table.",
    "",
    "  help [command] ...................... Lists the commands, or explains one",
    "                                        command.",
    "",
    "  hint ................................ Shows the move the engine expects.",
    "",
    "  ics <host> .......................... Xboard: names the chess server.",
    "",
    "  ics-seek <t> <inc> .................. Asks the chess server for a game of t",
    "                                        minutes + inc seconds.",
    "",
    "  include <move>|all .................. Takes excluded root moves back into",
    "                                        the analysis.",
    "",
    "  level <m> <t> <inc> ................. Sets the time control.",
    "",
    "  load <file> ......................... Same as loadfen.",
    "",
    "  loadfen <file> ...................... Loads a file of FEN positions and sets",
    "                                        up its first one.",
    "",
    "  loadpos <file> ...................... Same as loadfen.",
    "",
    "  memory <N> .......................... Xboard: the hash tables use N",
    "                                        megabytes together.",
    "  multipv [<N>] ....................... Sets or shows the number of lines a",
    "                                        search shows.",
    "",
    "  name <opponent> ..................... Xboard: gives the opponent's name.",
    "",
    "  new ................................. Starts a new game from the initial",
    "                                        position.",
    "",
    "  new960 [<N>|random] ................. Starts a new Chess960 game from start",
    "                                        position N (0-959) or a random one.",
    "",
    "  next ................................ Same as nextfen.",
    "",
    "  nextfen ............................. Sets up the next position of the",
    "                                        loaded FEN file.",
    "",
    "  noop ................................ Does nothing.",
    "",
    "  nopost .............................. Turns the display of the principal",
    "                                        variation off.",
    "",
    "  option <name>=<value> ............... Xboard: sets an engine option.",
    "",
    "  otim <N> ............................ Sets the opponent's clock in",
    "                                        centiseconds.",
    "",
    "  perf <N> ............................ Times the move generator and",
    "                                        make/unmake.",
    "",
    "  perft <-v> [d] ...................... Counts the legal move sequences to",
    "                                        depth d.",
    "",
    "  perft-epd <d> <input> <output> ...... Runs perft to depth d on every",
    "                                        position of an EPD file.",
    "",
    "  phash <size> ........................ Sets the size of the pawn hash table.",
    "",
    "  ping <N> ............................ Xboard: answered with pong N.",
    "",
    "  post ................................ Turns the display of the principal",
    "                                        variation on.",
    "",
    "  protover <n> ........................ Xboard: announces protocol version n.",
    "",
    "  quit ................................ Ends the program.",
    "",
    "  random .............................. Does nothing (accepted for Xboard).",
    "",
    "  rating xxxx yyyy .................... Sets the engine's and the opponent's",
    "                                        rating.",
    "",
    "  redraw .............................. Redraws the board.",
    "",
    "  rejected <feature> .................. Xboard: the interface rejected a",
    "                                        feature.",
    "",
    "  remove .............................. Takes back the last two moves.",
    "",
    "  resign <m> <n> ...................... Sets the resignation threshold.",
    "",
    "  result { xxxx } ..................... Records the result of the game",
    "                                        (Xboard).",
    "",
    "  savefen <file> ...................... Writes the current position to a FEN",
    "                                        file.",
    "",
    "  savepos <file> ...................... Same as savefen.",
    "",
    "  sd <DEPTH> .......................... Sets a fixed search depth.",
    "",
    "  see <move> .......................... Same as swap.",
    "",
    "  see-all <color> <sq> ................ Same as swap-all.",
    "",
    "  setboard <FEN> ...................... Sets up the position given in FEN.",
    "",
    "  st <seconds/move> ................... Sets a fixed time per move in seconds.",
    "",
    "  strength [<elo>|off] ................ Sets or shows the playing level (an Elo",
    "                                        figure; off for full strength).",
    "",
    "  swap <move> ......................... Shows the static exchange value of a",
    "                                        move.",
    "",
    "  swap-all <color> <sq> ............... Shows the exchange value of every",
    "                                        capture on a square.",
    "",
    "  swindle [on|off] .................... Turns the tablebase swindle mode on or",
    "                                        off.",
    "",
    "  takeback ............................ Takes back the last move.",
    "",
    "  test <input> <output> ............... Runs an EPD test suite.",
    "",
    "  test-html <input> <output> .......... Runs an EPD test suite with an HTML",
    "                                        report.",
    "",
    "  threads [<N>] ....................... Sets or shows the number of search",
    "                                        threads.",
    "",
    "  time <N> ............................ Sets the engine's clock in",
    "                                        centiseconds.",
    "",
    "  uci ................................. Switches to the UCI protocol for the",
    "                                        rest of the run.",
    "",
    "  undo ................................ Same as takeback.",
    "",
    "  variant <name> ...................... Xboard: the next game is normal or",
    "                                        fischerandom (Chess960).",
    "",
    "  white ............................... Makes White the side to move.",
    "",
    "  write-book [--verbose|-v] <file> .... Writes the loaded opening book as text",
    "                                        lines.",
    "",
    "  write-html <file> ................... Writes the current position as an HTML",
    "                                        page.",
    "",
    "  xboard .............................. Switches to the Xboard protocol."
};

}  // namespace

// A row holds the word, the handler, the help text, its number of lines and the mark for running
// during a search. Text and Count must name the same array, or the pager would stop early or read
// past the end. Some words begin others and stand before them, such as book and book-style, perf
// and perft, or test and test-html, so a lookup that takes the first match has to compare whole
// words. Set the mark to true only for a handler that leaves the position and the tables of the
// running search alone.
const CommandEntry command_table[] = {
    {"help", HelpCommand, kGeneralHelp, Count(kGeneralHelp), true},
    {"book", BookCommand, kBookHelp, Count(kBookHelp), false},
    {"book-style", BookStyleCommand, kBookStyleHelp, Count(kBookStyleHelp), false},
    {"build-book", BuildBookCommand, kBuildBookHelp, Count(kBuildBookHelp), false},
    {"bye", QuitCommand, kByeHelp, Count(kByeHelp), false},
    {"egtb-cache", EgtbCacheCommand, kEgtbCacheHelp, Count(kEgtbCacheHelp), false},
    {"eval", CmdEval, kEvalHelp, Count(kEvalHelp), false},
    {"eval-test", EvalTestCommand, kEvalTestHelp, Count(kEvalTestHelp), false},
    {"flip-lr", FlipLrCommand, kFlipLrHelp, Count(kFlipLrHelp), false},
    {"flip-tb", FlipTbCommand, kFlipTbHelp, Count(kFlipTbHelp), false},
    {"flip-tblr", FlipTblrCommand, kFlipTblrHelp, Count(kFlipTblrHelp), false},
    {"hash", CmdHash, kHashHelp, Count(kHashHelp), false},
    {"ics-seek", IcsSeekCommand, kIcsSeekHelp, Count(kIcsSeekHelp), false},
    {"phash", CmdPhash, kPhashHelp, Count(kPhashHelp), false},
    {"loadfen", LoadfenCommand, kLoadfenHelp, Count(kLoadfenHelp), false},
    {"loadpos", LoadfenCommand, kLoadfenHelp, Count(kLoadfenHelp), false},
    {"load", LoadfenCommand, kLoadfenHelp, Count(kLoadfenHelp), false},
    {"nextfen", NextfenCommand, kNextfenHelp, Count(kNextfenHelp), false},
    {"next", NextfenCommand, kNextfenHelp, Count(kNextfenHelp), false},
    {"perf", PerfCommand, kPerfHelp, Count(kPerfHelp), false},
    {"perft", PerftCommand, kPerftHelp, Count(kPerftHelp), false},
    {"perft-epd", PerftEpdCommand, kPerftEpdHelp, Count(kPerftEpdHelp), false},
    {"redraw", RedrawCommand, kRedrawHelp, Count(kRedrawHelp), true},
    {"resign", ResignCommand, kResignHelp, Count(kResignHelp), true},
    {"savefen", SavefenCommand, kSavefenHelp, Count(kSavefenHelp), false},
    {"savepos", SavefenCommand, kSavefenHelp, Count(kSavefenHelp), false},
    {"see-all", SwapAllCommand, kSwapAllHelp, Count(kSwapAllHelp), false},
    {"see", SwapCommand, kSwapHelp, Count(kSwapHelp), false},
    {"swap-all", SwapAllCommand, kSwapAllHelp, Count(kSwapAllHelp), false},
    {"swap", SwapCommand, kSwapHelp, Count(kSwapHelp), false},
    {"swindle", SwindleCommand, kSwindleHelp, Count(kSwindleHelp), false},
    {"takeback", TakebackCommand, kTakebackHelp, Count(kTakebackHelp), false},
    {"test", TestCommand, kTestHelp, Count(kTestHelp), false},
    {"test-html", TestHtmlCommand, kTestHtmlHelp, Count(kTestHtmlHelp), false},
    {"write-book", WriteBookCommand, kWriteBookHelp, Count(kWriteBookHelp), false},
    {"write-html", WriteHtmlCommand, kWriteHtmlHelp, Count(kWriteHtmlHelp), false},
    {"xboard", XboardCommand, kXboardHelp, Count(kXboardHelp), false},
    {"new", NewCommand, kNewHelp, Count(kNewHelp), false},
    {"quit", QuitCommand, kQuitHelp, Count(kQuitHelp), false},
    {"computer", NothingCommand, kComputerHelp, Count(kComputerHelp), true},
    {"random", NothingCommand, kRandomHelp, Count(kRandomHelp), true},
    {"noop", NothingCommand, kNoopHelp, Count(kNoopHelp), true},
    {".", NothingCommand, kDotHelp, Count(kDotHelp), true},
    {"result", ResultCommand, kResultHelp, Count(kResultHelp), true},
    {"force", ForceCommand, kForceHelp, Count(kForceHelp), false},
    {"go", GoCommand, kGoHelp, Count(kGoHelp), false},
    {"white", WhiteCommand, kWhiteHelp, Count(kWhiteHelp), false},
    {"black", BlackCommand, kBlackHelp, Count(kBlackHelp), false},
    {"level", LevelCommand, kLevelHelp, Count(kLevelHelp), false},
    {"st", StCommand, kStHelp, Count(kStHelp), false},
    {"sd", SdCommand, kSdHelp, Count(kSdHelp), false},
    {"time", TimeCommand, kTimeHelp, Count(kTimeHelp), true},
    {"otim", OtimCommand, kOtimHelp, Count(kOtimHelp), true},
    {"edit", EditCommand, kEditHelp, Count(kEditHelp), false},
    {"setboard", SetboardCommand, kSetboardHelp, Count(kSetboardHelp), false},
    {"hint", HintCommand, kHintHelp, Count(kHintHelp), false},
    {"bk", BookReportCommand, kBkHelp, Count(kBkHelp), false},
    {"rating", RatingCommand, kRatingHelp, Count(kRatingHelp), false},
    {"undo", TakebackCommand, kTakebackHelp, Count(kTakebackHelp), false},
    {"remove", RemoveCommand, kRemoveHelp, Count(kRemoveHelp), false},
    {"hard", HardCommand, kHardHelp, Count(kHardHelp), false},
    {"easy", EasyCommand, kEasyHelp, Count(kEasyHelp), false},
    {"post", PostCommand, kPostHelp, Count(kPostHelp), true},
    {"analyze", AnalyzeCommand, kAnalyzeHelp, Count(kAnalyzeHelp), false},
    {"exit", ExitCommand, kExitHelp, Count(kExitHelp), false},
    {"protover", ProtoverCommand, kProtoverHelp, Count(kProtoverHelp), false},
    {"accepted", AcceptedCommand, kAcceptedHelp, Count(kAcceptedHelp), false},
    {"rejected", RejectedCommand, kRejectedHelp, Count(kRejectedHelp), false},
    {"ping", PingCommand, kPingHelp, Count(kPingHelp), true},
    {"ics", IcsCommand, kIcsHelp, Count(kIcsHelp), true},
    {"name", NameCommand, kNameHelp, Count(kNameHelp), true},
    {"uci", UciCommand, kUciHelp, Count(kUciHelp), false},
    {"threads", ThreadsCommand, kThreadsHelp, Count(kThreadsHelp), false},
    {"cores", CoresCommand, kCoresHelp, Count(kCoresHelp), false},
    {"nopost", NopostCommand, kNopostHelp, Count(kNopostHelp), true},
    {"new960", New960Command, kNew960Help, Count(kNew960Help), false},
    {"variant", VariantCommand, kVariantHelp, Count(kVariantHelp), false},
    {"memory", MemoryCommand, kMemoryHelp, Count(kMemoryHelp), false},
    {"egtpath", EgtpathCommand, kEgtpathHelp, Count(kEgtpathHelp), false},
    {"option", OptionCommand, kOptionHelp, Count(kOptionHelp), false},
    {"multipv", MultiPvCommand, kMultiPvHelp, Count(kMultiPvHelp), false},
    {"exclude", ExcludeCommand, kExcludeHelp, Count(kExcludeHelp), false},
    {"include", IncludeCommand, kIncludeHelp, Count(kIncludeHelp), false},
    {"strength", StrengthCommand, kStrengthHelp, Count(kStrengthHelp), false},
};

// Computed from the table's size, so added rows are counted without a change here. A const at
// namespace scope is private to its file unless an extern declaration is seen first; the table and
// this count both depend on one to be reached from elsewhere.
const int command_count = int(sizeof(command_table) / sizeof(command_table[0]));
