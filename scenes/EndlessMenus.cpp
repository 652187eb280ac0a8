// The endless run's menus: in-run lines and pause button, pause pages, death screen.
#include "scenes/EndlessMenus.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/render/Animator.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"
#include "player/PauseMenu.h"
#include "run/DeathScoreShower.h"
#include "run/Highscore.h"
#include "run/PlayerExplosion.h"
#include "run/ScoreScript.h"
#include "run/ScoreText.h"
#include "saved/Keys.h"
#include "scenes/SettingsWiring.h"
#include "scenes/UiBuild.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using ui::Place;

// Builds the run's score lines and pause button, the pause pages and the death screen, and
// connects their buttons to the PauseMenu and ScoreScript components. BuildEndlessMenus creates
// the PauseMenu first, since the other builders subscribe its methods, then the pages, then the
// links between pages that need both ends to exist. At the end it hands the pages to the menu and
// hides them. Opening a page later activates it, and this is what selects its first control and,
// on the settings page, refills the sliders that PauseMenu leaves alone.
constexpr Color kShade{0.03f, 0.02f, 0.1f, 0.72f};
constexpr Color kTitle{1.0f, 0.82f, 0.25f, 1.0f};
constexpr Color kLabel{0.88f, 0.92f, 1.0f, 1.0f};

// Keyboard and controller navigation start on a page's first button whenever the page opens,
// so every page works without a mouse.
class SelectOnOpen : public platform::Component {
 public:
  platform::Ref<platform::Selectable> first;

  // Without an event system or a control to select, the selection stays as it was. Otherwise the
  // control becomes both the current selection and the one the event system starts from.
  void OnActivated() override {
    auto* events = engine().Service<platform::EventSystem>();
    platform::Selectable* s = first.Get();
    if (events == nullptr || s == nullptr) return;
    events->firstSelected = s;
    events->SetSelected(s);
  }
  const char* TypeName() const override { return "SelectOnOpen"; }
};

// The settings the pause menu does not fill itself, read when the page opens.
class FillOtherSliders : public platform::Component {
 public:
  platform::Ref<platform::Slider> renderScale;
  platform::Ref<platform::Slider> size;
  platform::Ref<platform::Slider> opacity;

  void OnActivated() override {
    auto& prefs = engine().prefs();
    // The fallbacks 0.5, 1 and 0.5 are the same as SliderRememberer's, so that both settings pages
    // show the same values on a fresh store. Change them together.
    if (auto* s = renderScale.Get()) s->SetValue(prefs.ReadFloat(saved::kRenderScale, 0.5f));
    if (auto* s = size.Get()) s->SetValue(prefs.ReadFloat(saved::kUISize, 1.0f));
    if (auto* s = opacity.Get()) s->SetValue(prefs.ReadFloat(saved::kUIOpacity, 0.5f));
  }
  const char* TypeName() const override { return "FillOtherSliders"; }
};

// Pages of different sizes share one picture. Slicing keeps its 64-wide borders unscaled and
// stretches only what lies between them, so corners look alike on an 820 by 640 dialog and a 900
// by 1560 page.
platform::Image* Panel(Engine& engine, GameObject* parent, const std::string& name, platform::Vec2 size) {
  platform::Image* img =
      ui::AddImage(engine, parent, name, "panel", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size});
  img->type = platform::ImageType::Sliced;
  img->border = {64, 64, 64, 64};
  img->raycastTarget = true;  // the panel keeps clicks from falling through to the run
  return img;
}

platform::Button* WideButton(Engine& engine, GameObject* parent, const std::string& name,
                             const std::string& label, float y, float width = 620.0f) {
  platform::Button* b = ui::AddButton(engine, parent, name, "button_wide",
                                      Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {width, 150}}, label, 64.0f);
  // Sliced for the same reason as the panel: the ends of the button keep their shape at a width of
  // 520 as well as 620.
  if (auto* img = b->GetComponent<platform::Image>()) {
    img->type = platform::ImageType::Sliced;
    img->border = {64, 0, 64, 0};
  }
  return b;
}

void Title(Engine& engine, GameObject* parent, const std::string& text, float y) {
  ui::AddText(engine, parent, "Title", text, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, y}, {800, 130}}, 96.0f,
              kTitle, platform::TextAlignment::MiddleCenter, true);
}

