// The sprite raster cache on disk: what it gives back, that a damaged, stale or unwritable cache
// is never trusted, only ignored, said in the log and written again, and what a start reads ahead
// from the last first frame's list.
#include "platform/render/gl/RasterCache.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSvg = R"(<svg viewBox="0 0 4 2"><rect width="4" height="2" fill="red"/></svg>)";

std::vector<std::uint8_t> Pattern(int w, int h) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return p;
}

class RasterCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cases run side by side as separate processes: each keeps its own folder.
    dir = fs::path(::testing::TempDir()) /
          ("raster-cache-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    log.AddSink(sink);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes one entry of a 5 × 3 picture asked for at 6 × 3 and returns its key.
  RasterCache::Key Seed(RasterCache& cache) {
    RasterCache::Key key = RasterCache::MakeKey(kSvg, 6, 3);
    cache.Store(key, 5, 3, pixels.data());
    cache.Flush();
    return key;
  }

  fs::path dir;
  Log log;
  std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
  std::vector<std::uint8_t> pixels = Pattern(5, 3);
};

TEST_F(RasterCacheTest, GivesBackWhatWasStoredOnlyAfterFlushAndOnlyForTheSameKey) {
  RasterCache cache(dir, &log);
  RasterCache::Key key = RasterCache::MakeKey(kSvg, 6, 3);
  cache.Store(key, 5, 3, pixels.data());
  RasterCache::Picture got;
  EXPECT_FALSE(cache.Load(key, got)) << "written before Flush";
  cache.Flush();

  RasterCache again(dir, &log);  // a later launch
  ASSERT_TRUE(again.Load(key, got));
  EXPECT_EQ(got.width, 5);
  EXPECT_EQ(got.height, 3);
  EXPECT_EQ(got.pixels, pixels);

  // Anything that could change the picture misses: other text, another size, another rasteriser.
  const std::string edited = std::string(kSvg).replace(std::string(kSvg).find("red"), 3, "blu");
  for (const RasterCache::Key& other :
       {RasterCache::MakeKey(edited, 6, 3), RasterCache::MakeKey(kSvg, 12, 6),
        RasterCache::MakeKey(kSvg, 6, 4), RasterCache::MakeKey(kSvg, 6, 3, /*seed=*/1)}) {
    EXPECT_FALSE(again.Load(other, got));
  }
  EXPECT_TRUE(sink->Lines().empty()) << sink->Lines().front();
}

TEST_F(RasterCacheTest, DamagedEntriesAreIgnoredLoggedAndRewritten) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path& entry, const fs::path& other)> apply;
  };
  const Damage cases[] = {
      {"empty file", [](const fs::path& e, const fs::path&) { std::ofstream(e, std::ios::trunc); }},
      {"cut short in the pixels",
       [](const fs::path& e, const fs::path&) { fs::resize_file(e, fs::file_size(e) - 7); }},
      {"cut short in the header", [](const fs::path& e, const fs::path&) { fs::resize_file(e, 20); }},
      {"bytes after the pixels",
       [](const fs::path& e, const fs::path&) {
         std::ofstream(e, std::ios::app | std::ios::binary) << "xx";
       }},
      {"a pixel flipped",
       [](const fs::path& e, const fs::path&) {
         std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-5, std::ios::end);
         f.put('\x5a');
       }},
      {"wrong magic",
       [](const fs::path& e, const fs::path&) {
         std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
         f.put('X');
       }},
      {"a huge size in the header",
       [](const fs::path& e, const fs::path&) {
         std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(20);  // the stored width
         const char big[4] = {'\xff', '\xff', '\xff', '\x7f'};
         f.write(big, 4);
       }},
      {"a stored part reaching past the picture",
       [](const fs::path& e, const fs::path&) {
         std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(36);  // the part's right column
         const char past[4] = {'\x05', 0, 0, 0};
         f.write(past, 4);
       }},
      // Another picture's sound entry under this name is stale, not a match.
      {"another key's entry",
       [](const fs::path& e, const fs::path& o) {
         fs::copy_file(o, e, fs::copy_options::overwrite_existing);
       }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    fs::remove_all(dir);
    sink->Clear();
    RasterCache cache(dir, &log);
    RasterCache::Key key = Seed(cache);
    RasterCache::Key otherKey = RasterCache::MakeKey(kSvg, 8, 4);
    cache.Store(otherKey, 2, 2, Pattern(2, 2).data());
    cache.Flush();
    d.apply(cache.EntryPath(key), cache.EntryPath(otherKey));

    RasterCache::Picture got;
    EXPECT_FALSE(cache.Load(key, got));
    EXPECT_TRUE(sink->Contains("damaged")) << "nothing said about the damage";
    // The backend draws the picture afresh and stores it; the entry is then sound again.
    cache.Store(key, 5, 3, pixels.data());
    cache.Flush();
    ASSERT_TRUE(cache.Load(key, got));
    EXPECT_EQ(got.pixels, pixels);
  }
}

