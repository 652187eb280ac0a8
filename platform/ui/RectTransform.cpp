// Layout of rect transforms and canvases.
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"

namespace platform {

namespace {

// Computes where UI objects sit by passing a UiNode, a rectangle plus a mapping to pixels, from
// the root canvas down to the object. ResolveUiNode climbs the parents to the root canvas and
// builds the nodes on the way back, with ComputeRect placing each rectangle inside its parent's.
// The RectTransform queries resolve afresh on each call and store nothing, so they reflect the
// current anchors, scales and parents.
nlohmann::json ToJson(Vec2 v) {
  return nlohmann::json::array({v.x, v.y});
}
nlohmann::json ToJson(const Rect& r) {
  return nlohmann::json::array({r.x, r.y, r.width, r.height});
}

}  // namespace

// --- UiSpace ---

Rect UiSpace::ToPixels(const Rect& r) const {
  Vec2 a = ToPixels(Vec2{r.x, r.y});
  Vec2 b = ToPixels(Vec2{r.x + r.width, r.y + r.height});
  // A negative scale mirrors the rectangle; keep it a proper rectangle.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool UiSpace::FromPixels(Vec2 pixel, Vec2& local) const {
  // A zero scale on either axis would divide by zero. `local` is left untouched in that case.
  if (scale.x == 0.0f || scale.y == 0.0f) return false;
  local = {(pixel.x - offset.x) / scale.x, (pixel.y - offset.y) / scale.y};
  return true;
}

// --- nodes ---

UiNode CanvasUiNode(Canvas* canvas) {
  UiNode n;
  n.canvas = canvas;
  n.rect = canvas->RootRect();
  const float s = canvas->ScaleFactor();
  // The offset stays zero, so at the root a pixel is simply a canvas unit times the scale factor.
  n.space.scale = {s, s};
  return n;
}

UiNode ChildUiNode(const UiNode& parent, const GameObject* child) {
  UiNode n;
  n.canvas = parent.canvas;
  const RectTransform* rt = child->GetComponent<RectTransform>();
  n.rect = rt != nullptr ? rt->ComputeRect(parent.rect) : parent.rect;
  const Vec2 ls = child->transform.localScale;
  const Vec2 pv = rt != nullptr ? rt->pivot : Vec2{0.5f, 0.5f};
  const Vec2 pivotPoint{n.rect.x + pv.x * n.rect.width, n.rect.y + pv.y * n.rect.height};
  // Scaling about the pivot: p -> pivot + (p - pivot) * scale, then the parent's mapping.
  n.space.scale = {parent.space.scale.x * ls.x, parent.space.scale.y * ls.y};
  // Chosen so that the pivot lands where the parent's mapping alone would put it. With parent
  // scale 2 and offset 10, pivot point 100 and local scale 0.5, the scale is 1 and the offset 2 *
  // 100 * 0.5 + 10 = 110. The pivot maps to 210, the same as 100 * 2 + 10.
  n.space.offset = {parent.space.scale.x * pivotPoint.x * (1.0f - ls.x) + parent.space.offset.x,
                    parent.space.scale.y * pivotPoint.y * (1.0f - ls.y) + parent.space.offset.y};
  return n;
}

UiNode ResolveUiNode(const GameObject* object) {
  if (object == nullptr) return {};
  Canvas* own = object->GetComponent<Canvas>();
  // Only a root canvas ends the climb; an object with a nested canvas is laid out like any other
  // child.
  if (own != nullptr && own->IsRootCanvas()) return CanvasUiNode(own);
  GameObject* parent = object->Parent();
  if (parent == nullptr) return {};
  UiNode p = ResolveUiNode(parent);
  if (p.canvas == nullptr) return {};
  return ChildUiNode(p, object);
}

// --- RectTransform ---

Vec2 RectTransform::OffsetMin() const {
  // With position 10, size 100 and pivot 0.5 on one axis, and both anchors at one point, the
  // corners are at -40 and 60.
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::OffsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x),
          anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
}

