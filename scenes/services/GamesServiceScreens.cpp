// The local games service's screens.
#include "scenes/services/GamesServiceScreens.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "controls/Controls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "scenes/kit/BoardParts.h"
#include "scenes/kit/Kit.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using ui::Centered;

// Builds the service's full-screen pages (sign-in, achievements, leaderboards) and its unlock
// notices from the data handed in, and formats the dates and scores they show. Each page starts in
// NewPage, which closes the page before it, and carries a ServicePage that locks the scene's
// canvases while it is up and unlocks them on the way out. Notices live under a root of their own
// and take no input, so they can appear over a page or during play. InstallGamesServiceScreens
// connects all this to the service and the engine.
constexpr const char* kRootName = "GamesService";
constexpr const char* kNoticeRootName = "GamesServiceNotice";
constexpr Color kLocked{0.62f, 0.66f, 0.82f, 1.0f};
constexpr Color kWarn{1.0f, 0.55f, 0.45f, 1.0f};
// Alpha has to stay at 1, since this shade is what hides the scene behind a page.
constexpr Color kBackdrop{0.03f, 0.02f, 0.1f, 1.0f};
constexpr Color kTabDimmed{0.5f, 0.52f, 0.68f, 1.0f};  // a board's tab while another is shown

// A page of the service: while it is up the scene's own canvases take no input, and Back
// closes it. `onClose` runs once, however the page goes (closed, replaced, its scene left).
class ServicePage : public platform::Component {
 public:
  std::function<void()> onClose;

  // Gone at once: the scene's canvases take input again in this frame.
  void Close() {
    // Deactivating comes first because OnDeactivated does the unlocking and calls onClose; removal
    // alone is not relied on for that.
    gameObject->SetActive(false);
    engine().Remove(gameObject);
  }

  // Locks the scene and listens for both ways back: the game's own pause action and the UI's
  // cancel event. Every subscription and lock made here has its counterpart in OnDeactivated, so a
  // change to one needs the same change in the other.
  void OnActivated() override {
    Engine& e = engine();
    for (GameObject* root : e.Roots()) {
      // The parent is the canvas this page stands on, and locking it would disable the page's own
      // buttons. Roots without a Canvas have no interface to lock.
      if (root == gameObject->Parent() || root->GetComponent<platform::Canvas>() == nullptr) continue;
      auto* group = root->GetComponent<platform::CanvasGroup>();
      if (group == nullptr) group = root->AddComponent<platform::CanvasGroup>();
      // The earlier value is kept rather than assumed to be true, so a canvas that was already off
      // when the page opened is still off after it closes.
      locked_.push_back({group, group->interactable});
      group->interactable = false;
    }
    controls_ = std::make_unique<::Controls>();
    controls_->Enable();
    controls_->Treatfall().PauseGame()->started.Subscribe<&ServicePage::OnBack>(this);
    if (auto* events = e.Service<platform::EventSystem>())
      cancel_ = events->onCancel.Subscribe([this] { Close(); }, this);
  }

  // Restores first and reports last: by the time onClose runs, the scene's canvases and the input
  // subscriptions are back as they were, so the callback may open another page.
  void OnDeactivated() override {
    for (const auto& [group, was] : locked_) {
      // A group may have gone with its canvas while the page was up; the Ref then gives null and
      // the entry is skipped.
      if (platform::CanvasGroup* g = group.Get()) g->interactable = was;
    }
    locked_.clear();
    // Must come before the reset, which destroys the controls that the subscription belongs to.
    if (controls_) controls_->Treatfall().PauseGame()->started.Unsubscribe<&ServicePage::OnBack>(this);
    controls_.reset();
    if (auto* events = engine().Service<platform::EventSystem>()) events->onCancel.Unsubscribe(cancel_);
    // The member is emptied before the call, so a callback that leads back here finds nothing to
    // run a second time.
    if (onClose) std::exchange(onClose, nullptr)();
  }

  const char* TypeName() const override { return "ServicePage"; }