// An entry holds only the part of its picture that is not clear (with one clear pixel around it),
// and says where it lies and whether the picture is opaque; it gives the whole picture back.
TEST_F(RasterCacheTest, KeepsOnlyThePartThatIsNotClear) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> visible;  // pixels (x, y) of an 8 x 6 picture; the rest clear
    RasterCache::Extent want;
  };
  std::vector<std::pair<int, int>> all;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) all.emplace_back(x, y);
  const Case cases[] = {
      {"a drawing in the middle", {{3, 2}, {4, 3}}, {true, false, false, 2, 1, 5, 4}},
      {"a drawing against two edges", {{0, 5}, {7, 4}}, {true, false, false, 0, 3, 7, 5}},
      {"nothing drawn", {}, {true, true, false, 0, 0, -1, -1}},
      {"opaque all over", all, {true, false, true, 0, 0, 7, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    std::vector<std::uint8_t> whole(8 * 6 * 4, 0);
    for (auto [x, y] : c.visible) {
      std::uint8_t* px = &whole[(static_cast<std::size_t>(y) * 8 + x) * 4];
      px[0] = static_cast<std::uint8_t>(10 + x);
      px[1] = static_cast<std::uint8_t>(20 + y);
      px[3] = 255;
    }
    const RasterCache::Key key = RasterCache::MakeKey(kSvg, 8, 6);
    {
      RasterCache cache(dir, &log);
      cache.Store(key, 8, 6, whole.data());
      cache.Flush();
      cache.FirstFrameDone();
    }
    RasterCache::Picture got;
    ASSERT_TRUE(RasterCache(dir, &log).Load(key, got));
    std::vector<RasterCache::Warm> warm = RasterCache::ReadFirstFrame(dir);
    ASSERT_EQ(warm.size(), 1u);
    for (const RasterCache::Picture* p : {&got, &warm[0].picture}) {
      EXPECT_EQ(p->width, 8);
      EXPECT_EQ(p->height, 6);
      const RasterCache::Extent& e = p->extent;
      EXPECT_TRUE(e.known);
      EXPECT_EQ(e.empty, c.want.empty);
      EXPECT_EQ(e.opaque, c.want.opaque);
      if (!c.want.empty) {
        EXPECT_EQ((std::vector<int>{e.left, e.top, e.right, e.bottom}),
                  (std::vector<int>{c.want.left, c.want.top, c.want.right, c.want.bottom}));
      }
      EXPECT_EQ(p->pixels.size(), static_cast<std::size_t>(p->PartWidth()) * p->PartHeight() * 4);
      std::vector<std::uint8_t> back;
      p->Whole(back);
      EXPECT_EQ(back, whole);
    }
    const std::uintmax_t size = fs::file_size(RasterCache(dir, nullptr).EntryPath(key));
    EXPECT_LT(size, 80u + whole.size() + (c.visible.size() == all.size() ? 1u : 0u));
  }
  EXPECT_TRUE(sink->Lines().empty()) << sink->Lines().front();
}

// An entry in the layout an older build wrote is drawn and written again without a word: it is
// not damaged.
TEST_F(RasterCacheTest, AnOlderLayoutIsRedrawnQuietly) {
  RasterCache cache(dir, &log);
  const RasterCache::Key key = Seed(cache);
  {
    std::fstream f(cache.EntryPath(key), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(8);  // the format
    const char one[4] = {1, 0, 0, 0};
    f.write(one, 4);
  }
  RasterCache::Picture got;
  EXPECT_FALSE(cache.Load(key, got));
  EXPECT_TRUE(sink->Lines().empty()) << sink->Lines().front();
  cache.Store(key, 5, 3, pixels.data());
  cache.Flush();
  ASSERT_TRUE(cache.Load(key, got));
  EXPECT_EQ(got.pixels, pixels);
}

TEST_F(RasterCacheTest, AnUnwritableFolderIsSaidOnceAndNothingBreaks) {
  fs::create_directories(dir);
  std::ofstream(dir / "file") << "not a folder";
  RasterCache cache(dir / "file" / "sprites", &log);
  for (int i = 0; i < 3; ++i) {
    cache.Store(RasterCache::MakeKey(kSvg, 6 + i, 3), 5, 3, pixels.data());
    cache.Flush();
  }
  RasterCache::Picture got;
  EXPECT_FALSE(cache.Load(RasterCache::MakeKey(kSvg, 6, 3), got));
  int said = 0;
  for (const std::string& line : sink->Lines()) said += line.find("cannot write") != std::string::npos;
  EXPECT_EQ(said, 1);
}

// A launch reads ahead what the last one's first frame used, and only that; a listed entry that
// is gone or damaged is left out of the read-ahead and found (and reported) by Load as usual.
TEST_F(RasterCacheTest, ReadsAheadTheLastFirstFrameAndChecksItAsLoadDoes) {
  const RasterCache::Key used = RasterCache::MakeKey(kSvg, 6, 3), damaged = RasterCache::MakeKey(kSvg, 8, 4),
                         later = RasterCache::MakeKey(kSvg, 10, 5);
  {
    RasterCache cache(dir, &log);
    RasterCache::Picture got;
    EXPECT_FALSE(cache.Load(used, got));
    cache.Store(used, 5, 3, pixels.data());
    cache.Store(damaged, 2, 2, Pattern(2, 2).data());
    cache.Flush();
    cache.FirstFrameDone();
    cache.Store(later, 5, 3, pixels.data());  // after the first frame: not listed
    cache.Flush();
  }
  fs::resize_file(RasterCache(dir, nullptr).EntryPath(damaged), 60);

  std::vector<RasterCache::Warm> warm = RasterCache::ReadFirstFrame(dir);
  ASSERT_EQ(warm.size(), 1u);
  EXPECT_EQ(warm[0].key.width, 6);
  EXPECT_EQ(warm[0].picture.pixels, pixels);

  RasterCache cache(dir, &log);
  std::promise<std::vector<RasterCache::Warm>> readAhead;
  readAhead.set_value(std::move(warm));
  cache.Prefetch(readAhead.get_future());
  RasterCache::Picture got;
  fs::remove(cache.EntryPath(used));  // read ahead already: the file is not needed any more
  ASSERT_TRUE(cache.Load(used, got));
  EXPECT_EQ(got.pixels, pixels);
  EXPECT_FALSE(cache.Load(damaged, got));
  EXPECT_TRUE(sink->Contains("damaged"));
  EXPECT_TRUE(cache.Load(later, got));
}

TEST_F(RasterCacheTest, TheListNamesOnlyEntriesOfItsOwnFolder) {
  fs::create_directories(dir / "sub");
  RasterCache elsewhere(dir / "sub", nullptr);
  const RasterCache::Key key = RasterCache::MakeKey(kSvg, 6, 3);
  elsewhere.Store(key, 5, 3, pixels.data());
  elsewhere.Flush();
  const std::string name = elsewhere.EntryPath(key).filename().string();
  std::ofstream(dir / "first-frame") << "../" << name << "\nsub/" << name << "\n/" << name << "\n\n"
                                     << name << ".tmp1\n";
  EXPECT_TRUE(RasterCache::ReadFirstFrame(dir).empty());
  EXPECT_TRUE(RasterCache::ReadFirstFrame(dir / "missing").empty());
}

}  // namespace
}  // namespace platform
