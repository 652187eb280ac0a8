// The endless run's menus: in-run lines and pause button, pause pages, death screen.
#include "scenes/endless/EndlessMenus.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "highscores/Highscores.h"
#include "highscores/UploadNewHighscore.h"
#include "keys/Keys.h"
#include "online/PlayGamesLeaderboard.h"
#include "platform/audio/AudioMixer.h"
#include "platform/render/Animator.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Slider.h"
#include "player/PauseMenu.h"
#include "player/ScoreScript.h"
#include "run/DeathScoreShower.h"
#include "run/GameManager.h"
#include "run/Highscore.h"
#include "run/NewBestText.h"
#include "run/PlayerExplosion.h"
#include "run/ScoreText.h"
#include "scenes/endless/DeathScreenAdvert.h"
#include "scenes/endless/EndlessArena.h"
#include "scenes/kit/BoardParts.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/SettingsWiring.h"
#include "scenes/kit/TiltPages.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;

// The settings the pause menu does not fill itself, read when the page opens.
class FillOtherSliders : public platform::Component {
 public:
  // The sliders are set from outside once the page's component exists, so each is tested for null
  // before use: an activation that comes before they are set changes nothing.
  platform::Ref<platform::Slider> renderScale;
  platform::Ref<platform::Slider> size;
  platform::Ref<platform::Slider> opacity;

  // Runs at each opening of the page, so the sliders show what is stored at that moment. The
  // second argument of each read is the position shown when nothing has been stored: half for the
  // render scale and the opacity, full for the size.
  void OnActivated() override {
    auto& prefs = engine().prefs();
    if (auto* s = renderScale.Get()) s->SetValue(prefs.ReadFloat(saved::kRenderScale, 0.5f));
    if (auto* s = size.Get()) s->SetValue(prefs.ReadFloat(saved::kUISize, 1.0f));
    if (auto* s = opacity.Get()) s->SetValue(prefs.ReadFloat(saved::kUIOpacity, 0.5f));
  }
  const char* TypeName() const override { return "FillOtherSliders"; }
};

// The tilt settings are offered only while tilt steers, as in the main menu's settings.
class ShowWhileTilting : public platform::Component {
 public:
  // The button to show or hide, not the object this component sits on. It sits on the page,
  // because a button switched off would get no activation with which to switch itself back on.
  platform::Ref<GameObject> button;

  // Method 0 is tilt and also the default, so a player who never chose a control method sees the
  // button. Reading at each activation picks up a choice changed since the page was last open.
  void OnActivated() override {
    if (GameObject* b = button.Get()) b->SetActive(engine().prefs().ReadInt(saved::kControlMethod, 0) == 0);
  }
  const char* TypeName() const override { return "ShowWhileTilting"; }
};

GameObject* Panel(Engine& engine, GameObject* parent, const std::string& name, platform::Vec2 size) {
  // The panel keeps clicks from falling through to the run.
  return ui::BlockingPanel(engine, parent, name, size)->gameObject;
}

platform::Button* WideButton(Engine& engine, GameObject* parent, const std::string& name,
                             const std::string& label, float y, float width = 620.0f) {
  return ui::WideButton(engine, parent, name, label, ui::Centered(0, y, width, 150));
}

// Puts the score, the best score and the pause button under the hud, the object that the pause
// menu and the death screen's script both hold as gameGUI. The button is returned because the
// tutorial needs it later through RunMenus.
platform::Button* AddRunLines(Engine& engine, GameObject* hud, PauseMenu* menu) {
  platform::Text* score = ui::AddText(engine, hud, "ScoreText", "Score: 0", ui::FromTop(0, -70, 640, 100),
                                      72.0f, Color::White(), platform::TextAlignment::MiddleCenter, true);
  score->gameObject->AddComponent<ScoreText>();
  platform::Text* best =
      ui::AddText(engine, hud, "Highscore", "Highscore:0", ui::FromTop(0, -150, 640, 60), 44.0f, ui::kLabel);
  best->gameObject->AddComponent<Highscore>()->text = best;

  // Pinned to the top left corner, 40 in and 24 down. The 76 wide icon leaves 24 on each side of
  // the 124 wide button.
  platform::Button* pause = ui::RoundButton(engine, hud, "PauseButton", "icon_pause",
                                            ui::Pinned({0, 1}, {40, -24}, {124, 124}), {76, 76});
  pause->onClick.Subscribe<&PauseMenu::PauseGame>(menu);
  return pause;
}