void RectTransform::SetOffsetMin(Vec2 offset) {
  const Vec2 d = offset - OffsetMin();
  // Growing the minimum shrinks the size, and the position shifts by the pivot's share to hold the
  // far edge. From corners -40 and 60 with pivot 0.5, setting -20 gives d = 20, size 80 and
  // position 20, so the maximum is still 60.
  sizeDelta -= d;
  anchoredPosition += Vec2{d.x * (1.0f - pivot.x), d.y * (1.0f - pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 offset) {
  const Vec2 d = offset - OffsetMax();
  // Mirror case: here the size grows with the offset, and moving the position by d * pivot keeps
  // the minimum corner fixed.
  sizeDelta += d;
  anchoredPosition += Vec2{d.x * pivot.x, d.y * pivot.y};
}

void RectTransform::Stretch() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  anchoredPosition = {};
  sizeDelta = {};
}

Rect RectTransform::ComputeRect(const Rect& p) const {
  const Vec2 amin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
  const Vec2 amax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
  // sizeDelta adds to the span between the anchors, so it may be negative. In a parent 200 wide,
  // anchors 0 and 1 with sizeDelta -20 give width 180, and a centred pivot puts the left edge at
  // 10.
  const Vec2 size{amax.x - amin.x + sizeDelta.x, amax.y - amin.y + sizeDelta.y};
  const Vec2 pivotPoint{amin.x + (amax.x - amin.x) * pivot.x + anchoredPosition.x,
                        amin.y + (amax.y - amin.y) * pivot.y + anchoredPosition.y};
  return {pivotPoint.x - pivot.x * size.x, pivotPoint.y - pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::CanvasRect() const {
  UiNode n = ResolveUiNode(gameObject);
  if (n.canvas == nullptr) return {};
  // Going through pixels applies the scales of the object and its parents; dividing by the canvas
  // factor then removes only the canvas's own scaling.
  const float s = n.canvas->ScaleFactor();
  Rect px = n.PixelRect();
  return {px.x / s, px.y / s, px.width / s, px.height / s};
}

Rect RectTransform::PixelRect() const {
  UiNode n = ResolveUiNode(gameObject);
  return n.canvas == nullptr ? Rect{} : n.PixelRect();
}

bool RectTransform::ScreenPointToLocal(Vec2 screen, Vec2& local) const {
  UiNode n = ResolveUiNode(gameObject);
  if (n.canvas == nullptr) return false;
  Vec2 p;
  if (!n.space.FromPixels(screen, p)) return false;
  // The mapping was undone with the object's own scale included, so the result is in unscaled
  // layout units, with (0, 0) at the pivot.
  local = {p.x - (n.rect.x + pivot.x * n.rect.width), p.y - (n.rect.y + pivot.y * n.rect.height)};
  return true;
}

Vec2 RectTransform::Position() const {
  UiNode n = ResolveUiNode(gameObject);
  if (n.canvas == nullptr) return {};
  return n.space.ToPixels(Vec2{n.rect.x + pivot.x * n.rect.width, n.rect.y + pivot.y * n.rect.height});
}

void RectTransform::SetPosition(Vec2 screen) {
  GameObject* parent = gameObject->Parent();
  UiNode p = ResolveUiNode(parent);
  if (p.canvas == nullptr) return;
  // The pivot is the fixed point of the object's own scale, so only the parent's mapping counts.
  Vec2 target;
  if (!p.space.FromPixels(screen, target)) return;
  const Rect r = ComputeRect(p.rect);
  const Vec2 current{r.x + pivot.x * r.width, r.y + pivot.y * r.height};
  // ComputeRect adds anchoredPosition to the pivot point unscaled, so adding the difference, in
  // the parent's layout units, lands exactly on the target. Anchors and size stay as they are.
  anchoredPosition += target - current;
}

void RectTransform::Describe(nlohmann::json& out) const {
  out["anchorMin"] = ToJson(anchorMin);
  out["anchorMax"] = ToJson(anchorMax);
  // An object outside any canvas reports a rectangle of zeros here.
  out["rect"] = ToJson(CanvasRect());
}

}  // namespace platform
