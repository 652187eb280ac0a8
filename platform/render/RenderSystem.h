// The render system: each frame it gathers the world (camera, masks, sprite renderers in
// sorting order, the post-processing volume, the render scale) into a RenderFrame, hands it to
// the backend, lets the overlays (the UI) draw on top, and ends the frame.
//
// Install() makes one for an engine with a backend, registers it as a service and a system,
// along with the RenderSettings service and the render asset loaders.
#pragma once

#include <memory>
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
  RenderFrame frame_;
  bool drawing_ = true;
};

}  // namespace platform
