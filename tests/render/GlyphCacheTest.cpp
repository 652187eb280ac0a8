// The glyph cache on disk: what it gives back, that new glyphs join their face's entry, that a
// damaged entry or another font's is never trusted, and what a start reads ahead.
#include "platform/render/gl/GlyphCache.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Checks a glyph cache kept in files, without a real font or rasteriser: the glyphs are byte
// patterns and the face keys are plain numbers. To check what persists, a test adds glyphs through
// one cache, calls Flush, and asks a new cache on the same folder, so the answer comes from the
// entry files and not from the writer's memory. The fixture supplies a fresh folder and a log
// sink, which lets a test check both what was returned and what was reported.
GlyphCache::Glyph Drawn(int w, int h, int advance, int seed) {
  GlyphCache::Glyph g{.advance = advance, .width = w, .height = h};
  g.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  // Multiplying by 31 makes neighbouring bytes differ, and the seed shifts the pattern: seed 1
  // gives 1, 32, 63, so swapped or shifted pixels do not compare equal.
  for (std::size_t i = 0; i < g.pixels.size(); ++i) g.pixels[i] = static_cast<std::uint8_t>(i * 31 + seed);
  return g;
}

class GlyphCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep tests running in parallel processes out of each
    // other's folders.
    dir = fs::path(::testing::TempDir()) /
          ("glyph-cache-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    log.AddSink(sink);
    // Only the FontKey test reads this file; the face keys below are not derived from it.
    std::ofstream(dir / "font.ttf") << "the bytes of a font";
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  Log log;
  std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
  const GlyphCache::FaceKey face{0x1234, 28};
  // `a` carries 7 * 9 * 4 = 252 bytes; `space` has an advance but no size or pixels, the case of a
  // glyph that draws nothing.
  const GlyphCache::Glyph a = Drawn(7, 9, 8, 1), b = Drawn(5, 4, 6, 2), space{.advance = 9};
};

TEST_F(GlyphCacheTest, GivesBackTheFacesGlyphsAfterFlushAndMergesNewOnes) {
  {
    GlyphCache cache(dir, &log);
    EXPECT_EQ(cache.Find(face), nullptr);
    cache.Add(face, 33, U'A', a);
    cache.Add(face, 33, U' ', space);
    cache.Flush();
  }
  {
    GlyphCache cache(dir, &log);
    GlyphCache::Face* f = cache.Find(face);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lineSkip, 33);
    ASSERT_EQ(f->glyphs.size(), 2u);
    EXPECT_EQ(f->glyphs[U'A'].pixels, a.pixels);
    EXPECT_EQ(f->glyphs[U'A'].advance, 8);
    EXPECT_EQ(f->glyphs[U' '].width, 0);
    EXPECT_EQ(f->glyphs[U' '].advance, 9);
    // A later launch draws one more glyph: the entry keeps the first two.
    cache.Add(face, 33, U'\u00e9', b);
    cache.Flush();
    EXPECT_EQ(cache.Find({0x1234, 29}), nullptr) << "another size";
    EXPECT_EQ(cache.Find({0x1235, 28}), nullptr) << "another font";
  }
  GlyphCache cache(dir, &log);
  GlyphCache::Face* f = cache.Find(face);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->glyphs.size(), 3u);
  EXPECT_EQ(f->glyphs[U'\u00e9'].pixels, b.pixels);
  EXPECT_EQ(f->glyphs[U'A'].pixels, a.pixels);
  // Plain misses, such as the first Find and the other size and font, must not be logged. The
  // message is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(sink->Lines().empty()) << sink->Lines().front();
}

