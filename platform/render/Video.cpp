// Video clips and their player.
#include "platform/render/Video.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/JsonAsset.h"
#include "platform/core/TextFile.h"
#include "platform/render/SpriteRenderer.h"

namespace platform {

namespace {
// Bounds for the rate in a clip file: a frame lasts between a millisecond and 100 seconds.
constexpr double kMinVideoFps = 0.01;
constexpr double kMaxVideoFps = 1000.0;
}  // namespace

std::shared_ptr<VideoClip> ParseVideoClip(const std::string& name, const std::string& text,
                                          std::string& error) {
  return ReadJsonAsset(error, [&] {
    const nlohmann::json root = ParseJsonAsset(text);
    const JsonFields top(root, "");
    auto clip = std::make_shared<VideoClip>();
    clip->name = name;
    clip->frames = top.Strings("frames");
    if (clip->frames.empty()) top.FailAt("frames", "a video clip needs at least one frame");
    // A float holds the rate: beyond these bounds it would overflow or make a clip of endless length.
    clip->fps = static_cast<float>(top.Num("fps", clip->fps, kMinVideoFps, kMaxVideoFps));
    return clip;
  });
}

std::shared_ptr<VideoClip> LoadVideoClipFile(const std::filesystem::path& file, std::string& error) {
  std::string text;
  if (!ReadTextFile(file, text, error)) return nullptr;
  return ParseVideoClip(file.stem().string(), text, error);
}

void VideoPlayer::SetClip(std::shared_ptr<VideoClip> clip) {
  // Setting the clip already in place changes nothing, so it plays on. Another clip shows its
  // first frame at once through Apply; a null one leaves the renderer's sprite as it was.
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
  // The small addition makes up for rounding in the summed time: 2.9999999 still counts as frame 3
  // instead of falling back to 2.
  auto index = static_cast<long long>(std::floor(time_ * clip_->fps + 1e-6));
  if (index < 0) return 0;
  // A finished clip rests at its full length, one past the last index: 24 frames at 12 fps end at
  // 2.0 s, index 24, held at 23. A looping clip wraps to 0.
  return static_cast<int>(isLooping ? index % n : std::min(index, n - 1));
}

const std::string& VideoPlayer::CurrentFrameName() const {
  static const std::string none;
  if (!clip_ || clip_->frames.empty()) return none;
  return clip_->frames[static_cast<std::size_t>(Frame())];
}

void VideoPlayer::Advance(float deltaTime) {
  if (!playing_ || !clip_) return;
  // A NaN or infinity added once would stay in time_, so such a step is left out.
  if (std::isfinite(deltaTime) && deltaTime > 0.0f && std::isfinite(playbackSpeed)) {
    time_ += static_cast<double>(deltaTime) * playbackSpeed;
  }
  double len = clip_->Length();
  // The length is 0 without frames or a positive rate, and fmod by 0 would make time_ NaN.
  if (len > 0.0) {
    if (isLooping) {
      // The overshoot carries into the next round: in a 2 s clip, 2.05 becomes 0.05.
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
    // The flag belongs to the clip, so players sharing it look the sprites up once and a missing
    // one is logged once. A sprite list set in code with one entry per frame is kept.
    c.spritesResolved = true;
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
  // An unknown sprite leaves the previous frame's picture standing.
  if (!sprite) return;
  if (auto* renderer = GetComponent<SpriteRenderer>()) renderer->sprite = sprite;
}

void VideoPlayer::OnCreated() {
  // Checking the clip here avoids Play's log line when none is set.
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
