// The headless game world of the tests.
#include "tests/common/GameFixture.h"

#include "keys/Keys.h"
#include "objects/FoodSpawner.h"
#include "online/GPGSIds.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiCommands.h"
#include "scenes/Game.h"
#include "scenes/Scenes.h"
#include "tests/common/ClassWideState.h"

namespace sparkbot::test {

namespace {
// Worlds alive now. A test may make a second world beside its first (a second launch, say):
// class-wide state is reset only when the first comes and when the last goes, so the living
// world keeps its subscriptions.
int g_worlds = 0;
}  // namespace

// `o` is moved into `options` first, so the initialisers after it must read the member and not the
// parameter. A store passed in is shared rather than copied, which lets a second world find what
// the first one saved.
GameWorld::GameWorld(WorldOptions o)
    : options(std::move(o)),
      prefs(options.store ? options.store : std::make_shared<platform::MemoryPreferenceStore>()),
      log(std::make_shared<platform::MemoryLogSink>()),
      screen(std::make_shared<platform::HeadlessScreen>()),
      app(std::make_shared<platform::HeadlessApplication>()) {
  // Comes before anything is installed, so the reset cannot wipe subscriptions this world makes.
  if (g_worlds++ == 0) ResetClassWideState();
  engine.log.AddSink(log);
  if (options.seed != 0) engine.random.Seed(options.seed);
  engine.SetPreferenceStore(prefs);
  engine.SetScreen(screen);
  engine.SetApplication(app);
  // With the whole game installed, the `renderLoaders`, `input`, `physics` and `ui` options are
  // not looked at.
  if (options.wholeGame) {
    InstallGame(engine, GameOptions{.headless = true});
  } else {
    if (options.renderLoaders) platform::RegisterRenderLoaders(engine.resources);
    if (options.input) platform::InputSystem::Install(engine);
    if (options.physics) platform::PhysicsWorld::Install(engine);
    if (options.ui) platform::EventSystem::Install(engine);
    RegisterScenes(engine);
  }
  // Runs after the install so that the recording service takes the place of one set there.
  if (options.recordedReports) {
    service = std::make_shared<platform::RecordingGamesService>();
    engine.SetService<platform::GamesService>(service);
    GPGSIds::Clear();
    GPGSIds::ApplyFile(engine.resources.Root() / "config" / "game.json", engine.log);
  }
  input = engine.Service<platform::InputSystem>();
  world = engine.Service<platform::PhysicsWorld>();
  events = engine.Service<platform::EventSystem>();
  if (options.tutorialPlayed) prefs->WriteInt(saved::kHasPlayedTutorial, 1);
  if (options.diedBefore) prefs->WriteInt(saved::kDeaths, 1);
}

// The members are destroyed after this body, so the engine still exists while the state is reset.
GameWorld::~GameWorld() {
  if (--g_worlds == 0) ResetClassWideState();
}

bool GameWorld::Load(const std::string& scene) {
  const bool loaded = engine.LoadSceneNow(scene);
  EXPECT_TRUE(loaded) << "no scene named " << scene;
  return loaded;
}

// Switches off the spawner's whole object, and does nothing when the loaded scene has none. It
// must come after Load.
void GameWorld::StopSpawner() {
  if (auto* spawner = engine.FindObjectOfType<Scripts::FallingObjects::FoodSpawner>()) {
    spawner->gameObject->SetActive(false);
  }
}

// RunCommand answers with an empty string on success and an error text otherwise. The frame
// between press and release lets the game see the control held down, so a tap moves the game on by
// two frames.
void GameWorld::Tap(const std::string& path) {
  ASSERT_NE(input, nullptr) << "no input system in this world";
  ASSERT_EQ(input->RunCommand("press", {path}), "");
  Frame();
  ASSERT_EQ(input->RunCommand("release", {path}), "");
  Frame();
}

void GameWorld::Click(const std::string& path) {
  auto r = platform::ClickByPath(engine, path);
  ASSERT_TRUE(r.ok) << r.error;
}

void GameWorld::SetValue(const std::string& path, const std::string& value) {
  auto r = platform::SetValueByPath(engine, path, value);
  ASSERT_TRUE(r.ok) << r.error;
}

bool GameWorld::Shown(const std::string& path) const {
  platform::GameObject* o = At(path);
  return o != nullptr && o->ActiveInHierarchy();
}

// The placeholder names the path, so a failed comparison shows which text was missing and an
// absent text is not mistaken for an empty one.
std::string GameWorld::TextAt(const std::string& path) const {
  platform::GameObject* o = At(path);
  auto* t = o != nullptr ? o->GetComponent<platform::Text>() : nullptr;
  return t != nullptr ? t->text : "<no text at " + path + ">";
}

// Counts lines, so a line that holds the text twice adds one.
int GameWorld::LogCount(const std::string& text) const {
  int n = 0;
  for (const auto& l : log->Lines()) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}

void GameWorld::EndRun(GameManager& m) {
  for (int i = 0; i < 3; ++i) {
    // Cleared before every hit, since no frame runs in between to let the invincibility wear off.
    m.invicibilityFrame = false;
    m.HealthSystem().TakeDamage(1);
  }
}

}  // namespace sparkbot::test
