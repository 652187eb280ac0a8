// The endless run's help screen and tutorial hints.
#include "scenes/endless/EndlessHelp.h"

#include <algorithm>
#include <string>

#include "menus/FirstTime.h"
#include "menus/Tutorial.h"
#include "platform/ui/Canvas.h"
#include "scenes/kit/DeviceWords.h"
#include "scenes/kit/Kit.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;

constexpr Color kHint{1.0f, 1.0f, 1.0f, 1.0f};

// Builds a page that is still visible, shade first, so the texts and the buttons its caller adds
// later lie over the shade. AddHelpScreen finds the text again by the name "Body", so that name
// has to stay.
GameObject* HelpPage(Engine& engine, GameObject* canvas, const std::string& name, const std::string& title,
                     const std::string& body) {
  GameObject* page = ui::AddRect(engine, canvas, name, ui::Stretch());
  // The shade takes the clicks, so nothing of the run behind is pressed by accident.
  ui::Shade(engine, page, ui::kHelpShade);
  ui::AddText(engine, page, "Title", title, ui::Centered(0, 560, 960, 140), 96.0f, ui::kTitle,
              platform::TextAlignment::MiddleCenter, true);
  ui::AddText(engine, page, "Body", body, ui::Centered(0, 60, 900, 800), 56.0f, Color::White());
  return page;
}

// Only x varies, so the buttons of a page share one row. At 420 wide, centres of -230 and 230
// cover -440 to -20 and 20 to 440, which leaves 40 units between the two.
platform::Button* PageButton(Engine& engine, GameObject* page, const std::string& name,
                             const std::string& label, float x) {
  return ui::AddButton(engine, page, name, "button_wide", ui::Centered(x, -620, 420, 160), label, 60.0f);
}

void AddHelpScreen(Engine& engine, GameObject* canvas) {
  // The body is passed empty because its opening words depend on the device. FollowDeviceWords
  // gets the text component and the fixed remainder to put after those words.
  GameObject* p1 = HelpPage(engine, canvas, "FirstTimeScreen", "Welcome!", "");
  ui::FollowDeviceWords(p1->FindChild("Body")->GetComponent<platform::Text>(), &ui::DeviceWords::steer, "",
                        "\n\nCatch the green batteries: each is a point, "
                        "and each one that reaches the floor costs a heart.\n\nKeep away from the meteors.");
  GameObject* p2 =
      HelpPage(engine, canvas, "FirstTimeScreenP2", "Tricks",
               "The wipe bomb clears everything that is falling.\n\n"
               "Pink batteries heal, blue ones slow time, and a rare rainbow one doubles your points.\n\n"
               "Coins buy new skins and backgrounds in the shop.");
  // The component has an object of its own, so hiding both pages does not switch it off along with
  // them.
  GameObject* helpObject = engine.CreateObject("FirstTime", canvas);
  auto* help = helpObject->AddComponent<FirstTime>();
  help->FirstTimeScreen = p1;
  help->FirstTimeScreenP2 = p2;

  platform::Button* next = PageButton(engine, p1, "Next", "Next", 230);
  // The pages are captured as Ref handles and looked up at each click, so a page that no longer
  // exists is skipped instead of being reached through a stale pointer.
  next->onClick.Subscribe(
      [p1 = platform::Ref<GameObject>(p1), p2 = platform::Ref<GameObject>(p2)] {
        if (GameObject* o = p1.Get()) o->SetActive(false);
        if (GameObject* o = p2.Get()) o->SetActive(true);
      },
      next);
  // Both pages can start the run. On the first page Close moves to -230 to make room for Next at
  // 230; on the second it stands alone in the centre. Each page is hidden only once its button is
  // in place.
  for (GameObject* page : {p1, p2}) {
    platform::Button* close = PageButton(engine, page, "Close", "Play", page == p1 ? -230 : 0);
    close->onClick.Subscribe<&FirstTime::Close>(help);
    page->SetActive(false);
  }
}

// A hint's own presentation: up for a few scaled seconds, then it fades out while it stays
// active, so that the list the steps build never piles up over the arena. Scaled time, so a
// pause holds it as it holds the steps.
class HintFade : public platform::GameScript {
 public:
  static constexpr double kStay = 5.0;
  static constexpr double kFade = 0.5;

