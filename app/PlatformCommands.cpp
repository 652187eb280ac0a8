// The touch, mixer, app and screen driver commands.
#include "app/PlatformCommands.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/AudioMixer.h"
#include "platform/input/InputSystem.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Fingers.h"

namespace sparkbot {

using nlohmann::json;

namespace {

// Describes the engine's mixer, application and screen as JSON, and registers the driver commands
// that print those descriptions or act on the platform. A command's entry joins its word limits
// and usage text to an optional check and a run step. The run steps index and convert their words
// without testing them again, so the check must have accepted the same words first. A run step
// fills `out` and returns true, or sets `err` and returns false. What only a headless run offers
// is reached by dynamic_cast.
const char* SleepName(platform::SleepTimeout t) {
  return t == platform::SleepTimeout::NeverSleep ? "NeverSleep" : "SystemSetting";
}

std::string CheckScreen(const std::vector<std::string>& a) {
  if (a.empty()) return {};
  if (a[0] != "safearea" || a.size() != 5) return "screen takes nothing, or safearea X Y W H";
  // Runs before the range tests below because std::stod throws on text that isn't a number.
  for (std::size_t i = 1; i < a.size(); ++i) {
    if (!IsNumber(a[i])) return "\"" + a[i] + "\" is not a number";
  }
  if (std::stod(a[1]) < 0 || std::stod(a[2]) < 0) return "the safe area starts inside the screen (X, Y >= 0)";
  if (std::stod(a[3]) <= 0 || std::stod(a[4]) <= 0) return "the safe area needs a width and a height above 0";
  return {};
}

}  // namespace

json DescribeMixer(platform::Engine& engine) {
  auto* mixer = engine.Service<platform::AudioMixer>();
  // The empty object stands for "no mixer"; the "mixer" command turns it into an error. With a
  // mixer there are always three keys, so the two cases can't be confused.
  if (mixer == nullptr) return json::object();
  json groups = json::object();
  // Relies on the AudioGroup values running from 0 to kAudioGroupCount - 1 without gaps.
  for (int i = 0; i < platform::kAudioGroupCount; ++i) {
    const auto g = static_cast<platform::AudioGroup>(i);
    groups[platform::AudioGroupName(g)] = {{"db", mixer->GroupVolumeDb(g)}, {"gain", mixer->GroupGain(g)}};
  }
  return {{"groups", std::move(groups)}, {"pitch", mixer->Pitch()}, {"reverb", mixer->ReverbMillibels()}};
}

json DescribeApplication(platform::Engine& engine) {
  platform::Application& app = engine.application();
  json out;
  // What a headless run records; a real application opens the address and forgets it.
  if (auto* recorded = dynamic_cast<platform::HeadlessApplication*>(&app))
    out["openedURLs"] = recorded->openedURLs;
  out["quitRequested"] = app.QuitRequested();
  out["sleepTimeout"] = SleepName(engine.screen().GetSleepTimeout());
  // "sleepTimeoutRequests", like "openedURLs" above, is left out altogether when the platform
  // object isn't the headless kind, so a reader must allow for the missing key. Starting from
  // json::array() makes an empty history print as [] and not null.
  if (auto* screen = dynamic_cast<platform::HeadlessScreen*>(&engine.screen())) {
    json requests = json::array();
    for (platform::SleepTimeout t : screen->sleepTimeoutRequests) requests.push_back(SleepName(t));
    out["sleepTimeoutRequests"] = std::move(requests);
  }
  out["targetFrameRate"] = app.TargetFrameRate();
  out["vsync"] = app.VSync();
  out["fullScreen"] = app.FullScreen();
  return out;
}

json DescribeScreen(platform::Engine& engine) {
  platform::Screen& s = engine.screen();
  const platform::Rect r = s.SafeArea();
  // The outer list becomes an object because its entries are pairs led by a string; the four bare
  // numbers of "safeArea" become an array in the order x, y, width, height.
  return {{"width", s.Width()},
          {"height", s.Height()},
          {"dpi", s.Dpi()},
          {"safeArea", {r.x, r.y, r.width, r.height}},
          {"sleepTimeout", SleepName(s.GetSleepTimeout())}};
}

void AddPlatformCommands(DriverCommands& commands) {
  commands.Add("net",
               {0, 2, "net [wait SECONDS]",
                [](const std::vector<std::string>& a) -> std::string {
                  if (a.empty()) return {};
                  // A lone "wait" is within the limit of two words, so it is refused here, before
                  // a[1] is read.
                  if (a.size() != 2 || a[0] != "wait") return "net takes nothing, or wait SECONDS";
                  if (!IsNumber(a[1]) || std::stod(a[1]) < 0 || std::stod(a[1]) > 60)
                    return "wait takes 0 to 60 seconds";
                  return {};
                },
                [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
                  auto* client = c.engine.Service<platform::HttpClient>();
                  if (client == nullptr) return err = "this build has no HTTP client", false;
                  // Real time passes while the requests move on; no frame runs, so the
                  // sequences waiting on them resume in the next frame as they would.
                  const auto start = std::chrono::steady_clock::now();
                  // Plain "net" gets a limit of 0, so the loop below never runs and the count is
                  // reported without polling the client.
                  const double limit = a.empty() ? 0.0 : std::stod(a[1]);
                  auto waited = [&] {
                    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                  };
                  // Ends when no request is left or the time is up. Running out of time is no
                  // error: the command still succeeds, and "inFlight" above 0 shows that requests
                  // remain. The second InFlight test skips a needless sleep once the last one is
                  // done.
                  while (client->InFlight() > 0 && waited() < limit) {
                    client->Poll();
                    if (client->InFlight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
                  out["inFlight"] = client->InFlight();
                  // Rounds to whole milliseconds: 0.25049 becomes 250.49, then 250, then 0.25.
                  if (!a.empty()) out["waited"] = std::round(waited() * 1000.0) / 1000.0;
                  return true;
                }});
  commands.Add(
      "touch",
      {2, 4, "touch ID began|moved|ended|canceled [X Y]",
       [](const std::vector<std::string>& a) { return platform::InputSystem::CheckCommand("touch", a); },
       [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
         // An empty text means success; anything else is the error to pass on.
         err = platform::RunTouchCommand(c.engine, a);
         if (!err.empty()) return false;
         out["ok"] = true;
         return true;
       }});
  commands.Add("mixer", {0, 0, "mixer", nullptr,
                         [](DriverContext& c, const std::vector<std::string>&, json& out, std::string& err) {
                           json m = DescribeMixer(c.engine);
                           if (m.empty()) return err = "this game has no sound mix", false;
                           out.update(m);
                           return true;
                         }});
  commands.Add("app", {0, 0, "app", nullptr,
                       [](DriverContext& c, const std::vector<std::string>&, json& out, std::string&) {
                         out.update(DescribeApplication(c.engine));
                         return true;
                       }});
  commands.Add(
      "screen",
      {0, 5, "screen [safearea X Y W H]", CheckScreen,
       [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
         if (!a.empty()) {
           // Only a headless screen lets its safe area be set; on another kind, "screen" without
           // words still works.
           auto* screen = dynamic_cast<platform::HeadlessScreen*>(&c.engine.screen());
           if (screen == nullptr) return err = "this screen's safe area is the system's", false;
           const platform::Rect r{std::stof(a[1]), std::stof(a[2]), std::stof(a[3]), std::stof(a[4])};
           // This bound is tested here because CheckScreen sees just the words, not the screen's
           // size. On a 1080 x 1920 screen, "0 60 1080 1800" ends at 1860 and fits, while Y 200
           // would end at 2000 and is refused, leaving the old area in place.
           if (r.x + r.width > static_cast<float>(screen->width) ||
               r.y + r.height > static_cast<float>(screen->height)) {
             return err = "the safe area reaches outside the " + std::to_string(screen->width) + " x " +
                          std::to_string(screen->height) + " screen",
                    false;
           }
           screen->safeArea = r;
         }
         // Described after the change, so the answer already shows the new safe area.
         out.update(DescribeScreen(c.engine));
         return true;
       }});
}

}  // namespace sparkbot
