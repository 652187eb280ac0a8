// The random source's ranges and the log's sinks and secrets.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

// A start installs the game on one thread while the shell opens the window on another, and both
// write lines: each arrives whole and masked, none lost, even with a secret added meanwhile.
TEST(Log, LinesFromSeveralThreadsArriveWholeAndMasked) {
  platform::Log log;
  auto mem = std::make_shared<platform::MemoryLogSink>();
  log.AddSink(mem);
  log.AddSecret("s3cr3t");
  constexpr int kThreads = 4, kLines = 500;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) {
        log.Write("thread " + std::to_string(t) + " line " + std::to_string(i) + " code s3cr3t end");
        if (i == kLines / 2) log.AddSecret("other" + std::to_string(t));
      }
    });
  }
  for (std::thread& w : writers) w.join();
  const std::vector<std::string> lines = mem->Lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::set<std::string> seen(lines.begin(), lines.end());
  EXPECT_EQ(seen.size(), lines.size());
  for (const std::string& l : lines) {
    EXPECT_EQ(l.find("s3cr3t"), std::string::npos) << l;
    EXPECT_TRUE(l.ends_with(" code *** end")) << l;
  }
}

// A long session's log file stays bounded: past the limit the lines move to "<file>.1" and a new
// file begins; a file already over the limit at start is rotated before the first line.
TEST(Log, FileSinkRotatesPastItsLimitAndKeepsTheNewestLines) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("sparkbot-log-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path file = dir / "sparkbot.log";
  {
    platform::FileLogSink sink(file.string(), 100);
    for (int i = 0; i < 50; ++i) sink.Write("line " + std::to_string(i + 100));  // 9 bytes a line
  }
  EXPECT_LE(fs::file_size(file), 100u);
  EXPECT_LE(fs::file_size(file.string() + ".1"), 108u);
  std::ifstream in(file);
  std::string last, l;
  while (std::getline(in, l)) last = l;
  EXPECT_EQ(last, "line 149");
  {
    std::ofstream(file, std::ios::trunc) << std::string(200, 'x') << "\n";
    platform::FileLogSink sink(file.string(), 100);
    sink.Write("fresh");
  }
  EXPECT_EQ(fs::file_size(file), 6u);
  EXPECT_EQ(fs::file_size(file.string() + ".1"), 201u);
  fs::remove_all(dir);
}

// A warning reaches stderr once: by itself when no sink writes there, else through that sink.
TEST(Log, WarningReachesStderrOnceAndMasked) {
  for (bool stderrSink : {false, true}) {
    platform::Log log;
    auto mem = std::make_shared<platform::MemoryLogSink>();
    log.AddSink(mem);
    if (stderrSink) log.AddSink(std::make_shared<platform::StderrLogSink>());
    log.AddSecret("k3y");
    testing::internal::CaptureStderr();
    log.Warn("store k3y cannot be written");
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, stderrSink ? "store *** cannot be written\n" : "sparkbot: store *** cannot be written\n");
    EXPECT_TRUE(mem->Contains("store *** cannot be written"));
  }
}

}  // namespace