// Wires Resume alone. The other three buttons lead to pages that need this panel as their way
// back, so they cannot exist yet; BuildEndlessMenus finds the buttons by child name and links them
// afterwards. Renaming one here means renaming it there too.
GameObject* AddPausePanel(Engine& engine, GameObject* canvas, PauseMenu* menu) {
  GameObject* panel = Panel(engine, canvas, "PausePanel", {820, 1120});
  ui::Title(engine, panel, "Paused", 400);
  // The four buttons are 150 high and step down by 180 (200, 20, -160, -340), which leaves 30
  // between neighbours.
  platform::Button* resume = WideButton(engine, panel, "Resume", "Resume", 200);
  resume->onClick.Subscribe<&PauseMenu::Resume>(menu);
  WideButton(engine, panel, "Restart", "Restart", 20);
  WideButton(engine, panel, "Settings", "Settings", -160);
  WideButton(engine, panel, "Quit", "Quit", -340);
  ui::SelectFirst(panel, resume);
  return panel;
}

// Builds both confirm dialogs. `quit` picks which of the menu's two actions "Yes" runs, while "No"
// leads back to the pause panel in either case.
GameObject* AddConfirm(Engine& engine, GameObject* canvas, const std::string& name,
                       const std::string& question, GameObject* pausePanel, PauseMenu* menu, bool quit) {
  GameObject* dialog = Panel(engine, canvas, name, {820, 640});
  ui::AddText(engine, dialog, "Question", question, ui::Centered(0, 170, 720, 200), 64.0f, Color::White(),
              platform::TextAlignment::MiddleCenter, true);
  platform::Button* yes = WideButton(engine, dialog, "Yes", "Yes", -20, 520);
  if (quit) {
    yes->onClick.Subscribe<&PauseMenu::YesQuit>(menu);
  } else {
    yes->onClick.Subscribe<&PauseMenu::YesRestart>(menu);
  }
  platform::Button* no = WideButton(engine, dialog, "No", "No", -200, 520);
  ui::LinkPages(no, dialog, pausePanel);
  // "No" first: a stray press of the submit key must not throw the run away.
  ui::SelectFirst(dialog, no);
  return dialog;
}

// One set of six sliders serves three users: the pause menu holds them all, FillOtherSliders fills
// the three that the menu leaves alone, and the StoreOnLeave callback has the menu save them.
GameObject* AddSettingsPage(Engine& engine, GameObject* canvas, GameObject* pausePanel, PauseMenu* menu) {
  GameObject* page = Panel(engine, canvas, "Settings", {900, 1560});
  ui::Title(engine, page, "Settings", 640);
  const ui::SettingsSliders s = ui::AddSettingsSliders(engine, page, 460);
  menu->musicSlider = s.music;
  menu->sfxSlider = s.sfx;
  menu->graphicsSlider = s.graphics;
  menu->renderScaleSlider = s.renderScale;
  menu->UIScale = s.size;
  menu->UIOpacity = s.opacity;
  auto* fill = page->AddComponent<FillOtherSliders>();
  fill->renderScale = s.renderScale;
  fill->size = s.size;
  fill->opacity = s.opacity;
  // The callback holds a Ref and tests it, so leaving the page once the menu is gone saves nothing
  // instead of calling a dead object.
  platform::Ref<PauseMenu> owner(menu);
  ui::StoreOnLeave(page, s, [owner] {
    if (PauseMenu* m = owner.Get()) m->SaveSliders();
  });

  // The same tilt pages as the main menu's; their back button is the pause key's step back.
  const ui::TiltPages tilt = ui::AddTiltPages(engine, canvas);
  tilt.back->onClick.Subscribe<&PauseMenu::PauseGame>(menu);
  platform::Button* configure =
      ui::WideButton(engine, page, "Tilt", "Tilt settings", ui::Centered(0, -465, 620, 120), 56.0f);
  ui::LinkPages(configure, page, tilt.configuration);
  page->AddComponent<ShowWhileTilting>()->button = configure->gameObject;
  menu->TiltConfiguration = tilt.configuration;
  menu->TiltCalibration = tilt.calibration;
  // Both tilt pages are hidden here because the caller gets just the settings page back and so
  // cannot put them in its own list of pages to hide.
  tilt.configuration->SetActive(false);
  tilt.calibration->SetActive(false);

  platform::Button* back = WideButton(engine, page, "Back", "Back", -610);
  // Back has two subscriptions: this one makes the menu save the settings, the next swaps this
  // page for the pause panel.
  back->onClick.Subscribe<&PauseMenu::SaveSettings>(menu);
  ui::LinkPages(back, page, pausePanel);
  ui::SelectFirst(page, s.music);
  return page;
}

