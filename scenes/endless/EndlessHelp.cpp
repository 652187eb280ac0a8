// The endless run's help screen and tutorial hints.
#include "scenes/endless/EndlessHelp.h"

#include <string>

#include "menus/FirstTime.h"
#include "menus/Tutorial.h"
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

// Gives back the text's object, not the text component, because showing a hint means switching its
// object on.
GameObject* Hint(Engine& engine, GameObject* parent, const std::string& name, const std::string& text,
                 float y) {
  GameObject* o = ui::AddText(engine, parent, name, text, ui::Centered(0, y, 960, 160), 60.0f, kHint,
                              platform::TextAlignment::MiddleCenter, true)
                      ->gameObject;
  o->SetActive(false);
  return o;
}

// The Tutorial component sits on the parent of the hints, which stays active; only the children
// start hidden. The player's part and the menus must already have filled in their buttons, as
// these pointers are used without a null check.
void AddTutorial(Engine& engine, GameObject* canvas, const RunPlayer& player, const RunMenus& menus) {
  GameObject* hints = ui::AddRect(engine, canvas, "TutorialHints", ui::Stretch());
  // The group is 300 high around y 320, so it ends at 170, just above the first hint, whose box of
  // 160 around y 80 ends at 160.
  GameObject* tilt = ui::AddRect(engine, hints, "TiltAnimation", ui::Centered(0, 320, 800, 300));
  ui::AddImage(engine, tilt, "Left", "icon_left", ui::Centered(-150, 60, 160, 160));
  ui::AddImage(engine, tilt, "Right", "icon_right", ui::Centered(150, 60, 160, 160));
  ui::FollowDeviceWords(ui::AddText(engine, tilt, "Text", "", ui::FromBottom(0, 0, 800, 90), 56.0f, kHint,
                                    platform::TextAlignment::MiddleCenter, true),
                        &ui::DeviceWords::moveHint);
  tilt->SetActive(false);

  auto* tutorial = hints->AddComponent<Tutorial>();
  tutorial->TiltAnimation = tilt;
  // No step hides an earlier hint, so they stand one under the other, like a list.
  tutorial->tutorialText1 = Hint(engine, hints, "TutorialText1", "Collect the green batteries", 80);
  tutorial->tutorialText2 = Hint(engine, hints, "TutorialText2", "Avoid the meteors", -40);
  tutorial->tutorialText3 =
      Hint(engine, hints, "TutorialText3", "Press the wipe button to clear the screen", -200);
  tutorial->haveFunText = Hint(engine, hints, "HaveFunText", "Have fun!", -360);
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
