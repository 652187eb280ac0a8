// Scene parts every scene shares: a tagged object with one script, a cosmetic catalogue, and
// the settings every scene applies (the post-processing volume with the stored graphics
// settings, the sound mix with the stored levels, the button clicks).
#pragma once

#include <string>

#include "cosmetics/CosmeticManager.h"
#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"
#include "saved/ApplySettings.h"

namespace sparkbot {

// An object named and tagged `nameAndTag` with one `Script`.
template <class Script>
Script* AddTagged(platform::Engine& engine, const std::string& nameAndTag) {
  platform::GameObject* o = engine.CreateObject(nameAndTag);
  o->tag = nameAndTag;
  return o->AddComponent<Script>();
}

// The catalogue of one cosmetic type, on an object named and tagged `tag`.
CosmeticManager* AddCatalogue(platform::Engine& engine, platform::GameObject* parent, const std::string& type,
                              const std::string& tag);

// The equipped background behind a scene's world: its picture with the video player, its three
// scenery pictures, its music and its ambient sound, drawn behind everything at order -100 to -88.
struct Backdrop {
  platform::SpriteRenderer* picture;  // "Backdrop": the arena's shape, for a camera's fit
  platform::GameObject* music;        // "BackgroundMusic": the scene's music source
};
Backdrop AddBackdrop(platform::Engine& engine, CosmeticManager* backgrounds);

// The main camera, fitted to the backdrop picture, which has the arena's shape.
platform::GameObject* AddMainCamera(platform::Engine& engine, platform::SpriteRenderer* backdrop);

struct SceneSettings {
  ApplySettings* graphics;      // on "Global Volume"
  platform::GameObject* sound;  // tagged "SoundManager": the scene's music source
};

// The "Global Volume" with its five effects and the stored graphics settings and language; the sound mix with
// the stored levels on `music` (a source of its own when null, for the power-up's song); a
// click on every button built so far, except those under `quiet` (may be null).
SceneSettings BuildSoundAndSettings(platform::Engine& engine, platform::GameObject* music,
                                    const platform::GameObject* quiet);

}  // namespace sparkbot
