// The frame-time overlay's figures and drawing.
#include "platform/desktop/FrameTimeOverlay.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

namespace platform {

namespace {

// The phases in the bar and the rows, each with its colour; the total is the header's.
struct Shown {
  ProfilePhase phase;
  const char* label;
  Color color;
};
constexpr Shown kShown[] = {
    {ProfilePhase::Scripts, "scripts", {0.98f, 0.80f, 0.20f, 1}},
    {ProfilePhase::Physics, "physics", {0.40f, 0.85f, 0.40f, 1}},
    {ProfilePhase::RenderSubmit, "render submit", {0.35f, 0.60f, 1.00f, 1}},
    {ProfilePhase::Post, "post", {0.85f, 0.45f, 0.95f, 1}},
    {ProfilePhase::Swap, "swap", {1.00f, 0.55f, 0.25f, 1}},
    {ProfilePhase::Other, "other", {0.65f, 0.65f, 0.65f, 1}},
};
constexpr Color kPanel{0, 0, 0, 0.72f};
constexpr Color kTrack{1, 1, 1, 0.15f};

constexpr double kBarSpan = 2.0 * kFrameBudgetSeconds;  // the bar's full width: twice the budget

UITextDraw Label(std::string_view text, Rect rect, float px, TextAlign align) {
  return {
      .text = text, .rect = rect, .pixelSize = px, .color = Color::White(), .align = align, .wrap = false};
}

}  // namespace

void FrameTimeOverlay::SetVisible(bool on) {
  if (on && !visible_) {
    // Figures from the last time it was shown would be stale.
    window_ = ProfileWindow();
    std::snprintf(header_.data(), header_.size(), "frame -- ms / %.2f", kFrameBudgetSeconds * 1e3);
    rate_[0] = longest_[0] = '\0';
    for (auto& figure : figures_) figure[0] = '\0';
  }
  visible_ = on;
}

void FrameTimeOverlay::Add(const FrameProfile& frame, double realSeconds) {
  if (window_.Add(frame, realSeconds)) Format();
}

void FrameTimeOverlay::Format() {
  std::snprintf(header_.data(), header_.size(), "frame %.2f ms / %.2f",
                window_.Mean(ProfilePhase::Total) * 1e3, kFrameBudgetSeconds * 1e3);
  std::snprintf(rate_.data(), rate_.size(), "%.0f fps", window_.FramesPerSecond());
  std::snprintf(longest_.data(), longest_.size(), "%.2f ms", window_.LongestTotal() * 1e3);
  for (const Shown& s : kShown) {
    std::snprintf(figures_[static_cast<int>(s.phase)].data(), figures_[0].size(), "%.2f ms",
                  window_.Mean(s.phase) * 1e3);
  }
}

void FrameTimeOverlay::DrawOverlay(UIPainter& painter) {
  if (!visible_) return;
  const float k = std::max(0.5f, area_.y / 960.0f);  // the layout is made for a 960 px tall game
  const float px = 13.0f * k, line = 16.0f * k, pad = 6.0f * k;
  const float width = 220.0f * k;
  const auto rows = static_cast<float>(std::size(kShown) + 1);  // the phases and the longest frame
  const float height = pad * 2 + line * (2 + rows);
  // Pixels run from the bottom left; the panel hangs from the top-left corner.
  const float left = 6.0f * k, top = area_.y - 6.0f * k;
  painter.DrawUIImage({.sprite = nullptr, .rect = {left, top - height, width, height}, .color = kPanel});

  const float x0 = left + pad, inner = width - 2 * pad;
  float y = top - pad - line;
  painter.DrawUIText(Label(header_.data(), {x0, y, inner, line}, px, TextAlign::Left));
  painter.DrawUIText(Label(rate_.data(), {x0, y, inner, line}, px, TextAlign::Right));

  // The bar: each phase's share of the mean frame on a scale of twice the budget, with a mark at
  // the budget itself; what goes past the scale is cut at its end.
  y -= line;
  const float barHeight = line * 0.55f, barY = y + (line - barHeight) * 0.5f;
  painter.DrawUIImage({.sprite = nullptr, .rect = {x0, barY, inner, barHeight}, .color = kTrack});
  float x = x0;
  for (const Shown& s : kShown) {
    const float w = std::min(static_cast<float>(window_.Mean(s.phase) / kBarSpan) * inner, x0 + inner - x);
    if (w <= 0) continue;
    painter.DrawUIImage({.sprite = nullptr, .rect = {x, barY, w, barHeight}, .color = s.color});
    x += w;
  }
  const float budgetX = x0 + static_cast<float>(kFrameBudgetSeconds / kBarSpan) * inner;
  painter.DrawUIImage({.sprite = nullptr,
                       .rect = {budgetX - k, barY - 2 * k, 2 * k, barHeight + 4 * k},
                       .color = Color::White()});

  const float swatch = line * 0.5f, labelX = x0 + swatch * 1.8f;
  for (const Shown& s : kShown) {
    y -= line;
    painter.DrawUIImage(
        {.sprite = nullptr, .rect = {x0, y + (line - swatch) * 0.5f, swatch, swatch}, .color = s.color});
    painter.DrawUIText(Label(s.label, {labelX, y, x0 + inner - labelX, line}, px, TextAlign::Left));
    painter.DrawUIText(Label(figures_[static_cast<int>(s.phase)].data(),
                             {labelX, y, x0 + inner - labelX, line}, px, TextAlign::Right));
  }
  y -= line;
  painter.DrawUIText(Label("longest frame", {labelX, y, x0 + inner - labelX, line}, px, TextAlign::Left));
  painter.DrawUIText(Label(longest_.data(), {labelX, y, x0 + inner - labelX, line}, px, TextAlign::Right));
}

}  // namespace platform
