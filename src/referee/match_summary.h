// The match report: result lines of the referee read back (from any number
// of referee runs) and summed up as wins, draws and losses of the first
// engine, the Elo difference, the SPRT verdict and every fault by game.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "match_stats.h"

namespace referee {

struct SprtSettings {
  double elo0 = 0, elo1 = 5, alpha = 0.05, beta = 0.05;
};

struct GameLine {
  int game = -1;
  std::string white, result, fault, reason;
  double score1 = 0;
  long long low1 = 0, low2 = 0;
};

// Parses one "game=..." line; false for other lines.
bool ParseResultLine(const std::string& line, GameLine* out);

// Reads every result line of `in`, ordered by game number.
std::vector<GameLine> ReadResultLines(std::istream& in);

MatchScore ScoreOf(const std::vector<GameLine>& games);

// The report text, several lines.
std::string SummaryText(const std::vector<GameLine>& games, const SprtSettings& sprt, int margin_ms);

}  // namespace referee
