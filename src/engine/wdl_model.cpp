// The win/draw/loss model: its fitted constants, the curve at a phase, the
// per-mille rounding that keeps the sum at 1000 and the sign symmetry, and
// the tablebase results.
#include "wdl_model.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "../tablebase/syzygy_kit.h"

namespace {

// a and b in centipawns, each a cubic in v = move / 40 plus a multiple of
// m = material / 78, both measures clamped to the range the games covered:
// a = k[0] + k[1] v + k[2] v^2 + k[3] v^3 + k[4] m. Fitted by
// scripts/fit_wdl.py to 26,489 positions of 518 self-play games at 40/15
// (White to move after plies 16, 20, 24 ..., Black after plies 19, 23 ...,
// none in check, scored at depth 9); on held-out games this form beat a
// constant curve and curves in the material or the move number alone.
constexpr std::array<double, 5> kA = {125.190, -43.261, -18.965, 49.043, -46.514};
constexpr std::array<double, 5> kB = {67.043, -90.781, 96.598, -25.809, 45.574};
constexpr int kMoveLow = 10, kMoveHigh = 80, kMoveScale = 40;
constexpr int kMaterialLow = 17, kMaterialHigh = 78, kMaterialScale = 78;

constexpr double Combine(const std::array<double, 5>& k, double v, double m) {
  return k[0] + v * (k[1] + v * (k[2] + v * k[3])) + k[4] * m;
}

double Logistic(double u) { return 1.0 / (1.0 + std::exp(-u)); }

}  // namespace

int WdlMaterial(const Position& p) {
  return p.piece_material[WHITE] + p.piece_material[BLACK] + p.pawn_count;
}

WdlCurve WdlCurveAt(WdlPhase phase) {
  const double v = std::clamp(phase.move, kMoveLow, kMoveHigh) / double(kMoveScale);
  const double m = std::clamp(phase.material, kMaterialLow, kMaterialHigh) / double(kMaterialScale);
  return {Combine(kA, v, m), Combine(kB, v, m)};
}

WdlPerMille WdlFromScore(int centipawns, WdlPhase phase) {
  const WdlCurve c = WdlCurveAt(phase);
  const double s = centipawns;
  // W(-s) is computed by the very expression L(s) is, so the rounded win and
  // loss swap exactly under negation.
  int win = int(std::lround(1000 * Logistic((s - c.a) / c.b)));
  int loss = int(std::lround(1000 * Logistic((-s - c.a) / c.b)));
  // W + L < 1 always (a > 0), but both may round up past 1000 by one: take it
  // from the larger, which keeps the symmetry (they are never equal there).
  if (win + loss > 1000) (win > loss ? win : loss) -= win + loss - 1000;
  return {win, 1000 - win - loss, loss};
}

bool WdlFromTablebase(int syzygy_result, bool fifty_move_rule, WdlPerMille* out) {
  constexpr WdlPerMille kWon{1000, 0, 0}, kDrawn{0, 1000, 0}, kLost{0, 0, 1000};
  switch (syzygy_result) {
    case syzygy_kit::kWin: *out = kWon; return true;
    case syzygy_kit::kLoss: *out = kLost; return true;
    case syzygy_kit::kDraw: *out = kDrawn; return true;
    case syzygy_kit::kCursedWin: *out = fifty_move_rule ? kDrawn : kWon; return true;
    case syzygy_kit::kBlessedLoss: *out = fifty_move_rule ? kDrawn : kLost; return true;
    default: return false;
  }
}
