// The in-house advert the local ad service plays: full screen over whatever is shown, in the
// game's own look. It showcases an item of the shop the player does not own yet (its picture,
// name and price), counts the real seconds left, and its button offers the skip after 2 seconds
// and the close once the advert has been watched. While it plays, the scene's own controls take
// no input; Back (or Escape) closes it like the button.
//
//   Advert                 a canvas over every other
//     Shade                takes the clicks meant for what is under it
//     Badge                "Advert", or "Test advert" in test mode
//     Countdown            "Reward in 5" .. "Reward in 1", then "Reward earned"
//     Card                 the showcase; a click on it is the advert's click
//       Heading, Picture, Name, Price (Icon, Amount), Pitch
//     Skip                 "Skip in 2" (no input yet), "Skip", then "Close"
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/LocalAdService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace sparkbot {

// What the advert shows: an item of the shop, or, when every item is owned, the game itself.
struct AdvertShowcase {
  std::string picture;  // sprite name
  std::string name;
  int price = -1;  // negative: no price line
  std::string pitch;
};

class AdvertScreen : public platform::AdScreen {
 public:
  explicit AdvertScreen(platform::Engine& engine) : engine_(engine) {}

  bool Open(platform::LocalAdService& service, const platform::AdShowing& showing) override;
  void Update(const platform::AdShowing& showing) override;
  void Close() override;
  bool IsOpen() const override { return root_.Get() != nullptr; }

  // The skins and backgrounds on sale that the player does not own yet, in shop order, skins
  // first, taking turns from one showing to the next.
  AdvertShowcase NextShowcase();

  // The canvas sits over every other one.
  static constexpr int kSortingOrder = 1000;

 private:
  void LockTheScene();
  void UnlockTheScene();

  platform::Engine& engine_;
  platform::Ref<platform::GameObject> root_;
  platform::Ref<platform::Text> countdown_;
  platform::Ref<platform::Button> skip_;
  platform::Ref<platform::Text> skipLabel_;
  platform::Ref<platform::Selectable> selectedBefore_;
  // The groups that lock the scene's canvases while the advert plays, with what they allowed.
  struct Lock {
    platform::Ref<platform::CanvasGroup> group;
    bool interactable;
  };
  std::vector<Lock> locks_;
  int showings_ = 0;
  int shownAs_ = -2;  // the countdown state the captions show
};

// Gives the engine's local ad service this screen to play its adverts on.
void InstallAdvertScreen(platform::Engine& engine);

}  // namespace sparkbot
