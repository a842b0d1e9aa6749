// Endgame tablebases in the engine: start-up from the tablebase directories
// with the block cache, the distance-to-mate probe and its score conversion,
// the tablebase line, the root check and the swindle filter, and the Syzygy
// win/draw/loss and root probes beside them. The search calls the two hooks
// at the end of this header.
#pragma once

#include "types.h"

// Syzygy wins score just outside every evaluation but below the mate band,
// less one per ply so that shorter wins come first; wins and losses that the
// fifty-move rule turns into draws score the draw value plus or minus a
// hundredth of a pawn.
constexpr Score kTablebaseWin = 990000;
constexpr Score kFiftyMoveDrawMargin = 10;

// Finds the tables in a colon-separated directory list (null or empty: no
// tablebases) and sets up the cache, with the start-up messages.
void TBStartup(const char* directories);
// (Re)allocates the cache of engine.tb_cache_size bytes.
void SetupTBCache();
// Releases the tables and starts again on another directory list; for front
// ends that set the path at run time.
void SetTablebasePath(const char* directories);
// Releases the tables and the cache.
void ShutdownTablebases();

// Distance-to-mate probe of the engine position at `ply`: score from the
// side to move's view with mate distances counted from this node (999999
// minus the plies to mate, or the plies to be mated minus 999999; 0 draw)
// and the length of the line in plies. False when no table answers.
bool ProbeTB(Color side, int ply, Score* score, int* length);
// Builds row `ply` of the principal-variation array from the tables (origin
// mark 4), at most `length` plies and not beyond ply 31, using the move stack
// from list_index; returns its first move (0 = none) and where it ends.
Move TBLine(Color side, int ply, int length, int* pv_end, int list_index);
// True when the tables' result for the root disagrees with the results of
// the moves from it (or a move cannot be probed).
bool RootTBCheck(Color side, Score root_score, const Move* list, int count);
// Swindle mode at a drawn root: keeps the moves that hold the draw (reports
// a false hit when none does); always drops moves the tables call lost.
void SwindleFilter(Color side, Move* list, int* count);

// Syzygy win/draw/loss of the engine position at `ply` for the side to move
// (syzygy_kit's results as CountFiftyMoveRule counts them, or kFailed).
int ProbeWdl(Color side, int ply);
// The tables' result for the engine position at the root, the side to move
// `side`, in syzygy_kit's terms: the distance-to-mate tables' win, draw or
// loss where they cover it, else the Syzygy result (as CountFiftyMoveRule
// counts it); kFailed where no table answers.
int RootTablebaseResult(Color side);
// The search score of a Syzygy result at `ply`.
Score WdlScore(int wdl, Color side, int ply);

// The distance-to-mate tables are probed in the search where at least this
// many plies are left (a fraction rounds up); the Syzygy tables where
// engine.syzygy_probe_depth are.
constexpr int kDtmProbeDepth = 4;

// A Syzygy result as the engine's fifty-move rule setting counts it: without
// the rule a cursed win is a win and a blessed loss a loss.
int CountFiftyMoveRule(int wdl);

// Search hook: the probe of a node with `depth` left that the search's cheap
// conditions let through. True when the tables end the node with *score and
// *pv_end.
bool ProbeTablebaseNode(Color side, int ply, int depth, Score beta, bool store_threat, int list_index,
                        Score* score, int* pv_end);
// Root hook, on the generated (pseudo-legal) root list: allows the probes
// for this search, then either answers the root from the tables (true, with
// *score and *pv_end, row 0 of the principal-variation array holding the
// line) or leaves the root to the search, possibly with probes disallowed
// or the list filtered.
bool ProbeTablebaseRoot(Color side, Move* list, int* count, Score* score, int* pv_end);
