// The arena of the "Endless" scene and the templates of everything that falls into it.
#include "scenes/endless/EndlessArena.h"

#include <memory>
#include <string>

#include "objects/Coin.h"
#include "objects/FoodSpawner.h"
#include "objects/HealBattery.h"
#include "objects/Lakrits.h"
#include "objects/RGBEffect.h"
#include "objects/RemoveObjectAfterTime.h"
#include "objects/SlowMotion.h"
#include "objects/StrangeBattery.h"
#include "objects/SurDodSkalle.h"
#include "objects/Wipe.h"
#include "objects/WipeManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace sparkbot {

namespace {

using platform::Engine;
using platform::GameObject;
using platform::Template;
using platform::Vec2;
namespace fo = Scripts::FallingObjects;

// Draw order, back to front: arena, falling objects, robot, effects, the wipe's flash.
constexpr int kArenaOrder = 5;
constexpr int kFallingOrder = 10;
constexpr int kPlayerOrder = 20;
constexpr int kEffectOrder = 30;
constexpr int kWipeOrder = 40;

// Sprites are looked up once per scene build; a template copy only shares the pointer.
std::shared_ptr<platform::Sprite> LoadSprite(Engine& engine, const std::string& name) {
  auto sprite = engine.resources.Load<platform::Sprite>(name);
  if (!sprite) engine.log.Write("arena: no sprite \"" + name + "\"; drawn without it");
  return sprite;
}

platform::SpriteRenderer* AddSprite(GameObject* o, std::shared_ptr<platform::Sprite> sprite, int order,
                                    platform::Color color = platform::Color::White()) {
  auto* r = o->AddComponent<platform::SpriteRenderer>();
  r->sprite = std::move(sprite);
  r->sortingOrder = order;
  r->color = color;
  return r;
}

// A short-lived picture that removes itself.
Template EffectTemplate(Engine& engine, const std::string& name, const std::string& spriteName, float life,
                        platform::Color color = platform::Color::White()) {
  auto sprite = LoadSprite(engine, spriteName);
  return Template(name, [name, sprite, life, color](Engine& e) {
    GameObject* o = e.CreateObject(name);
    AddSprite(o, sprite, kEffectOrder, color);
    o->AddComponent<fo::RemoveObjectAfterTime>(life);
    return o;
  });
}

// The explosion plays its frames once, then goes.
Template ExplosionTemplate(Engine& engine) {
  auto controller = ExplosionController("Explosion", 10.0f);
  auto first = LoadSprite(engine, "explosion_0");
  const float life = controller->states.front().Length();
  return Template("Explosion", [controller, first, life](Engine& e) {
    GameObject* o = e.CreateObject("Explosion");
    AddSprite(o, first, kEffectOrder);
    auto* animator = o->AddComponent<platform::Animator>();
    animator->controller = controller;
    o->AddComponent<fo::RemoveObjectAfterTime>(life);
    return o;
  });
}

struct FallingBody {
  std::string name;
  std::string tag = "Untagged";
  std::string sprite;
  bool circle = false;
  // The collider is what is drawn: every battery's box runs from its cap to its bottom, and a
  // circle is a coin's face inside its outline.
  Vec2 box{0.7f, 1.0f};
  float radius = 0.39f;
  Vec2 offset{};
  int layer = kFallingLayer;
};

// A dynamic sensor with no gravity: the kind's script gives it its one velocity.
template <class Kind, class Setup>
Template FallingTemplate(Engine& engine, const FallingBody& body, float fallSpeed, Setup setup) {
  auto sprite = LoadSprite(engine, body.sprite);
  return Template(body.name, [body, sprite, fallSpeed, setup](Engine& e) {
    GameObject* o = e.CreateObject(body.name);
    o->tag = body.tag;
    o->layer = body.layer;
    platform::Rigidbody2DDef def;
    def.gravityScale = 0.0f;
    def.fixedRotation = true;
    o->AddComponent<platform::Rigidbody2D>(def);
    if (body.circle) {
      o->AddComponent<platform::CircleCollider2D>(body.radius, body.offset, true);
    } else {
      o->AddComponent<platform::BoxCollider2D>(body.box, body.offset, true);
    }
    AddSprite(o, sprite, kFallingOrder);
    auto* kind = o->AddComponent<Kind>();
    kind->_fallSpeed = fallSpeed;
    setup(*kind);
    return o;
  });
}

GameObject* StaticBox(Engine& engine, const std::string& name, Vec2 at, Vec2 size, int layer,
                      std::shared_ptr<platform::Sprite> sprite) {
  GameObject* o = engine.CreateObject(name);
  o->layer = layer;
  o->transform.SetPosition(at);
  o->AddComponent<platform::BoxCollider2D>(size);
  AddSprite(o, std::move(sprite), kArenaOrder);
  return o;
}

void AddArena(Engine& engine) {
  // Wider than the drawn floor, so a StrangeBattery dropped past the edge still lands.
  GameObject* floor = StaticBox(engine, "Floor", {0.0f, kFloorTop - 0.5f}, {kArenaWidth + 3.0f, 1.0f},
                                kGroundLayer, LoadSprite(engine, "arena_floor"));
  floor->tag = "Floor";
  auto wall = LoadSprite(engine, "arena_wall");
  const float x = kPlayHalfWidth + kWallThickness * 0.5f;
  StaticBox(engine, "WallLeft", {-x, 0.0f}, {kWallThickness, kArenaHeight}, kWallLayer, wall);
  StaticBox(engine, "WallRight", {x, 0.0f}, {kWallThickness, kArenaHeight}, kWallLayer, wall);
}

// The robot's body; its movement and skin are added by the player's own builder.
GameObject* AddPlayer(Engine& engine) {
  // The body and head of the skins' pictures; the treads' lower edge is the box's.
  constexpr Vec2 kBox{1.35f, 1.65f};
  GameObject* player = engine.CreateObject("Player");
  player->tag = "Player";
  player->layer = kPlayerLayer;
  player->transform.SetPosition({0.0f, kFloorTop + kBox.y * 0.5f});
  platform::Rigidbody2DDef def;
  def.fixedRotation = true;
  player->AddComponent<platform::Rigidbody2D>(def);
  player->AddComponent<platform::BoxCollider2D>(kBox);
  AddSprite(player, LoadSprite(engine, "idle"), kPlayerOrder);
  player->AddComponent<fo::WipeManager>();
  return player;
}

Template WipeTemplate(Engine& engine) {
  auto flash = LoadSprite(engine, "wipe_flash");
  return Template("Wipe", [flash](Engine& e) {
    GameObject* o = e.CreateObject("Wipe");
    o->tag = "wipe";
    AddSprite(o, flash, kWipeOrder);
    o->AddComponent<fo::Wipe>();
    return o;
  });
}

}  // namespace

