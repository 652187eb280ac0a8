// Signing in, and the sign-in button's two modes.
#include "online/PlayGamesManager.h"

#include <nlohmann/json.hpp>

#include "online/AchievementManager.h"
#include "online/PlayGamesLeaderboard.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace {

// Null means the engine has no games service; the log line then names the step given up, so
// callers only need to test the pointer.
platform::GamesService* Service(const char* skipped) {
  platform::Engine& e = platform::engine();
  platform::GamesService* s = e.Service<platform::GamesService>();
  if (s == nullptr) e.log.Write(std::string("no games service: ") + skipped);
  return s;
}

// Exactly one occurrence on the click list: a second failed sign-in must not make the next
// click start two sign-ins.
template <auto Method>
void Keep(platform::Button* button, PlayGamesManager* target, bool present) {
  button->onClick.Unsubscribe<Method>(target);
  if (present) button->onClick.Subscribe<Method>(target);
}

}  // namespace

platform::GamesService::SignInHandler PlayGamesManager::Handler() {
  platform::Ref<PlayGamesManager> self(this);
  return [self](platform::SignInStatus status) {
    if (PlayGamesManager* m = self.Get()) m->ProcessAuthentication(status);
  };
}

// The result arrives through Handler in ProcessAuthentication. Without a service no result comes,
// so the button and playServices stay as they were.
void PlayGamesManager::OnFirstFrame() {
  platform::GamesService* service = Service("not signed in");
  if (service == nullptr) return;
  service->Activate();
  service->SignInSilently(Handler());
}

// Each Ref is checked on its own, so a menu lacking the button, panel or board still gets its
// signed-in flag updated.
void PlayGamesManager::ProcessAuthentication(platform::SignInStatus status) {
  platform::Button* button = playGamesButton.Get();
  platform::Image* panel = playGamesButtonPanel.Get();
  if (status == platform::SignInStatus::Success) {
    if (panel != nullptr) panel->sprite = achievementsIcon;
    if (button != nullptr) {
      // Adding one click handler and removing the other go together; with both on the list, one
      // click would open the achievements and start a sign-in.
      Keep<&PlayGamesManager::ShowAchievementsUI>(button, this, true);
      Keep<&PlayGamesManager::Login>(button, this, false);
    }
    if (platform::GameObject* o = leaderboardsButton.Get()) o->SetActive(true);
    // A best made while signed out goes up now; the board's refresh follows.
    if (PlayGamesLeaderboard* board = playGamesLeaderboard.Get()) board->ReportStoredBest();
    playServices = true;
    // After the flag: the trigger's refresh reports only while signed in.
    if (auto* achievements = engine().FindObjectOfType<AchievementManager>())
      achievements->OnAuthenticated(status);
    return;
  }
  // Every status other than Success ends here, from a silent or an interactive attempt alike, and
  // the button offers signing in.
  if (button != nullptr) button->gameObject->SetActive(true);
  if (panel != nullptr) panel->sprite = playGamesLogo;
  if (button != nullptr) {
    Keep<&PlayGamesManager::Login>(button, this, true);
    Keep<&PlayGamesManager::ShowAchievementsUI>(button, this, false);
  }
  // The flag is static and outlives this script; PlayGamesLeaderboard::OnActivated reads it before
  // reporting a run.
  playServices = false;
}

// The reply takes the same path as the silent sign-in, so a failed attempt leaves Login subscribed
// and the player can press again.
void PlayGamesManager::Login() {
  if (platform::GamesService* service = Service("cannot sign in")) service->SignInInteractively(Handler());
}

void PlayGamesManager::ShowAchievementsUI() {
  if (platform::GamesService* service = Service("no achievements screen")) service->ShowAchievementsUI();
}

void PlayGamesManager::ShowLeaderboardUI() {
  if (platform::GamesService* service = Service("no leaderboards screen")) service->ShowLeaderboardUI();
}

void PlayGamesManager::Describe(nlohmann::json& out) const {
  out["playServices"] = playServices;
}
