// The notice that progress cannot be saved.
#include "saved/SaveProblemNotice.h"

#include <memory>

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace saved {

// Safe to call again: a second call returns the first notice and adds no second system. The
// engine's service entry takes over the shared pointer, so `raw` is taken before the move empties
// `notice`.
SaveProblemNotice* SaveProblemNotice::Install(platform::Engine& engine) {
  if (auto* existing = engine.Service<SaveProblemNotice>()) return existing;
  auto notice = std::make_shared<SaveProblemNotice>(engine);
  SaveProblemNotice* raw = notice.get();
  engine.SetService<SaveProblemNotice>(std::move(notice));
  engine.AddSystem(raw);
  return raw;
}

// Returns the existing tree when there is one. The root is kept across scene loads, so it is
// normally built once.
platform::GameObject* SaveProblemNotice::Build() {
  if (platform::GameObject* o = engine_.FindByPath(kRoot)) return o;
  platform::GameObject* root = engine_.CreateObject(kRoot);
  // Above every scene's canvases, and it takes no clicks: the game under it plays on.
  root->AddComponent<platform::Canvas>()->sortingOrder = 1000;
  root->AddComponent<platform::RectTransform>();
  engine_.KeepAcrossLoads(root);

  platform::GameObject* panel = engine_.CreateObject("Panel", root);
  auto* rect = panel->AddComponent<platform::RectTransform>();
  // Stretched along the top edge: 80 narrower than the parent, 220 high, its top 40 below the
  // edge.
  rect->anchorMin = {0.0f, 1.0f};
  rect->anchorMax = {1.0f, 1.0f};
  rect->pivot = {0.5f, 1.0f};
  rect->anchoredPosition = {0.0f, -40.0f};
  rect->sizeDelta = {-80.0f, 220.0f};
  auto* back = panel->AddComponent<platform::Image>();
  back->color = platform::Color{0.35f, 0.05f, 0.08f, 0.92f};
  back->raycastTarget = false;

  platform::GameObject* label = engine_.CreateObject("Text", panel);
  auto* labelRect = label->AddComponent<platform::RectTransform>();
  labelRect->anchorMin = {0.0f, 0.0f};
  labelRect->anchorMax = {1.0f, 1.0f};
  labelRect->sizeDelta = {-60.0f, -30.0f};
  auto* text = label->AddComponent<platform::Text>();
  text->fontSize = 40.0f;
  text->color = platform::Color{1.0f, 1.0f, 1.0f, 1.0f};
  text->alignment = platform::TextAlignment::MiddleCenter;
  text->raycastTarget = false;
  return root;
}

// A new message replaces the old text and restarts the display time.
void SaveProblemNotice::Tell(const std::string& message) {
  platform::GameObject* root = Build();
  platform::GameObject* label = engine_.FindByPath(std::string(kRoot) + "/Panel/Text");
  if (label != nullptr) {
    if (auto* text = label->GetComponent<platform::Text>()) text->text = message;
  }
  root->SetActive(true);
  // Unscaled time, so slow motion or a time scale of 0 does not keep the notice up longer.
  hideAt_ = engine_.time.unscaledTime + kShownSeconds;
}

// `told_` limits the notice to one per spell of trouble: a problem that lasts 100 frames is told
// once, and only after the problem text has been empty can the next one be told.
void SaveProblemNotice::OnEndOfFrame() {
  const std::string& problem = engine_.prefs().WriteProblem();
  if (problem.empty()) {
    told_ = false;
  } else if (!told_) {
    told_ = true;
    Tell("Progress cannot be saved: " + problem);
  }
  // A negative `hideAt_` means no hiding is pending.
  if (hideAt_ >= 0.0 && engine_.time.unscaledTime >= hideAt_) {
    hideAt_ = -1.0;
    if (platform::GameObject* root = engine_.FindByPath(kRoot)) root->SetActive(false);
  }
}

}  // namespace saved
