// The local ad service: a load answered once, after its delay, on the main loop; a showing that
// counts real time, skippable after 2 s and completed after 5; one showing per load; the errors
// a real service gives (not initialised, nothing loaded, already showing); the injected faults;
// the screen it plays on; the settings read from the configuration; the console command.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/services/LocalAdService.h"

namespace sparkbot::test {
namespace {

using platform::AdCompletionState;
using platform::AdFault;

// Runs the local ad service on a real engine, with a listener that writes down each report and a
// fake screen in place of the one that draws. Initialize comes first, then Load, then Show, which
// uses the load up, and Close ends the showing. Load, Show, Click and Close only queue their
// reports; these reach the listener in a later frame, so the tests run a frame before reading
// them. The screen, in contrast, is opened and closed inside the calls. Times count real seconds,
// whatever the game's time scale.
constexpr const char* kPlacement = "Android_Rewarded";

// Writes every report it gets as one line: "loaded P", "loadfailed P NoFill", "started P",
// "clicked P", "showfailed P NotLoaded", "finished P Completed".
class Listener : public platform::GameScript,
                 public platform::AdLoadListener,
                 public platform::AdShowListener {
 public:
  std::vector<std::string> heard;
  // Kept apart from heard because the wording is not compared; the Errors tests only ask that no
  // message is empty.
  std::vector<std::string> messages;

  void OnAdLoaded(const std::string& p) override { heard.push_back("loaded " + p); }
  void OnAdFailedToLoad(const std::string& p, platform::AdLoadError e, const std::string& m) override {
    heard.push_back("loadfailed " + p + " " + platform::AdErrorName(e));
    messages.push_back(m);
  }
  void OnAdShowFailure(const std::string& p, platform::AdShowError e, const std::string& m) override {
    heard.push_back("showfailed " + p + " " + platform::AdErrorName(e));
    messages.push_back(m);
  }
  void OnAdShowStart(const std::string& p) override { heard.push_back("started " + p); }
  void OnAdShowClick(const std::string& p) override { heard.push_back("clicked " + p); }
  void OnAdShowComplete(const std::string& p, AdCompletionState s) override {
    heard.push_back("finished " + p + " " + platform::AdStateName(s));
  }
  const char* TypeName() const override { return "Listener"; }
};

// Records what the service asks of the screen; "closing" it from outside plays a scene that is left.
class FakeScreen : public platform::AdScreen {
 public:
  // Returning false stands for having nowhere to play. The attempt is noted in opened either way,
  // so opened counts tries and open tells whether one succeeded.
  bool Open(platform::LocalAdService&, const platform::AdShowing& s) override {
    opened.push_back(s.placementId);
    open = canOpen;
    return canOpen;
  }
  // Keeps the latest values the service passed on, so a test reads what the screen would have
  // shown in the last frame.
  void Update(const platform::AdShowing& s) override {
    secondsLeft = s.SecondsLeft();
    skippable = s.Skippable();
  }
  void Close() override {
    open = false;
    ++closed;
  }
  // The service watches this answer: when it turns false during a showing without a Close, the
  // showing ends as skipped.
  bool IsOpen() const override { return open; }

  bool canOpen = true;
  bool open = false;
  int closed = 0;
  int secondsLeft = -1;
  bool skippable = false;
  std::vector<std::string> opened;
};

class LocalAdServiceTest : public ::testing::Test {
 protected:
  LocalAdServiceTest() : log(std::make_shared<platform::MemoryLogSink>()) {
    engine.log.AddSink(log);
    platform::AdSettings settings;
    settings.gameId = "1234567";
    // Differs from the default of 0.6 s and fits the waits used below: 0.45 s is too early for the
    // answer and 0.6 s is enough.
    settings.loadSeconds = 0.5;
    service = platform::InstallLocalAdService(engine, settings);
    screen = std::make_shared<FakeScreen>();
    // Must come before the first Show, which opens whichever screen is set at that time.
    service->SetScreen(screen);
    listener = engine.CreateObject("Ads")->AddComponent<Listener>();
  }