  void OnActivated() override {
    shownAt_ = engine().time.time;
    if (auto* group = GetComponent<platform::CanvasGroup>()) group->alpha = 1.0f;
  }
  void OnFrame() override {
    auto* group = GetComponent<platform::CanvasGroup>();
    if (group == nullptr) return;
    const double t = engine().time.time - shownAt_ - kStay;
    group->alpha = t <= 0.0 ? 1.0f : static_cast<float>(std::max(0.0, 1.0 - t / kFade));
  }
  const char* TypeName() const override { return "HintFade"; }

 private:
  double shownAt_ = 0.0;
};

// The two rows the hints take in turn, just under the run's top lines, where the falling things
// have only begun their way down.
constexpr float kRowA = -390.0f;
constexpr float kRowB = -490.0f;
constexpr float kRowHeight = 96.0f;

// One hint: a dark plate and its line, fading on its own.
GameObject* HintRow(Engine& engine, GameObject* parent, const std::string& name, float y, float width) {
  GameObject* o = ui::AddRect(engine, parent, name, ui::FromTop(0, y, width, kRowHeight));
  ui::HintPlate(engine, o, "Plate", ui::Stretch());
  o->AddComponent<platform::CanvasGroup>();
  o->AddComponent<HintFade>();
  o->SetActive(false);
  return o;
}

platform::Text* HintText(Engine& engine, GameObject* row, const std::string& text, float width) {
  return ui::AddText(engine, row, "Text", text, ui::Centered(0, 0, width, kRowHeight - 36), 42.0f, kHint,
                     platform::TextAlignment::MiddleCenter, true);
}

GameObject* Hint(Engine& engine, GameObject* parent, const std::string& name, const std::string& text,
                 float y) {
  GameObject* o = HintRow(engine, parent, name, y, 1000);
  HintText(engine, o, text, 960);
  return o;
}

void AddTutorial(Engine& engine, GameObject* canvas, const RunPlayer& player, const RunMenus& menus) {
  GameObject* hints = ui::AddRect(engine, canvas, "TutorialHints", ui::Stretch());
  GameObject* tilt = HintRow(engine, hints, "TiltAnimation", kRowA, 760);
  ui::AddImage(engine, tilt, "Left", "icon_left", ui::Pinned({0, 0.5f}, {28, 0}, {56, 56}))->raycastTarget =
      false;
  ui::AddImage(engine, tilt, "Right", "icon_right", ui::Pinned({1, 0.5f}, {-28, 0}, {56, 56}))
      ->raycastTarget = false;
  ui::FollowDeviceWords(HintText(engine, tilt, "", 580), &ui::DeviceWords::moveHint);

  auto* tutorial = hints->AddComponent<Tutorial>();
  tutorial->TiltAnimation = tilt;
  // No step hides an earlier hint; each fades by itself, and two rows in turn keep the one still
  // fading apart from the next.
  tutorial->tutorialText1 = Hint(engine, hints, "TutorialText1", "Collect the green batteries", kRowB);
  tutorial->tutorialText2 = Hint(engine, hints, "TutorialText2", "Avoid the meteors", kRowA);
  tutorial->tutorialText3 = Hint(engine, hints, "TutorialText3", "", kRowB);
  ui::FollowDeviceWords(tutorial->tutorialText3.Get()->FindChild("Text")->GetComponent<platform::Text>(),
                        &ui::DeviceWords::wipeHint);
  tutorial->haveFunText = Hint(engine, hints, "HaveFunText", "Have fun!", kRowA);
  tutorial->wipeButton = player.wipe->gameObject;
  tutorial->jumpButton = player.jump->gameObject;
  tutorial->pauseButton = menus.pauseButton->gameObject;
}

}  // namespace

void BuildEndlessHelp(Engine& engine, const RunCanvas& canvas, const RunPlayer& player,
                      const RunMenus& menus) {
  AddTutorial(engine, canvas.canvas, player, menus);
  // Last, so that the help screen covers the run's interface and the hints.
  AddHelpScreen(engine, canvas.canvas);
}

}  // namespace sparkbot
