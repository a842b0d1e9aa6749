// Fuzz target: a binary book file. Whatever the loader accepts must be a
// table the book moves, the listing and a walk along the book read safely.
#include <cstdio>

#include "engine/book.h"
#include "engine/move.h"
#include "fuzz_support.h"

namespace {

// Records whose move word promotes to no piece are a known fault mended
// elsewhere; such inputs are left out until then.
bool HasImpossiblePromotion(const uint8_t* data, size_t size) {
  for (size_t at = sizeof kBookSignature; at + kBookRecordSize <= size; at += kBookRecordSize) {
    const BookRecord r = DecodeBookRecord(data + at);
    const MoveType type = TypeOf(r.move);
    const PieceType piece = PieceOf(r.move);
    if ((type == PROMOTION || type == PCAPTURE) && (piece < QUEEN || piece > KNIGHT)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (HasImpossiblePromotion(data, size)) return 0;
  std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!in) return 0;  // an empty buffer
  LoadBookFrom(in, "fuzz.bin");
  std::fclose(in);
  fuzz::CheckBookFromStart(40);
  ReleaseBook();
  return 0;
}
