// Video clips and their player.
#include "platform/render/Video.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

namespace {
// Reads video clips from JSON and plays them by swapping the sprite of a renderer on the same
// object. OnFrame passes the engine's delta time to Advance, which moves the clock and calls
// Apply; Apply shows the sprite that Frame picks for that time. The resolved sprites are kept in
// the clip itself, so players sharing a clip share them too.
constexpr double kMinVideoFps = 0.01;
constexpr double kMaxVideoFps = 1000.0;
}  // namespace

std::shared_ptr<VideoClip> ParseVideoClip(const std::string& name, const std::string& text,
                                          std::string& error) {
  // With exceptions turned off, bad JSON comes back as a discarded value, which the next check
  // catches.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  if (!j.contains("frames") || !j["frames"].is_array() || j["frames"].empty()) {
    error = "a video clip needs a non-empty \"frames\" list";
    return nullptr;
  }
  auto clip = std::make_shared<VideoClip>();
  clip->name = name;
  for (const auto& f : j["frames"]) {
    if (!f.is_string()) {
      error = "frames must be sprite names";
      return nullptr;
    }
    clip->frames.push_back(f.get<std::string>());
  }
  // A missing rate keeps the clip's default of 12, while one that is not a number becomes 0 and
  // fails the range check.
  if (j.contains("fps")) {
    // A float holds the rate: beyond these bounds it would overflow or make a clip of endless length.
    const double fps = j["fps"].is_number() ? j["fps"].get<double>() : 0.0;
    if (!(fps >= kMinVideoFps && fps <= kMaxVideoFps)) {
      error = "fps must be a number from 0.01 to 1000";
      return nullptr;
    }
    clip->fps = static_cast<float>(fps);
  }
  return clip;
}

std::shared_ptr<VideoClip> LoadVideoClipFile(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseVideoClip(file.stem().string(), ss.str(), error);
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
  // Setting the clip already in place changes nothing, so it plays on from where it is.
  if (clip == clip_) return;
  clip_ = std::move(clip);
  playing_ = false;
  time_ = 0.0;
  Apply();
}

void VideoPlayer::Play() {
  if (!clip_) {
    engine().log.Write("VideoPlayer on " + gameObject->name + ": no clip to play");
    return;
  }
  if (!isLooping && time_ >= clip_->Length()) time_ = 0.0;  // a finished clip plays again
  playing_ = true;
  Apply();
}

void VideoPlayer::Pause() {
  playing_ = false;
}

void VideoPlayer::Stop() {
  playing_ = false;
  time_ = 0.0;
  Apply();
}

int VideoPlayer::Frame() const {
  if (!clip_ || clip_->frames.empty()) return 0;
  auto n = static_cast<long long>(clip_->frames.size());
  // The small addition keeps a time that rounding left just under a frame boundary, such as
  // 2.9999999 frames, from showing the previous frame.
  auto index = static_cast<long long>(std::floor(time_ * clip_->fps + 1e-6));
  if (index < 0) return 0;
  // With 4 frames at 12 fps, 0.5 seconds is index 6: looping shows frame 2, otherwise the last
  // frame, 3.
  return static_cast<int>(isLooping ? index % n : std::min(index, n - 1));
}

const std::string& VideoPlayer::CurrentFrameName() const {
  // The result is a reference, so the empty case needs a string that outlives the call.
  static const std::string none;
  if (!clip_ || clip_->frames.empty()) return none;
  return clip_->frames[static_cast<std::size_t>(Frame())];
}

void VideoPlayer::Advance(float deltaTime) {
  if (!playing_ || !clip_) return;
  // An unusable step or speed leaves the time where it was instead of spoiling it for good with a
  // NaN.
  if (std::isfinite(deltaTime) && deltaTime > 0.0f && std::isfinite(playbackSpeed)) {
    time_ += static_cast<double>(deltaTime) * playbackSpeed;
  }
  double len = clip_->Length();
  // The length is 0 without frames or a positive rate, and fmod by zero would give NaN.
  if (len > 0.0) {
    if (isLooping) {
      // Keeps the overshoot rather than restarting at 0: in a 2 second clip, 2.1 becomes 0.1, so
      // the rhythm holds across the seam.
      time_ = std::fmod(time_, len);
    } else if (time_ >= len) {
      time_ = len;
      playing_ = false;  // holds the last frame
    }
  }
  Apply();
}

void VideoPlayer::Apply() {
  if (!clip_ || clip_->frames.empty()) return;
  VideoClip& c = *clip_;
  if (!c.spritesResolved) {
    // Marked before loading, so names are looked up once per clip and an unknown sprite is not
    // logged again on later frames.
    c.spritesResolved = true;
    // A list that already has one entry per frame, as when set in code, is used as it is.
    if (c.sprites.size() != c.frames.size()) {
      c.sprites.assign(c.frames.size(), nullptr);
      for (std::size_t i = 0; i < c.frames.size(); ++i) {
        c.sprites[i] = engine().resources.Load<Sprite>(c.frames[i]);
        if (!c.sprites[i])
          engine().log.Write("video " + c.name + " shows the unknown sprite \"" + c.frames[i] + "\"");
      }
    }
  }
  const auto& sprite = c.sprites[static_cast<std::size_t>(Frame())];
  // A frame without a sprite leaves the previous picture standing.
  if (!sprite) return;
  if (auto* renderer = GetComponent<SpriteRenderer>()) renderer->sprite = sprite;
}

void VideoPlayer::OnCreated() {
  // The clip has to be set before this runs for playOnAwake to take effect; checking it here
  // avoids Play's log line.
  if (playOnAwake && clip_) Play();
}

void VideoPlayer::OnFrame() {
  Advance(engine().time.deltaTime);
}

void VideoPlayer::Describe(nlohmann::json& out) const {
  out["clip"] = clip_ ? clip_->name : "";
  out["playing"] = playing_;
}

}  // namespace platform
