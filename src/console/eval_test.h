// The evaluation symmetry test of eval-test: every test position scored as
// it stands and mirrored top to bottom, left to right and both; positions
// whose scores do not mirror are flagged in the results file.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct TestEntry;
// Evaluates the test positions of `entries` into the results file `out`.
void RunEvalTest(const std::vector<TestEntry>& entries, FILE* out, const std::string& base_name);