 private:
  void OnBack(platform::CallbackContext&) { Close(); }

  // The groups this page has locked, each with its interactable value from before; filled in
  // OnActivated and emptied in OnDeactivated.
  std::vector<std::pair<platform::Ref<platform::CanvasGroup>, bool>> locked_;
  std::unique_ptr<::Controls> controls_;
  std::uint64_t cancel_ = 0;
};

// The unlock notices, one after another, each for a few seconds of real time: a run's end
// slows time down and the pause menu stops it, and neither should keep a notice up.
class UnlockNotice : public platform::GameScript {
 public:
  platform::Ref<platform::Text> name;
  // Names still waiting. The one on screen has already been taken out, so an empty queue means
  // that nothing follows it.
  std::deque<std::string> queue;

  // Moves on to the next name and restarts its clock, or removes the whole strip when none is
  // left. ShowUnlocked calls it for the first name and OnFrame for those after it.
  void Show() {
    if (queue.empty()) return engine().Remove(gameObject);
    if (platform::Text* t = name.Get()) t->text = queue.front();
    queue.pop_front();
    shown_ = 0.0;
  }
  void OnFrame() override {
    shown_ += engine().time.unscaledDeltaTime;
    if (shown_ >= GamesServiceScreens::kNoticeSeconds) Show();
  }
  const char* TypeName() const override { return "UnlockNotice"; }

 private:
  double shown_ = 0.0;
};

platform::Button* Button(Engine& engine, GameObject* parent, const std::string& name,
                         const std::string& label, float x, float y, float w, float h = 120.0f,
                         float font = 54.0f) {
  return ui::WideButton(engine, parent, name, label, Centered(x, y, w, h), font);
}

// Takes a value already in percent and cuts the fraction off instead of rounding: 99.9 gives
// "99%", so an unfinished achievement does not read as 100%.
std::string Percent(double progress) {
  return std::to_string(static_cast<int>(progress)) + "%";
}

}  // namespace

// Gives the day in the device's local time zone, or an empty string if the time can't be
// converted.
std::string FormatDate(std::int64_t secondsSince1970) {
  const auto t = static_cast<std::time_t>(secondsSince1970);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return "";
  char buf[32];
  std::strftime(buf, sizeof buf, "%d %b %Y", &tm);
  // The format pads the day to two digits; a leading zero is skipped, so a day written "05" reads
  // "5".
  return buf[0] == '0' ? std::string(buf + 1) : std::string(buf);
}

