// --record-audio: a headless run's sound mix written to a WAVE file in game time, and the run's
// events beside it (FILE.events.tsv: seconds into the recording, the event, what it was), so the
// recording can be checked against what happened: every catch, hit and jump should be heard.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/MixRecorder.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

class GameManager;

namespace sparkbot {

struct RunEvent {
  double seconds = 0.0;
  std::string kind;    // "catch", "hit", "jump", "wipe", "floor", "wiped"
  std::string detail;  // the falling object's kind, where there is one
};

class RunRecording : public platform::EngineSystem {
 public:
  // Where the events of the recording `wav` go.
  static std::filesystem::path EventsFile(const std::filesystem::path& wav);

  // Starts recording what `device` plays (the engine's audio device, from
  // platform::MakeRecordingDevice). Null with `error` when a file cannot be written.
  static std::unique_ptr<RunRecording> Start(platform::Engine& engine,
                                             std::shared_ptr<platform::OpenALAudioDevice> device,
                                             const std::filesystem::path& wav, std::string& error);
  ~RunRecording() override;

  // Finishes both files; false with `error` when part of either was lost.
  bool Finish(std::string& error);
  const std::vector<RunEvent>& Events() const { return events_; }

  void OnEndOfFrame() override;

 private:
  RunRecording(platform::Engine& engine, std::shared_ptr<platform::OpenALAudioDevice> device,
               std::filesystem::path wav);
  void Note(const std::string& kind, const std::string& detail = "");
  void Watch(GameManager* manager);

  platform::Engine& engine_;
  platform::MixRecorder recorder_;
  std::filesystem::path wav_;
  std::vector<RunEvent> events_;
  std::uint64_t endedSubscription_ = 0;
  std::uint64_t sceneLoads_ = ~0ull;
  platform::Ref<GameManager> manager_;
  int seenJumps_ = 0;
  int seenWipes_ = 0;
  bool finished_ = false;
};

}  // namespace sparkbot
