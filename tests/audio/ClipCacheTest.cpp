// Rendered clips kept on disk: a kept clip comes back sample for sample, a changed recipe is a
// different entry, a damaged entry is never trusted but rendered and kept again, and a start reads
// ahead the clips the last one's first frame used.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/ClipCache.h"
#include "platform/audio/Synthesizer.h"

namespace {

namespace fs = std::filesystem;

// Exercises the clip cache both through LoadClipRecipe, which uses a process-wide folder setting,
// and through ClipCache objects opened directly on the same folder. The fixture gives each test an
// empty temporary folder with recipes under audio, while entries go to clips. Tests write a
// recipe, load it, then edit the recipe or damage the entry on disk and compare samples with the
// first rendering. A new ClipCache on the folder plays the part of the next start of the game.
class ClipCacheTest : public ::testing::Test {
 protected:
  // The process id keeps test programs running side by side apart, and remove_all clears what an
  // earlier process with the same id left. Only audio is created: the last test relies on clips
  // not being there.
  ClipCacheTest() : dir_(fs::temp_directory_path() / ("sparkbot-clips-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "audio");
  }
  // The folder setting outlives the fixture, so it is reset to an empty path; otherwise the next
  // test would inherit a folder that has been deleted.
  ~ClipCacheTest() override {
    platform::SetClipCacheFolder({});
    fs::remove_all(dir_);
  }
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // path is returned. An existing recipe of that name is overwritten, which is how a test edits
  // one.
  fs::path Recipe(const std::string& name, const std::string& text) {
    fs::path f = dir_ / "audio" / (name + ".json");
    std::ofstream(f) << text;
    return f;
  }
  // The count is a non-fatal check, so with several entries the test is marked failed but goes on
  // with the last one seen. The iterator throws if clips does not exist.
  fs::path OnlyEntry() const {
    fs::path found;
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "clips")) {
      found = e.path();
      ++n;
    }
    EXPECT_EQ(n, 1);
    return found;
  }
  fs::path dir_;
};

constexpr const char* kBeep = R"({"length":0.2,"layers":[{"wave":"square","freq":660,"duration":0.2}]})";

TEST_F(ClipCacheTest, AKeptClipComesBackSampleForSampleAndAnEditIsANewEntry) {
  platform::SetClipCacheFolder(dir_ / "clips");
  std::string error;
  auto first = platform::LoadClipRecipe(Recipe("beep", kBeep), error);
  ASSERT_NE(first, nullptr) << error;
  const fs::path entry = OnlyEntry();
  auto again = platform::LoadClipRecipe(dir_ / "audio" / "beep.json", error);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->name, "beep");
  EXPECT_EQ(again->channels, first->channels);
  EXPECT_EQ(again->sampleRate, first->sampleRate);
  EXPECT_EQ(again->loopable, first->loopable);
  EXPECT_EQ(again->samples, first->samples);

  std::string edited = kBeep;
  // Replaces three characters with three, so the recipe keeps its length and differs only in
  // pitch.
  edited.replace(edited.find("660"), 3, "440");
  auto other = platform::LoadClipRecipe(Recipe("beep", edited), error);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->samples, first->samples) << "an edited recipe never reads the old sound";
  // Two entries mean the edit added its own and left the old one in place.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_ / "clips")) ++entries;
  EXPECT_EQ(entries, 2);
  (void)entry;
}