// Works through activation, so the page must be hidden after it is built and shown later;
// BuildEndlessMenus does the hiding.
void SelectFirst(GameObject* page, platform::Selectable* first) {
  page->AddComponent<SelectOnOpen>()->first = first;
}

platform::Slider* AddSlider(Engine& engine, GameObject* parent, const std::string& name,
                            const std::string& label, float y, float minValue, float maxValue) {
  return ui::AddLabelledSlider(engine, parent, name, label, y, minValue, maxValue, kLabel);
}

GameObject* FindOrMakeCanvas(Engine& engine) {
  if (GameObject* canvas = engine.Find("Canvas")) return canvas;
  return ui::AddCanvas(engine);
}

// Reuses the interface when an earlier part has made it, so that there is one "RunInterface" for
// the lines, the controls and the pause button. Other parts look up paths such as
// "Canvas/RunInterface/Controls", so the name must stay.
GameObject* FindOrMakeRunInterface(Engine& engine, GameObject* canvas) {
  if (GameObject* hud = canvas->FindChild("RunInterface")) return hud;
  return ui::AddRect(engine, canvas, "RunInterface", ui::Stretch());
}

void AddRunLines(Engine& engine, GameObject* hud, PauseMenu* menu) {
  platform::Text* score = ui::AddText(engine, hud, "ScoreText", "Score: 0",
                                      Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -70}, {640, 100}}, 72.0f,
                                      Color::White(), platform::TextAlignment::MiddleCenter, true);
  score->gameObject->AddComponent<ScoreText>();
  platform::Text* best = ui::AddText(engine, hud, "Highscore", "Highscore:0",
                                     Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -150}, {640, 60}}, 44.0f, kLabel);
  best->gameObject->AddComponent<Highscore>()->text = best;

  // The tutorial finds this button as "Canvas/RunInterface/PauseButton"; its name and its parent
  // are part of that path.
  platform::Button* pause = ui::AddButton(engine, hud, "PauseButton", "button_round",
                                          Place{{0, 1}, {0, 1}, {40, -24}, {124, 124}, {0, 1}});
  ui::AddImage(engine, pause->gameObject, "Icon", "icon_pause",
               Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 4}, {76, 76}});
  pause->onClick.Subscribe<&PauseMenu::PauseGame>(menu);
}

// Only Resume is connected here. Restart, Settings and Quit lead to pages that do not exist yet,
// so BuildEndlessMenus links them afterwards by their names. The buttons stand 180 apart and are
// 150 high, which leaves 30 between them.
GameObject* AddPausePanel(Engine& engine, GameObject* canvas, PauseMenu* menu) {
  GameObject* panel = Panel(engine, canvas, "PausePanel", {820, 1120})->gameObject;
  Title(engine, panel, "Paused", 400);
  platform::Button* resume = WideButton(engine, panel, "Resume", "Resume", 200);
  resume->onClick.Subscribe<&PauseMenu::Resume>(menu);
  WideButton(engine, panel, "Restart", "Restart", 20);
  WideButton(engine, panel, "Settings", "Settings", -160);
  WideButton(engine, panel, "Quit", "Quit", -340);
  SelectFirst(panel, resume);
  return panel;
}

// One builder serves both questions; `quit` only chooses what "Yes" does. "No" leads back to the
// pause page, so the pause panel must have been built before.
GameObject* AddConfirm(Engine& engine, GameObject* canvas, const std::string& name,
                       const std::string& question, GameObject* pausePanel, PauseMenu* menu, bool quit) {
  GameObject* dialog = Panel(engine, canvas, name, {820, 640})->gameObject;
  ui::AddText(engine, dialog, "Question", question, Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 170}, {720, 200}},
              64.0f, Color::White(), platform::TextAlignment::MiddleCenter, true);
  platform::Button* yes = WideButton(engine, dialog, "Yes", "Yes", -20, 520);
  if (quit) {
    yes->onClick.Subscribe<&PauseMenu::YesQuit>(menu);
  } else {
    yes->onClick.Subscribe<&PauseMenu::YesRestart>(menu);
  }
  platform::Button* no = WideButton(engine, dialog, "No", "No", -200, 520);
  ui::LinkPages(no, dialog, pausePanel);
  // "No" first: a stray press of the submit key must not throw the run away.
  SelectFirst(dialog, no);
  return dialog;
}

