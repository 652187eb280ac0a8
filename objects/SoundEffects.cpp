// Which clip answers which event of a run.
#include "objects/SoundEffects.h"

#include <utility>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "run/GameManager.h"

using Scripts::FallingObjects::CandyBehaviour;

// The kind is compared with the object's TypeName(), so a type's name there and the text here must
// change together. Floor returns first, so the lines after it deal only with the other ends; a
// kind that is not listed still explodes on the floor but is silent otherwise.
SoundEffects::Cue SoundEffects::CueFor(const std::string& kind, CandyBehaviour::End end) {
  using End = CandyBehaviour::End;
  // A wipe plays its own sound; what it clears adds only what the player gains from it.
  if (end == End::Floor) {
    // The battery that costs a life when missed booms loudest; the damage adds its own hit.
    if (kind == "SurDodSkalle") return {"explosion", 0.9f};
    if (kind == "Lakrits") return {"explosion", 0.8f};
    return {"explosion", 0.7f};
  }
  if (kind == "SurDodSkalle") return end == End::Caught ? Cue{"catch", 0.9f} : Cue{};
  if (kind == "Lakrits") return end == End::Caught ? Cue{"explosion", 1.0f} : Cue{};
  if (kind == "HealBattery") return {"heal", 0.9f};
  if (kind == "Coin") return {"coin", 0.9f};
  if (kind == "StrangeBattery") return {"powerup_rgb", 1.0f};
  if (kind == "SlowMotion") return {"powerup_slowmo", 1.0f};
  return {};
}

std::vector<SoundEffects::EventCue> SoundEffects::EveryCue() {
  using End = CandyBehaviour::End;
  std::vector<EventCue> out;
  const std::pair<End, const char*> ends[] = {
      {End::Caught, "caught"}, {End::Floor, "floor"}, {End::Wiped, "wiped"}};
  // These names repeat the ones CueFor tests; a kind added there must be added here too, or the
  // mix is measured without it.
  for (const char* kind :
       {"SurDodSkalle", "Lakrits", "HealBattery", "Coin", "StrangeBattery", "SlowMotion"}) {
    for (const auto& [end, word] : ends) {
      const Cue cue = CueFor(kind, end);
      // Silent pairs are left out: of the 18 combinations only a wiped SurDodSkalle and a wiped
      // Lakrits have no clip, so 16 cues come from here and 22 in all.
      if (cue.clip != nullptr) out.push_back({std::string(kind) + " " + word, cue});
    }
  }
  out.push_back({"damage", kHit});
  out.push_back({"jump", kJump});
  out.push_back({"wipe", kWipe});
  out.push_back({"run end", kGameOver});
  out.push_back({"new best", kNewBest});
  out.push_back({"slow motion out", kSlowMotionOut});
  return out;
}

void SoundEffects::OnCreated() {
  auto* source = gameObject->AddComponent<platform::AudioSource>();
  source->playOnAwake = false;
  source->outputAudioMixerGroup = platform::AudioGroup::SFX;
  source_ = source;
  // Pitch belongs to the source, not to a single shot, so the lowered clip gets a source of its
  // own and the other effects keep their normal pitch.
  auto* low = gameObject->AddComponent<platform::AudioSource>();
  low->playOnAwake = false;
  low->outputAudioMixerGroup = platform::AudioGroup::SFX;
  low->pitch = kSlowMotionOutPitch;
  lowSource_ = low;

  CandyBehaviour::Ended.Subscribe<&SoundEffects::Ended>(this);
  if (GameManager* m = GameManager::Instance()) {
    manager_ = m;
    m->TookDamage.Subscribe<&SoundEffects::TookDamage>(this);
    m->GameEnded.Subscribe<&SoundEffects::GameEnded>(this);
    m->SetTheHighscore.Subscribe<&SoundEffects::NewBest>(this);
    m->SlowMotionEnding.Subscribe<&SoundEffects::SlowMotionOut>(this);
    // Starting from the present counts keeps OnFrame from sounding jumps or wipes that were
    // counted before this object existed.
    seenJumps_ = m->jumps;
    seenWipes_ = m->wipes;
  }
}

void SoundEffects::OnFrame() {
  GameManager* m = manager_.Get();
  if (m == nullptr) return;
  // Several jumps in one frame are heard as one.
  if (m->jumps > seenJumps_) Play(kJump.clip, kJump.volume);
  // Only a falling count sounds: going from 3 to 2 plays the wipe, while gaining one, from 2 to 3,
  // is silent. The seen values are updated either way, so the next comparison covers one frame
  // only.
  if (m->wipes < seenWipes_) Play(kWipe.clip, kWipe.volume);
  seenJumps_ = m->jumps;
  seenWipes_ = m->wipes;
}

std::shared_ptr<platform::AudioClip> SoundEffects::Clip(const std::string& name) {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  auto clip = engine().resources.Load<platform::AudioClip>(name);
  if (!clip) engine().log.Write("The sound effect \"" + name + "\" is missing; it stays silent");
  // A failed load is stored as null too; the next request finds that entry and returns it without
  // loading or logging again.
  clips_.emplace(name, clip);
  return clip;
}

void SoundEffects::Play(const std::string& clip, float volume) {
  platform::AudioSource* source = source_.Get();
  if (source == nullptr) return;
  if (auto c = Clip(clip)) source->PlayOneShot(c, volume);
}

void SoundEffects::Ended(const CandyBehaviour& object, CandyBehaviour::End end) {
  // Objects of another engine's scene are not this run's.
  if (&object.engine() != &engine()) return;
  const Cue cue = CueFor(object.TypeName(), end);
  if (cue.clip != nullptr) Play(cue.clip, cue.volume);
}

void SoundEffects::TookDamage() {
  Play(kHit.clip, kHit.volume);
}

void SoundEffects::GameEnded() {
  Play(kGameOver.clip, kGameOver.volume);
}

void SoundEffects::NewBest() {
  Play(kNewBest.clip, kNewBest.volume);
}

void SoundEffects::SlowMotionOut() {
  platform::AudioSource* low = lowSource_.Get();
  if (low == nullptr) return;
  // Play() would use the normal source, so this goes to the low one directly, still sharing the
  // clip cache.
  if (auto c = Clip(kSlowMotionOut.clip)) low->PlayOneShot(c, kSlowMotionOut.volume);
}
