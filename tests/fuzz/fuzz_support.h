// Shared by the fuzz targets: the one-time start-up of the engine with the
// console silenced, the invariant checks every target runs on the positions
// an input reached, and the scratch files that file readers are given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/position.h"

namespace fuzz {

// Builds the engine record once per process (small tables) and sends
// standard output to /dev/null unless TORVO_FUZZ_VERBOSE is set.
void StartEngine();

// Reports a broken invariant on standard error and aborts, which the fuzzer
// and the replay driver both treat as a crash.
[[noreturn]] void Fail(const char* what, const std::string& detail);

// Checks one position record: the board built from it is consistent, its key
// is the key computed from the board, and, when it is a legal position,
// every generated move passes the table-move test, makes and unmakes to
// consistent boards, updates the keys incrementally to the recomputed ones,
// and the legal moves are exactly the ones the legality test accepts.
void CheckPositionRecord(const GamePosition& g);

// CheckPositionRecord on the current entry of the engine's game record,
// after checking that the record's current index is inside it.
void CheckEngineGame();

// With a book loaded: walks it from the initial position along the first
// playable move of every position (at most `plies` moves), checking each
// position reached and asking for its book move in every style and for its
// listing.
void CheckBookFromStart(int plies);

// Writes the bytes to this process's scratch file of that name (under the
// temporary directory) and returns its path.
std::string WriteScratchFile(const char* name, const uint8_t* data, size_t size);

// The path of this process's scratch file of that name (not created).
std::string ScratchPath(const char* name);

}  // namespace fuzz
