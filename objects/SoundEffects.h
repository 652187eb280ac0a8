// The run's sound effects: one object that hears every event of a run and answers each with a
// clip on the effects group, so the effects volume governs them all. It listens to the falling
// objects' ends (caught, floored, wiped) and to the run's manager (damage, the end, a new best,
// slow motion's climb back); a jump and a spent wipe it reads off the manager's counters once
// a frame, so neither the movement nor the wipe scripts need to know about sound.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "objects/CandyBehaviour.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioClip;
class AudioSource;
}  // namespace platform

class GameManager;

class SoundEffects : public platform::GameScript {
 public:
  // The clip and its loudness for one falling object's end; no clip means silence.
  struct Cue {
    const char* clip = nullptr;
    float volume = 1.0f;
  };
  static Cue CueFor(const std::string& kind, Scripts::FallingObjects::CandyBehaviour::End end);

  // Every cue a run can play, named by its event ("SurDodSkalle caught", "jump"), for measuring
  // the mix: the loudest of them sets the headroom and the quietest must still be heard.
  struct EventCue {
    std::string event;
    Cue cue;
  };
  static std::vector<EventCue> EveryCue();

  // Plays a clip by its recipe name once, at `volume`; a missing recipe is logged once, then silent.
  void Play(const std::string& clip, float volume = 1.0f);

  void OnCreated() override;
  void OnFrame() override;
  const char* TypeName() const override { return "SoundEffects"; }

  // The cues the manager's events play.
  static constexpr Cue kHit{"hit", 1.0f};
  static constexpr Cue kJump{"jump", 1.0f};
  static constexpr Cue kWipe{"wipe", 1.0f};
  static constexpr Cue kGameOver{"gameover", 1.0f};
  static constexpr Cue kNewBest{"reward", 1.0f};
  static constexpr Cue kSlowMotionOut{"powerup_slowmo", 0.8f};
  static constexpr float kSlowMotionOutPitch = 0.7f;

 private:
  void Ended(const Scripts::FallingObjects::CandyBehaviour& object,
             Scripts::FallingObjects::CandyBehaviour::End end);
  void TookDamage();
  void GameEnded();
  void NewBest();
  void SlowMotionOut();
  std::shared_ptr<platform::AudioClip> Clip(const std::string& name);

  platform::Ref<platform::AudioSource> source_;
  // Slow motion's climb back plays the power-up's clip lower.
  platform::Ref<platform::AudioSource> lowSource_;
  platform::Ref<GameManager> manager_;
  std::map<std::string, std::shared_ptr<platform::AudioClip>> clips_;
  int seenJumps_ = 0;
  int seenWipes_ = 0;
};
