// The player's part of the "Endless" scene.
#include "scenes/endless/EndlessPlayer.h"

#include <memory>
#include <string>
#include <vector>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticManager.h"
#include "cosmetics/CosmeticSwitcher.h"
#include "objects/WipesText.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/OnScreenJoystick.h"
#include "platform/ui/TouchStandIn.h"
#include "player/ApplyControlsSizeAndOpacity.h"
#include "player/ClearOfRobot.h"
#include "player/ControlsHandler.h"
#include "player/ControlsManager.h"
#include "player/DpadInput.h"
#include "player/GetPlayer.h"
#include "player/HitFlash.h"
#include "player/JoystickInput.h"
#include "player/MovementScript.h"
#include "player/TiltInput.h"
#include "player/UIFollowPlayer.h"
#include "player/WipeButtonDim.h"
#include "run/HealthCounter.h"
#include "run/HeartDisplay.h"
#include "run/InvincibilityFrame.h"
#include "run/Vignette.h"
#include "scenes/endless/EndlessArena.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/SceneParts.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Vec2;
using ui::Place;

constexpr int kGlowOrder = 25;  // over the robot's own picture

// Horizontal speed at input 1 and speed factor 1: crossing the arena takes about 1.6 s at the
// start of a run and a third of a second at full speed.
constexpr float kRobotSpeed = 2.0f;

constexpr const char* kInvisibleHeart = "heart_invisible";

struct Catalogues {
  CosmeticManager* skins;
  CosmeticManager* backgrounds;
};

Catalogues AddCatalogues(Engine& engine) {
  // The background catalogue announces first, so the video's first announcement is its own and
  // the equipped background's clip plays (the skin's would start the scene's clip).
  CosmeticManager* backgrounds = AddCatalogue(engine, nullptr, "Background", "BackgroundManager");
  CosmeticManager* skins = AddCatalogue(engine, nullptr, "Skin", "SkinManager");
  return {skins, backgrounds};
}

void DressRobot(Engine& engine, GameObject* robot, CosmeticManager* skins) {
  auto* renderer = robot->GetComponent<platform::SpriteRenderer>();
  robot->AddComponent<platform::Animator>()->controller =
      BuildSkinController(engine.resources.LoadAll<CosmeticItem>("Skin"));

  auto* switcher = robot->AddComponent<CosmeticSwitcher>();
  switcher->cosmeticManager = skins;
  switcher->SetCosmeticType("Skin");
  switcher->effects = true;

  auto* movement = robot->AddComponent<MovementScript>();
  movement->speed = kRobotSpeed;
  movement->rb = robot->GetComponent<platform::Rigidbody2D>();
  movement->_groundCheckLayers = platform::LayerBit(kGroundLayer);

  // The glow is drawn only inside the mask, which takes the skin's picture: a glow in its shape.
  robot->AddComponent<platform::SpriteMask>()->sprite = renderer->sprite;
  GameObject* glow = engine.CreateObject("InvincibleGlow", robot);
  auto* glowRenderer = glow->AddComponent<platform::SpriteRenderer>();
  glowRenderer->SetSprite("invincible_glow");
  glowRenderer->sortingOrder = kGlowOrder;
  glowRenderer->maskInteraction = platform::SpriteMaskInteraction::VisibleInsideMask;
  glow->SetActive(false);
  robot->AddComponent<InvincibilityFrame>()->invincibilityEffect = glow;
  auto* flash = robot->AddComponent<HitFlash>();
  flash->pictures = {renderer, glowRenderer};
}

// A transparent heart for the fourth and fifth slots while they are not filled.
void RegisterInvisibleHeart(Engine& engine) {
  if (engine.resources.HasNamed(kInvisibleHeart)) return;
  std::string error;
  auto sprite = platform::MakeSprite(
      kInvisibleHeart,
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 96 96\" width=\"96\" height=\"96\"/>", error);
  if (sprite) engine.resources.Register(kInvisibleHeart, sprite);
}

void AddHealthDisplay(Engine& engine, GameObject* hud) {
  RegisterInvisibleHeart(engine);
  GameObject* row = ui::AddRect(engine, hud, "Hearts", ui::Pinned({0, 1}, {40, -150}, {5 * 104, 96}));
  auto* display = row->AddComponent<HeartDisplay>();
  display->numOfHearts = 5;
  display->fullHeart = "heart_full";
  display->emptyHeart = "heart_empty";
  display->invisible = kInvisibleHeart;
  for (int i = 0; i < 5; ++i) {
    display->hearts.emplace_back(
        ui::AddImage(engine, row, "Heart" + std::to_string(i + 1), i < 3 ? "heart_full" : kInvisibleHeart,
                     Place{{0, 0.5f}, {0, 0.5f}, {48.0f + 104.0f * static_cast<float>(i), 0}, {96, 96}}));
  }
  platform::Text* text =
      ui::AddText(engine, hud, "HealthText", "Health: 3", ui::Pinned({0, 1}, {40, -262}, {520, 64}), 44.0f,
                  platform::Color::White(), platform::TextAlignment::MiddleLeft, true);
  text->gameObject->AddComponent<HealthCounter>();
}