// The games service's board above the death screen's panel: the top three, the upload of a
// stored best the board is behind on, and, when it shows while signed in, the report of the
// run's score and jumps.
void AddDeathBoard(Engine& engine, GameObject* screen) {
  constexpr int kRows = 3;
  GameObject* panel = ui::BlockingPanel(engine, screen, "Leaderboard", {900, 400})->gameObject;
  // From the centre up to the top edge (960), less a margin of 30 and half the panel's height
  // (200): the centre is at 730 and the board spans 530 to 930.
  panel->GetComponent<platform::RectTransform>()->anchoredPosition = {0, 960 - 30 - 200};
  ui::AddText(engine, panel, "Title", "Leaderboard", ui::Centered(0, 142, 760, 66), 48.0f, ui::kTitle,
              platform::TextAlignment::MiddleCenter, true);
  auto* board = panel->AddComponent<PlayGamesLeaderboard>();
  ui::AddBoardRows(engine, panel, {.rows = kRows, .top = 72, .step = 56, .height = 54, .fontSize = 40.0f},
                   board->leaderboardNames, board->leaderboardScores);
  // 16 is the middle row's height, 72 - 56, so the notice is centred over the rows it stands in
  // for.
  ui::AddBoardNotice(engine, panel, panel, board->leaderboardNames, board->leaderboardScores, 0, 16, 760, 150,
                     42.0f);
  // Its own line under the rows, clear of the heading.
  platform::Button* upload =
      ui::WideButton(engine, panel, "Upload", "Upload best", ui::Centered(0, -128, 440, 84), 42.0f);
  upload->onClick.Subscribe<&PlayGamesLeaderboard::UploadHighscore>(board);
  // Hidden at first; the board is given the object itself so that it can bring the button up.
  upload->gameObject->SetActive(false);
  board->uploadHighscoreButton = upload->gameObject;
  // Only a finished run has values to report.
  board->currentRun = []() -> std::optional<PlayGamesLeaderboard::RunValues> {
    // The manager is looked up by tag at each call, since this part is not handed one when it is
    // built. With a score of 12 in a run still going the answer is empty; once the run is over it
    // is 12 and the jumps.
    GameObject* o = platform::engine().FindWithTag("GameManager");
    GameManager* gm = o != nullptr ? o->GetComponent<GameManager>() : nullptr;
    if (gm == nullptr || !gm->GameOver()) return std::nullopt;
    return PlayGamesLeaderboard::RunValues{gm->Score(), gm->jumps};
  };
}

GameObject* AddDeathScreen(Engine& engine, GameObject* canvas, PauseMenu* menu, GameObject* hud) {
  GameObject* screen = ui::AddRect(engine, canvas, "DeathScreen", ui::Stretch());
  ui::Shade(engine, screen, ui::kShade);
  // Under the board, which takes the screen's top 430 units.
  GameObject* panel = Panel(engine, screen, "Panel", {900, 1200});
  // 1200 high around -75, the panel reaches up to 525, just short of the board's lower edge at
  // 530.
  panel->GetComponent<platform::RectTransform>()->anchoredPosition = {0, -75};
  ui::Title(engine, panel, "Game over", 420);
  platform::Text* result = ui::AddText(engine, panel, "Result", "", ui::Centered(0, 268, 800, 150), 60.0f,
                                       Color::White(), platform::TextAlignment::MiddleCenter, true);
  result->gameObject->AddComponent<DeathScoreShower>();
  platform::Text* best =
      ui::AddText(engine, panel, "Highscore", "", ui::Centered(0, 152, 800, 70), 52.0f, ui::kTitle);
  best->gameObject->AddComponent<Highscore>()->text = best;
  // Over the title, inside the panel's top: the coin counter and the advert fill the lines below.
  platform::Text* newBest = ui::AddText(engine, panel, "NewBest", "", ui::Centered(0, 505, 800, 56), 48.0f,
                                        ui::kTitle, platform::TextAlignment::MiddleCenter, true);
  newBest->gameObject->AddComponent<NewBestText>()->text = newBest;
  // Must come before the column below is filled: that looks up the panel's "WatchAd" child and
  // uses it without a null test.
  AddDeathScreenAdvert(engine, {screen, panel, result->gameObject, {60, 70}, {0, -80}});

  auto* score = screen->AddComponent<ScoreScript>();
  // The run's record goes up to the online table as the screen comes up.
  screen->AddComponent<Highscores>();
  screen->AddComponent<UploadNewHighscore>();
  score->pauseMenu = menu;
  score->gameGUI = hud;
  platform::Button* restart = WideButton(engine, panel, "Restart", "Restart", -250);
  restart->onClick.Subscribe<&ScoreScript::RestartScene>(score);
  platform::Button* quit = WideButton(engine, panel, "Quit", "Main menu", -420);
  // The run's play time was saved when it ended, so this leaves without saving it again.
  quit->onClick.Subscribe(
      [] {
        platform::Engine& e = platform::engine();
        // The time scale belongs to the engine, not to the scene, so a run left slowed or stopped
        // would otherwise carry its scale into the main menu.
        e.time.timeScale = 1.0f;
        e.LoadScene("MainMenuScreen");
      },
      quit);
  // The advert's button goes once it is pressed, or never comes for a run that paid nothing:
  // the buttons under it close up.
  auto* column = panel->AddComponent<ui::CloseUpColumn>();
  // The slots are -80, -250 and -420, matching where the advert, Restart and Quit are first
  // placed. With the advert gone, Restart moves up to -80 and Quit to -250.
  column->top = -80;
  column->step = 170;
  // The order is top to bottom, and each item must have a RectTransform.
  for (GameObject* b : {panel->FindChild("WatchAd"), restart->gameObject, quit->gameObject})
    column->items.emplace_back(b->GetComponent<platform::RectTransform>());
  AddDeathBoard(engine, screen);
  ui::SelectFirst(screen, restart);
  return screen;
}

