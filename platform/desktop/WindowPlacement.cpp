/*
 * Loading takes a default computed for the display at the origin, replaces it field by field with
 * what the saved file holds, then shrinks and shifts the window onto the display it overlaps most.
 * Saving writes the same keys back through a temporary file. SDL_WINDOWPOS_CENTERED in either
 * coordinate means there is no fixed corner, and the fitting and settling steps leave such a
 * window alone. Corner settling works apart from the file: after Start, each observed corner
 * passed to Next yields a corrected request until the two agree or the tries run out.
 */
#include "platform/desktop/WindowPlacement.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/shell/View.h"

namespace platform {

namespace {

std::filesystem::path PlacementFile(const std::filesystem::path& stateDir) {
  return stateDir / "window.json";
}

// The file's text parsed (a discarded value when it does not parse), or nothing without a file.
std::optional<nlohmann::json> ReadFile(const std::filesystem::path& stateDir) {
  std::ifstream in(PlacementFile(stateDir));
  if (!in) return std::nullopt;
  return nlohmann::json::parse(in, nullptr, false);
}

// A missing key, a string or a fraction such as 12.5 gives the fallback. The contains test must
// come first, because indexing a const object by an absent key is undefined.
int IntAt(const nlohmann::json& j, const char* key, int fallback) {
  return j.contains(key) && j[key].is_number_integer() ? j[key].get<int>() : fallback;
}

}  // namespace

Placement DefaultPlacement(const SDL_Rect& usable) {
  Placement p;
  if (usable.h > 0) {
    // A usable height of 1000 gives 900, while 1200 would give 1080 and is capped at 960.
    int h = std::min(kDefaultWindowHeight, static_cast<int>(std::floor(usable.h * 0.9)));
    int w = static_cast<int>(std::lround(h * kArenaAspect));
    if (w > usable.w) {
      w = static_cast<int>(std::floor(usable.w * 0.9));
      h = static_cast<int>(std::lround(w / kArenaAspect));
    }
    p.w = std::max(w, 180);
    p.h = std::max(h, 320);
  }
  return p;
}

Placement BringOnto(Placement p, const SDL_Rect& usable) {
  // The centred marker is a huge number, which the clamps below would turn into a corner at the
  // far edge.
  if (p.x == SDL_WINDOWPOS_CENTERED || p.y == SDL_WINDOWPOS_CENTERED) return p;
  if (usable.w <= 0 || usable.h <= 0) return p;
  if (p.w > usable.w || p.h > usable.h) {
    // The smaller ratio fits both sides: 1000 x 2000 on a usable 1920 x 1000 gives 1.92 and 0.5,
    // so the window becomes 500 x 1000.
    double k = std::min(static_cast<double>(usable.w) / p.w, static_cast<double>(usable.h) / p.h);
    p.w = std::max(180, static_cast<int>(std::floor(p.w * k)));
    p.h = std::max(320, static_cast<int>(std::floor(p.h * k)));
  }
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
  // forbids, when the minimum size is wider than the display.
  p.x = std::clamp(p.x, usable.x, std::max(usable.x, usable.x + usable.w - p.w));
  p.y = std::clamp(p.y, usable.y, std::max(usable.y, usable.y + usable.h - p.h));
  return p;
}

SDL_Rect UsableBoundsFor(const SDL_Rect& r) {
  SDL_Rect best{0, 0, 0, 0};
  // Starting at -1 lets the first display that answers win even with no overlap; later ones must
  // show strictly more.
  int bestArea = -1;
  for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(d, &bounds) != 0 && SDL_GetDisplayBounds(d, &bounds) != 0) continue;
    SDL_Rect overlap;
    int area = SDL_IntersectRect(&r, &bounds, &overlap) ? overlap.w * overlap.h : 0;
    if (area > bestArea) {
      bestArea = area;
      best = bounds;
    }
  }
  return best;
}

Placement LoadPlacement(const std::filesystem::path& stateDir, Log& log) {
  Placement p = DefaultPlacement(UsableBoundsFor(SDL_Rect{0, 0, 1, 1}));
  const std::optional<nlohmann::json> file = ReadFile(stateDir);
  if (!file) return p;
  const nlohmann::json& j = *file;
  // A discarded parse result is not an object either, so broken JSON and a bare array both end
  // here.
  if (!j.is_object()) {
    log.Write("the saved window placement is unreadable; using the default");
    return p;
  }
  Placement saved{IntAt(j, "x", p.x), IntAt(j, "y", p.y), IntAt(j, "w", p.w), IntAt(j, "h", p.h),
                  j.contains("fullscreen") && j["fullscreen"].is_boolean() && j["fullscreen"].get<bool>()};
  if (saved.w < 200 || saved.h < 200 || saved.w > 16384 || saved.h > 16384) return p;
  if (saved.x == SDL_WINDOWPOS_CENTERED || saved.y == SDL_WINDOWPOS_CENTERED) return saved;
  return BringOnto(saved, UsableBoundsFor(SDL_Rect{saved.x, saved.y, saved.w, saved.h}));
}

void SavePlacement(const std::filesystem::path& stateDir, const Placement& now) {
  Placement p = now;
  const Placement none;
  const bool noPlaceOfItsOwn = now.x == none.x && now.y == none.y && now.w == none.w && now.h == none.h;
  if (now.fullscreen && noPlaceOfItsOwn) {
    // Keep the windowed place from before full screen.
    p = Placement{};
    p.fullscreen = true;
    if (const std::optional<nlohmann::json> j = ReadFile(stateDir); j && j->is_object()) {
      p.x = IntAt(*j, "x", p.x);
      p.y = IntAt(*j, "y", p.y);
      p.w = IntAt(*j, "w", p.w);
      p.h = IntAt(*j, "h", p.h);
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(stateDir, ec);
  auto tmp = PlacementFile(stateDir).string() + ".tmp";
  {
    // The enclosing block destroys the stream, so the text is flushed and the file closed before
    // the rename.
    std::ofstream out(tmp);
    out << nlohmann::json{{"x", p.x}, {"y", p.y}, {"w", p.w}, {"h", p.h}, {"fullscreen", p.fullscreen}}
               .dump();
  }
  std::filesystem::rename(tmp, PlacementFile(stateDir), ec);
}

void CornerSettler::Start(SDL_Point want, SDL_Point asked, int tries) {
  want_ = want;
  asked_ = asked;
  triesLeft_ = tries;
  active_ = want.x != SDL_WINDOWPOS_CENTERED && want.y != SDL_WINDOWPOS_CENTERED && tries > 0;
}

std::optional<SDL_Point> CornerSettler::Next(SDL_Point now) {
  if (!active_) return std::nullopt;
  if ((now.x == want_.x && now.y == want_.y) || triesLeft_ <= 0) {
    active_ = false;
    return std::nullopt;
  }
  --triesLeft_;
  // The error is added to the last request, not to the target. Wanted and asked at (100, 100) but
  // seen at (104, 130), the next request is (96, 70).
  asked_ = SDL_Point{asked_.x + want_.x - now.x, asked_.y + want_.y - now.y};
  return asked_;
}

}  // namespace platform
