// The "Platformer" scene: a character of its own runs and jumps across platforms that glide in
// from the right over the equipped background, until it falls below the screen. Built from the
// UI kit; the camera is fitted to the backdrop as the endless arena's is.
#include "scenes/platformer/Platformer.h"

#include <memory>
#include <string>
#include <vector>

#include "cosmetics/CosmeticManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platformer/MoveLeft.h"
#include "platformer/PlatformSpawner.h"
#include "platformer/PlatformerLook.h"
#include "platformer/PlatformerMovement.h"
#include "platformer/PlatformerRun.h"
#include "platformer/VelocityLeft.h"
#include "scenes/kit/DeviceWords.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/SceneParts.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Vec2;

constexpr int kGroundLayer = 8;  // platforms: what the character stands on
constexpr int kCharacterLayer = 9;
constexpr int kWallLayer = 11;

// Draw order over the backdrop: platforms, then the character.
constexpr int kPlatformOrder = 5;
constexpr int kCharacterOrder = 20;

// The backdrop is 11.25 x 20 units, and the camera fit shows all of it: the play area.
constexpr float kHalfWidth = 5.625f;
constexpr float kPlatformY = -3.0f;   // the spawner's height; each platform sits above or below it
constexpr float kDeck = 0.5f;         // a platform's thickness
constexpr float kLowestRise = -1.0f;  // the lowest platform's, below the spawner's height
// The character's body: its pictures are 1.5 x 1.8 units (drawn at 66.7 pixels a unit), about a
// tenth of the screen's height and half of the shortest platform, and the box it collides with
// is the figure's within them.
constexpr float kCharacterWidth = 0.9f;
constexpr float kCharacterHeight = 1.65f;
constexpr float kCharacterDrop = -0.075f;  // the box's centre below the picture's
// The ground start lies low enough that no platform passing over it sweeps the character off:
// the lowest deck's underside is a little above the head of a character standing on it.
constexpr float kGroundY = kPlatformY + kLowestRise - kDeck - kCharacterHeight - 0.1f;
// Running speed and jump: neighbouring platforms differ by 2.5 units at most, the lowest is 2.25
// over the ground start, and a jump of 8.8 units a second rises 3.9 (as high over the ground start
// as before the character was drawn larger).
constexpr float kRunSpeed = 5.0f;
constexpr float kJumpSpeed = 8.8f;
// Platforms grip, so the character rides them rather than sliding off.
constexpr float kGrip = 1.0f;

// One platform template: a kinematic deck on the ground layer, `length` units long, `rise`
// above the spawner's height, drawn with `sprite`, gliding by MoveLeft or driven by VelocityLeft.
struct PlatformKind {
  const char* name;
  const char* sprite;
  float length;
  float rise;
  bool driven;
};

platform::Template PlatformTemplate(Engine& engine, const PlatformKind& k) {
  auto sprite = engine.resources.Load<platform::Sprite>(k.sprite);
  return platform::Template(k.name, [k, sprite](Engine& e) {
    GameObject* o = e.CreateObject(k.name);
    o->layer = kGroundLayer;
    o->AddComponent<platform::Rigidbody2D>(platform::RigidbodyType2D::Kinematic);
    o->AddComponent<platform::BoxCollider2D>(Vec2{k.length, kDeck}, Vec2{0.0f, k.rise})->SetFriction(kGrip);
    GameObject* deck = e.CreateObject("Deck", o);
    deck->transform.localPosition = {0.0f, k.rise};
    auto* r = deck->AddComponent<platform::SpriteRenderer>();
    r->sprite = sprite;
    r->sortingOrder = kPlatformOrder;
    if (k.driven) {
      o->AddComponent<VelocityLeft>();
    } else {
      o->AddComponent<MoveLeft>();
    }
    return o;
  });
}

