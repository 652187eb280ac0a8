// The frame-time overlay: hidden it draws nothing; shown it draws the last period's figures, a bar
// whose parts follow the phases against the budget and stop at its end, and forgets old figures
// when shown again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/FrameTimeOverlay.h"

namespace {

using platform::FrameProfile;
using platform::FrameTimeOverlay;
using platform::ProfilePhase;

// Keeps what was drawn: the images (solid rectangles) and the texts.
class RecordingPainter : public platform::UIPainter {
 public:
  std::vector<platform::UIImageDraw> images;
  std::vector<std::string> texts;
  void DrawUIImage(const platform::UIImageDraw& image) override { images.push_back(image); }
  void DrawUIText(const platform::UITextDraw& text) override { texts.emplace_back(text.text); }
  platform::Vec2 MeasureText(std::string_view, float px, bool) override { return {px, px}; }
  bool Drew(const std::string& text) const {
    for (const auto& t : texts) {
      if (t == text) return true;
    }
    return false;
  }
  // The bar's coloured parts: the rectangles of one phase colour at the bar's height.
  float WidthOf(platform::Color colour) const {
    float w = 0;
    for (const auto& i : images) {
      if (i.color == colour && i.rect.width > i.rect.height) w += i.rect.width;
    }
    return w;
  }
};

FrameProfile Frame(double scriptsMs, double postMs, double totalMs) {
  FrameProfile f;
  f.frameScripts = scriptsMs * 1e-3;
  f.post = postMs * 1e-3;
  f.total = totalMs * 1e-3;
  return f;
}

// A quarter second of 120 frames a second.
void Play(FrameTimeOverlay& o, const FrameProfile& f) {
  for (int i = 0; i < 31; ++i) o.Add(f, 1.0 / 120);
}

constexpr platform::Color kScripts{0.98f, 0.80f, 0.20f, 1};
constexpr platform::Color kPost{0.85f, 0.45f, 0.95f, 1};

TEST(FrameTimeOverlayTest, HiddenItDrawsNothing) {
  FrameTimeOverlay o;
  Play(o, Frame(1, 1, 3));
  RecordingPainter p;
  o.DrawOverlay(p);
  EXPECT_TRUE(p.images.empty());
  EXPECT_TRUE(p.texts.empty());
}

TEST(FrameTimeOverlayTest, ShownItDrawsThePeriodsFiguresAndABarAgainstTheBudget) {
  FrameTimeOverlay o;
  o.SetVisible(true);
  Play(o, Frame(1.0, 2.0, 4.0));
  RecordingPainter p;
  o.DrawOverlay(p);
  EXPECT_TRUE(p.Drew("frame 4.00 ms / 8.33")) << o.Header();
  EXPECT_TRUE(p.Drew("120 fps")) << o.Rate();
  for (const char* label : {"scripts", "physics", "render submit", "post", "swap", "other", "longest frame"})
    EXPECT_TRUE(p.Drew(label)) << label;
  EXPECT_STREQ(o.Figure(ProfilePhase::Scripts), "1.00 ms");
  EXPECT_STREQ(o.Figure(ProfilePhase::Post), "2.00 ms");
  EXPECT_STREQ(o.Figure(ProfilePhase::Other), "1.00 ms");
  EXPECT_STREQ(o.Longest(), "4.00 ms");
  // Post took twice the scripts' time: its part of the bar is twice as long.
  const float scripts = p.WidthOf(kScripts), post = p.WidthOf(kPost);
  ASSERT_GT(scripts, 0.0f);
  EXPECT_NEAR(post / scripts, 2.0f, 0.01f);
}

TEST(FrameTimeOverlayTest, AFrameFarOverTheBudgetFillsTheBarAndNoMore) {
  FrameTimeOverlay o;
  o.SetVisible(true);
  Play(o, Frame(10.0, 30.0, 40.0));  // 40 ms: past the bar's scale of twice the budget
  RecordingPainter p;
  o.DrawOverlay(p);
  // The track is the widest bar-shaped rectangle after the panel; the parts fill it exactly.
  const platform::UIImageDraw& panel = p.images[0];
  const platform::UIImageDraw& track = p.images[1];
  const float filled = p.WidthOf(kScripts) + p.WidthOf(kPost);
  EXPECT_NEAR(filled, track.rect.width, 0.01f);
  EXPECT_LE(track.rect.x + track.rect.width, panel.rect.x + panel.rect.width);
}

TEST(FrameTimeOverlayTest, ShownAgainItForgetsTheFiguresOfLastTime) {
  FrameTimeOverlay o;
  o.SetVisible(true);
  Play(o, Frame(5.0, 0.0, 6.0));
  o.SetVisible(false);
  o.SetVisible(true);
  EXPECT_STREQ(o.Header(), "frame -- ms / 8.33");
  EXPECT_STREQ(o.Figure(ProfilePhase::Scripts), "");
  RecordingPainter p;
  o.DrawOverlay(p);
  EXPECT_EQ(p.WidthOf(kScripts), 0.0f);
}

TEST(FrameTimeOverlayTest, ItScalesWithTheGameAndStaysInItsTopLeftCorner) {
  for (float height : {480.0f, 960.0f, 1920.0f}) {
    SCOPED_TRACE(height);
    FrameTimeOverlay o;
    o.SetArea({height * 9 / 16, height});
    o.SetVisible(true);
    RecordingPainter p;
    o.DrawOverlay(p);
    const platform::Rect panel = p.images[0].rect;
    EXPECT_NEAR(panel.height / height, 0.1625f, 0.001f) << "a sixth of the height, whatever the size";
    EXPECT_LT(panel.x + panel.width, height * 9 / 16 / 2) << "the right half, the FPS display's, stays free";
    EXPECT_LE(panel.y + panel.height, height);
    EXPECT_GT(panel.y, height / 2);
  }
}

}  // namespace
