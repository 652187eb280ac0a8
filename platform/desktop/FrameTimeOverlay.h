// The frame-time overlay (F3 in the window): where a frame goes, over the game in the top-left
// corner (the top right is the FPS display's). A bar of the last quarter second's mean frame,
// split by phase against the 8.33 ms budget, and one line per phase in milliseconds, refreshed four
// times a second. Its texts live in fixed buffers, so a shown overlay allocates nothing per frame.
#pragma once

#include <array>

#include "platform/core/Profile.h"
#include "platform/render/RenderBackend.h"

namespace platform {

class FrameTimeOverlay : public RenderOverlay {
 public:
  FrameTimeOverlay() = default;

  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  // A finished frame's profile, and the real time since the frame before.
  void Add(const FrameProfile& frame, double realSeconds);
  void DrawOverlay(UIPainter& painter) override;
  // The area drawn in, in pixels (the game's viewport); the overlay scales with its height.
  void SetArea(Vec2 size) { area_ = size; }

  // The texts as shown: the header "frame 3.21 ms / 8.33", the rate "118 fps", the longest frame
  // "5.10 ms" and each phase's figure "0.52 ms".
  const char* Header() const { return header_.data(); }
  const char* Rate() const { return rate_.data(); }
  const char* Longest() const { return longest_.data(); }
  const char* Figure(ProfilePhase phase) const { return figures_[static_cast<int>(phase)].data(); }

 private:
  void Format();

  bool visible_ = false;
  Vec2 area_{540.0f, 960.0f};
  ProfileWindow window_;
  std::array<char, 48> header_{};
  std::array<char, 16> rate_{};
  std::array<char, 24> longest_{};
  std::array<std::array<char, 24>, kProfilePhaseCount> figures_{};
};

}  // namespace platform
