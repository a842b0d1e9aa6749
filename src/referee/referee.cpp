// The referee: plays refereed games between two Xboard engines ("play") and
// sums up result lines into a match report ("summary").
//
//   referee play --engine1 CMD --engine2 CMD --openings FILE --tc CONTROL
//                [--tc2 CONTROL] [--games N] [--first F] [--step S] [--name1 A] [--name2 B]
//                [--pgn FILE] [--margin-ms 50] [--hang-ms 5000]
//                [--max-plies 0] [--dir DIRECTORY] [--variant fischerandom [--seed 960]]
//   referee summary [--elo0 0] [--elo1 5] [--alpha 0.05] [--beta 0.05]
//                   [--margin-ms 50] [FILE...]
//
// Game g (0-based) plays opening g / 2 (cycling through the file) with
// engine1 White when g is even, so every opening is played with both
// colours; "play" runs games first, first + step, ... below N, one result
// line each on standard output. With --variant fischerandom the games are
// Chess960 and the engines must name that variant in their features;
// without an opening file, opening k is a Chess960 start chosen from the
// seed and k, so that every worker of a match draws the same starts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/chess960.h"
#include "match_game.h"
#include "match_summary.h"
#include "rules.h"

namespace {

using namespace referee;

int Usage(const std::string& message) {
  std::cerr << "referee: " << message << "\n"
            << "usage: referee play --engine1 CMD --engine2 CMD --openings FILE --tc CONTROL [--tc2 CONTROL]\n"
            << "                    [--games N]"
            << " [--first F] [--step S] [--name1 A] [--name2 B] [--pgn FILE]\n"
            << "                    [--margin-ms 50] [--hang-ms 5000] [--max-plies 0] [--dir DIRECTORY]\n"
            << "                    [--variant fischerandom [--seed S]] (then --openings is optional)\n"
            << "       referee summary [--elo0 0] [--elo1 5] [--alpha 0.05] [--beta 0.05] [--margin-ms 50] [FILE...]\n"
            << "CONTROL: moves/base+increment in seconds (40/15, 15+0.1, 40/5+2, 1:00+1) or st=SECONDS;\n"
            << "--tc2 gives engine2 a control of its own\n";
  return 2;
}

// Options as "--key value" pairs; the remaining words are returned.
bool ReadOptions(int argc, char** argv, std::map<std::string, std::string>* options,
                 std::vector<std::string>* rest, std::string* error) {
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    if (word.rfind("--", 0) == 0) {
      if (i + 1 >= argc) {
        *error = "option " + word + " needs a value";
        return false;
      }
      (*options)[word.substr(2)] = argv[++i];
    } else {
      rest->push_back(word);
    }
  }
  return true;
}

bool Number(const std::map<std::string, std::string>& options, const std::string& key, double* value,
            std::string* error) {
  const auto it = options.find(key);
  if (it == options.end()) return true;
  char* end = nullptr;
  *value = std::strtod(it->second.c_str(), &end);
  if (end == it->second.c_str() || *end != '\0') {
    *error = "--" + key + " needs a number, not \"" + it->second + "\"";
    return false;
  }
  return true;
}

std::vector<std::string> ReadOpenings(const std::string& path, std::string* error) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  if (!in) {
    *error = "cannot read the opening file " + path;
    return lines;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    Board board;
    if (!board.Setup(line, error)) {
      *error = path + ":" + std::to_string(number) + ": " + *error;
      return {};
    }
    lines.push_back(line);
  }
  if (lines.empty()) *error = "no openings in " + path;
  return lines;
}

// The Chess960 start of opening k in a match with this seed (a splitmix64
// step of seed and k).
int Chess960StartOf(uint64_t seed, int k) {
  uint64_t z = seed * 0x9E3779B97F4A7C15ULL + uint64_t(k) + 1;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return int((z ^ (z >> 31)) % uint64_t(kChess960Starts));
}