TEST_F(ClipCacheTest, ReadsAheadWhatTheLastFirstFrameUsedAndChecksItAsFindDoes) {
  std::string error;
  std::string low = kBeep, later = kBeep;
  low.replace(low.find("660"), 3, "440");
  later.replace(later.find("660"), 3, "220");
  auto beep = platform::SynthesizeClip(kBeep, "beep", error);
  ASSERT_NE(beep, nullptr) << error;
  // All three entries are kept with the beep's samples; only their keys come from different recipe
  // texts, which is enough to tell them apart here.
  const std::uint64_t kBeepKey = platform::ClipCache::KeyOf(kBeep), kLowKey = platform::ClipCache::KeyOf(low),
                      kLaterKey = platform::ClipCache::KeyOf(later);
  auto file = [&](std::uint64_t key) {
    // Must match the file name the cache gives an entry: the key as 16 hexadecimal digits, padded
    // with zeros, and .clip.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.clip", static_cast<unsigned long long>(key));
    return dir_ / "clips" / name;
  };
  {
    // The block destroys this cache before the folder is damaged and opened again, like a run of
    // the game that has ended.
    platform::ClipCache cache(dir_ / "clips");
    cache.Keep(kBeepKey, *beep);
    cache.Keep(kLowKey, *beep);
    cache.FirstFrameDone();
    cache.Keep(kLaterKey, *beep);  // after the first frame: not listed
  }
  {
    // Opening for both reading and writing keeps the contents; output alone would truncate the
    // file. One byte, 20 from the end, is then overwritten and the size stays the same.
    std::fstream f(file(kLowKey), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-20, std::ios::end);
    f.put('\x5a');
  }
  platform::ClipCache cache(dir_ / "clips");
  cache.ReadAhead();
  fs::remove(file(kBeepKey));  // read ahead already: the file is not needed any more
  auto got = cache.Find(kBeepKey, "beep");
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->samples, beep->samples);
  EXPECT_EQ(got->name, "beep");
  EXPECT_EQ(cache.Find(kLowKey, "low"), nullptr) << "a damaged entry was read ahead";
  // Left out of the read-ahead list, yet still found, because its file is on disk.
  EXPECT_NE(cache.Find(kLaterKey, "later"), nullptr);
}

TEST_F(ClipCacheTest, ADamagedEntryIsRenderedAgainAndKeptAnew) {
  platform::SetClipCacheFolder(dir_ / "clips");
  std::string error;
  auto clean = platform::LoadClipRecipe(Recipe("beep", kBeep), error);
  ASSERT_NE(clean, nullptr) << error;
  const fs::path entry = OnlyEntry();
  const auto size = fs::file_size(entry);
  struct Damage {
    const char* what;
    std::uintmax_t offset;  // a byte to flip; past the end: cut the file there instead
    std::uintmax_t cutTo;
  };
  // An offset of ~0 selects the cut instead of the flip, and cutTo is read only then. The flips
  // leave the size as it was, so the length alone cannot reveal them.
  const Damage damages[] = {
      {"a flipped sample byte", size / 2, 0},
      {"a flipped header byte", 3, 0},
      {"cut short", ~0ull, size - 9},
      {"empty", ~0ull, 0},
  };
  for (const Damage& d : damages) {
    if (d.offset != ~0ull) {
      std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
      f.seekg(static_cast<std::streamoff>(d.offset));
      char c = 0;
      f.read(&c, 1);
      // XOR with a non-zero value changes the byte whatever it was. The seek that follows is
      // needed as well, because a file stream must be repositioned between a read and a write.
      c = static_cast<char>(c ^ 0x5a);
      f.seekp(static_cast<std::streamoff>(d.offset));
      f.write(&c, 1);
    } else {
      fs::resize_file(entry, d.cutTo);
    }
    // A new cache has nothing in memory and must judge the file itself. Find has to come before
    // LoadClipRecipe, which writes the entry again; that rewrite also gives the next round a whole
    // file to damage.
    platform::ClipCache cache(dir_ / "clips");
    EXPECT_EQ(cache.Find(platform::ClipCache::KeyOf(kBeep), "beep"), nullptr) << d.what;
    auto clip = platform::LoadClipRecipe(dir_ / "audio" / "beep.json", error);
    ASSERT_NE(clip, nullptr) << d.what;
    EXPECT_EQ(clip->samples, clean->samples) << d.what;
    EXPECT_EQ(fs::file_size(entry), size) << d.what << ": kept anew";
  }
}

// Sets no cache folder and so depends on each earlier test's teardown having reset it.
TEST_F(ClipCacheTest, WithoutAFolderNothingIsKept) {
  std::string error;
  ASSERT_NE(platform::LoadClipRecipe(Recipe("beep", kBeep), error), nullptr) << error;
  EXPECT_FALSE(fs::exists(dir_ / "clips"));
}

}  // namespace