// Three lengths of each kind at staggered heights; the violet glide ones last, the orange driven
// ones go after 20 seconds.
std::vector<platform::Template> PlatformTemplates(Engine& engine) {
  const PlatformKind kinds[] = {
      {"GlidePlatform3", "platform_glide_3", 3.0f, 1.5f, false},
      {"GlidePlatform4", "platform_glide_4", 4.0f, 0.0f, false},
      {"GlidePlatform6", "platform_glide_6", 6.0f, kLowestRise, false},
      {"DrivenPlatform3", "platform_drive_3", 3.0f, 1.0f, true},
      {"DrivenPlatform4", "platform_drive_4", 4.0f, 0.5f, true},
      {"DrivenPlatform6", "platform_drive_6", 6.0f, -0.5f, true},
  };
  std::vector<platform::Template> out;
  for (const PlatformKind& k : kinds) out.push_back(PlatformTemplate(engine, k));
  return out;
}

// The ground start: a long gliding deck under the character, sliding away in its first seconds.
void AddGround(Engine& engine) {
  GameObject* ground = engine.CreateObject("Ground");
  ground->layer = kGroundLayer;
  ground->transform.SetPosition({0.0f, kGroundY});
  ground->AddComponent<platform::Rigidbody2D>(platform::RigidbodyType2D::Kinematic);
  ground->AddComponent<platform::BoxCollider2D>(Vec2{12.0f, kDeck})->SetFriction(kGrip);
  auto* r = ground->AddComponent<platform::SpriteRenderer>();
  r->SetSprite("platform_ground");
  r->sortingOrder = kPlatformOrder;
  ground->AddComponent<MoveLeft>();
}

// Walls at the screen's sides keep the character in view; a platform carrying it into the left
// one slides away from under it.
void AddWalls(Engine& engine) {
  for (float side : {-1.0f, 1.0f}) {
    GameObject* wall = engine.CreateObject(side < 0 ? "WallLeft" : "WallRight");
    wall->layer = kWallLayer;
    wall->transform.SetPosition({side * (kHalfWidth + 0.25f), 0.0f});
    wall->AddComponent<platform::BoxCollider2D>(Vec2{0.5f, 60.0f})->SetFriction(0.0f);
  }
}

std::shared_ptr<platform::AnimatorController> CharacterController() {
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->name = "Hopper";
  controller->defaultState = PlatformerLook::kIdle;
  platform::AnimatorState idle;
  idle.name = PlatformerLook::kIdle;
  idle.frames = {"hopper_idle"};
  platform::AnimatorState run;
  run.name = PlatformerLook::kRun;
  run.frames = {"hopper_run_0", "hopper_run_1", "hopper_run_2", "hopper_run_3"};
  run.fps = 10.0f;
  platform::AnimatorState jump;
  jump.name = PlatformerLook::kJump;
  jump.frames = {"hopper_jump"};
  controller->states = {idle, run, jump};
  return controller;
}

PlatformerMovement* AddCharacter(Engine& engine) {
  GameObject* c = engine.CreateObject("Character");
  c->tag = "Player";
  c->layer = kCharacterLayer;
  // Standing on the ground start, left of the middle.
  c->transform.SetPosition({-2.0f, kGroundY + kDeck * 0.5f + kCharacterHeight * 0.5f - kCharacterDrop});
  platform::Rigidbody2DDef def;
  def.fixedRotation = true;
  auto* body = c->AddComponent<platform::Rigidbody2D>(def);
  c->AddComponent<platform::BoxCollider2D>(Vec2{kCharacterWidth, kCharacterHeight},
                                           Vec2{0.0f, kCharacterDrop});
  auto* r = c->AddComponent<platform::SpriteRenderer>();
  r->SetSprite("hopper_idle");
  r->sortingOrder = kCharacterOrder;
  c->AddComponent<platform::Animator>()->controller = CharacterController();
  auto* movement = c->AddComponent<PlatformerMovement>();
  movement->speed = kRunSpeed;
  movement->jumpHeight = kJumpSpeed;
  movement->rb = body;
  movement->_groundCheckLayers = platform::LayerBit(kGroundLayer);
  c->AddComponent<PlatformerLook>();
  return movement;
}

