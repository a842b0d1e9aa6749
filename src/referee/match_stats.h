// Match arithmetic: the Elo difference of a score with its 95% interval, and
// the sequential probability ratio test that decides between two Elo
// hypotheses, both from wins, draws and losses of the first engine.
#pragma once

#include <string>

namespace referee {

struct MatchScore {
  int wins = 0, draws = 0, losses = 0;
  int Games() const { return wins + draws + losses; }
  double Score() const;  // points per game, 0..1 (0.5 without games)
  // Variance of one game's points around the mean score.
  double Variance() const;
};

// Elo difference that the logistic model gives a score of s (0 < s < 1);
// infinite at 0 and 1.
double EloFromScore(double s);
// The expected score at an Elo difference.
double ScoreFromElo(double elo);

struct EloEstimate {
  double elo = 0, low = 0, high = 0;  // difference and its 95% interval
};
EloEstimate EstimateElo(const MatchScore& m);

enum class SprtVerdict { kContinue, kAcceptH0, kAcceptH1 };

struct SprtResult {
  double llr = 0, lower = 0, upper = 0;
  SprtVerdict verdict = SprtVerdict::kContinue;
};

// The log-likelihood ratio of H1 (Elo elo1) against H0 (Elo elo0) in the
// normal approximation of the per-game score, with Wald's bounds
// ln(beta / (1 - alpha)) and ln((1 - beta) / alpha).
SprtResult Sprt(const MatchScore& m, double elo0, double elo1, double alpha, double beta);

// "H1 accepted" (the first engine is stronger by about elo1), "H0 accepted",
// "continue".
std::string VerdictText(SprtVerdict v);

}  // namespace referee
