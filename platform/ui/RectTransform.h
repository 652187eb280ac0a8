// The layout rectangle of a UI object: normalised anchors in the parent's rectangle, a pivot,
// and offsets, in canvas units. The object's transform scale scales it (and its children)
// about its pivot, so a button group at scale 0.5 shrinks in place. Positions and rotation of
// the plain transform are not used by UI objects.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Types.h"

namespace platform {

class Canvas;

// Maps an object's local layout units to screen pixels: pixel = local * scale + offset.
struct UiSpace {
  Vec2 scale{1.0f, 1.0f};
  Vec2 offset{};

  Vec2 ToPixels(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  Rect ToPixels(const Rect& r) const;
  // False when the space is collapsed (a zero scale) and has no inverse.
  bool FromPixels(Vec2 pixel, Vec2& local) const;
};

// Where one UI object sits: its rectangle in its parent's layout units and the space that
// maps those units to pixels (its own scale included). Children lay out inside `rect`.
struct UiNode {
  Rect rect;
  UiSpace space;
  Canvas* canvas = nullptr;  // null: the object is not under a canvas
  Rect PixelRect() const { return space.ToPixels(rect); }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};         // pivot relative to the anchors' reference point
  Vec2 sizeDelta{100.0f, 100.0f};  // size beyond the distance between the anchors

  // Lower-left and upper-right corners relative to their anchors. Setting one moves that
  // edge only.
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  void SetOffsetMin(Vec2 offset);
  void SetOffsetMax(Vec2 offset);
  // Anchors and offsets that make the rectangle fill its parent exactly.
  void Stretch();

  // This rectangle inside a parent rectangle, both in the same units.
  Rect ComputeRect(const Rect& parentRect) const;
  // The rectangle in canvas units and in screen pixels, through every parent and scale.
  Rect CanvasRect() const;
  Rect PixelRect() const;
  // A screen point in pixels as a point in this rectangle's own units, relative to its
  // pivot. False when the object is not under a canvas or is scaled to nothing.
  bool ScreenPointToLocal(Vec2 screen, Vec2& local) const;
  // The pivot's screen position in pixels; setting it moves the rectangle there.
  Vec2 Position() const;
  void SetPosition(Vec2 screen);

  const char* TypeName() const override { return "RectTransform"; }
  void Describe(nlohmann::json& out) const override;
};

// Resolves an object's place by walking up to its root canvas. Objects without a
// RectTransform under a canvas fill their parent.
UiNode ResolveUiNode(const GameObject* object);
// The node of a child, given its parent's node; the top-down walks use this.
UiNode ChildUiNode(const UiNode& parent, const GameObject* child);
// The node of a root canvas object.
UiNode CanvasUiNode(Canvas* canvas);

}  // namespace platform
