// Reading back the referee's result lines and writing the match report.
#include "match_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

namespace referee {

namespace {

// Turns result lines into a report in two steps. The reader picks valid lines out of mixed text
// and sorts them by game number, and the report writer tallies the games it is given, passes the
// totals to the Elo and SPRT functions, then walks the games again for endings, clocks and faults.
// The strict score check in the parser is what lets the tally treat whatever is neither 1 nor 0 as
// a draw. Infinite Elo values get fixed text.
std::string Signed(double v, int decimals) {
  if (std::isinf(v)) return v > 0 ? "+inf" : "-inf";
  char text[64];
  std::snprintf(text, sizeof text, "%+.*f", decimals, v + 0.0);  // no "-0.0"
  return text;
}

}  // namespace

bool ParseResultLine(const std::string& line, GameLine* out) {
  if (line.rfind("game=", 0) != 0) return false;
  GameLine g;
  // Every field is key=value without blanks, except the reason, which runs
  // to the end of the line.
  const size_t reason = line.find(" reason=");
  // The reason is cut off first because it contains blanks, which would break the word-by-word
  // split of the other fields. The 8 added below is the length of " reason=".
  if (reason == std::string::npos) return false;
  g.reason = line.substr(reason + 8);
  std::istringstream fields(line.substr(0, reason));
  std::string field;
  bool have_score = false;
  while (fields >> field) {
    const size_t eq = field.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
    try {
      // Keys not named here, such as opening, are skipped, so a line may carry further fields. A
      // number that cannot be read or does not fit throws, which rejects the whole line.
      if (key == "game") g.game = std::stoi(value);
      else if (key == "white") g.white = value;
      else if (key == "result") g.result = value;
      else if (key == "fault") g.fault = value;
      else if (key == "score1") g.score1 = std::stod(value), have_score = true;
      else if (key == "low1") g.low1 = std::stoll(value);
      else if (key == "low2") g.low2 = std::stoll(value);
    } catch (...) {
      return false;
    }
  }
  // The output is written only after this check, so a rejected line leaves the caller's value as
  // it was.
  if (g.game < 0 || !have_score || (g.score1 != 0 && g.score1 != 0.5 && g.score1 != 1)) return false;
  *out = g;
  return true;
}

std::vector<GameLine> ReadResultLines(std::istream& in) {
  std::vector<GameLine> games;
  std::string line;
  GameLine g;
  while (std::getline(in, line))
    if (ParseResultLine(line, &g)) games.push_back(g);
  // Games with the same number are all kept, in input order.
  std::stable_sort(games.begin(), games.end(), [](const GameLine& a, const GameLine& b) { return a.game < b.game; });
  return games;
}

MatchScore ScoreOf(const std::vector<GameLine>& games) {
  MatchScore m;
  for (const GameLine& g : games) {
    if (g.score1 == 1) ++m.wins;
    else if (g.score1 == 0) ++m.losses;
    else ++m.draws;
  }
  return m;
}

std::string SummaryText(const std::vector<GameLine>& games, const SprtSettings& sprt, int margin_ms) {
  const MatchScore m = ScoreOf(games);
  std::ostringstream out;
  char text[256];
  std::snprintf(text, sizeof text, "Games: %d; engine1: %d wins, %d draws, %d losses; score %.1f%%\n", m.Games(),
                m.wins, m.draws, m.losses, 100 * m.Score());
  out << text;
  // Without games this prints +0.0 three times; if every game was won, the score is 1 and all
  // three values are +inf.
  const EloEstimate e = EstimateElo(m);
  out << "Elo difference: " << Signed(e.elo, 1) << ", 95% interval " << Signed(e.low, 1) << " to "
      << Signed(e.high, 1) << "\n";
  const SprtResult s = Sprt(m, sprt.elo0, sprt.elo1, sprt.alpha, sprt.beta);
  std::snprintf(text, sizeof text,
                "SPRT (elo0 %g, elo1 %g, alpha %g, beta %g): LLR %.3f, bounds %.3f to %.3f: %s\n", sprt.elo0,
                sprt.elo1, sprt.alpha, sprt.beta, s.llr, s.lower, s.upper, VerdictText(s.verdict).c_str());
  out << text;

  std::map<std::string, int> reasons;
  for (const GameLine& g : games) {
    // "engine2 lost on time (over by 80 ms)" counts with the other time losses.
    std::string r = g.reason;
    const size_t paren = r.find(" (");
    // Cutting at " (" gives one tally key per kind of ending, and the map lists the keys in
    // alphabetical order.
    if (paren != std::string::npos) r = r.substr(0, paren);
    ++reasons[r];
  }
  out << "Terminations:";
  for (const auto& [reason, count] : reasons) out << " " << reason << " " << count << ";";
  out << "\n";

  // The guard is needed because the minimum of an empty list cannot be dereferenced. On a tie the
  // earliest game in the list is named.
  if (!games.empty()) {
    const auto low1 = std::min_element(games.begin(), games.end(),
                                       [](const GameLine& a, const GameLine& b) { return a.low1 < b.low1; });
    const auto low2 = std::min_element(games.begin(), games.end(),
                                       [](const GameLine& a, const GameLine& b) { return a.low2 < b.low2; });
    out << "Least clock left after a move: engine1 " << low1->low1 << " ms (game " << low1->game << "), engine2 "
        << low2->low2 << " ms (game " << low2->game << ")\n";
  }

  int faults = 0;
  std::ostringstream list;
  for (const GameLine& g : games) {
    // A line without a fault field leaves this empty and counts as faultless. The margin is only
    // printed; the faults come from the lines themselves.
    if (g.fault == "none" || g.fault.empty()) continue;
    ++faults;
    list << "  game " << g.game << " (white " << g.white << ", " << g.result << "): " << g.fault << ": " << g.reason
         << "\n";
  }
  out << "Faults (illegal moves, time losses beyond " << margin_ms << " ms, crashes, hangs): " << faults << "\n"
      << list.str();
  return out.str();
}

}  // namespace referee
