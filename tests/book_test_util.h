// Helpers of the opening-book tests: a scratch directory, files written and
// read as bytes, binary books assembled from records, a fixture that leaves
// no book behind, and the random numbers the book's choices will draw.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board_test_util.h"
#include "engine/book.h"
#include "engine/engine.h"
#include "frontend_fixture.h"

namespace booktest {

class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "torvo-book-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Signature() { return std::string(reinterpret_cast<const char*>(kBookSignature), 16); }

inline std::string RecordBytes(const BookRecord& r) {
  unsigned char b[kBookRecordSize];
  EncodeBookRecord(r, b);
  return std::string(reinterpret_cast<const char*>(b), kBookRecordSize);
}

inline std::string BookBytes(const std::vector<BookRecord>& records) {
  std::string s = Signature();
  for (const BookRecord& r : records) s += RecordBytes(r);
  return s;
}

// The records of a binary book file (after its signature).
inline std::vector<BookRecord> Records(const std::string& bytes) {
  std::vector<BookRecord> out;
  for (size_t at = 16; at + kBookRecordSize <= bytes.size(); at += kBookRecordSize)
    out.push_back(DecodeBookRecord(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
  return out;
}

constexpr const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

inline HashKey KeyOf(const Position& p) { return PositionKey(p, 0); }

// The first number NextRandom returns after SeedRandom(seed).
inline int FirstRandom(uint32_t seed) { return int(((seed * 214013u + 2531011u) >> 16) & 0x7FFF); }

// Output of Print while `f` runs.
template <typename F>
std::string Captured(F&& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

class BookFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    board_test::InitTables();
    ResetFrontEnd();
    logging = false;
    ReleaseBook();
    engine.book_on = true;
    engine.book_style = BOOK_SOLID;
  }
  void TearDown() override { ReleaseBook(); }

  // A book of one position with the given moves (counts are percentages).
  static void Install(HashKey key, const std::vector<BookMoveEntry>& moves) {
    ReleaseBook();
    auto* t = new BookTable;
    t->Insert(key).moves = moves;
    engine.book = t;
    engine.book_loaded = true;
  }
};

}  // namespace booktest