// Scores in "milliseconds" become a clock time with the fraction of a second dropped: 65400 gives
// "1:05", and 3725999 gives 3725 seconds, so "1:02:05". Other formats, and negative values in any
// format, are printed as plain numbers.
std::string FormatScore(std::int64_t value, const std::string& format) {
  if (format != "milliseconds" || value < 0) return std::to_string(value);
  const std::int64_t seconds = value / 1000;
  const std::int64_t h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
  auto two = [](std::int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  return h > 0 ? std::to_string(h) + ":" + two(m) + ":" + two(s) : std::to_string(m) + ":" + two(s);
}

// Finds the canvas by name among the engine's roots and builds it on first need, so repeated calls
// share one. A root awaiting removal is passed over, because anything put under it would go with
// it. The notices' canvas sorts one higher and so draws over the pages.
GameObject* GamesServiceScreens::Root(bool notices) {
  const char* name = notices ? kNoticeRootName : kRootName;
  for (GameObject* root : engine_.Roots()) {
    if (root->name == name && !root->IsPendingRemoval()) return root;
  }
  GameObject* root = ui::AddCanvas(engine_, name, kSortingOrder + (notices ? 1 : 0));
  root->tag = "Untagged";  // the scene's own canvas stays the one tagged "Canvas"
  return root;
}

GameObject* GamesServiceScreens::NewPage(const std::string& name) {
  GameObject* root = Root();
  // Copied: closing a page changes the children.
  const std::vector<GameObject*> children = root->Children();
  // Old pages must close before the new one gets its ServicePage. Otherwise the new page would
  // find the scene's canvases already locked, record that as their normal state, and leave them
  // locked when it closes.
  for (GameObject* child : children) {
    if (auto* old = child->GetComponent<ServicePage>()) old->Close();
  }
  GameObject* page = ui::AddRect(engine_, root, name, ui::Stretch());
  // The service's screens stand on their own: nothing of the scene under them (the home page's
  // buttons round a panel) reads through.
  ui::Shade(engine_, page, kBackdrop);
  return page;
}

// Calls `chosen` at most once, with a name if one was picked or typed, or with nullopt if the
// dialog goes away without one. The profile buttons, the Sign in button and the page's onClose all
// hold copies of `give`, which share a single answer.
void GamesServiceScreens::ShowSignIn(const std::vector<std::string>& profiles,
                                     std::function<void(std::optional<std::string> name)> chosen) {
  // One answer, whichever way the dialog goes.
  auto answer = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(chosen));
  auto give = [answer](std::optional<std::string> name) {
    // Emptying the shared function before calling it makes every later `give` do nothing,
    // including one made from inside the callback.
    if (*answer) std::exchange(*answer, nullptr)(std::move(name));
  };

  engine_.BeginBuild();
  GameObject* page = NewPage("SignIn");
  // The panel holds what it shows and no more: the title, the hint, a button per profile, the
  // field for a new one, then Sign in and Back.
  const std::size_t shown = std::min<std::size_t>(profiles.size(), kProfileButtons);
  // Has to match the steps of y below: 140 for each profile button and 70 for the "or" line. Two
  // profiles give 760 + 280 + 70 = 1110, which puts Back at -435 with its lower edge 60 above the
  // panel's bottom; with no profiles the height is 760, Back is at -260, and the same 60 remains.
  const float height = 760.0f + (shown > 0 ? 140.0f * static_cast<float>(shown) + 70.0f : 0.0f);
  GameObject* panel = ui::BlockingPanel(engine_, page, "Panel", {920, height})->gameObject;
  float y = height / 2 - 115;
  ui::Title(engine_, panel, "Sign in", y);
  y -= 115;
  platform::Text* hint = ui::AddText(engine_, panel, "Hint",
                                     profiles.empty() ? "Type a name for your profile" : "Pick your profile",
                                     Centered(0, y, 800, 80), 44.0f, ui::kLabel);
  y -= 120;
  auto* script = page->AddComponent<ServicePage>();
  platform::Selectable* first = nullptr;
  for (std::size_t i = 0; i < shown; ++i) {
    platform::Button* b = Button(engine_, panel, "Profile" + std::to_string(i), profiles[i], 0, y, 700);
    if (GameObject* label = b->gameObject->FindChild("Text"))
      label->GetComponent<platform::Text>()->translate = false;  // a player's name, as typed
    // A copy for the callback, which runs long after the caller's list may have gone.
    const std::string name = profiles[i];
    b->onClick.Subscribe(
        [give, script, name] {
          // The order matters: Close runs onClose, which answers nullopt. Giving the name first
          // uses up the answer, so that second one has no effect.
          give(name);
          script->Close();
        },
        b);
    if (first == nullptr) first = b;
    y -= 140;
  }
  if (shown > 0) {
    ui::AddText(engine_, panel, "Or", "or a new profile", Centered(0, y + 20, 800, 60), 40.0f, ui::kDim);
    y -= 70;
  }
  platform::InputField* field = ui::NameField(engine_, panel, "Name", "New name", Centered(0, y, 700, 110));
  field->characterLimit = static_cast<int>(platform::LocalGamesService::kNameLength);
  // With no profiles to pick from, the selection starts in the name field.
  if (first == nullptr) first = field;
  y -= 150;
  platform::Button* signIn = Button(engine_, panel, "SignIn", "Sign in", 0, y, 700);
  platform::Ref<platform::InputField> fieldRef(field);
  platform::Ref<platform::Text> hintRef(hint);
  signIn->onClick.Subscribe(
      [give, script, fieldRef, hintRef] {
        platform::InputField* f = fieldRef.Get();
        const std::string typed = f != nullptr ? f->Text() : std::string();
        // A name with nothing left after cleaning is refused: the hint turns into a warning, the
        // dialog stays open, and the answer is still to be given.
        if (platform::LocalGamesService::CleanName(typed).empty()) {
          if (platform::Text* h = hintRef.Get()) {
            h->text = "A name is 1 to 16 letters, digits or signs";
            h->color = kWarn;
          }
          return;
        }
        // The text is passed on as typed; the cleaned form above serves only as the test.
        give(typed);
        script->Close();
      },
      signIn);
  platform::Button* back = Button(engine_, panel, "Back", "Back", 0, y - 140, 480);
  back->onClick.Subscribe([script] { script->Close(); }, back);
  // Covers Back, the cancel input and replacement by another page. After a successful choice it
  // still runs, but the answer is already spent.
  script->onClose = [give] { give(std::nullopt); };
  ui::SelectFirst(page, first);
  engine_.EndBuild();
}

