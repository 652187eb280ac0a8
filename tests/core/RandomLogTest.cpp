// The random source's ranges and the log's sinks and secrets.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Log.h"
#include "platform/core/Random.h"

namespace {

TEST(Random, FloatRangeReachesBothBoundsAndIntRangeNeverTheUpper) {
  EXPECT_EQ(platform::Random::UnitInterval(0u), 0.0);
  EXPECT_EQ(platform::Random::UnitInterval(0xFFFFFFFFu), 1.0);
  platform::Random r(7);
  std::set<int> ints;
  for (int i = 0; i < 10000; ++i) {
    float f = r.Range(-5.0f, 5.0f);
    ASSERT_GE(f, -5.0f);
    ASSERT_LE(f, 5.0f);
  }
  for (int i = 0; i < 10000; ++i) ints.insert(r.Range(0, 100));
  EXPECT_EQ(*ints.begin(), 0);
  EXPECT_EQ(*ints.rbegin(), 99);
  EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(Random, SameSeedSameSequence) {
  platform::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    std::uint32_t va = a.NextU32();
    EXPECT_EQ(va, b.NextU32());
    differs |= va != c.NextU32();
  }
  EXPECT_TRUE(differs);
}

TEST(Log, SecretsNeverReachASinkAndMarksReadWhatFollows) {
  platform::Log log;
  auto mem = std::make_shared<platform::MemoryLogSink>(3);
  log.AddSink(mem);
  log.AddSecret("s3cr3t");
  log.Write("first");
  auto mark = mem->Count();
  log.Write("upload with code s3cr3t and s3cr3t");
  log.Write("third");
  log.Write("fourth");
  EXPECT_EQ(mem->LinesSince(mark),
            (std::vector<std::string>{"upload with code *** and ***", "third", "fourth"}));
  EXPECT_FALSE(mem->Contains("first")) << "capacity 3 drops the oldest";
}

}  // namespace