// The robot's last moment: the explosion frames, twice the size of a falling object's.
platform::Template PlayerExplosionTemplate(Engine& engine) {
  // Four frames at 8 a second last half a second, against 0.4 for a falling object's explosion at
  // 10.
  auto controller = ExplosionController("PlayerExplosion", 8.0f);
  auto first = engine.resources.Load<platform::Sprite>("explosion_0");
  const float life = controller->states.front().Length();
  // The controller and first frame are made once and captured, so each copy shares them and loads
  // nothing at the moment of death.
  return platform::Template("PlayerExplosion", [controller, first, life](Engine& e) {
    GameObject* o = e.CreateObject("PlayerExplosion");
    o->transform.localScale = {2.0f, 2.0f};
    auto* r = o->AddComponent<platform::SpriteRenderer>();
    r->sprite = first;
    // Above the robot (20) and the other effects (30), below the wipe's flash (40).
    r->sortingOrder = 35;
    o->AddComponent<platform::Animator>()->controller = controller;
    // Removal is timed to the animation's own length, so a change of frame rate above needs no
    // change here.
    e.Remove(o, life);
    return o;
  });
}

}  // namespace

// The order matters: the PauseMenu comes first because the buttons subscribe to it, then the pause
// panel because the dialogs and settings lead back to it, then the links, and last the hiding. The
// arena must already be built, as the robot's body is used at the end.
RunMenus BuildEndlessMenus(Engine& engine, const RunCanvas& run, const Robot& robot) {
  GameObject* canvas = run.canvas;
  GameObject* hud = run.hud;

  GameObject* menuObject = engine.CreateObject("PauseMenu", canvas);
  auto* menu = menuObject->AddComponent<PauseMenu>();
  menu->gameGUI = hud;
  platform::Button* pause = AddRunLines(engine, hud, menu);

  // Made before the pause pages, so they are drawn over it.
  GameObject* background =
      ui::AddImage(engine, canvas, "PauseBackground", "", ui::Stretch(), ui::kShade)->gameObject;
  // The shade takes clicks that land beside a panel, which would otherwise reach the run's own
  // buttons.
  background->GetComponent<platform::Image>()->raycastTarget = true;
  GameObject* panel = AddPausePanel(engine, canvas, menu);
  GameObject* restartConfirm =
      AddConfirm(engine, canvas, "RestartConfirm", "Restart the run?", panel, menu, false);
  GameObject* quitConfirm =
      AddConfirm(engine, canvas, "QuitConfirm", "Quit to the main menu?", panel, menu, true);
  GameObject* settings = AddSettingsPage(engine, canvas, panel, menu);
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
  // The PauseMenu's own object is not in this list: it stays active while its pages are closed, so
  // the pause button has a live menu to call.
  for (GameObject* page : {background, panel, restartConfirm, quitConfirm, settings, death})
    page->SetActive(false);

  robot.body->AddComponent<Scripts::PlayerExplosion>()->explosion = PlayerExplosionTemplate(engine);
  return RunMenus{menu, pause};
}

}  // namespace sparkbot
