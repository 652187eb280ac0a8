// sparkbot: the game. With --headless it runs without a window at a fixed frame step, driven
// by a scenario script or for a number of seconds.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "app/Autoplayer.h"
#include "app/Driver.h"
#include "app/FallingObjectsCommand.h"
#include "app/Folders.h"
#include "app/GamesCommand.h"
#include "app/Options.h"
#include "app/PlatformCommands.h"
#include "app/RunRecording.h"
#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticManager.h"
#include "platform/audio/OpenALAudioDevice.h"
#include "platform/audio/Synthesizer.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "platform/ui/TextCatalogue.h"
#include "scenes/Game.h"

#include "platform/desktop/DesktopShell.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiCommands.h"
#include "saved/SaveProblemNotice.h"

namespace sparkbot {

namespace {

bool ReadScript(const std::string& source, std::string& text, std::string& error) {
  if (source == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return true;
  }
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    error = "cannot read script \"" + source + "\"";
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Driver commands of a module: the module checks the words and runs them under its own verb.
template <class Check, class Run>
void AddModuleCommand(DriverCommands& commands, const std::string& name, const std::string& verb,
                      const std::string& usage, Check check, Run run) {
  commands.Add(name,
               {0, -1, usage, [verb, check](const std::vector<std::string>& a) { return check(verb, a); },
                [verb, run](DriverContext& c, const std::vector<std::string>& a, nlohmann::json& out,
                            std::string& err) {
                  err = run(c.engine, verb, a);
                  if (!err.empty()) return false;
                  out["ok"] = true;
                  return true;
                }});
}

DriverCommands MakeCommands() {
  DriverCommands commands;
  AddCoreCommands(commands);
  AddFallingObjectsCommand(commands);
  AddPlatformCommands(commands);
  AddGamesCommand(commands);
  auto check = [](const std::string& verb, const std::vector<std::string>& a) {
    return platform::InputSystem::CheckCommand(verb, a);
  };
  auto run = [](platform::Engine& e, const std::string& verb, const std::vector<std::string>& a) {
    auto* input = e.Service<platform::InputSystem>();
    return input == nullptr ? std::string("this build has no input system") : input->RunCommand(verb, a);
  };
  AddModuleCommand(commands, "press", "press", "press PATH [VALUE]", check, run);
  AddModuleCommand(commands, "release", "release", "release PATH", check, run);
  AddModuleCommand(commands, "control", "set", "control PATH VALUE [VALUE [VALUE]]", check, run);
  AddModuleCommand(commands, "tilt", "tilt", "tilt X [Y [Z]]", check, run);
  AddModuleCommand(commands, "connect", "connect", "connect DualShock|XInput|Other [NAME]", check, run);
  AddModuleCommand(commands, "disconnect", "disconnect", "disconnect NAME", check, run);
  AddClickCommand(commands);
  commands.Add("value", {2, 2, "value PATH VALUE", nullptr,
                         [](DriverContext& c, const std::vector<std::string>& a, nlohmann::json& out,
                            std::string& err) {
                           auto r = platform::SetValueByPath(c.engine, a[0], a[1]);
                           if (!r) return err = r.error, false;
                           out["path"] = a[0];
                           return true;
                         }});
  return commands;
}

// The debug log of a window run stays this small: it is rotated to "sparkbot.log.1" past it.
constexpr std::uint64_t kLogFileBytes = 1 << 20;

// Where the debug log goes. A window run writes it to a file in the state folder and keeps the
// terminal for warnings; a headless scenario keeps it in memory for the driver's `log` (`memory`,
// null when nothing reads it: an hours-long run stays flat in memory). Warnings reach
// stderr either way (Log::Warn).
void SetUpLog(platform::Engine& engine, const Options& o, const Folders& folders,
              const std::shared_ptr<platform::MemoryLogSink>& memory) {
  if (memory) engine.log.AddSink(memory);
  std::string where = o.log;
  std::uint64_t rotateAt = 0;
  if (where.empty() && !o.headless) {
    std::error_code ec;
    std::filesystem::create_directories(folders.state, ec);
    where = (folders.state / "sparkbot.log").string();
    rotateAt = kLogFileBytes;
  }
  if (where.empty() || where == "none") return;
  if (where == "stderr") {
    engine.log.AddSink(std::make_shared<platform::StderrLogSink>());
    return;
  }
  auto file = std::make_shared<platform::FileLogSink>(where, rotateAt);
  if (file->IsOpen()) {
    engine.log.AddSink(file);
  } else {
    engine.log.Warn("cannot write the log to \"" + where + "\"; going on without it");
  }
}

// Opens the saved data; says on stderr and in the log when a damaged store was moved aside or the
// store cannot be written, and leaves the line in `notice` for the screen.
std::shared_ptr<platform::SqlitePreferenceStore> OpenStore(platform::Engine& engine, const Folders& folders,
                                                           std::string& notice) {
  auto path = platform::SqlitePreferenceStore::DefaultPath(folders.data);
  auto store = platform::SqlitePreferenceStore::Open(path, &notice);
  if (!notice.empty()) engine.log.Warn(notice);
  if (store) store->SetLog(&engine.log);
  return std::shared_ptr<platform::SqlitePreferenceStore>(std::move(store));
}

// Puts the store's start-up notice on screen, over whichever scene comes first.
void ShowStoreNotice(platform::Engine& engine, const std::string& notice) {
  if (auto* screen = engine.Service<saved::SaveProblemNotice>(); screen != nullptr && !notice.empty()) {
    screen->Tell(notice);
  }
}

// Rendered clips are kept in the cache folder: a later start reads a scene's music instead of
// synthesising it again.
void KeepClipsIn(const Folders& folders) {
  platform::SetClipCacheFolder(folders.cache / "clips");
}

int RunHeadless(const Options& o, const Folders& folders) {
  DriverCommands commands = MakeCommands();
  std::vector<ScriptLine> lines;
  if (o.script) {
    std::string text, error;
    if (!ReadScript(*o.script, text, error)) {
      std::fprintf(stderr, "sparkbot: %s\n", error.c_str());
      return 2;
    }
    // The whole script is checked before the store is opened: a bad line changes nothing.
    if (!ParseScript(text, commands, lines, error)) {
      std::fprintf(stderr, "sparkbot: script %s\n", error.c_str());
      return 2;
    }
  }

  platform::Engine engine;
  auto memory = o.script ? std::make_shared<platform::MemoryLogSink>() : nullptr;
  SetUpLog(engine, o, folders, memory);
  engine.random.Seed(o.seed);
  engine.resources.SetRoot(folders.assets);
  KeepClipsIn(folders);
  std::string notice;
  auto store = OpenStore(engine, folders, notice);
  if (!store) return 1;
  engine.SetPreferenceStore(store);

  std::shared_ptr<platform::OpenALAudioDevice> recordingDevice;
  std::string recordError;
  if (o.recordAudio && !(recordingDevice = platform::MakeRecordingDevice(engine, recordError))) {
    std::fprintf(stderr, "sparkbot: %s\n", recordError.c_str());
    return 1;
  }
  InstallGame(
      engine,
      GameOptions{.headless = true, .preferencesFile = store->File(), .audioDevice = recordingDevice});
  ShowStoreNotice(engine, notice);
  std::unique_ptr<RunRecording> recording;
  if (o.recordAudio &&
      !(recording = RunRecording::Start(engine, recordingDevice, *o.recordAudio, recordError))) {
    std::fprintf(stderr, "sparkbot: %s\n", recordError.c_str());
    return 1;
  }
  std::string first = o.scene.empty() ? kFirstScene : o.scene;
  if (!engine.LoadSceneNow(first)) {
    std::fprintf(stderr, "sparkbot: no scene named \"%s\"\n", first.c_str());
    return 2;
  }

  // The recorder's histograms are some 100 KiB: made only for a run that asks for them.
  std::unique_ptr<platform::ProfileRecorder> profile;
  if (o.profile) {
    profile = std::make_unique<platform::ProfileRecorder>();
    engine.profiling = true;
    engine.profileRecorder = profile.get();
  }
  int rc = 0;
  if (o.script) {
    DriverContext context{engine, o.fps, memory};
    rc = RunScript(context, commands, lines, std::cout);
  } else if (o.autoplay) {
    rc = RunAutoplay(engine, o.seconds > 0 ? o.seconds : 120.0, o.fps, std::cout);
  } else if (o.seconds > 0) {
    engine.Advance(o.seconds, o.fps);
  }
  if (profile) std::cout << profile->SummaryJson() << std::endl;
  if (recording && !recording->Finish(recordError)) {
    std::fprintf(stderr, "sparkbot: %s\n", recordError.c_str());
    return rc == 0 ? 1 : rc;
  }
  return rc;
}

int RunWindow(const Options& o, const Folders& folders) {
  platform::Engine engine;
  SetUpLog(engine, o, folders, nullptr);
  engine.random.Seed(o.seedGiven ? o.seed : static_cast<std::uint64_t>(std::time(nullptr)));
  engine.resources.SetRoot(folders.assets);
  KeepClipsIn(folders);
  std::string notice;
  auto store = OpenStore(engine, folders, notice);
  if (!store) return 1;
  engine.SetPreferenceStore(store);

  platform::DesktopOptions d;
  d.fullscreen = o.fullscreen;
  d.windowed = o.windowed;
  d.runInBackground = o.runInBackground;
  if (o.screenshot) d.screenshot = *o.screenshot;
  d.frames = o.frames;
  d.dataDir = folders.data;
  d.cacheDir = folders.cache;
  d.stateDir = folders.state;
  d.iconFile = folders.assets / "icons" / "sparkbot-256.png";
  std::unique_ptr<platform::ProfileRecorder> profile;
  if (o.profile) d.profile = (profile = std::make_unique<platform::ProfileRecorder>()).get();
  std::string first = o.scene.empty() ? (o.autoplay ? "Endless" : kFirstScene) : o.scene;
  std::unique_ptr<Autoplayer> bot;
  if (o.autoplay) {
    d.beforeFrame = [&] {
      if (!bot) {
        bot = std::make_unique<Autoplayer>(engine, o.seed);
        // The bot tilts the accelerometer itself; the keys must not pull it back to level.
        if (auto* input = engine.Service<platform::InputSystem>()) input->emulateAccelerometer = false;
      }
      bot->Step();
    };
  }
  const int rc = platform::RunDesktop(
      engine, d,
      [&](platform::Engine& e) {
        // While the window opens: the sounds the last start's first frame used are read first.
        platform::ReadAheadClips();
        InstallGame(e, GameOptions{.headless = false,
                                   .preferencesFile = store->File(),
                                   .systemLanguage = platform::TextCatalogue::SystemLanguage()});
        ShowStoreNotice(e, notice);
      },
      [&](platform::Engine& e) {
        if (!e.LoadSceneNow(first)) {
          std::fprintf(stderr, "sparkbot: no scene named \"%s\"\n", first.c_str());
          return false;
        }
        // The catalogues read their items at their first frame. Read into the resource store
        // here, while the window opens, those reads find them there instead of on disk.
        for (const CosmeticManager* m : e.FindObjectsOfType<CosmeticManager>())
          e.resources.LoadAll<CosmeticItem>(m->typeOfCosmetic);
        return true;
      });
  if (profile) std::cout << profile->SummaryJson() << std::endl;
  return rc;
}

}  // namespace

}  // namespace sparkbot

int main(int argc, char** argv) {
  using namespace sparkbot;
#ifdef __GLIBC__
  // Blocks of a quarter MiB and more (pictures on their way to the GPU, the driver's own
  // scratch) are mapped on their own and given back to the system when freed. The allocator's
  // default raises that bound to the largest block freed so far, after which a scene's first frame
  // of pictures stays in the heap for the whole run.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  // A file-size limit makes a write fail with EFBIG, which the store reports like a full disk;
  // the signal the kernel sends with it would otherwise end the game.
  std::signal(SIGXFSZ, SIG_IGN);
  Options o;
  std::string error;
  if (!ParseOptions(argc, argv, o, error)) {
    std::fprintf(stderr, "sparkbot: %s\n", error.c_str());
    return 2;
  }
  Folders folders = UserFolders(o.dataDir ? std::optional<std::filesystem::path>(*o.dataDir) : std::nullopt);
  std::string assetsError;
  std::optional<std::filesystem::path> givenAssets;
  if (o.assets) givenAssets = *o.assets;
  folders.assets = FindAssets(givenAssets, ProgramPath(argc > 0 ? argv[0] : nullptr), assetsError);
  if (o.help) {
    std::fputs(UsageText().c_str(), stdout);
    std::fputs("\n", stdout);
    std::fputs(DescribeFolders(folders).c_str(), stdout);
    return 0;
  }
  if (o.version) {
    std::printf("sparkbot %s\n", SPARKBOT_VERSION);
    return 0;
  }
  if (folders.assets.empty()) {
    std::fprintf(stderr, "sparkbot: %s\n", assetsError.c_str());
    return 2;
  }
  if (o.headless) return RunHeadless(o, folders);
  return RunWindow(o, folders);
}
