// Damaged assets and configuration never stop the game: each is one log line naming the file and
// what is wrong, and the reader falls back to what it documents (no asset, ids unchanged, no game
// id, the shipped settings).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "highscores/HighscoreSettings.h"
#include "online/GPGSIds.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synthesizer.h"
#include "platform/core/Engine.h"
#include "platform/input/InputAction.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/render/Video.h"
#include "platform/services/LocalAdService.h"
#include "tests/store/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using sparkbot::test::TempFolder;
using sparkbot::test::WriteFile;
using ::testing::HasSubstr;

// Feeds broken files and folders posing as files to the real loaders and settings readers, then
// checks both the fallback value and the log. The fixture points an Engine at a temporary folder
// and sends its log to memory, and LinesNaming counts the lines there that contain a file's name,
// a line counting once however often it repeats the name. Tests compare that count for equality,
// so a fault reported twice fails just as one left unreported does.
std::size_t LinesNaming(const platform::MemoryLogSink& log, const std::string& text) {
  std::size_t n = 0;
  for (const auto& line : log.Lines()) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

class DamagedAssetsTest : public ::testing::Test {
 protected:
  // The body runs after every member is built, so log is ready here although it is declared last.
  // With the root set, LoadAll("audio") reads the audio folder inside the temporary one, and the
  // loaders must be registered before any such call.
  DamagedAssetsTest() {
    engine.log.AddSink(log);
    engine.resources.SetRoot(folder.Path());
    engine.resources.SetLog(&engine.log);
    platform::RegisterAudioClipLoader(engine.resources);
    platform::RegisterRenderLoaders(engine.resources);
  }

  // Members are destroyed in reverse order, so the engine is gone before the folder its resources
  // point at.
  TempFolder folder;
  platform::Engine engine;
  std::shared_ptr<platform::MemoryLogSink> log = std::make_shared<platform::MemoryLogSink>();
};

TEST_F(DamagedAssetsTest, AssetsThatCannotBeReadAreOneLineAndNoAsset) {
  // 1e999 is beyond the largest double, about 1.8e308. The two frame rates below do fit a double
  // but are useless: 1e308 leaves a frame about 1e-308 seconds, and 1e-300 makes it last 1e300
  // seconds.
  WriteFile(folder / "audio" / "loud.json",
            R"({"length": 0.2, "voices": {"v": {"wave": "sine", "gain": 1e999}}})");
  WriteFile(folder / "video" / "fast.json", R"({"frames": ["a", "b"], "fps": 1e308})");
  WriteFile(folder / "video" / "still.json", R"({"frames": ["a"], "fps": 1e-300})");
  // A directory with a .json name must not break the listing or yield a clip. The loop below makes
  // no claim about its log line.
  fs::create_directories(folder / "video" / "folder.json");
  EXPECT_TRUE(engine.resources.LoadAll<platform::AudioClip>("audio").empty());
  EXPECT_TRUE(engine.resources.LoadAll<platform::VideoClip>("video").empty());
  for (const char* name : {"loud.json", "fast.json", "still.json"}) {
    EXPECT_EQ(LinesNaming(*log, name), 1u) << name << ": " << ::testing::PrintToString(log->Lines());
  }
}

// The parsers report failure in different ways: the synthesizer, Parse and the animator return
// null, while FromJson throws. The number sits in a different place each time, so it has to be
// refused wherever it stands.
TEST_F(DamagedAssetsTest, NumbersTooBigForADoubleAreRefusedByEveryParser) {
  std::string error;
  EXPECT_EQ(platform::SynthesizeClip(R"({"length": 1e999})", "x", error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_THROW(platform::InputActionAsset::FromJson(R"({"name": "C", "maps": [], "x": 1e999})"),
               platform::InputAssetError);
  EXPECT_EQ(platform::InputActionAsset::Parse(R"({"name": 1e999})", error), nullptr);
  EXPECT_EQ(platform::ParseAnimatorController("a", R"({"states": [{"name": "s", "fps": 1e999}]})", error),
            nullptr);
}

// A folder in place of the game's configuration: every reader of it says so and falls back.
TEST_F(DamagedAssetsTest, FolderInPlaceOfTheConfigurationIsOneLineForEachReader) {
  const fs::path config = folder / "config" / "game.json";
  fs::create_directories(config);
  // The ids are static and would carry over from other tests, so they are cleared before the
  // reader that must leave them empty.
  GPGSIds::Clear();
  EXPECT_FALSE(GPGSIds::ApplyFile(config, engine.log));
  EXPECT_TRUE(GPGSIds::achievement_decadent.empty());
  GPGSIds::Clear();
  EXPECT_EQ(platform::ReadAdSettingsFile(config, engine.log).gameId, "");
  const fs::path dataDir = folder / "data";
  fs::create_directories(dataDir / "game.json");
  HighscoreSettings::Load(engine, config, dataDir);
  // Three readers were given this path: the ids, the ad settings and the highscore settings. The
  // data folder's game.json has a different full path, so its single line is counted apart.
  EXPECT_EQ(LinesNaming(*log, config.string()), 3u) << ::testing::PrintToString(log->Lines());
  EXPECT_EQ(LinesNaming(*log, (dataDir / "game.json").string()), 1u)
      << ::testing::PrintToString(log->Lines());
  EXPECT_THAT(log->Lines()[0], HasSubstr("folder"));
}

}  // namespace
