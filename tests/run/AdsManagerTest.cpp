// The death screen's rewarded advert, scripted through the recording ad service: initialising
// before the first frame, one load per opening of the screen, the button offered only for our
// placement, one chance to watch per load, the exact log lines, and the reward (coins paid
// again, the sentence and the counter rebuilt, the sound, both pulses) paid only for a showing
// of ours watched to the end, once.
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "platform/services/RecordingAdService.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "run/AdsManager.h"
#include "run/DeathScoreShower.h"
#include "run/GameManager.h"
#include "run/LoadAdvertisement.h"
#include "run/Money.h"

namespace sparkbot::test {
namespace {

using Call = platform::RecordingAdService::Call;
using platform::AdCompletionState;

constexpr const char* kPlacement = "Android_Rewarded";

// Rest, and a pulse that the trigger starts.
std::shared_ptr<platform::AnimatorController> PulseController() {
  auto c = std::make_shared<platform::AnimatorController>();
  platform::AnimatorState rest;
  rest.name = "Rest";
  rest.transitions = {{AdsManager::kWatchedAdTrigger, "Pulse"}};
  platform::AnimatorState pulse;
  pulse.name = "Pulse";
  pulse.fps = 30.0f;
  pulse.loop = false;
  pulse.next = "Rest";
  pulse.scales = {{1.1f, 1.1f}, {1.2f, 1.2f}, {1.1f, 1.1f}, {1.0f, 1.0f}};
  c->states = {rest, pulse};
  return c;
}

// A death screen as small as the scripts need: the run's manager, the advert's manager on an
// object active from the start, and the screen (sentence, coin counter, advert button, loader)
// inactive until the run ends.
class AdsManagerTest : public ::testing::Test {
 protected:
  AdsManagerTest()
      : prefs(std::make_shared<platform::MemoryPreferenceStore>()),
        ads(std::make_shared<platform::RecordingAdService>()),
        log(std::make_shared<platform::MemoryLogSink>()) {
    engine.log.AddSink(log);
    engine.SetPreferenceStore(prefs);
    engine.SetScreen(std::make_shared<platform::HeadlessScreen>());
    engine.SetApplication(std::make_shared<platform::HeadlessApplication>());
    engine.SetService<platform::AdService>(ads);
    AdsManager::adsGameId = "1234567";
    prefs->WriteInt(saved::kHasPlayedTutorial, 1);
  }

  void Build(int startMoney = 40) {
    prefs->WriteInt(saved::kMoney, startMoney);
    prefs->WriteInt(saved::kTotalMoney, 100);
    platform::GameObject* gm = engine.CreateObject("GameManager");
    gm->tag = "GameManager";
    manager = gm->AddComponent<GameManager>();

    platform::GameObject* adsObject = engine.CreateObject("AdsManager");
    sound = adsObject->AddComponent<platform::AudioSource>();
    sound->playOnAwake = false;
    sound->SetClip(std::make_shared<platform::AudioClip>("reward", 1, 8000, std::vector<float>(8000, 0.1f)));
    adsManager = adsObject->AddComponent<AdsManager>();

    screen = engine.CreateObject("DeathScreen");
    screen->SetActive(false);
    platform::GameObject* result = engine.CreateObject("Result", screen);
    sentence = result->AddComponent<platform::Text>();
    shower = result->AddComponent<DeathScoreShower>();
    textPulse = result->AddComponent<platform::Animator>();
    textPulse->controller = PulseController();
    platform::GameObject* coinsObject = engine.CreateObject("Coins", screen);
    counter = coinsObject->AddComponent<platform::Text>();
    money = coinsObject->AddComponent<::Money>();
    coinsPulse = coinsObject->AddComponent<platform::Animator>();
    coinsPulse->controller = PulseController();
    button = engine.CreateObject("AdButton", screen);
    adButton = button->AddComponent<platform::Button>();
    screen->AddComponent<LoadAdvertisement>()->adsManager = adsManager;

    adsManager->Wire({shower, money, button, coinsPulse, textPulse});
    Frame();
  }

  // The run ends with this score: the screen opens.
  void EndWithScore(int score) {
    manager->AddScore(score);
    screen->SetActive(true);
    Frame();
  }
  // The screen open, our advert loaded and its button pressed.
  void Watch() {
    EndWithScore(25);
    ads->Loaded(kPlacement);
    ASSERT_TRUE(button->ActiveInHierarchy());
    ASSERT_TRUE(adButton->Click());
    ads->Started(kPlacement);
  }

