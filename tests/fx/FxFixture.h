// The whole game on a headless engine on "Endless", frames of 1/128 s so that scaled times add
// up exactly, and the pieces the effect tests look at: the volume's profile, the mix, the music
// source and the recording sound device.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cosmetics/BackgroundSound.h"
#include "keys/Keys.h"
#include "objects/FoodSpawner.h"
#include "online/PlayGamesManager.h"
#include "online/PlaytimeCounter.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/render/PostProcess.h"
#include "platform/render/RenderSystem.h"
#include "player/PauseMenu.h"
#include "run/GameManager.h"
#include "scenes/Game.h"
#include "scenes/endless/Endless.h"
#include "scenes/endless/EndlessArena.h"
#include "scenes/endless/EndlessEffects.h"
#include "scenes/endless/EndlessMenus.h"
#include "scenes/endless/EndlessPlayer.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

inline void BuildEndlessWithEffects(platform::Engine& e) {
  BuildEndless(e);
}

class FxFixture : public GameFixture {
 protected:
  static constexpr double kFrame = 1.0 / 128;

  FxFixture() : GameFixture({.tutorialPlayed = true, .diedBefore = true, .frame = kFrame}) {}

  // Loads the run with the spawner stopped, so nothing falls behind a test's back, and lets
  // the first frame's hooks run.
  void LoadEndless() {
    ASSERT_TRUE(Load("Endless"));
    StopSpawner();
    Frame();
    // The music renders off the first frame; here it is there from the first frame on.
    for (BackgroundSound* s : engine.FindObjectsOfType<BackgroundSound>()) s->WaitForTheTrack();
    manager = engine.FindObjectOfType<GameManager>();
    ASSERT_NE(manager, nullptr);
  }

  platform::VolumeProfile& Profile() const {
    platform::GameObject* o = engine.Find("Global Volume");
    EXPECT_NE(o, nullptr);
    return *o->GetComponent<platform::PostProcessVolume>()->profile;
  }
  platform::PostProcessVolume* Volume() const {
    platform::GameObject* o = engine.Find("Global Volume");
    return o != nullptr ? o->GetComponent<platform::PostProcessVolume>() : nullptr;
  }
  // What the next frame would draw.
  platform::PostProcessSettings Drawn() const {
    auto* render = engine.Service<platform::RenderSystem>();
    platform::PostProcessVolume* v = render != nullptr ? render->ActiveVolume() : nullptr;
    return v != nullptr ? v->Resolve() : platform::PostProcessSettings{};
  }
  float Hue() const { return Profile().TryGet<platform::ColorAdjustments>()->hueShift.value; }
  void SetHue(float h) const { Profile().TryGet<platform::ColorAdjustments>()->hueShift.value = h; }

  float Mix(const std::string& parameter) const {
    float v = -12345.0f;
    engine.Service<platform::AudioMixer>()->GetFloat(parameter, v);
    return v;
  }
  platform::AudioSource* Music() const {
    platform::GameObject* o = engine.FindWithTag("SoundManager");
    return o != nullptr ? o->GetComponent<platform::AudioSource>() : nullptr;
  }
  std::string MusicClip() const {
    platform::AudioSource* m = Music();
    return m != nullptr && m->Clip() ? m->Clip()->name : "<none>";
  }
  platform::HeadlessAudioDevice& Device() const {
    return static_cast<platform::HeadlessAudioDevice&>(engine.Service<platform::AudioSystem>()->Device());
  }

  GameManager* manager = nullptr;
};

}  // namespace sparkbot::test