GameObject* AddSettingsPage(Engine& engine, GameObject* canvas, GameObject* pausePanel, PauseMenu* menu) {
  GameObject* page = Panel(engine, canvas, "Settings", {900, 1560})->gameObject;
  Title(engine, page, "Settings", 640);
  // The range of -40 to 20 holds both the -15 stored for the music at the first launch and the
  // effects' fallback of 1, so neither is cut off at an end of its slider.
  platform::Slider* music = AddSlider(engine, page, "Music", "Music volume", 460, -40, 20);
  platform::Slider* sfx = AddSlider(engine, page, "Effects", "Effects volume", 300, -40, 20);
  platform::Slider* graphics = AddSlider(engine, page, "PostProcessing", "Glow", 140, 0, 3);
  platform::Slider* renderScale = AddSlider(engine, page, "RenderScale", "Render scale", -20, 0.1f, 1);
  platform::Slider* size = AddSlider(engine, page, "UISize", "Controls size", -180, 0.5f, 1.5f);
  // The range stops at 0.1, so this slider cannot make the controls fully invisible.
  platform::Slider* opacity = AddSlider(engine, page, "UIOpacity", "Controls opacity", -340, 0.1f, 1);
  ui::FollowVolume(music, "musicvolume", PauseMenu::kSliderSilence, PauseMenu::kStoredSilence);
  ui::FollowVolume(sfx, "sfxvolume", PauseMenu::kSliderSilence, PauseMenu::kStoredSilence);
  ui::FollowRenderScale(renderScale);
  // PauseMenu gets all six sliders, but the render scale, size and opacity are filled by
  // FillOtherSliders below. The graphics slider is also read from the menu by the effects part,
  // which connects it to the bloom, so it must be set before that part is built.
  menu->musicSlider = music;
  menu->sfxSlider = sfx;
  menu->graphicsSlider = graphics;
  menu->renderScaleSlider = renderScale;
  menu->UIScale = size;
  menu->UIOpacity = opacity;
  auto* fill = page->AddComponent<FillOtherSliders>();
  fill->renderScale = renderScale;
  fill->size = size;
  fill->opacity = opacity;

  platform::Button* back = WideButton(engine, page, "Back", "Back", -580);
  // Subscribed before the page link, so that saving stands ahead of the change of page in the
  // button's handlers.
  back->onClick.Subscribe<&PauseMenu::SaveSettings>(menu);
  ui::LinkPages(back, page, pausePanel);
  SelectFirst(page, music);
  return page;
}

// The shade and the ScoreScript belong to the full-screen root, while the texts and buttons sit on
// the panel inside it. Hiding or showing the root therefore switches the whole screen at once.
GameObject* AddDeathScreen(Engine& engine, GameObject* canvas, PauseMenu* menu, GameObject* hud) {
  GameObject* screen = ui::AddRect(engine, canvas, "DeathScreen", ui::Stretch());
  ui::AddImage(engine, screen, "Shade", "", ui::Stretch(), kShade)->raycastTarget = true;
  GameObject* panel = Panel(engine, screen, "Panel", {900, 1100})->gameObject;
  Title(engine, panel, "Game over", 380);
  // Starts empty; the DeathScoreShower on the same object supplies the text.
  platform::Text* result =
      ui::AddText(engine, panel, "Result", "", Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {800, 180}}, 60.0f,
                  Color::White(), platform::TextAlignment::MiddleCenter, true);
  result->gameObject->AddComponent<DeathScoreShower>();
  platform::Text* best = ui::AddText(engine, panel, "Highscore", "",
                                     Place{{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {800, 80}}, 52.0f, kTitle);
  best->gameObject->AddComponent<Highscore>()->text = best;

  auto* score = screen->AddComponent<ScoreScript>();
  score->pauseMenu = menu;
  score->gameGUI = hud;
  platform::Button* restart = WideButton(engine, panel, "Restart", "Restart", -140);
  restart->onClick.Subscribe<&ScoreScript::RestartScene>(score);
  platform::Button* quit = WideButton(engine, panel, "Quit", "Main menu", -320);
  // The run's play time was saved when it ended, so this leaves without saving it again.
  quit->onClick.Subscribe(
      [] {
        platform::Engine& e = platform::engine();
        // The time scale belongs to the engine and not to the scene, so it is put back to normal
        // before leaving; a slowed or frozen run must not carry over into the main menu.
        e.time.timeScale = 1.0f;
        e.LoadScene("MainMenuScreen");
      },
      quit);
  SelectFirst(screen, restart);
  return screen;
}

