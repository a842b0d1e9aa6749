// The "hash" command driven through the program's standard input.
#include <gtest/gtest.h>

#include "e2e.h"

TEST(HashSession, ResizesAndReportsThroughTheCommandTable) {
  e2e::Options o;
  o.input = "hash 3000000\nhash 1000\nhash 1024k\nhash\nquit\n";
  const e2e::Result r = e2e::Run(o);
  ASSERT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  // 3000000 bytes is 2929.7 KB, reported as 2930. The table gets 2048 KB, a power of two below the
  // request, which makes 131072 entries of 16 bytes each.
  EXPECT_NE(r.out.find("\n  New hash table size: 131072 entries\n     Memory requested: 2930 KB"
                       "\n     Memroy allocated: 2048 KB\n"),
            std::string::npos)
      << r.out;
  const char* const messages[] = {
      "\nERROR- Requested value is too small.\n       Hash table size not altered.",
      "\nERROR- Value entered was not correct.\n       Hash table size not altered.",
      "\n<< ERROR >>-\n\nThis syntax for this command ishash [ 524288 | 1024kb | 1M ]\n",
  };
  // Each text is searched for in the whole output, so the order of the messages is not checked.
  for (const char* m : messages) EXPECT_NE(r.out.find(m), std::string::npos) << m;
}
