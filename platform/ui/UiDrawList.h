// The UI as a flat list of draw commands in pixel space, in drawing order (back to front):
// every active canvas by sorting order, then the selection focus, then an open drop-down list
// over everything. The renderer turns it into quads and glyphs; tests read it directly.
// Building reuses the list's storage and copies no strings (views into the components, valid
// until the end of the frame), so a steady frame allocates nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Types.h"
#include "platform/ui/Graphic.h"

namespace platform {

class Canvas;

enum class UiDrawKind { Image, Text, Highlight };

struct UiDrawCommand {
  UiDrawKind kind = UiDrawKind::Image;
  Rect rect;                          // pixels, origin bottom left
  Color color;                        // final: tint, canvas-group alpha and state applied
  int sortingOrder = 0;               // of the canvas it belongs to
  const Component* source = nullptr;  // the image or text, for caches keyed by component

  // Image: an empty sprite is a plain rectangle of `color`.
  std::string_view sprite;
  ImageType imageType = ImageType::Simple;
  SliceBorder border;  // pixels
  float scale = 1.0f;  // pixels per canvas unit, for a sliced sprite's own border
  float fillAmount = 1.0f;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Text
  std::string_view text;
  float fontSize = 0.0f;  // pixels
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool bold = false;
};

struct UiDrawList {
  std::vector<UiDrawCommand> commands;

  // Rebuilds the list for the engine's current UI state.
  void Build(Engine& engine);

 private:
  std::vector<Canvas*> canvases_;
  std::string caretShown_;  // the typed text with its caret, which one command views
};

}  // namespace platform
