// The arena of the "Endless" scene: floor, walls, the robot's body, the wipe's parent, the
// spawner with the falling objects' templates, the effects, the "Wipe" template and the in-run
// wipes text.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Template.h"
#include "platform/render/Animator.h"
#include "scenes/endless/EndlessParts.h"

namespace sparkbot {

// Object layers of the arena, for casts and masks.
inline constexpr int kGroundLayer = 8;  // the floor: what the robot stands on
inline constexpr int kPlayerLayer = 9;
inline constexpr int kFallingLayer = 10;
inline constexpr int kWallLayer = 11;
// The meteors: the one falling kind that acts on another falling object (it blows up the
// batteries it meets), so it keeps its contacts with the falling layer, which has none of its own.
inline constexpr int kMeteorLayer = 12;

// The arena's measures in world units: 11.25 x 20 centred at 0, floor top at -7.
inline constexpr float kArenaWidth = 11.25f;
inline constexpr float kArenaHeight = 20.0f;
inline constexpr float kFloorTop = -7.0f;
// The walls stand mostly outside the view, leaving the play column 10.8 wide between them: the
// spawner puts things up to 5 from the centre line, and the widest of them still fits.
inline constexpr float kWallThickness = 0.8f;
inline constexpr float kPlayHalfWidth = 5.4f;

// One template per kind of falling object, with its effects.
struct FallingObjectTemplates {
  platform::Template surDodSkalle;
  platform::Template lakrits;
  platform::Template coin;
  platform::Template healBattery;
  platform::Template slowMotion;
  platform::Template strangeBattery;
};
FallingObjectTemplates MakeFallingObjectTemplates(platform::Engine& engine);

// The explosion's four frames (flash, fireball, burst, smoke), played once at `fps`, as the one
// state "explode" of a controller named `name`.
std::shared_ptr<platform::AnimatorController> ExplosionController(const std::string& name, float fps);

// Adds the arena to the scene being built and gives the robot's body. Registers "Wipe" (and
// "Coin", for the rainbow's coin rain) as templates in engine.resources.
Robot BuildEndlessArena(platform::Engine& engine);

}  // namespace sparkbot
