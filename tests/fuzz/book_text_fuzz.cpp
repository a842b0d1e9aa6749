// Fuzz target: a text book. The builder must turn any text with a valid move
// into a file of whole records that the loader takes back, and write nothing
// for a text without one; the book built must walk safely from the initial
// position.
#include <sys/stat.h>

#include "engine/book.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartEngine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::WriteScratchFile("book.txt", data, size);
  const std::string binary = fuzz::ScratchPath("book.bin");
  const bool built = BuildBook(text.c_str(), binary.c_str());
  struct stat st;
  const bool written = stat(binary.c_str(), &st) == 0;
  if (!built) {
    // Only a text without a valid move fails here, and it writes nothing.
    if (written) fuzz::Fail("a failed build left a book file", binary);
    return 0;
  }
  if (!written) fuzz::Fail("the built book is missing", binary);
  if (st.st_size <= off_t(sizeof kBookSignature) || (st.st_size - sizeof kBookSignature) % kBookRecordSize != 0)
    fuzz::Fail("the built book is empty or holds a partial record", std::to_string(st.st_size) + " bytes");
  if (!LoadBook(binary.c_str())) fuzz::Fail("the built book does not load", binary);
  fuzz::CheckBookFromStart(40);
  ReleaseBook();
  std::remove(binary.c_str());
  return 0;
}