// The in-play interface, the pause panel and the end panel, run by the attempt.
void AddInterface(Engine& engine, PlatformerRun* run) {
  GameObject* canvas = ui::AddCanvas(engine);
  GameObject* hud = ui::AddRect(engine, canvas, "Hud", ui::Stretch());
  run->timeText = ui::AddText(engine, hud, "Time", "0.0 s", ui::FromTop(0, -90, 600, 110), 80.0f,
                              platform::Color::White(), platform::TextAlignment::MiddleCenter, true);
  platform::Button* pause = ui::RoundButton(engine, hud, "PauseButton", "icon_pause",
                                            ui::Pinned({0, 1}, {40, -24}, {124, 124}), {76, 76});
  pause->onClick.Subscribe<&PlatformerRun::Pause>(run);
  // A dark plate under the hint keeps it readable over any backdrop (the night one's moon sits
  // right under its end); drawn first, it lets touches through to the jump.
  ui::HintPlate(engine, hud, "HintPlate", ui::FromTop(0, -215, 1040, 124));
  // The keys or pad buttons the player chose, of the device in use.
  ui::FollowDeviceWords(ui::AddText(engine, hud, "Hint", "", ui::FromTop(0, -215, 1000, 110), 36.0f,
                                    platform::Color{0.85f, 0.9f, 1.0f, 0.8f}),
                        &ui::DeviceWords::platformerHint);

  GameObject* pausePage = ui::AddRect(engine, canvas, "PausePanel", ui::Stretch());
  ui::Shade(engine, pausePage, ui::kShade);
  GameObject* pausePanel = ui::BlockingPanel(engine, pausePage, "Panel", {820, 900})->gameObject;
  ui::Title(engine, pausePanel, "Paused", 300);
  platform::Button* resume =
      ui::WideButton(engine, pausePanel, "Resume", "Resume", ui::Centered(0, 100, 620, 150));
  resume->onClick.Subscribe<&PlatformerRun::Resume>(run);
  ui::WideButton(engine, pausePanel, "Restart", "Restart", ui::Centered(0, -80, 620, 150))
      ->onClick.Subscribe<&PlatformerRun::Restart>(run);
  ui::WideButton(engine, pausePanel, "MainMenu", "Main menu", ui::Centered(0, -260, 620, 150))
      ->onClick.Subscribe<&PlatformerRun::MainMenu>(run);
  ui::SelectFirst(pausePage, resume);

  GameObject* endPage = ui::AddRect(engine, canvas, "EndPanel", ui::Stretch());
  ui::Shade(engine, endPage, ui::kShade);
  GameObject* endPanel = ui::BlockingPanel(engine, endPage, "Panel", {900, 1000})->gameObject;
  ui::Title(engine, endPanel, "You fell!", 360);
  run->resultText = ui::AddText(engine, endPanel, "Result", "", ui::Centered(0, 180, 800, 110), 72.0f,
                                platform::Color::White(), platform::TextAlignment::MiddleCenter, true);
  run->bestText = ui::AddText(engine, endPanel, "Best", "", ui::Centered(0, 60, 800, 90), 56.0f, ui::kTitle);
  platform::Button* again =
      ui::WideButton(engine, endPanel, "Restart", "Restart", ui::Centered(0, -130, 620, 150));
  again->onClick.Subscribe<&PlatformerRun::Restart>(run);
  ui::WideButton(engine, endPanel, "MainMenu", "Main menu", ui::Centered(0, -310, 620, 150))
      ->onClick.Subscribe<&PlatformerRun::MainMenu>(run);
  ui::SelectFirst(endPage, again);

  run->hud = hud;
  run->pausePanel = pausePage;
  run->endPanel = endPage;
  pausePage->SetActive(false);
  endPage->SetActive(false);
}

}  // namespace

void BuildPlatformer(Engine& engine) {
  CosmeticManager* backgrounds = AddCatalogue(engine, nullptr, "Background", "BackgroundManager");
  const Backdrop backdrop = AddBackdrop(engine, backgrounds);
  AddMainCamera(engine, backdrop.picture);
  AddWalls(engine);
  AddGround(engine);
  PlatformerMovement* character = AddCharacter(engine);

  GameObject* spawner = engine.CreateObject("PlatformSpawner");
  // Off the screen's right edge by half the longest platform.
  spawner->transform.SetPosition({kHalfWidth + 3.5f, kPlatformY});
  spawner->AddComponent<PlatformSpawner>()->platforms = PlatformTemplates(engine);

  auto* run = engine.CreateObject("Attempt")->AddComponent<PlatformerRun>();
  run->character = character;
  AddInterface(engine, run);
  BuildSoundAndSettings(engine, backdrop.music, nullptr);
}

}  // namespace sparkbot
