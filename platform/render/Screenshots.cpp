// Screenshot names and the note that follows a screenshot.
#include "platform/render/Screenshots.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "platform/core/Engine.h"

namespace platform {

// Names screenshot files and draws the short note about them. NextScreenshotPath builds a
// local-time stamp and tries up to a hundred candidate names in the folder. Show stores the texts
// and an end time on the engine's unscaled clock, and DrawOverlay checks Showing before it draws,
// so the note expires by itself without an update call.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& dir,
                                         std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(time_point_cast<system_clock::duration>(when));
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&seconds, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  char millis[8];
  // The remainder is negative for times before 1970, so -250 is turned into 750 to keep three
  // digits without a sign.
  std::snprintf(millis, sizeof millis, "-%03d", static_cast<int>(ms < 0 ? ms + 1000 : ms));
  const std::string base = std::string("sparkbot-") + stamp + millis;
  std::error_code ec;
  for (int n = 1; n <= 100; ++n) {
    std::filesystem::path p = dir / (n == 1 ? base + ".png" : base + "-" + std::to_string(n) + ".png");
    // A name whose existence cannot be determined is passed over like a taken one, so an existing
    // file is not offered as free.
    if (!std::filesystem::exists(p, ec) && !ec) return p;
  }
  return {};
}

void ScreenshotNote::Show(bool saved, const std::filesystem::path& file) {
  title_ = saved ? "Screenshot saved" : "Screenshot not saved";
  fileName_ = file.filename().string();
  // Unscaled time keeps the note's length the same whatever the game's time scale is.
  until_ = engine_.time.unscaledTime + kSeconds;
}

bool ScreenshotNote::Showing() const {
  return !hidden_ && !title_.empty() && engine_.time.unscaledTime < until_;
}

void ScreenshotNote::DrawOverlay(UIPainter& painter) {
  if (!Showing()) return;
  // Full strength until 0.4 seconds remain, then linear: with 0.1 seconds left alpha is 0.25.
  const float alpha =
      static_cast<float>(std::clamp((until_ - engine_.time.unscaledTime) / kFadeSeconds, 0.0, 1.0));
  const float w = static_cast<float>(engine_.screen().Width());
  const float h = static_cast<float>(engine_.screen().Height());
  if (!(w > 0.0f) || !(h > 0.0f)) return;
  // Sized from the screen's height like the rest of the interface, and smaller when the file's
  // name would not fit across a narrow window.
  float px = std::max(12.0f, h * 0.022f);
  float pad = px * 0.8f;
  const auto widest = [&](float size) {
    return std::max(painter.MeasureText(title_, size, true).x,
                    painter.MeasureText(fileName_, size * 0.9f, false).x);
  };
  const float room = w * 0.94f - 2.0f * pad;
  if (const float need = widest(px); need > room && need > 0.0f) {
    // Shrinks in proportion to the overflow: 20 px text needing 400 where 300 is free becomes 15
    // px. Below 8 px it stops shrinking, and the box width is then held by the 94% cap.
    px = std::max(8.0f, px * room / need);
    pad = px * 0.8f;
  }
  const float line = px * 1.3f;
  const float boxW = std::min(w * 0.94f, widest(px) + 2.0f * pad);
  const float boxH = 2.0f * line + pad;
  const Rect box{(w - boxW) * 0.5f, h * 0.03f, boxW, boxH};
  painter.DrawUIImage({.rect = box, .color = {0.04f, 0.04f, 0.1f, 0.82f * alpha}});
  const float inner = box.y + pad * 0.5f;
  // y grows upward here, so the title's rect sits one line above the file name's.
  painter.DrawUIText({.text = title_,
                      .rect = {box.x, inner + line, box.width, line},
                      .pixelSize = px,
                      .color = {1, 1, 1, alpha},
                      .align = TextAlign::Center,
                      .bold = true,
                      .wrap = false});
  painter.DrawUIText({.text = fileName_,
                      .rect = {box.x, inner, box.width, line},
                      .pixelSize = px * 0.9f,
                      .color = {0.8f, 0.88f, 1.0f, alpha},
                      .align = TextAlign::Center,
                      .wrap = false});
}

}  // namespace platform