TEST_F(GlyphCacheTest, DamagedEntriesAreIgnoredLoggedAndRewritten) {
  struct Damage {
    const char* name;
    std::function<void(const fs::path& entry, const fs::path& other)> apply;
  };
  const Damage cases[] = {
      {"empty file", [](const fs::path& e, const fs::path&) { std::ofstream(e, std::ios::trunc); }},
      {"cut short in the header", [](const fs::path& e, const fs::path&) { fs::resize_file(e, 30); }},
      {"cut short in a glyph",
       [](const fs::path& e, const fs::path&) { fs::resize_file(e, fs::file_size(e) - 3); }},
      {"bytes after the glyphs",
       [](const fs::path& e, const fs::path&) {
         std::ofstream(e, std::ios::app | std::ios::binary) << "xx";
       }},
      {"a pixel flipped",
       [](const fs::path& e, const fs::path&) {
         // Opening for both in and out keeps the contents; out alone would truncate the file. The
         // overwrite leaves the length unchanged, so a size check cannot notice it.
         std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-5, std::ios::end);
         f.put('\x5a');
       }},
      {"wrong magic",
       [](const fs::path& e, const fs::path&) {
         std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
         f.put('X');
       }},
      // Another face's sound entry under this name is stale, not a match.
      {"another face's entry",
       [](const fs::path& e, const fs::path& o) {
         fs::copy_file(o, e, fs::copy_options::overwrite_existing);
       }},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.name);
    // Each case starts with no entries and an empty log, so an earlier case's "damaged" line
    // cannot satisfy this one.
    fs::remove_all(dir / "glyphs");
    sink->Clear();
    // Same font number as `face`, differing only in size.
    const GlyphCache::FaceKey other{0x1234, 40};
    {
      GlyphCache cache(dir / "glyphs", &log);
      cache.Add(face, 33, U'A', a);
      cache.Add(other, 47, U'B', b);
      cache.Flush();
      d.apply(cache.EntryPath(face), cache.EntryPath(other));
    }
    // A new instance has to read the damaged file, since the one above already held the glyphs in
    // memory.
    GlyphCache cache(dir / "glyphs", &log);
    EXPECT_EQ(cache.Find(face), nullptr);
    EXPECT_TRUE(sink->Contains("damaged")) << "nothing said about the damage";
    // The backend rasterises the glyph afresh and adds it; the entry is then sound again.
    cache.Add(face, 33, U'A', a);
    cache.Flush();
    // A third instance shows that the repair reached the disk.
    GlyphCache again(dir / "glyphs", &log);
    GlyphCache::Face* f = again.Find(face);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->glyphs[U'A'].pixels, a.pixels);
  }
}

TEST_F(GlyphCacheTest, AFontIsKnownByItsBytesAndWhatDrawsIt) {
  const std::uint64_t key = GlyphCache::FontKey(dir / "font.ttf", 1);
  EXPECT_NE(key, 0u);
  EXPECT_EQ(GlyphCache::FontKey(dir / "font.ttf", 1), key);
  EXPECT_NE(GlyphCache::FontKey(dir / "font.ttf", 2), key) << "another version of the rasteriser";
  // The stream truncates the old text and closes at the end of this statement, so the next FontKey
  // call reads the new bytes.
  std::ofstream(dir / "font.ttf") << "the bytes of a newer font";
  EXPECT_NE(GlyphCache::FontKey(dir / "font.ttf", 1), key);
  // 0 stands for a font that cannot be read, which is why a real font's key is checked against it
  // above.
  EXPECT_EQ(GlyphCache::FontKey(dir / "missing.ttf", 1), 0u);
}

// A start reads ahead the faces the last first frame used, of the fonts it has now only.
TEST_F(GlyphCacheTest, ReadsAheadTheLastFirstFramesFacesOfTheFontsInUse) {
  const GlyphCache::FaceKey later{0x1234, 60}, oldFont{0x9999, 28};
  {
    GlyphCache cache(dir, &log);
    cache.Add(face, 33, U'A', a);
    cache.Add(oldFont, 33, U'A', a);
    cache.Flush();
    // Fixes the list at `face` and `oldFont`, so it has to come before `later` is added.
    cache.FirstFrameDone();
    cache.Add(later, 70, U'A', a);  // after the first frame: not listed
    cache.Flush();
  }
  // Of the two listed faces, 0x9999 is not among the fonts passed in, which leaves one.
  std::vector<GlyphCache::Face> faces = GlyphCache::ReadFirstFrame(dir, {0x1234});
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].key, face);
  EXPECT_EQ(faces[0].glyphs[U'A'].pixels, a.pixels);

  GlyphCache cache(dir, &log);
  cache.Adopt(std::move(faces));
  fs::remove(cache.EntryPath(face));  // read ahead already
  ASSERT_NE(cache.Find(face), nullptr);
  // `later` was not read ahead, so Find falls back to its entry on disk.
  EXPECT_NE(cache.Find(later), nullptr);
}

TEST_F(GlyphCacheTest, AnUnwritableFolderIsSaidOnceAndNothingBreaks) {
  // A regular file in the middle of the path stops folder creation even for a user whom
  // permissions would not stop.
  std::ofstream(dir / "file") << "not a folder";
  GlyphCache cache(dir / "file" / "glyphs", &log);
  for (int i = 0; i < 3; ++i) {
    // Sizes 20, 21 and 22 are separate faces, so every Flush has something new to write, yet one
    // message is expected.
    cache.Add({0x1234, 20 + i}, 33, U'A', a);
    cache.Flush();
  }
  cache.FirstFrameDone();
  EXPECT_EQ(cache.Find(face), nullptr);
  int said = 0;
  for (const std::string& line : sink->Lines()) said += line.find("cannot write") != std::string::npos;
  EXPECT_EQ(said, 1);
}

}  // namespace
}  // namespace platform
