// Video clips as animated backdrops: a clip is a list of sprite frames at a frame rate, read
// from JSON in assets/video ({"frames":["bg_0","bg_1"],"fps":12}). The VideoPlayer component
// plays a clip into the SpriteRenderer on its object, or just exposes the current frame.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameScript.h"
#include "platform/render/Sprite.h"

namespace platform {

struct VideoClip {
  std::string name;
  std::vector<std::string> frames;
  float fps = 12.0f;
  // The frames' sprites, filled from the resource store on first use (or set in code).
  std::vector<std::shared_ptr<Sprite>> sprites;
  bool spritesResolved = false;

  double Length() const { return fps > 0.0f ? static_cast<double>(frames.size()) / fps : 0.0; }
};

std::shared_ptr<VideoClip> ParseVideoClip(const std::string& name, const std::string& jsonText,
                                          std::string& error);
std::shared_ptr<VideoClip> LoadVideoClipFile(const std::filesystem::path& file, std::string& error);

class VideoPlayer : public GameScript {
 public:
  bool isLooping = true;
  bool playOnAwake = false;
  float playbackSpeed = 1.0f;

  // A new clip stops the old one; Play starts it from its first frame.
  void SetClip(std::shared_ptr<VideoClip> clip);
  const std::shared_ptr<VideoClip>& Clip() const { return clip_; }

  // Starts, or resumes after Pause. Without a clip nothing plays (and the log says so).
  void Play();
  void Pause();
  // Stops and goes back to the first frame.
  void Stop();
  bool IsPlaying() const { return playing_; }
  double Time() const { return time_; }
  int Frame() const;
  // The current frame's sprite name; empty without a clip.
  const std::string& CurrentFrameName() const;

  void Advance(float deltaTime);

  void OnCreated() override;
  void OnFrame() override;
  int ExecutionOrder() const override { return 30000; }
  const char* TypeName() const override { return "VideoPlayer"; }
  void Describe(nlohmann::json& out) const override;

 private:
  void Apply();

  std::shared_ptr<VideoClip> clip_;
  bool playing_ = false;
  double time_ = 0.0;
};

}  // namespace platform