std::shared_ptr<platform::AnimatorController> ExplosionController(const std::string& name, float fps) {
  auto controller = std::make_shared<platform::AnimatorController>();
  controller->name = name;
  platform::AnimatorState state;
  state.name = "explode";
  state.frames = {"explosion_0", "explosion_1", "explosion_2", "explosion_3"};
  state.fps = fps;
  state.loop = false;
  controller->states.push_back(state);
  return controller;
}

FallingObjectTemplates MakeFallingObjectTemplates(Engine& engine) {
  const Template explosion = ExplosionTemplate(engine);
  const Template catchSpark = EffectTemplate(engine, "CatchSpark", "catch_spark", 0.4f);
  const Template coinSparkle = EffectTemplate(engine, "CoinSparkle", "coin_sparkle", 0.5f);
  const Template coinPlusOne = EffectTemplate(engine, "CoinPlusOne", "coin", 0.6f);
  const Template healPlus = EffectTemplate(engine, "HealPlus", "heal_plus", 0.6f);
  const Template slowMoFlash =
      EffectTemplate(engine, "SlowMoFlash", "catch_spark", 0.5f, {0.62f, 0.84f, 1.0f, 1.0f});
  const Template rgbFlash =
      EffectTemplate(engine, "RGBFlash", "catch_spark", 0.5f, {1.0f, 0.35f, 0.48f, 1.0f});
  FallingObjectTemplates t;
  t.surDodSkalle = FallingTemplate<fo::SurDodSkalle>(
      engine, {.name = "SurDodSkalle", .tag = "surdodskalle", .sprite = "battery"}, 1.0f,
      [=](fo::SurDodSkalle& k) {
        k.hitPlayer = catchSpark;
        k.explode = explosion;
      });
  t.lakrits = FallingTemplate<fo::Lakrits>(
      // The rock, low in the picture under its flames, is what hits.
      engine,
      {.name = "Lakrits",
       .sprite = "meteor",
       .circle = true,
       .radius = 0.44f,
       .offset = {0.0f, -0.12f},
       .layer = kMeteorLayer},
      1.2f, [=](fo::Lakrits& k) { k.explode = explosion; });
  t.coin = FallingTemplate<fo::Coin>(engine, {.name = "Coin", .sprite = "coin", .circle = true}, 1.1f,
                                     [=](fo::Coin& k) {
                                       k.explosion = explosion;
                                       k.consumption = coinSparkle;
                                       k.scoreAddText = coinPlusOne;
                                     });
  // The rainbow power-up: tagged as such, raining this scene's coins to its own song. The song
  // is rendered at the first catch, not with the scene.
  const Template coin = t.coin;
  const Template rgbEffect("RGBEffect", [coin](Engine& e) {
    GameObject* o = e.CreateObject("RGBEffect");
    o->tag = "RGBEffect";
    o->AddComponent<RGBEffect>()->SetCoinsAndSong(coin, e.resources.Load<platform::AudioClip>("rgbsong"));
    return o;
  });
  t.healBattery = FallingTemplate<fo::HealBattery>(engine, {.name = "HealBattery", .sprite = "heal"}, 0.8f,
                                                   [=](fo::HealBattery& k) {
                                                     k.consume = healPlus;
                                                     k.explode = explosion;
                                                   });
  t.slowMotion = FallingTemplate<fo::SlowMotion>(engine, {.name = "SlowMotion", .sprite = "slowmo"}, 0.8f,
                                                 [=](fo::SlowMotion& k) {
                                                   k.explosion = slowMoFlash;
                                                   k.missedExplosion = explosion;
                                                 });
  t.strangeBattery = FallingTemplate<fo::StrangeBattery>(engine, {.name = "StrangeBattery", .sprite = "rgb"},
                                                         0.7f, [=](fo::StrangeBattery& k) {
                                                           k.rgbEffect = rgbEffect;
                                                           k.rgbConsumption = rgbFlash;
                                                           k.rgbExplosion = explosion;
                                                         });
  return t;
}

