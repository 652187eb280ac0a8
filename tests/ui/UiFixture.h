// A headless engine with a 1080 x 1920 screen (1 pixel per canvas unit), an event system, and helpers that
// build small UI trees placed in canvas units (origin bottom left), so cases read as layouts.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace platform {
// Readable failures for the value types the cases compare.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "{" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << "}";
}
inline void PrintTo(const Vec2& v, std::ostream* os) {
  *os << "{" << v.x << ", " << v.y << "}";
}
}  // namespace platform

namespace sparkbot::test {

class UiWorld {
 public:
  UiWorld()
      : screen(std::make_shared<platform::HeadlessScreen>()),
        log(std::make_shared<platform::MemoryLogSink>()) {
    engine.SetScreen(screen);
    engine.log.AddSink(log);
    events = platform::EventSystem::Install(engine);
  }

  platform::GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    platform::GameObject* o = engine.CreateObject(name);
    o->AddComponent<platform::Canvas>()->sortingOrder = sortingOrder;
    return o;
  }

  // A rectangle at (x, y) of size (w, h) in its parent's units, pinned to the parent's
  // lower-left corner, with an image so the pointer can hit it.
  platform::GameObject* MakeBox(const std::string& name, platform::GameObject* parent, platform::Rect r,
                                bool withImage = true) {
    platform::GameObject* o = engine.CreateObject(name, parent);
    auto* rt = o->AddComponent<platform::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
    rt->anchoredPosition = {r.x, r.y};
    rt->sizeDelta = {r.width, r.height};
    if (withImage) o->AddComponent<platform::Image>();
    return o;
  }

  // A tap at the centre of an object, handled in the next frame's input phase.
  void Tap(platform::GameObject* o, int pointerId = platform::kMousePointerId) {
    TapAt(CentreOf(o), pointerId);
  }
  void TapAt(platform::Vec2 c, int pointerId = platform::kMousePointerId) {
    events->PointerDown(c, pointerId);
    events->PointerUp(c, pointerId);
    Frame();
  }

  void Frame() { engine.Frame(1.0 / 120); }

  platform::Vec2 CentreOf(platform::GameObject* o) const {
    const platform::Rect r = platform::ResolveUiNode(o).PixelRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  platform::Engine engine;
  std::shared_ptr<platform::HeadlessScreen> screen;
  std::shared_ptr<platform::MemoryLogSink> log;
  platform::EventSystem* events = nullptr;
};

class UiFixture : public ::testing::Test, public UiWorld {};

}  // namespace sparkbot::test