void GamesServiceScreens::ShowAchievements(const std::string& player,
                                           const std::vector<platform::AchievementView>& achievements) {
  engine_.BeginBuild();
  GameObject* page = NewPage("Achievements");
  GameObject* panel = ui::BlockingPanel(engine_, page, "Panel", {980, 1800})->gameObject;
  auto* script = page->AddComponent<ServicePage>();
  ui::Title(engine_, panel, "Achievements", 790);
  int unlocked = 0;
  for (const auto& a : achievements) unlocked += a.unlockedAt ? 1 : 0;
  ui::AddText(engine_, panel, "Player", "", Centered(0, 690, 860, 70), 42.0f, ui::kLabel)
      ->SetLine("{}  -  {} of {} unlocked",
                {player, std::to_string(unlocked), std::to_string(achievements.size())});
  float y = 580;
  // Up to 12 rows keep the full 108 units; more share 1250 between them. Twelve rows end with the
  // last centred at 580 - 11 * 108 = -608, and twenty, at 62.5 each, end at -607.5, so both stay
  // clear of the Back button, whose top is at -730.
  const float step = achievements.size() > 12 ? 1250.0f / static_cast<float>(achievements.size()) : 108.0f;
  for (std::size_t i = 0; i < achievements.size(); ++i) {
    const platform::AchievementView& a = achievements[i];
    const bool done = a.unlockedAt.has_value();
    GameObject* row = ui::AddRect(engine_, panel, "Row" + std::to_string(i), Centered(0, y, 880, step));
    ui::AddText(engine_, row, "Name", a.definition.name, Centered(-95, 20, 690, 50), 42.0f,
                done ? ui::kTitle : kLocked, platform::TextAlignment::MiddleLeft, true);
    ui::AddText(engine_, row, "Description", a.definition.description, Centered(-95, -24, 690, 44), 30.0f,
                ui::kDim, platform::TextAlignment::MiddleLeft);
    // An unlocked achievement shows its date. Otherwise an incremental one shows its percentage
    // even at 0, while a plain one reads "Locked" until it has some progress.
    std::string state = "Locked";
    if (done) {
      state = "Unlocked\n" + FormatDate(*a.unlockedAt);  // one line each
    } else if (a.definition.incremental || a.progress > 0.0) {
      state = Percent(a.progress);
    }
    ui::AddText(engine_, row, "State", state, Centered(320, 0, 240, step), 28.0f, done ? ui::kLabel : kLocked,
                platform::TextAlignment::MiddleRight, done);
    y -= step;
  }
  platform::Button* back = Button(engine_, panel, "Back", "Back", 0, -790, 480);
  back->onClick.Subscribe([script] { script->Close(); }, back);
  ui::SelectFirst(page, back);
  engine_.EndBuild();
}