Robot BuildEndlessArena(Engine& engine) {
  // Registered before the player's WipeManager is created: it loads "Wipe" then.
  engine.resources.Register<Template>("Wipe", std::make_shared<Template>(WipeTemplate(engine)));
  const FallingObjectTemplates t = MakeFallingObjectTemplates(engine);
  engine.resources.Register<Template>("Coin", std::make_shared<Template>(t.coin));

  // Falling objects answer the floor and the robot, and the meteors the batteries they meet;
  // any other pair of them would cost the physics step and the trigger dispatch for nothing,
  // growing with the square of their number.
  if (auto* physics = engine.Service<platform::PhysicsWorld>()) {
    physics->IgnoreLayerCollision(kFallingLayer, kFallingLayer);
    physics->IgnoreLayerCollision(kMeteorLayer, kMeteorLayer);
  }
  AddArena(engine);
  GameObject* robot = AddPlayer(engine);

  GameObject* wipeParent = engine.CreateObject("WipeParent");
  wipeParent->tag = "WipeParent";

  GameObject* spawnerObject = engine.CreateObject("FoodSpawner");
  auto* spawner = spawnerObject->AddComponent<fo::FoodSpawner>();
  spawner->Dodskalle = t.surDodSkalle;
  spawner->Lakrits = t.lakrits;
  spawner->slowmo = t.slowMotion;
  spawner->heal = t.healBattery;
  spawner->rgb = t.strangeBattery;
  return Robot{robot};
}

}  // namespace sparkbot