// The robot's last moment: the explosion frames, twice the size of a falling object's.
platform::Template PlayerExplosionTemplate(Engine& engine) {
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->name = "PlayerExplosion";
  platform::AnimatorState state;
  state.name = "explode";
  state.frames = {"explosion_0", "explosion_1", "explosion_2", "explosion_3"};
  state.fps = 8.0f;
  state.loop = false;
  controller->states.push_back(state);
  auto first = engine.resources.Load<platform::Sprite>("explosion_0");
  // Taken after the frames and the rate are set, since the length follows from them: four frames
  // at 8 per second last half a second.
  const float life = state.Length();
  // The template keeps its own hold on the controller and the first picture, so they outlive this
  // function and are shared by the explosions made from it. The engine is passed in at each
  // making.
  return platform::Template("PlayerExplosion", [controller, first, life](Engine& e) {
    GameObject* o = e.CreateObject("PlayerExplosion");
    o->transform.localScale = {2.0f, 2.0f};
    auto* r = o->AddComponent<platform::SpriteRenderer>();
    // Gives the object a picture from the start, before the animator has shown a frame.
    r->sprite = first;
    r->sortingOrder = 35;
    o->AddComponent<platform::Animator>()->controller = controller;
    // The explosion removes itself when its frames have run once, so whoever makes one need not
    // clean it up.
    e.Remove(o, life);
    return o;
  });
}

}  // namespace

void BuildEndlessMenus(Engine& engine) {
  GameObject* canvas = FindOrMakeCanvas(engine);
  GameObject* hud = FindOrMakeRunInterface(engine, canvas);

  // The menu gets an object of its own that is not among the pages hidden below, so it stays
  // active and can answer the pause button while they are all closed.
  GameObject* menuObject = engine.CreateObject("PauseMenu", canvas);
  auto* menu = menuObject->AddComponent<PauseMenu>();
  menu->gameGUI = hud;
  AddRunLines(engine, hud, menu);

  // Made before the pages so that it lies behind them, yet over the run's interface, whose clicks
  // it catches while it is shown.
  GameObject* background =
      ui::AddImage(engine, canvas, "PauseBackground", "", ui::Stretch(), kShade)->gameObject;
  background->GetComponent<platform::Image>()->raycastTarget = true;
  GameObject* panel = AddPausePanel(engine, canvas, menu);
  GameObject* restartConfirm =
      AddConfirm(engine, canvas, "RestartConfirm", "Restart the run?", panel, menu, false);
  GameObject* quitConfirm =
      AddConfirm(engine, canvas, "QuitConfirm", "Quit to the main menu?", panel, menu, true);
  GameObject* settings = AddSettingsPage(engine, canvas, panel, menu);
  // These links close a circle: the dialogs and the settings page needed the panel when they were
  // built, and the panel's buttons need them. The names must be the ones given in AddPausePanel.
  ui::LinkPages(panel->FindChild("Restart")->GetComponent<platform::Button>(), panel, restartConfirm);
  ui::LinkPages(panel->FindChild("Quit")->GetComponent<platform::Button>(), panel, quitConfirm);
  ui::LinkPages(panel->FindChild("Settings")->GetComponent<platform::Button>(), panel, settings);
  GameObject* death = AddDeathScreen(engine, canvas, menu, hud);

  menu->pauseBackground = background;
  menu->pauseMenuUI = panel;
  menu->restartConfirm = restartConfirm;
  menu->quitConfirm = quitConfirm;
  menu->UISettings = settings;
  menu->deathScreen = death;
  // Hidden last, when the pages are built and wired. A new page belongs in this list too, or it
  // would be on screen from the start of the run.
  for (GameObject* page : {background, panel, restartConfirm, quitConfirm, settings, death})
    page->SetActive(false);

  // Needs the player's part to be built first; without an object tagged "Player" no explosion is
  // set up. A robot that already has the component keeps its own template.
  if (GameObject* robot = engine.FindWithTag("Player")) {
    if (robot->GetComponent<Scripts::PlayerExplosion>() == nullptr) {
      robot->AddComponent<Scripts::PlayerExplosion>()->explosion = PlayerExplosionTemplate(engine);
    }
  }
}

}  // namespace sparkbot