// Builds one set of rows and reuses it: choosing a tab rewrites their texts through `fill`,
// without building the page again.
void GamesServiceScreens::ShowLeaderboards(const std::string& player,
                                           const std::vector<platform::BoardView>& boards) {
  engine_.BeginBuild();
  GameObject* page = NewPage("Leaderboards");
  GameObject* panel = ui::BlockingPanel(engine_, page, "Panel", {980, 1640})->gameObject;
  auto* script = page->AddComponent<ServicePage>();
  ui::Title(engine_, panel, "Leaderboards", 715);

  // One tab per board, one under the other so that every name reads whole on one line; the
  // chosen one lit, the others dimmed.
  constexpr float kTabStep = 92.0f;
  const float tabsTop = 590.0f;
  // Everything under the tabs hangs from this height, so more boards push the rows down: three
  // give 590 - 276 = 314. Counting at least one tab keeps the heading below the title when there
  // are no boards.
  const float below = tabsTop - kTabStep * static_cast<float>(std::max<std::size_t>(boards.size(), 1));

  struct Board {
    platform::Text* name;
    std::vector<std::array<platform::Text*, 3>> rows;
    platform::Text* own;
    platform::Text* empty;
    std::vector<platform::Image*> tabs;
  };
  // Shared because the tabs' callbacks use it after this function has returned. Its pointers lead
  // to objects of this same page, as the tabs themselves are.
  auto shown = std::make_shared<Board>();
  shown->name = ui::AddText(engine_, panel, "BoardName", "", Centered(0, below, 860, 70), 48.0f, ui::kLabel,
                            platform::TextAlignment::MiddleCenter, true);
  constexpr float kRowStep = 72.0f;
  const float rowsTop = below - 90.0f;
  float y = rowsTop;
  for (int i = 0; i < platform::LocalGamesService::kBoardRows; ++i) {
    GameObject* row = ui::AddRect(engine_, panel, "Row" + std::to_string(i), Centered(0, y, 860, kRowStep));
    shown->rows.push_back({ui::AddText(engine_, row, "Rank", "", Centered(-370, 0, 100, 66), 42.0f, ui::kDim,
                                       platform::TextAlignment::MiddleRight),
                           ui::AddText(engine_, row, "Name", "", Centered(-20, 0, 520, 66), 42.0f, ui::kLabel,
                                       platform::TextAlignment::MiddleLeft),
                           ui::AddText(engine_, row, "Score", "", Centered(330, 0, 200, 66), 42.0f,
                                       ui::kTitle, platform::TextAlignment::MiddleRight, true)});
    shown->rows.back()[1]->translate = false;  // a player's name reads the same in every language
    y -= kRowStep;
  }
  // A board with nothing on it says so once, in the middle of where its rows stand, as every
  // board of the game does.
  shown->empty = ui::AddText(engine_, panel, "Empty", ui::BoardNotice::kEmpty,
                             Centered(0, (rowsTop + y + kRowStep) / 2, 760, 160), 48.0f, ui::kDim,
                             platform::TextAlignment::MiddleCenter);
  shown->own = ui::AddText(engine_, panel, "Own", "", Centered(0, y - 10, 860, 80), 46.0f, ui::kTitle,
                           platform::TextAlignment::MiddleCenter, true);
  // Holds its own copies of the boards and the player's name, since it runs on later clicks. The
  // tabs are added to `shown` only after this point, and it sees them because it shares that
  // object.
  auto fill = [shown, boards, player](std::size_t index) {
    // Also makes the first fill(0) harmless when there are no boards.
    if (index >= boards.size()) return;
    const platform::BoardView& b = boards[index];
    shown->name->text = b.definition.name;
    // Goes through every row, not just the filled ones, so a shorter board clears what a longer
    // one left behind.
    for (std::size_t i = 0; i < shown->rows.size(); ++i) {
      auto& [rank, name, score] = shown->rows[i];
      const bool has = i < b.top.size();
      rank->text = has ? std::to_string(b.top[i].rank) + "." : "";
      name->text = has ? b.top[i].name : "";
      name->color = has && b.top[i].name == player ? ui::kTitle : ui::kLabel;
      score->text = has ? FormatScore(b.top[i].value, b.definition.format) : "";
    }
    shown->empty->gameObject->SetActive(b.top.empty());
    // The player's own line comes from a separate entry, so it can show a rank that is not among
    // the rows above.
    if (b.ownEntry) {
      shown->own->text = "You: rank " + std::to_string(b.ownEntry->rank) + "  -  " +
                         FormatScore(b.ownEntry->value, b.definition.format);
    } else {
      shown->own->SetLine("{} has no score here yet", {player});
    }
    for (std::size_t i = 0; i < shown->tabs.size(); ++i)
      shown->tabs[i]->color = i == index ? Color::White() : kTabDimmed;
  };
  platform::Selectable* first = nullptr;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    platform::Button* tab = Button(engine_, panel, "Tab" + std::to_string(i), boards[i].definition.name, 0,
                                   tabsTop - kTabStep * static_cast<float>(i), 760, 82, 42.0f);
    tab->onClick.Subscribe([fill, i] { fill(i); }, tab);
    shown->tabs.push_back(tab->GetComponent<platform::Image>());
    if (first == nullptr) first = tab;
  }
  fill(0);
  // Here fill(0) has returned without touching anything, so the heading is set by hand and the
  // empty-board text, which starts out visible, is hidden to leave a single message.
  if (boards.empty()) {
    shown->name->text = "No leaderboards";
    shown->empty->gameObject->SetActive(false);
  }
  platform::Button* back = Button(engine_, panel, "Back", "Back", 0, -715, 480);
  back->onClick.Subscribe([script] { script->Close(); }, back);
  ui::SelectFirst(page, first != nullptr ? first : back);
  engine_.EndBuild();
}

