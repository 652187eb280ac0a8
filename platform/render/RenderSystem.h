// The render system: each frame it gathers the world (camera, masks, sprite renderers in
// sorting order, the post-processing volume, the render scale) into a RenderFrame, hands it to
// the backend, lets the overlays (the UI) draw on top, and ends the frame.
//
// Install() makes one for an engine with a backend, registers it as a service and a system,
// along with the RenderSettings service and the render asset loaders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderSettings.h"

namespace platform {

class Camera;
class PostProcessVolume;

class RenderSystem : public EngineSystem {
 public:
  RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  static std::shared_ptr<RenderSystem> Install(Engine& engine, std::unique_ptr<RenderBackend> backend);

  void OnRender() override;

  // While off, frames are neither gathered nor drawn (a headless run with nobody watching);
  // the render state itself is kept as usual, so tests and the driver can still read it.
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  bool Drawing() const { return drawing_; }

  void AddOverlay(RenderOverlay* overlay) { overlays_.push_back(overlay); }
  void RemoveOverlay(RenderOverlay* overlay);

  // While on, a frame whose picture would be the one drawn last (the same world, the same
  // interface, the same viewport) is not drawn: a still menu costs the drawing nothing. Off by
  // default; the desktop shell turns it on. LastFrameDrawn() tells whether the last OnRender
  // drew anything (the shell shows a picture only then); RedrawNextFrame() draws the next frame
  // whatever it holds (a window uncovered, a picture to read back).
  // LastWorldChanged() tells whether the world of the last frame differed from the one before
  // (with skipping on; else true): false while a menu or a panel stands over a still world.
  void SetSkipUnchanged(bool on) { skipUnchanged_ = on; }
  bool LastFrameDrawn() const { return lastDrawn_; }
  bool LastWorldChanged() const { return worldChanged_; }
  void RedrawNextFrame() { redraw_ = true; }

  // The world as it would be drawn now, without drawing it.
  void BuildFrame(RenderFrame& frame);
  // The volume drawn: the active global one of highest priority, first in scene order on ties.
  PostProcessVolume* ActiveVolume() const;

  RenderBackend& Backend() { return *backend_; }
  RenderSettings& Settings() { return *settings_; }

 private:
  Engine& engine_;
  std::unique_ptr<RenderBackend> backend_;
  std::shared_ptr<RenderSettings> settings_;
  std::vector<RenderOverlay*> overlays_;
  // What decides the picture of a frame, hashed: the world and the viewport (`worldOnly`), and
  // with them every interface draw (the result), which the overlays make into uiDraws_.
  std::uint64_t Signature(const RenderFrame& world, std::uint64_t& worldOnly);

  // The interface's draws of a frame, kept while skipping is on: hashed for the signature and
  // then drawn, so the overlays build them once. A text's bytes are kept in uiTexts_.
  struct UiDraw {
    bool isText;
    UIImageDraw image;
    UITextDraw text;  // its view is set when drawn, from `textAt` in uiTexts_
    std::size_t textAt;
  };
  class UiRecorder;
  std::vector<UiDraw> uiDraws_;
  std::string uiTexts_;

  RenderFrame frame_;
  bool drawing_ = true;
  bool skipUnchanged_ = false;
  bool lastDrawn_ = false;
  bool redraw_ = true;
  bool worldChanged_ = true;
  std::uint64_t lastSignature_ = 0, lastWorldSignature_ = 0;
};

}  // namespace platform