int Play(const std::map<std::string, std::string>& options) {
  std::string error;
  const std::string variant = options.count("variant") ? options.at("variant") : "";
  if (!variant.empty() && variant != "fischerandom") return Usage("--variant knows only fischerandom");
  const bool random_starts = variant == "fischerandom" && !options.count("openings");
  for (const char* key : {"engine1", "engine2", "openings", "tc"})
    if (!options.count(key) && !(random_starts && std::string(key) == "openings"))
      return Usage(std::string("play needs --") + key);
  GameSettings settings;
  if (!ParseControl(options.at("tc"), &settings.controls[0], &error)) return Usage(error);
  settings.controls[1] = settings.controls[0];
  if (options.count("tc2") && !ParseControl(options.at("tc2"), &settings.controls[1], &error)) return Usage(error);
  double games = 2, first = 0, step = 1, margin = settings.margin_ms, hang = settings.hang_ms, max_plies = 0;
  if (!Number(options, "games", &games, &error) || !Number(options, "first", &first, &error) ||
      !Number(options, "step", &step, &error) || !Number(options, "margin-ms", &margin, &error) ||
      !Number(options, "hang-ms", &hang, &error) || !Number(options, "max-plies", &max_plies, &error))
    return Usage(error);
  double seed = 960;
  if (!Number(options, "seed", &seed, &error)) return Usage(error);
  if (games < 1 || first < 0 || step < 1 || margin < 0 || hang < 0 || max_plies < 0 || seed < 0)
    return Usage("--games and --step must be at least 1; the other numbers must not be negative");
  settings.margin_ms = int(margin);
  settings.hang_ms = int(hang);
  settings.max_plies = int(max_plies);
  settings.variant = variant;

  std::vector<std::string> openings;
  if (random_starts) {
    for (int k = 0; k < (int(games) + 1) / 2; ++k) openings.push_back(Chess960Fen(Chess960StartOf(uint64_t(seed), k)));
  } else {
    openings = ReadOpenings(options.at("openings"), &error);
  }
  if (openings.empty()) {
    std::cerr << "referee: " << error << "\n";
    return 2;
  }

  EngineSlot engines[2];
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(i + 1);
    engines[i].command = options.at("engine" + n);
    engines[i].name = options.count("name" + n) ? options.at("name" + n) : "engine" + n;
    engines[i].directory = options.count("dir") ? options.at("dir") : "";
  }
  std::ofstream pgn;
  if (options.count("pgn")) {
    pgn.open(options.at("pgn"), std::ios::app);
    if (!pgn) {
      std::cerr << "referee: cannot write " << options.at("pgn") << "\n";
      return 2;
    }
  }

  for (int g = int(first); g < int(games); g += int(step)) {
    const int opening = (g / 2) % int(openings.size());
    const bool first_is_white = g % 2 == 0;
    const GameResult r = PlayGame(engines, first_is_white, openings[size_t(opening)], settings, g + 1);
    std::cout << ResultLine(g, opening, engines, first_is_white, r) << std::endl;
    if (pgn) pgn << r.pgn << std::flush;
  }
  for (EngineSlot& e : engines) e.process.Stop();
  return 0;
}

int Summary(const std::map<std::string, std::string>& options, const std::vector<std::string>& files) {
  std::string error;
  SprtSettings sprt;
  double margin = 50;
  if (!Number(options, "elo0", &sprt.elo0, &error) || !Number(options, "elo1", &sprt.elo1, &error) ||
      !Number(options, "alpha", &sprt.alpha, &error) || !Number(options, "beta", &sprt.beta, &error) ||
      !Number(options, "margin-ms", &margin, &error))
    return Usage(error);
  if (sprt.alpha <= 0 || sprt.alpha >= 1 || sprt.beta <= 0 || sprt.beta >= 1 || sprt.elo1 <= sprt.elo0)
    return Usage("alpha and beta lie between 0 and 1, and elo1 must exceed elo0");
  std::vector<GameLine> games;
  auto add = [&](std::istream& in) {
    std::vector<GameLine> more = ReadResultLines(in);
    games.insert(games.end(), more.begin(), more.end());
  };
  if (files.empty()) add(std::cin);
  for (const std::string& f : files) {
    std::ifstream in(f);
    if (!in) {
      std::cerr << "referee: cannot read " << f << "\n";
      return 2;
    }
    add(in);
  }
  std::stable_sort(games.begin(), games.end(), [](const GameLine& a, const GameLine& b) { return a.game < b.game; });
  std::cout << SummaryText(games, sprt, int(margin));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("missing mode (play or summary)");
  const std::string mode = argv[1];
  std::map<std::string, std::string> options;
  std::vector<std::string> rest;
  std::string error;
  if (!ReadOptions(argc, argv, &options, &rest, &error)) return Usage(error);
  if (mode == "play") {
    if (!rest.empty()) return Usage("unexpected word \"" + rest.front() + "\"");
    return Play(options);
  }
  if (mode == "summary") return Summary(options, rest);
  return Usage("unknown mode \"" + mode + "\"");
}