// Adds to the strip already on screen if there is one, otherwise builds it. It doesn't go through
// NewPage, so an open page stays open and the scene keeps its input.
void GamesServiceScreens::ShowUnlocked(const platform::AchievementView& achievement) {
  GameObject* root = Root(true);
  // A strip awaiting removal has run out of names and won't show another, so it is not reused.
  if (GameObject* existing = root->FindChild("Toast"); existing != nullptr && !existing->IsPendingRemoval()) {
    if (auto* notice = existing->GetComponent<UnlockNotice>()) {
      notice->queue.push_back(achievement.definition.name);
      return;
    }
  }
  engine_.BeginBuild();
  // A strip along the bottom, above the safe-area margin of most phones: the play area's centre
  // stays clear, and so do the pages' top lines (the way back, the title, the coins), which a
  // player reads right after the purchase that unlocked it.
  platform::Image* strip = ui::Panel(engine_, root, "Toast", ui::FromBottom(0, 200, 860, 170));
  // Touches pass through the strip to whatever lies beneath it.
  strip->raycastTarget = false;
  ui::AddText(engine_, strip->gameObject, "Heading", "Achievement unlocked", Centered(0, 34, 780, 50), 36.0f,
              ui::kDim);
  platform::Text* name = ui::AddText(engine_, strip->gameObject, "Name", "", Centered(0, -22, 780, 70), 54.0f,
                                     ui::kTitle, platform::TextAlignment::MiddleCenter, true);
  auto* notice = strip->gameObject->AddComponent<UnlockNotice>();
  notice->name = name;
  notice->queue.push_back(achievement.definition.name);
  engine_.EndBuild();
  // Puts the first name up at once; left to OnFrame, the strip would stand with a blank name for a
  // full kNoticeSeconds.
  notice->Show();
}

// The service gets a plain pointer, while the engine's registration holds the shared one that
// keeps the screens alive after this function returns.
void InstallGamesServiceScreens(Engine& engine, platform::LocalGamesService& service) {
  auto screens = std::make_shared<GamesServiceScreens>(engine);
  service.SetScreens(screens.get());
  engine.SetService<GamesServiceScreens>(screens);
}

}  // namespace sparkbot
