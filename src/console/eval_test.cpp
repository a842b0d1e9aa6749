// The evaluation symmetry test: each position of a test file is evaluated
// four times (unchanged, mirrored top to bottom, left to right, and both);
// the scores without the castling term must mirror, and so must the
// castling terms themselves.
#include "eval_test.h"

#include <vector>

#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/flip.h"
#include "epd_runner.h"
#include "output.h"

// Works on the engine's current position, flipping it in place. The board is left mirrored after
// each entry, which does no harm because ShowTestRecord sets up the next one afresh.
void RunEvalTest(const std::vector<TestEntry>& entries, FILE* out, const std::string& base_name) {
  std::fprintf(out, "========================================================");
  std::fprintf(out, "=================");
  std::fprintf(out, "\nFile: %s", base_name.c_str());
  std::fprintf(out, "\nDate: %s", DateText().c_str());
  std::fprintf(out, "\n========================================================");
  std::fprintf(out, "=================");

  int ok_count = 0, failed = 0;
  for (const TestEntry& e : entries) {
    if (e.number == 0) {
      ReportSkippedLine(e, out);
      continue;
    }
    const int n = e.number;
    ShowTestRecord(*e.record, n);
    const Color s = Color(engine.Current().side & 1);
    const SymmetryScores s0 = EvaluateForSymmetry(s);
    // Each step applies one more flip, so the states are top-bottom, then both, then left-right
    // only, as the second top-bottom flip undoes the first. The side is swapped whenever the
    // top-bottom flip is in effect.
    FlipBoardTopBottom();
    const SymmetryScores s1 = EvaluateForSymmetry(Opponent(s));
    FlipBoardLeftRight();
    const SymmetryScores s2 = EvaluateForSymmetry(Opponent(s));
    FlipBoardTopBottom();
    const SymmetryScores s3 = EvaluateForSymmetry(s);

    // With eval 35 and castling 10 this gives 25; the top-bottom scores should be -35 and -10,
    // again giving 25 after the sign change. Castling terms are compared only within pairs of
    // equal left-right orientation, so a term that changes under the left-right flip is not
    // counted as a failure.
    const Score a = s0.eval - s0.castling;
    const Score tb = -(s1.eval - s1.castling), lr = s3.eval - s3.castling, lrtb = -(s2.eval - s2.castling);
    const bool ok = a == tb && a == lr && a == lrtb && s0.castling == -s1.castling && s3.castling == -s2.castling;
    // The conditional picks the counter to increment, so the two always add up to the positions
    // tested.
    ++(ok ? ok_count : failed);
    std::fprintf(out, "\nTest #:%d: %s", n, ok ? "OK" : "<<--- BAD --->>");
    std::fprintf(out, "\n%s", e.record->fen.c_str());
    std::fprintf(out, "\nscore= %d  top-bottom: %d  left-right: %d  LRTB: %d", a, tb, lr, lrtb);
    std::fprintf(out, "\ncastling scores: 00= %d  TB: %d  LR: %d  LRTB: %d", s0.castling, -s1.castling, s3.castling,
                 -s2.castling);
    std::fprintf(out, "\n");
  }
  std::fprintf(out, "\n====================================================");
  std::fprintf(out, "============");
  std::fprintf(out, "\n Of the %d positions tested,", CountTestPositions(entries));
  std::fprintf(out, " %d were OK, while %d FAILED.", ok_count, failed);
  std::fprintf(out, "\n====================================================");
  std::fprintf(out, "============");
  std::fprintf(out, "\n\n");
}
