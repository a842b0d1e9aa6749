// The evaluation symmetry test of eval-test: every test position scored as
// it stands and mirrored top to bottom, left to right and both; positions
// whose scores do not mirror are flagged in the results file.
#pragma once

#include <cstdio>
#include <string>

void RunEvalTest(FILE* in, FILE* out, const std::string& input_name, const std::string& base_name);
