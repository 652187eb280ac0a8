// Sprites as assets: a picture drawn from an SVG file in assets/sprites, with its size in world
// units and its pivot. Loading reads only the picture's size; the GL backend rasterises the SVG
// at the size it is drawn, so a sprite stays sharp at any window size.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Types.h"

namespace platform {

class ResourceStore;

struct Sprite {
  std::string name;
  std::filesystem::path file;  // the SVG on disk; empty when `source` holds the text
  std::string source;          // SVG text for sprites made in code (tests, generated art)
  Vec2 pixelSize{};            // the SVG's viewBox size
  float pixelsPerUnit = 100.0f;
  Vec2 pivot{0.5f, 0.5f};  // normalised, from the bottom left
  // 9-slice border in SVG pixels (left, bottom, right, top), for UI images that stretch.
  float border[4] = {0, 0, 0, 0};
  // Distinguishes sprites in the backend's texture caches, where an address could be reused.
  std::uint64_t id = NextId();

  // Size in world units.
  Vec2 Size() const { return {pixelSize.x / pixelsPerUnit, pixelSize.y / pixelsPerUnit}; }

  static std::uint64_t NextId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
  }
};

// What the root <svg> element says about the sprite: its viewBox (or width/height) and our own
// optional attributes data-pixels-per-unit="200", data-pivot="0.5 0" and
// data-border="l b r t". Fails with a reason when there is no usable size.
struct SvgHeader {
  Vec2 size{};
  std::optional<float> pixelsPerUnit;
  std::optional<Vec2> pivot;
  std::optional<Rect> border;  // x=left y=bottom width=right height=top
};
std::optional<SvgHeader> ParseSvgHeader(std::string_view svgText, std::string& error);

// A sprite from SVG text; null with a reason when the text has no usable size.
std::shared_ptr<Sprite> MakeSprite(const std::string& name, std::string svgText, std::string& error);
// Reads the SVG file's header (not the whole picture's meaning) into a sprite.
std::shared_ptr<Sprite> LoadSpriteFile(const std::filesystem::path& file, std::string& error);

// Registers the loaders of every render asset (sprites, animator controllers, video clips) with a
// resource store.
void RegisterRenderLoaders(ResourceStore& store);

}  // namespace platform
