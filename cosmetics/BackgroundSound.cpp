// The equipped background's sounds.
#include "cosmetics/BackgroundSound.h"

#include "cosmetics/CosmeticManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

// Starts the equipped background's track and keeps its play state right while the clip may still
// be on its way. OnFirstFrame finds the source and the item, and either plays a ready clip at once
// or keeps a pending one in coming_. While waiting_ is set, OnFrame asks StartWhenThere each frame
// until the clip has arrived. Pause and UnPause record the wish in paused_ as well as acting on
// the source, so a late start can honour it. The catalogue must be set before the first frame, or
// nothing plays.
void BackgroundSound::SetCatalogue(CosmeticManager* manager) {
  cosmeticManager = manager;
}

// Order 200 comes after the catalogue's own 100, so Equipped finds the items already loaded in
// OnFirstFrame.
int BackgroundSound::ExecutionOrder() const {
  return CosmeticManager::kAfterCatalogueOrder;
}

void BackgroundSound::OnFirstFrame() {
  theme = GetComponent<platform::AudioSource>();
  CosmeticManager* manager = cosmeticManager.Get();
  platform::AudioSource* source = theme.Get();
  if (manager == nullptr || source == nullptr) return;
  auto item = manager->Equipped("Background");
  if (!item) return;
  const CosmeticClip& clip = ClipOf(*item);
  // Ready means that Get costs no load here, so the track can start within this frame.
  if (clip.Ready()) {
    source->SetClip(clip.Get());
    source->Play();
    return;
  }
  coming_ = platform::ClipOnTheWay(engine().resources, clip.Name());
  // There is nothing left to wait for, so waiting_ stays false and OnFrame has no work.
  if (coming_.Arrived() && coming_.Clip() == nullptr) {
    clip.Get();  // no such clip: the item's own lookup says so in the log
    return;
  }
  // Tries once straight away, so a clip that has already arrived does not lose a frame.
  waiting_ = !StartWhenThere();
}

void BackgroundSound::OnFrame() {
  if (waiting_) waiting_ = !StartWhenThere();
}

// Does nothing unless a track is pending, so it cannot restart one that is already playing.
void BackgroundSound::WaitForTheTrack() {
  if (!waiting_) return;
  coming_.Wait();
  waiting_ = !StartWhenThere();
}

// True means that the waiting is over, not that something plays: it is also returned when the
// source is gone or already holds another clip.
bool BackgroundSound::StartWhenThere() {
  if (!coming_.Arrived()) return false;
  platform::AudioSource* source = theme.Get();
  if (source != nullptr && source->Clip() == nullptr) {
    source->SetClip(coming_.Clip());
    source->Play();
    // Pausing must come after Play, so that the track is started and held, and a later UnPause has
    // something to resume.
    if (paused_) source->Pause();
  }
  return true;
}

void BackgroundSound::Pause() {
  paused_ = true;
  if (auto* source = theme.Get()) source->Pause();
}

void BackgroundSound::UnPause() {
  paused_ = false;
  if (auto* source = theme.Get()) source->UnPause();
}