struct OnScreenControls {
  std::vector<platform::Ref<platform::Image>> images;
  GameObject* left = nullptr;
  GameObject* right = nullptr;
  platform::Button* jump = nullptr;
  platform::Button* wipe = nullptr;
};

platform::Image* IconOn(Engine& engine, GameObject* button, const std::string& icon, OnScreenControls& c) {
  platform::Image* image = ui::AddImage(engine, button, "Icon", icon, ui::Centered(0, 4, 120, 120));
  c.images.emplace_back(image);
  return image;
}

// One on-screen layout of the jump and wipe buttons: made by the controls handler when the
// buttons show, it puts them in their places.
class ButtonLayout : public platform::Component {
 public:
  platform::Ref<platform::RectTransform> jump;
  platform::Ref<platform::RectTransform> wipe;
  Vec2 jumpAt{};
  Vec2 wipeAt{};

  void OnActivated() override {
    if (auto* r = jump.Get()) r->anchoredPosition = jumpAt;
    if (auto* r = wipe.Get()) r->anchoredPosition = wipeAt;
  }
  const char* TypeName() const override { return "ButtonLayout"; }
};

// Layout 1 stacks the wipe button over the jump button; layout 2 sets them side by side along
// the bottom, the jump button outermost.
std::vector<platform::Template> ButtonLayouts(platform::Button* jump, platform::Button* wipe) {
  platform::Ref<platform::RectTransform> j(jump->GetComponent<platform::RectTransform>());
  platform::Ref<platform::RectTransform> w(wipe->GetComponent<platform::RectTransform>());
  auto layout = [j, w](const char* name, Vec2 jumpAt, Vec2 wipeAt) {
    return platform::Template(name, [=](Engine& e) {
      GameObject* o = e.CreateObject(name);
      auto* l = o->AddComponent<ButtonLayout>();
      l->jump = j;
      l->wipe = w;
      l->jumpAt = jumpAt;
      l->wipeAt = wipeAt;
      return o;
    });
  };
  return {layout("StackedButtons", {0, 110}, {0, 340}), layout("SideBySideButtons", {0, 110}, {-240, 110})};
}

void AddButtons(Engine& engine, GameObject* controls, OnScreenControls& c) {
  c.right = ui::AddRect(engine, controls, "RightButtons", ui::Pinned({1, 0}, {-40, 60}, {220, 460}));
  auto* get = c.right->AddComponent<GetPlayer>();
  platform::Button* jump =
      ui::AddButton(engine, c.right, "JumpButton", "button_round", ui::FromBottom(0, 110, 200, 200));
  jump->onClick.Subscribe<&GetPlayer::Jump>(get);
  // The desktop's jump key and a pad's south button touch it as a finger would.
  jump->gameObject->AddComponent<platform::TouchStandIn>("jump");
  c.jump = jump;
  // While the first run holds the button back, the key still jumps, as the help says it does.
  GameObject* jumpKey = ui::AddRect(engine, c.right, "JumpKey", ui::FromBottom(0, 110, 200, 200));
  jumpKey->AddComponent<platform::TouchStandIn>("jump")->onRelease = [get = platform::Ref<GetPlayer>(get)] {
    if (GetPlayer* p = get.Get()) p->Jump();
  };
  c.images.emplace_back(jump->GetComponent<platform::Image>());
  IconOn(engine, jump->gameObject, "icon_jump", c);
  platform::Button* wipe =
      ui::AddButton(engine, c.right, "WipeButton", "button_round", ui::FromBottom(0, 340, 200, 200));
  wipe->onClick.Subscribe<&GetPlayer::Wipe>(get);
  wipe->gameObject->AddComponent<WipeButtonDim>();
  // Both groups fade while the robot walks under them.
  c.right->AddComponent<ClearOfRobot>();
  c.wipe = wipe;
  c.images.emplace_back(wipe->GetComponent<platform::Image>());
  IconOn(engine, wipe->gameObject, "icon_wipe", c);
  // The stored "controls" choice of the settings picks the layout each time the buttons show.
  c.right->AddComponent<ControlsHandler>()->controls = ButtonLayouts(jump, wipe);
}

