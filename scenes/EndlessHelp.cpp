// The endless run's help screen and tutorial hints.
#include "scenes/EndlessHelp.h"

#include <string>

#include "menus/FirstTime.h"
#include "menus/Tutorial.h"
#include "scenes/UiBuild.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using ui::Place;

// Builds the two help pages and the tutorial hints under the canvas and wires them to the
// FirstTime and Tutorial components, which decide when they appear. BuildEndlessHelp takes the
// existing canvas or makes one, then adds the hints and after them the pages, because later
// children cover earlier ones. What is built starts hidden, apart from the containers that carry
// the components. The tutorial also needs buttons from other parts of the scene, found by path, so
// those parts have to be built before this one.
constexpr Color kShade{0.03f, 0.02f, 0.1f, 0.85f};
constexpr Color kTitle{1.0f, 0.82f, 0.25f, 1.0f};
constexpr Color kHint{1.0f, 1.0f, 1.0f, 1.0f};

// The shade is added before the texts so that they are drawn over it. The page comes back still
// active; AddHelpScreen hides it once its buttons are on it.
GameObject* HelpPage(Engine& engine, GameObject* canvas, const std::string& name, const std::string& title,
                     const std::string& body) {
  GameObject* page = ui::AddRect(engine, canvas, name, ui::Stretch());
  // The shade takes the clicks, so nothing of the run behind is pressed by accident.
  ui::AddImage(engine, page, "Shade", "", ui::Stretch(), kShade)->raycastTarget = true;
  ui::AddText(engine, page, "Title", title, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 560}, {960, 140}}, 96.0f,
              kTitle, platform::TextAlignment::MiddleCenter, true);
  ui::AddText(engine, page, "Body", body, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {900, 800}}, 56.0f,
              Color::White());
  return page;
}

platform::Button* PageButton(Engine& engine, GameObject* page, const std::string& name,
                             const std::string& label, float x) {
  return ui::AddButton(engine, page, name, "button_wide",
                       Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {x, -620}, {420, 160}}, label, 60.0f);
}

void AddHelpScreen(Engine& engine, GameObject* canvas) {
  GameObject* p1 =
      HelpPage(engine, canvas, "FirstTimeScreen", "Welcome!",
               "Tilt to steer the robot along the floor.\n\nCatch the green batteries: each is a point, "
               "and each one that reaches the floor costs a heart.\n\nKeep away from the meteors.");
  GameObject* p2 =
      HelpPage(engine, canvas, "FirstTimeScreenP2", "Tricks",
               "The wipe bomb clears everything that is falling.\n\n"
               "Pink batteries heal, blue ones slow time, and a rare rainbow one doubles your points.\n\n"
               "Coins buy new skins and backgrounds in the shop.");
  GameObject* helpObject = engine.CreateObject("FirstTime", canvas);
  auto* help = helpObject->AddComponent<FirstTime>();
  help->FirstTimeScreen = p1;
  help->FirstTimeScreenP2 = p2;

  platform::Button* next = PageButton(engine, p1, "Next", "Next", 230);
  // The click comes long after this function has returned, so the handler keeps Refs and tests
  // each one instead of relying on the local pointers.
  next->onClick.Subscribe(
      [p1 = platform::Ref<GameObject>(p1), p2 = platform::Ref<GameObject>(p2)] {
        if (GameObject* o = p1.Get()) o->SetActive(false);
        if (GameObject* o = p2.Get()) o->SetActive(true);
      },
      next);
  for (GameObject* page : {p1, p2}) {
    // On the first page Play shares the row with Next: centres at -230 and 230 and a width of 420
    // leave a gap of 460 - 420 = 40. The second page has no Next, so Play stands in the middle.
    platform::Button* close = PageButton(engine, page, "Close", "Play", page == p1 ? -230 : 0);
    close->onClick.Subscribe<&FirstTime::Close>(help);
    page->SetActive(false);
  }
}

GameObject* Hint(Engine& engine, GameObject* parent, const std::string& name, const std::string& text,
                 float y) {
  GameObject* o =
      ui::AddText(engine, parent, name, text, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {960, 160}}, 60.0f,
                  kHint, platform::TextAlignment::MiddleCenter, true)
          ->gameObject;
  o->SetActive(false);
  return o;
}

// Takes a full path from the top of the scene, not a name below some parent. The result is null
// when nothing stands at that path.
GameObject* Child(Engine& engine, const std::string& path) {
  return engine.FindByPath(path);
}

void AddTutorial(Engine& engine, GameObject* canvas) {
  // This container stays active because it carries the Tutorial component; only the hints below it
  // are hidden at the start.
  GameObject* hints = ui::AddRect(engine, canvas, "TutorialHints", ui::Stretch());
  GameObject* tilt =
      ui::AddRect(engine, hints, "TiltAnimation", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 320}, {800, 300}});
  ui::AddImage(engine, tilt, "Left", "icon_left", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {-150, 60}, {160, 160}});
  ui::AddImage(engine, tilt, "Right", "icon_right", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {150, 60}, {160, 160}});
  ui::AddText(engine, tilt, "Text", "Tilt your phone to move", Place{{0.5f, 0}, {0.5f, 0}, {0, 0}, {800, 90}},
              56.0f, kHint, platform::TextAlignment::MiddleCenter, true);
  tilt->SetActive(false);

  auto* tutorial = hints->AddComponent<Tutorial>();
  tutorial->TiltAnimation = tilt;
  // No step hides an earlier hint, so they stand one under the other, like a list.
  tutorial->tutorialText1 = Hint(engine, hints, "TutorialText1", "Collect the green batteries", 80);
  tutorial->tutorialText2 = Hint(engine, hints, "TutorialText2", "Avoid the meteors", -40);
  tutorial->tutorialText3 =
      Hint(engine, hints, "TutorialText3", "Press the wipe button to clear the screen", -200);
  tutorial->haveFunText = Hint(engine, hints, "HaveFunText", "Have fun!", -360);
  // These paths must match the names the player and menus parts give their objects. Renaming a
  // button there without changing it here leaves the tutorial without that button.
  tutorial->wipeButton = Child(engine, "Canvas/RunInterface/Controls/RightButtons/WipeButton");
  tutorial->jumpButton = Child(engine, "Canvas/RunInterface/Controls/RightButtons/JumpButton");
  tutorial->pauseButton = Child(engine, "Canvas/RunInterface/PauseButton");
}

}  // namespace

void BuildEndlessHelp(Engine& engine) {
  GameObject* canvas = engine.Find("Canvas");
  // Lets the help be built in a scene that has no canvas yet.
  if (canvas == nullptr) canvas = ui::AddCanvas(engine);
  AddTutorial(engine, canvas);
  // Last, so that the help screen covers the run's interface and the hints.
  AddHelpScreen(engine, canvas);
}

}  // namespace sparkbot
