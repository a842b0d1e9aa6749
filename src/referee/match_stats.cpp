// Elo and SPRT arithmetic of the match summary.
#include "match_stats.h"

#include <cmath>
#include <limits>

namespace referee {

namespace {
// Two-sided 95% quantile of the normal distribution.
constexpr double kZ95 = 1.959963984540054;
}  // namespace

double MatchScore::Score() const {
  const int n = Games();
  return n == 0 ? 0.5 : (wins + 0.5 * draws) / n;
}

double MatchScore::Variance() const {
  const int n = Games();
  if (n == 0) return 0;
  const double s = Score();
  return (wins * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + losses * s * s) / n;
}

double EloFromScore(double s) {
  if (s <= 0) return -std::numeric_limits<double>::infinity();
  if (s >= 1) return std::numeric_limits<double>::infinity();
  return -400.0 * std::log10(1.0 / s - 1.0);
}

double ScoreFromElo(double elo) { return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0)); }

EloEstimate EstimateElo(const MatchScore& m) {
  EloEstimate e;
  const int n = m.Games();
  if (n == 0) return e;
  const double s = m.Score();
  const double margin = kZ95 * std::sqrt(m.Variance() / n);
  e.elo = EloFromScore(s);
  e.low = EloFromScore(s - margin);
  e.high = EloFromScore(s + margin);
  return e;
}

SprtResult Sprt(const MatchScore& m, double elo0, double elo1, double alpha, double beta) {
  SprtResult r;
  r.lower = std::log(beta / (1 - alpha));
  r.upper = std::log((1 - beta) / alpha);
  const double variance = m.Variance();
  // Without spread in the results (no games, or all alike) the normal
  // approximation says nothing yet.
  if (m.Games() == 0 || variance <= 0) return r;
  const double s0 = ScoreFromElo(elo0), s1 = ScoreFromElo(elo1);
  // Sum over the games of the log ratio of two normal densities with the
  // observed variance, centred on s1 and on s0.
  r.llr = m.Games() * (s1 - s0) * (2 * m.Score() - s0 - s1) / (2 * variance);
  if (r.llr >= r.upper)
    r.verdict = SprtVerdict::kAcceptH1;
  else if (r.llr <= r.lower)
    r.verdict = SprtVerdict::kAcceptH0;
  return r;
}

std::string VerdictText(SprtVerdict v) {
  switch (v) {
    case SprtVerdict::kAcceptH1: return "H1 accepted";
    case SprtVerdict::kAcceptH0: return "H0 accepted";
    case SprtVerdict::kContinue: break;
  }
  return "continue";
}

}  // namespace referee
