// Helpers of the command tests that drive the real program: one run over
// a script of lines, files it wrote, and several cases in one run, each
// case's output cut out between marker lines (every run pays the start-up,
// so cases share one).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "e2e.h"

namespace command_runs {

inline e2e::Result RunLines(const std::string& input, std::map<std::string, std::string> files = {},
                            std::vector<std::string> args = {"-xlog"}) {
  e2e::Options o;
  o.args = std::move(args);
  o.input = input + "quit\n";
  o.files = std::move(files);
  return e2e::Run(o);
}

inline std::string FileText(const e2e::Result& r, const std::string& name) {
  auto it = r.files.find(name);
  return it == r.files.end() ? std::string("<missing>") : it->second;
}

inline bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// "savepos" without a file name changes nothing and prints its syntax text,
// which marks the end of a case.
constexpr char kMarkerLine[] = "savepos\n";
constexpr char kMarkerText[] = "\n\n<< ERROR >>\n\nThe syntax for this command is:\n\n    savepos <fenfile>\n";

struct CaseRun {
  e2e::Result result;
  std::vector<std::string> outputs;  // what each case printed
};

// Runs every case's lines (each ending in "\n") in one program run.
inline CaseRun RunCases(const std::vector<std::string>& cases, std::map<std::string, std::string> files = {},
                        std::vector<std::string> args = {"-xlog"}) {
  std::string input = kMarkerLine;
  for (const std::string& c : cases) input += c + kMarkerLine;
  CaseRun run{RunLines(input, std::move(files), std::move(args)), {}};
  const std::string& out = run.result.out;
  size_t at = out.find(kMarkerText);
  const size_t n = sizeof kMarkerText - 1;
  while (at != std::string::npos && run.outputs.size() < cases.size()) {
    const size_t next = out.find(kMarkerText, at + n);
    if (next == std::string::npos) break;
    run.outputs.push_back(out.substr(at + n, next - at - n));
    at = next;
  }
  run.outputs.resize(cases.size(), "<no output: the run ended early>");
  return run;
}

}  // namespace command_runs