std::vector<GameObject*> AddControlMethods(Engine& engine, GameObject* controls, OnScreenControls& c) {
  c.left = ui::AddRect(engine, controls, "LeftControls", ui::Pinned({0, 0}, {40, 60}, {460, 360}));
  c.left->AddComponent<ClearOfRobot>();

  GameObject* tilt = engine.CreateObject("TiltControl", controls);
  tilt->AddComponent<TiltInput>();

  GameObject* joystickObject =
      ui::AddRect(engine, c.left, "JoystickControl", Place{{0, 0}, {0, 0}, {170, 170}, {300, 300}});
  auto* base = joystickObject->AddComponent<platform::Image>();
  base->sprite = "joystick_base";
  c.images.emplace_back(base);
  auto* joystick = joystickObject->AddComponent<platform::OnScreenJoystick>();
  joystick->movementRange = 100.0f;
  platform::Image* knob =
      ui::AddImage(engine, joystickObject, "Knob", "joystick_knob", ui::Centered(0, 0, 140, 140));
  c.images.emplace_back(knob);
  joystick->knob = knob->GetComponent<platform::RectTransform>();
  joystickObject->AddComponent<JoystickInput>()->joystick = joystick;

  GameObject* dpadObject = ui::AddRect(engine, c.left, "DpadControl", ui::Pinned({0, 0}, {0, 0}, {460, 220}));
  auto* dpad = dpadObject->AddComponent<DpadInput>();
  auto pad = [&](const char* name, const char* icon, float x, void (DpadInput::*down)(),
                 void (DpadInput::*up)()) {
    platform::Image* face =
        ui::AddImage(engine, dpadObject, name, "button_round", Place{{0, 0}, {0, 0}, {x, 110}, {200, 200}});
    face->raycastTarget = true;
    c.images.emplace_back(face);
    IconOn(engine, face->gameObject, icon, c);
    auto* events = face->gameObject->AddComponent<platform::PointerEvents>();
    events->onPointerDown.Subscribe([dpad, down] { (dpad->*down)(); }, dpad);
    events->onPointerUp.Subscribe([dpad, up] { (dpad->*up)(); }, dpad);
  };
  pad("LeftButton", "icon_left", 110, &DpadInput::LeftDown, &DpadInput::LeftUp);
  pad("RightButton", "icon_right", 350, &DpadInput::RightDown, &DpadInput::RightUp);

  // Index 0 tilt, 1 on-screen joystick, 2 d-pad, as the settings' drop-down lists them.
  return {tilt, joystickObject, dpadObject};
}

// The wipes left, riding over the robot's head, where the player's eyes are: the one place the
// run shows them. It stays where it was once the robot is gone.
void AddWipeBadge(Engine& engine, GameObject* hud, GameObject* robot) {
  GameObject* pivot = engine.CreateObject("BadgePivot", robot);
  pivot->transform.localPosition = {0.0f, 1.2f};
  // Room for the count in every language ("Wischer: 3" is longer than "Wipes: 3").
  GameObject* badge = ui::AddRect(engine, hud, "WipeBadge", ui::Centered(0, 0, 420, 64));
  // The icon and the count's usual length about the robot's middle; a longer count runs right.
  ui::AddImage(engine, badge, "Icon", "icon_wipe", ui::Centered(-95, 0, 56, 56))->raycastTarget = false;
  platform::Text* count = ui::AddText(engine, badge, "WipesText", "", ui::Centered(95, 0, 320, 64), 40.0f,
                                      platform::Color::White(), platform::TextAlignment::MiddleLeft, true);
  count->gameObject->AddComponent<Scripts::FallingObjects::WipesText>();
  auto* follow = badge->AddComponent<UIFollowPlayer>();
  follow->playerPivot = pivot;
  follow->offset = {0.0f, 24.0f};
}

RunPlayer AddRunInterface(Engine& engine, GameObject* hud) {
  // Under the controls, so a flash never hides a button.
  GameObject* flash = ui::AddRect(engine, hud, "DamageVignette", ui::Stretch());
  flash->AddComponent<Vignette>()->vignette = DamageFlashTemplate();

  AddHealthDisplay(engine, hud);

  GameObject* controls = ui::AddRect(engine, hud, "Controls", ui::Stretch());
  OnScreenControls c;
  AddButtons(engine, controls, c);
  std::vector<GameObject*> methods = AddControlMethods(engine, controls, c);

  auto* look = controls->AddComponent<ApplyControlsSizeAndOpacity>();
  look->uiElementsToChangeOpacityOf = c.images;
  look->Lbuttons = c.left;
  look->Rbuttons = c.right;

  GameObject* managerObject = engine.CreateObject("ControlsManager", hud);
  auto* manager = managerObject->AddComponent<ControlsManager>();
  for (GameObject* m : methods) manager->controlMethods.emplace_back(m);
  return RunPlayer{
      .controls = controls, .jump = c.jump, .wipe = c.wipe, .backdrop = nullptr, .music = nullptr};
}

}  // namespace

RunPlayer BuildEndlessPlayer(Engine& engine, const Robot& robot, const RunCanvas& canvas) {
  RegisterCosmeticLoaders(engine);
  Catalogues catalogues = AddCatalogues(engine);
  DressRobot(engine, robot.body, catalogues.skins);
  const Backdrop backdrop = AddBackdrop(engine, catalogues.backgrounds);
  RunPlayer parts = AddRunInterface(engine, canvas.hud);
  AddWipeBadge(engine, canvas.hud, robot.body);
  parts.backdrop = backdrop.picture;
  parts.music = backdrop.music;
  return parts;
}

}  // namespace sparkbot