  // Time passes in steps of 1/120 s rather than one jump, because the service does its work frame
  // by frame.
  void Seconds(double s) { engine.Advance(s, 120); }
  void Frame() { engine.Frame(1.0 / 120); }
  std::vector<std::string>& Heard() { return listener->heard; }
  // Initialised, loaded, and the load's report taken.
  void Loaded() {
    service->Initialize("1234567", true);
    service->Load(kPlacement, listener);
    Seconds(0.6);
    // A failed ASSERT leaves only this function; the test that called it goes on.
    ASSERT_EQ(Heard(), std::vector<std::string>{"loaded Android_Rewarded"});
    Heard().clear();
  }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryLogSink> log;
  std::shared_ptr<platform::LocalAdService> service;
  std::shared_ptr<FakeScreen> screen;
  Listener* listener = nullptr;
};

TEST_F(LocalAdServiceTest, ALoadIsAnsweredOnceAfterItsDelayInRealTime) {
  service->Initialize("1234567", true);
  EXPECT_TRUE(service->TestMode());
  service->Load(kPlacement, listener);
  EXPECT_TRUE(Heard().empty()) << "never inside the call";
  // Real time: a frozen game does not hold the service up.
  engine.time.timeScale = 0.0f;
  // 0.45 s lies before the 0.5 s delay, and the next 0.1 s brings the total to 0.55 s, just past
  // it. With the time scale at 0, scaled time would never get there.
  Seconds(0.45);
  EXPECT_TRUE(Heard().empty());
  Seconds(0.1);
  EXPECT_EQ(Heard(), std::vector<std::string>{"loaded Android_Rewarded"});
  EXPECT_TRUE(service->IsLoaded(kPlacement));
  Seconds(3.0);
  EXPECT_EQ(Heard().size(), 1u);
}

// One moment of closing. secondsLeft and skippable are what the screen was last told before the
// close, and finish is the state name in the final report.
struct CloseCase {
  const char* name;
  double watched;  // real seconds before the player closes it
  int secondsLeft;
  bool skippable;
  const char* finish;
};

class Showing : public LocalAdServiceTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Showing, EndsSkippedBeforeTheEndAndCompletedAfter) {
  const CloseCase& c = GetParam();
  Loaded();
  service->Show(kPlacement, listener);
  // The screen opens inside the call, but the start report waits for the frame below.
  EXPECT_EQ(screen->opened, std::vector<std::string>{kPlacement});
  Frame();
  EXPECT_EQ(Heard(), std::vector<std::string>{"started Android_Rewarded"});
  engine.time.timeScale = 0.65f;  // the death screen's slowed time does not stretch the advert
  Seconds(c.watched);
  // The seconds left are rounded up: after 2.1 s some 2.9 remain and the screen says 3, and after
  // 4.9 s it still says 1. It reaches 0 only when the full 5 s have passed.
  EXPECT_EQ(screen->secondsLeft, c.secondsLeft);
  EXPECT_EQ(screen->skippable, c.skippable);
  // Both calls fall between two frames, so this also checks that queued reports are delivered in
  // the order they were made.
  service->Click();
  service->Close();
  EXPECT_EQ(screen->closed, 1);
  Frame();
  EXPECT_EQ(Heard(), (std::vector<std::string>{"started Android_Rewarded", "clicked Android_Rewarded",
                                               std::string("finished Android_Rewarded ") + c.finish}));
  EXPECT_FALSE(service->IsShowing());
  // One load, one showing.
  service->Show(kPlacement, listener);
  Frame();
  EXPECT_EQ(Heard().back(), "showfailed Android_Rewarded NotLoaded");
}

INSTANTIATE_TEST_SUITE_P(CloseTimes, Showing,
                         ::testing::Values(CloseCase{"Early", 1.0, 4, false, "Skipped"},
                                           CloseCase{"AfterTheSkipOffer", 2.1, 3, true, "Skipped"},
                                           CloseCase{"JustBeforeTheEnd", 4.9, 1, true, "Skipped"},
                                           CloseCase{"WatchedToTheEnd", 5.05, 0, true, "Completed"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalAdServiceTest, AScreenThatGoesAwayEndsTheShowingSkipped) {
  Loaded();
  service->Show(kPlacement, listener);
  // Longer than the whole advert. The result is still Skipped, because only a Close after the end
  // counts as completed; time alone does not.
  Seconds(5.5);
  screen->open = false;  // the scene was left
  Frame();
  EXPECT_EQ(Heard().back(), "finished Android_Rewarded Skipped");
  EXPECT_FALSE(service->IsShowing());
}

// One way for a load or a showing to fail. heard is the full list of reports in order, so an extra
// or repeated one fails the test too.
struct ErrorCase {
  const char* name;
  bool initialise;
  AdFault fault;
  bool load;
  bool canOpen;
  std::vector<std::string> heard;
};

class Errors : public LocalAdServiceTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(Errors, AreReportedOnceAndNeverShowAnything) {
  const ErrorCase& c = GetParam();
  if (c.initialise) service->Initialize("1234567", true);
  // Set before the load, since a fault may act on the load, on the showing or on both.
  service->SetFault(c.fault);
  screen->canOpen = c.canOpen;
  if (c.load) service->Load(kPlacement, listener);
  Seconds(0.6);
  // Called even when the load failed or was never made; the second report in several cases comes
  // from here.
  service->Show(kPlacement, listener);
  Seconds(6.0);
  // By now 6 s have passed, more than a full showing, and in these cases nothing is left to close,
  // so this call must add no report.
  service->Close();
  Frame();
  EXPECT_EQ(Heard(), c.heard);
  EXPECT_FALSE(service->IsShowing());
  EXPECT_FALSE(screen->open);
  for (const auto& m : listener->messages) EXPECT_FALSE(m.empty());
}

// A load error leaves nothing loaded, so LoadFault gives two reports. ShowFault and NoScreen both
// end in PlaybackFailed after a good load, one through the injected fault and one through a screen
// that refuses to open. Silent expects no reports at all, neither for the load nor for the
// showing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Errors,
    ::testing::Values(
        ErrorCase{
            "NotInitialised",
            false,
            AdFault::None,
            true,
            true,
            {"loadfailed Android_Rewarded NotInitialised", "showfailed Android_Rewarded NotInitialised"}},
        ErrorCase{
            "NothingLoaded", true, AdFault::None, false, true, {"showfailed Android_Rewarded NotLoaded"}},
        ErrorCase{"LoadFault",
                  true,
                  AdFault::LoadFails,
                  true,
                  true,
                  {"loadfailed Android_Rewarded NoFill", "showfailed Android_Rewarded NotLoaded"}},
        ErrorCase{"ShowFault",
                  true,
                  AdFault::ShowFails,
                  true,
                  true,
                  {"loaded Android_Rewarded", "showfailed Android_Rewarded PlaybackFailed"}},
        ErrorCase{"NoScreen",
                  true,
                  AdFault::None,
                  true,
                  false,
                  {"loaded Android_Rewarded", "showfailed Android_Rewarded PlaybackFailed"}},
        ErrorCase{"Silent", true, AdFault::NeverAnswers, true, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalAdServiceTest, ASecondShowWhileOneRunsFailsAndLeavesTheFirstPlaying) {
  Loaded();
  service->Show(kPlacement, listener);
  service->Show(kPlacement, listener);
  Frame();
  // The refusal is queued behind the first call's start report, and both arrive in the same frame.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"started Android_Rewarded",
                                               "showfailed Android_Rewarded AlreadyShowing"}));
  EXPECT_TRUE(service->IsShowing());
  EXPECT_EQ(screen->opened.size(), 1u);
}

TEST_F(LocalAdServiceTest, AnInitialisationWithoutAGameIdFailsEveryLoad) {
  service->Initialize("", true);
  service->Load(kPlacement, listener);
  Seconds(0.6);
  // Initialize was called, yet the load gets the same error as it would without that call.
  EXPECT_EQ(Heard(), std::vector<std::string>{"loadfailed Android_Rewarded NotInitialised"});
  EXPECT_TRUE(log->Contains("without a game id"));
}

TEST_F(LocalAdServiceTest, ReportsForAListenerThatIsGoneAreDropped) {
  Loaded();
  // Leaves a load waiting while the earlier one is shown, so reports of both kinds are still due
  // when their listener is removed.
  service->Load(kPlacement, listener);
  service->Show(kPlacement, listener);
  engine.Remove(listener->gameObject);
  Seconds(6.0);
  service->Close();
  Seconds(0.1);  // under AddressSanitizer a delivery into the removed script would be caught
  EXPECT_FALSE(service->IsShowing());
}

TEST_F(LocalAdServiceTest, ReportsMadeByAListenerWaitForTheNextFrame) {
  // A listener that loads again from inside its report must not be answered in the same pass.
  service->Initialize("1234567", true);
  struct Reloader : Listener {
    int loads = 0;
    void OnAdLoaded(const std::string& p) override {
      Listener::OnAdLoaded(p);
      // Loads again from inside the report and stops after the third, so the chain cannot run on.
      if (++loads < 3) platform::engine().Service<platform::AdService>()->Load(p, this);
    }
  };
  auto* r = engine.CreateObject("Reloader")->AddComponent<Reloader>();
  service->Load(kPlacement, r);
  Seconds(0.6);
  // The first answer comes at about 0.5 s and the load made inside it is due at about 1.0 s. One
  // report at 0.6 s and two at 1.2 s show that every load waits its full delay.
  EXPECT_EQ(r->heard.size(), 1u);
  Seconds(0.6);
  EXPECT_EQ(r->heard.size(), 2u);
}

TEST_F(LocalAdServiceTest, ConsoleInjectsFaultsAndReportsAndPlaysThePlayersSide) {
  auto run = [this](std::vector<std::string> args) { return engine.console.Run("ads", args); };
  service->Initialize("1234567", true);
  // A dash stands for none: nothing is loaded and nothing is showing yet.
  EXPECT_EQ(run({}).text, "initialised=1 testMode=1 fault=none loading=0 loaded=- showing=-");
  EXPECT_TRUE(run({"fault", "load"}).ok);
  service->Load(kPlacement, listener);
  Seconds(0.6);
  EXPECT_EQ(Heard().back(), "loadfailed Android_Rewarded NoFill");
  EXPECT_FALSE(run({"fault", "sometimes"}).ok);
  EXPECT_FALSE(run({"close"}).ok) << "nothing is showing";
  // A sent report goes to a listener that has called Show, so before the first showing there is
  // nobody to take it.
  EXPECT_FALSE(run({"report", "completed", "Other"}).ok) << "no one has shown anything yet";

  // A fault stays until it is changed; without this the next load would fail as well.
  EXPECT_TRUE(run({"fault", "none"}).ok);
  service->Load(kPlacement, listener);
  Seconds(0.6);
  service->Show(kPlacement, listener);
  Frame();
  // Names another placement than the one playing, so the report heard below can only come from the
  // console.
  EXPECT_TRUE(run({"report", "completed", "Android_Interstitial"}).ok);
  EXPECT_FALSE(run({"report", "exploded", kPlacement}).ok);
  Frame();
  EXPECT_EQ(Heard().back(), "finished Android_Interstitial Completed");
  EXPECT_TRUE(service->IsShowing()) << "a sent report is only a report";
  EXPECT_TRUE(run({"click"}).ok);
  EXPECT_TRUE(run({"close"}).ok);
  Frame();
  // Only a few frames were watched, so the close from the console ends as Skipped, just like a
  // call to Close.
  EXPECT_EQ(Heard().back(), "finished Android_Rewarded Skipped");
}

// One configuration text and the settings it must give; logged tells whether reading it should
// leave at least one line.
struct SettingsCase {
  const char* name;
  const char* json;
  const char* gameId;
  double loadSeconds;
  AdFault fault;
  bool logged;
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, ReadFromTheConfigurationKeepingDefaultsForBadValues) {
  const SettingsCase& c = GetParam();
  platform::Log log;
  auto sink = std::make_shared<platform::MemoryLogSink>();
  log.AddSink(sink);
  platform::AdSettings s = platform::ReadAdSettings(nlohmann::json::parse(c.json), log);
  EXPECT_EQ(s.gameId, c.gameId);
  // Exact comparison works here because the delay is either taken from the text as it is or left
  // at its default.
  EXPECT_EQ(s.loadSeconds, c.loadSeconds);
  EXPECT_EQ(s.fault, c.fault);
  EXPECT_EQ(!sink->Lines().empty(), c.logged);
}

// A bad value falls back to its own default and the rest is still read: NoId keeps its load fault.
// A delay of 0 is accepted while -1 becomes 0.6, and an id written as a number is refused, not
// turned into text.
INSTANTIATE_TEST_SUITE_P(
    Files, Settings,
    ::testing::Values(
        SettingsCase{"IdOnly", R"({"adsGameId":"5517390"})", "5517390", 0.6, AdFault::None, false},
        SettingsCase{"All", R"({"adsGameId":"1","ads":{"loadSeconds":0,"fault":"show"}})", "1", 0.0,
                     AdFault::ShowFails, false},
        SettingsCase{"Silent", R"({"adsGameId":"1","ads":{"fault":"silent"}})", "1", 0.6,
                     AdFault::NeverAnswers, false},
        SettingsCase{"NoId", R"({"ads":{"fault":"load"}})", "", 0.6, AdFault::LoadFails, true},
        SettingsCase{"IdNotText", R"({"adsGameId":5517390})", "", 0.6, AdFault::None, true},
        SettingsCase{"NegativeDelay", R"({"adsGameId":"1","ads":{"loadSeconds":-1}})", "1", 0.6,
                     AdFault::None, true},
        SettingsCase{"UnknownFault", R"({"adsGameId":"1","ads":{"fault":"often"}})", "1", 0.6, AdFault::None,
                     true},
        SettingsCase{"AdsNotObject", R"({"adsGameId":"1","ads":[1]})", "1", 0.6, AdFault::None, true},
        SettingsCase{"NotObject", R"([1,2])", "", 0.6, AdFault::None, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdSettingsFile, TheShippedConfigurationHasAGameIdAndNoFault) {
  platform::Engine engine;
  platform::AdSettings s =
      platform::ReadAdSettingsFile(engine.resources.Root() / "config" / "game.json", engine.log);
  // Without an id every load would fail with NotInitialised, so the shipped file has to carry one.
  EXPECT_FALSE(s.gameId.empty());
  EXPECT_EQ(s.fault, AdFault::None);
  EXPECT_GT(s.loadSeconds, 0.0);
}

}  // namespace
}  // namespace sparkbot::test
