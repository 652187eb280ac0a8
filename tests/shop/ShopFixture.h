// The whole game wired on a headless engine with an in-memory store, and a scene of one canvas
// holding the shop page with the shipped catalogues. Helpers press the page's buttons as the
// player would, read captions and the store, and count the sounds the headless device was asked
// to play.
//
// Shipped skins in menu order: 0 idle (owned from the start), 1 robot 150, 2 ninja 300,
// 3 astronaut 500, 4 trol, 5 crown, 6 evilrobot, 7 tiredrobot (the last four earned).
// Backgrounds: 0 bg (owned from the start), 1 lab 200, 2 sunset 350, 3 neon 450.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/CosmeticsUI.h"
#include "keys/Keys.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/HeadlessAudioDevice.h"
#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "scenes/Game.h"
#include "scenes/kit/UiBuild.h"
#include "scenes/mainmenu/ShopPage.h"
#include "tests/common/GameFixture.h"

namespace sparkbot::test {

inline constexpr const char* kPage = "Canvas/CustomizationScreen";
inline constexpr const char* kSkins = "Canvas/CustomizationScreen/Content/Skins";
inline constexpr const char* kBackgrounds = "Canvas/CustomizationScreen/Content/Backgrounds";
inline constexpr const char* kDialog = "Canvas/CustomizationScreen/ConfirmDialog";

class ShopFixture : public GameFixture {
 public:
  explicit ShopFixture(std::shared_ptr<platform::MemoryPreferenceStore> store = nullptr)
      : GameFixture({.store = std::move(store)}) {
    device = dynamic_cast<platform::HeadlessAudioDevice*>(&engine.Service<platform::AudioSystem>()->Device());
    // What every launch writes: the starting skin and background are owned.
    prefs->WriteInt("Skinidle", 1);
    prefs->WriteInt("Backgroundbg", 1);
  }

  // Builds the scene and runs its first frame, in which the catalogues load.
  void Build() {
    canvas = ui::AddCanvas(engine);
    page = BuildShopPage(engine, canvas).page;
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(page->ActiveSelf());
    Frame();
  }
  void Open() {
    page->SetActive(true);
    Frame();
  }
  void BuildAndOpen() {
    Build();
    Open();
  }

  platform::Button* ButtonAt(const std::string& path) const {
    platform::GameObject* o = At(path);
    return o != nullptr ? o->GetComponent<platform::Button>() : nullptr;
  }
  // A press as the player makes it; false when the button does not take input.
  bool Press(const std::string& path) {
    platform::Button* b = ButtonAt(path);
    EXPECT_NE(b, nullptr) << path;
    const bool took = b != nullptr && b->Click();
    Frame();
    return took;
  }
  std::string Caption(const std::string& section) const { return TextAt(section + "/Equip/Text"); }
  std::string ItemName(const std::string& section) const { return TextAt(section + "/Name"); }

  CosmeticsUI* Browser(const std::string& type) const {
    platform::GameObject* o = At("Canvas/" + type + "Shop");
    return o != nullptr ? o->GetComponent<CosmeticsUI>() : nullptr;
  }
  CosmeticManager* Catalogue(const std::string& tag) const {
    platform::GameObject* o = engine.FindWithTag(tag);
    return o != nullptr ? o->GetComponent<CosmeticManager>() : nullptr;
  }

  // One-shots of a clip the device was asked to play since the last ClearSounds.
  int OneShots(const std::string& clip) const {
    int n = 0;
    for (const auto& c : device->Commands()) {
      if (c.kind == platform::AudioCommand::Kind::OneShot && c.clip == clip) ++n;
    }
    return n;
  }
  void ClearSounds() { device->Clear(); }

  int Int(const std::string& key, int fallback = -999) const { return prefs->ReadInt(key, fallback); }

  platform::HeadlessAudioDevice* device = nullptr;
  platform::GameObject* canvas = nullptr;
  platform::GameObject* page = nullptr;
};

// Another world of its own, for the rows of a table that each need a fresh launch.
struct Shop : ShopFixture {
  void TestBody() override {}
};

}  // namespace sparkbot::test
