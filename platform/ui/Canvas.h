// The root of a UI tree: maps the layout's canvas units to screen pixels, scaled from a
// reference resolution so a layout made for 1080 x 1920 keeps its shape on other screens.
// CanvasGroup fades and locks a whole subtree at once (a page that is fading in, a dialog).
#pragma once

#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Types.h"

namespace platform {

class Engine;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Component {
 public:
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080.0f, 1920.0f};
  // 0 follows the screen's width, 1 its height; between them a blend in log space, so a
  // screen twice as wide and half as tall keeps scale 1 at 0.5.
  float matchWidthOrHeight = 0.5f;
  float constantScaleFactor = 1.0f;  // ConstantPixelSize only
  // Higher orders draw later (on top) and take the pointer first.
  int sortingOrder = 0;

  // Pixels per canvas unit for the current screen.
  float ScaleFactor() const;
  // The whole screen in canvas units, origin bottom left.
  Rect RootRect() const;
  // A canvas inside another canvas lays out as a child of it; only roots sort and scale.
  bool IsRootCanvas() const;

  const char* TypeName() const override { return "Canvas"; }
  void Describe(nlohmann::json& out) const override;
};

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;          // multiplies every graphic below
  bool interactable = true;    // false locks every selectable below
  bool blocksRaycasts = true;  // false lets the pointer pass through the subtree

  const char* TypeName() const override { return "CanvasGroup"; }
  void Describe(nlohmann::json& out) const override;
};

// What the enabled groups on an object and its ancestors allow.
bool GroupsAllowInteraction(const GameObject* object);
bool GroupsBlockRaycasts(const GameObject* object);

// The active root canvases, lowest sorting order first (creation order among equals): the
// order they are drawn in, and the reverse of the order the pointer tries them in.
void CollectRootCanvases(const Engine& engine, std::vector<Canvas*>& out);

// The root canvas an object lays out under, or null when it is not part of a UI tree.
Canvas* RootCanvasOf(const GameObject* object);

}  // namespace platform