  void Frame() { engine.Frame(1.0 / 120); }
  int Balance() const { return prefs->ReadInt(saved::kMoney, -1); }
  bool Logged(const std::string& line) const {
    for (const auto& l : log->Lines()) {
      if (l == line) return true;
    }
    return false;
  }
  bool LoggedStarting(const std::string& start) const {
    for (const auto& l : log->Lines()) {
      if (l.rfind(start, 0) == 0) return true;
    }
    return false;
  }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryPreferenceStore> prefs;
  std::shared_ptr<platform::RecordingAdService> ads;
  std::shared_ptr<platform::MemoryLogSink> log;
  GameManager* manager = nullptr;
  AdsManager* adsManager = nullptr;
  platform::AudioSource* sound = nullptr;
  platform::GameObject* screen = nullptr;
  platform::GameObject* button = nullptr;
  platform::Button* adButton = nullptr;
  platform::Text* sentence = nullptr;
  platform::Text* counter = nullptr;
  DeathScoreShower* shower = nullptr;
  ::Money* money = nullptr;
  platform::Animator* textPulse = nullptr;
  platform::Animator* coinsPulse = nullptr;
};

TEST_F(AdsManagerTest, InitialisesInTestModeBeforeTheFirstFrameAndLoadsWhenTheScreenOpens) {
  Build();
  ASSERT_EQ(ads->Count(Call::Kind::Initialize), 1);
  EXPECT_EQ(ads->calls[0].id, "1234567");
  EXPECT_TRUE(ads->calls[0].testMode);
  EXPECT_FALSE(button->ActiveSelf());
  EXPECT_EQ(ads->Count(Call::Kind::Load), 0) << "nothing is loaded during the run";

  EndWithScore(25);
  EXPECT_EQ(ads->Placements(Call::Kind::Load), std::vector<std::string>{kPlacement});
  EXPECT_TRUE(Logged("Loading Ad: Android_Rewarded"));
  EXPECT_FALSE(button->ActiveSelf()) << "hidden until an advert is loaded";
  EXPECT_EQ(sentence->text, "You got 25 points and 2 coins!");
  EXPECT_EQ(counter->text, "42");

  // Every opening of the screen asks again.
  screen->SetActive(false);
  screen->SetActive(true);
  EXPECT_EQ(ads->Count(Call::Kind::Load), 2);
}

TEST_F(AdsManagerTest, AWatchedAdvertPaysTheRunAgainRebuildsBothLinesAndPulsesThem) {
  Build();
  Watch();
  EXPECT_TRUE(Logged("Ad Loaded: Android_Rewarded"));
  EXPECT_FALSE(button->ActiveSelf()) << "pressed: hidden while the advert plays";
  EXPECT_EQ(ads->Placements(Call::Kind::Show), std::vector<std::string>{kPlacement});
  EXPECT_EQ(Balance(), 42);

  ads->Finished(kPlacement, AdCompletionState::Completed);
  EXPECT_EQ(Balance(), 44);
  EXPECT_EQ(prefs->ReadInt(saved::kTotalMoney, -1), 102) << "the reward is not a run's earning";
  EXPECT_EQ(sentence->text, "You got 25 points and 4 coins!");
  EXPECT_EQ(counter->text, "44");
  EXPECT_TRUE(sound->IsPlaying());
  EXPECT_TRUE(LoggedStarting("Rewarded ad completed"));
  Frame();
  EXPECT_EQ(textPulse->CurrentStateName(), "Pulse");
  EXPECT_EQ(coinsPulse->CurrentStateName(), "Pulse");
  EXPECT_GT(textPulse->gameObject->transform.localScale.x, 1.0f);

  // The same showing reported finished again pays nothing more, and the button stays hidden:
  // one load, one chance.
  ads->Finished(kPlacement, AdCompletionState::Completed);
  EXPECT_EQ(Balance(), 44);
  EXPECT_FALSE(button->ActiveSelf());
  // The pulse ends where it began.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(textPulse->CurrentStateName(), "Rest");
  EXPECT_EQ(textPulse->gameObject->transform.localScale.x, 1.0f);
}

struct NoRewardCase {
  const char* name;
  const char* placement;
  AdCompletionState state;
};

class NoReward : public AdsManagerTest, public ::testing::WithParamInterface<NoRewardCase> {};

TEST_P(NoReward, ChangesNothing) {
  const NoRewardCase& c = GetParam();
  Build();
  Watch();
  const std::size_t lines = log->Lines().size();
  ads->Finished(c.placement, c.state);
  Frame();
  EXPECT_EQ(Balance(), 42);
  EXPECT_EQ(prefs->ReadInt(saved::kTotalMoney, -1), 102);
  EXPECT_EQ(sentence->text, "You got 25 points and 2 coins!");
  EXPECT_EQ(counter->text, "42");
  EXPECT_FALSE(sound->IsPlaying());
  EXPECT_EQ(textPulse->CurrentStateName(), "Rest");
  EXPECT_EQ(coinsPulse->CurrentStateName(), "Rest");
  EXPECT_FALSE(button->ActiveSelf());
  // Nothing is logged but the manager's timer line of the frame.
  EXPECT_EQ(log->Lines().size(), lines + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, NoReward,
    ::testing::Values(NoRewardCase{"Skipped", kPlacement, AdCompletionState::Skipped},
                      NoRewardCase{"Unknown", kPlacement, AdCompletionState::Unknown},
                      NoRewardCase{"OtherPlacement", "Android_Interstitial", AdCompletionState::Completed},
                      NoRewardCase{"PlacementCase", "android_rewarded", AdCompletionState::Completed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, ACompletionNoShowingOfOursAskedForPaysNothing) {
  Build();
  EndWithScore(25);
  ads->Loaded(kPlacement);
  // The service's listener is the manager, but the button was never pressed.
  ads->showListener = adsManager;
  ads->Finished(kPlacement, AdCompletionState::Completed);
  EXPECT_EQ(Balance(), 42);
  EXPECT_TRUE(button->ActiveSelf());
}

TEST_F(AdsManagerTest, ALoadedReportForAnotherPlacementLeavesTheButtonHidden) {
  Build();
  EndWithScore(25);
  ads->Loaded("Android_Interstitial");
  EXPECT_TRUE(Logged("Ad Loaded: Android_Interstitial"));
  EXPECT_FALSE(button->ActiveSelf());
}

TEST_F(AdsManagerTest, FailuresAreOneLogLineEachAndTheButtonStaysHidden) {
  Build();
  EndWithScore(25);
  ads->FailedToLoad(kPlacement, platform::AdLoadError::NoFill, "no advert to fill the placement");
  EXPECT_TRUE(Logged("Error loading Ad Unit Android_Rewarded: NoFill - no advert to fill the placement"));
  EXPECT_FALSE(button->ActiveSelf());
  for (int i = 0; i < 240; ++i) Frame();
  EXPECT_FALSE(button->ActiveSelf());
  EXPECT_EQ(ads->Count(Call::Kind::Load), 1) << "no retry";

  // A later load that works, then a show that fails: no reward, the button stays hidden.
  ads->Loaded(kPlacement);
  ASSERT_TRUE(adButton->Click());
  ads->ShowFailed(kPlacement, platform::AdShowError::PlaybackFailed, "the advert could not be played");
  EXPECT_TRUE(
      Logged("Error showing Ad Unit Android_Rewarded: PlaybackFailed - the advert could not be played"));
  EXPECT_FALSE(button->ActiveSelf());
  EXPECT_EQ(Balance(), 42);
  EXPECT_EQ(ads->Count(Call::Kind::Show), 1) << "no retry";
}

// Nothing to double: a run that paid 0 coins is offered no advert, however often one loads.
TEST_F(AdsManagerTest, AScoreUnderTenEarnsNothingAndOffersNoAdvert) {
  Build(10);
  manager->AddScore(7);
  screen->SetActive(true);
  Frame();
  ads->Loaded(kPlacement);
  ads->Loaded(kPlacement);
  EXPECT_FALSE(adButton->gameObject->ActiveSelf());
  EXPECT_FALSE(adButton->Click());
  EXPECT_EQ(ads->Count(Call::Kind::Show), 0);
  EXPECT_EQ(Balance(), 10);
  EXPECT_EQ(sentence->text, "You got 7 points and 0 coins!");
}

TEST_F(AdsManagerTest, TheRewardHoldsAtTheTopOfTheBalance) {
  Build(INT_MAX - 1);
  Watch();
  EXPECT_EQ(Balance(), INT_MAX);
  ads->Finished(kPlacement, AdCompletionState::Completed);
  EXPECT_EQ(Balance(), INT_MAX);
  EXPECT_EQ(counter->text, std::to_string(INT_MAX));
  EXPECT_EQ(sentence->text, "You got 25 points and 1 coin!");
}

TEST_F(AdsManagerTest, CounterReadsTheBalanceOnActivationAndOnceMoreJustAfter) {
  Build();
  EndWithScore(25);
  EXPECT_EQ(counter->text, "42");
  // Paid by someone else in the same moment: shown by the one extra refresh...
  prefs->WriteInt(saved::kMoney, 50);
  engine.Advance(0.02, 120);
  EXPECT_EQ(counter->text, "50");
  // ...and not by any later one.
  prefs->WriteInt(saved::kMoney, 60);
  engine.Advance(1.0, 120);
  EXPECT_EQ(counter->text, "50");
}

TEST_F(AdsManagerTest, ReportsForAManagerThatIsGoneAreDropped) {
  Build();
  Watch();
  engine.Remove(adsManager->gameObject);
  Frame();
  ads->Finished(kPlacement, AdCompletionState::Completed);
  ads->Loaded(kPlacement);
  EXPECT_EQ(Balance(), 42);
}

}  // namespace
}  // namespace sparkbot::test
