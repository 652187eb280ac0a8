// The recording of a run's mix and the log of its events.
#include "app/RunRecording.h"

#include <cstdio>
#include <fstream>

#include "objects/CandyBehaviour.h"
#include "platform/audio/OpenALAudioDevice.h"
#include "run/GameManager.h"

namespace sparkbot {

namespace fo = Scripts::FallingObjects;

std::filesystem::path RunRecording::EventsFile(const std::filesystem::path& wav) {
  std::filesystem::path p = wav;
  p.replace_extension(".events.tsv");
  return p;
}

RunRecording::RunRecording(platform::Engine& engine, std::shared_ptr<platform::OpenALAudioDevice> device,
                           std::filesystem::path wav)
    : engine_(engine), recorder_(std::move(device), 44100), wav_(std::move(wav)) {}

std::unique_ptr<RunRecording> RunRecording::Start(platform::Engine& engine,
                                                  std::shared_ptr<platform::OpenALAudioDevice> device,
                                                  const std::filesystem::path& wav, std::string& error) {
  std::unique_ptr<RunRecording> r(new RunRecording(engine, std::move(device), wav));
  if (!r->recorder_.Open(wav, error)) return nullptr;
  // Nothing but the events' end is written: a file that cannot be made is told at the start.
  std::ofstream probe(EventsFile(wav), std::ios::trunc);
  if (!probe) {
    error = "cannot write the run's events to \"" + EventsFile(wav).string() + "\"";
    return nullptr;
  }
  RunRecording* self = r.get();
  r->endedSubscription_ =
      fo::CandyBehaviour::Ended.Subscribe([self](const fo::CandyBehaviour& o, fo::CandyBehaviour::End end) {
        if (&o.engine() != &self->engine_) return;
        const std::string kind = o.TypeName();
        switch (end) {
          case fo::CandyBehaviour::End::Caught:
            // A meteor caught is a hit, and the damage it does is noted as one.
            self->Note(kind == "Lakrits" ? "meteor" : "catch", kind);
            break;
          case fo::CandyBehaviour::End::Floor:
            self->Note("floor", kind);
            break;
          case fo::CandyBehaviour::End::Wiped:
            self->Note("wiped", kind);
            break;
        }
      });
  engine.AddSystem(self);
  return r;
}

RunRecording::~RunRecording() {
  fo::CandyBehaviour::Ended.Unsubscribe(endedSubscription_);
  engine_.RemoveSystem(this);
  std::string ignored;
  Finish(ignored);
}

void RunRecording::Note(const std::string& kind, const std::string& detail) {
  events_.push_back({recorder_.Seconds(), kind, detail});
}

void RunRecording::Watch(GameManager* manager) {
  manager_ = manager;
  if (manager == nullptr) return;
  seenJumps_ = manager->jumps;
  seenWipes_ = manager->wipes;
  manager->TookDamage.Subscribe([this] { Note("hit"); }, manager);
}

void RunRecording::OnEndOfFrame() {
  // The manager is made on first use in a run; a menu has none, and looking must not make one.
  if (engine_.SceneLoads() != sceneLoads_) {
    sceneLoads_ = engine_.SceneLoads();
    manager_ = nullptr;
  }
  if (manager_.Get() == nullptr) Watch(engine_.FindObjectOfType<GameManager>());
  if (GameManager* m = manager_.Get()) {
    if (m->jumps > seenJumps_) Note("jump");
    if (m->wipes < seenWipes_) Note("wipe");
    seenJumps_ = m->jumps;
    seenWipes_ = m->wipes;
  }
  // The audio system told the device this frame's sounds in the render phase: they begin here.
  recorder_.Advance(engine_.time.unscaledDeltaTime);
}

bool RunRecording::Finish(std::string& error) {
  if (finished_) return true;
  finished_ = true;
  bool ok = recorder_.Close();
  if (!ok) error = "part of the sound recording \"" + wav_.string() + "\" could not be written";
  std::ofstream out(EventsFile(wav_), std::ios::trunc);
  out << "seconds\tevent\tobject\n";
  char line[64];
  for (const RunEvent& e : events_) {
    std::snprintf(line, sizeof line, "%.4f", e.seconds);
    out << line << '\t' << e.kind << '\t' << e.detail << '\n';
  }
  out.close();
  if (!out) {
    error = "the run's events could not be written to \"" + EventsFile(wav_).string() + "\"";
    ok = false;
  }
  return ok;
}

}  // namespace sparkbot
