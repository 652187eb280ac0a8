// The main menu's loading overlay: it covers the menu until a catalogue has been announced,
// then stops listening; with no catalogue to announce it still goes, with a log line.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cosmetics/CosmeticManager.h"
#include "saved/LoadingScreenShitInTheStartYouKnow.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

constexpr const char* kOverlay = "Canvas/LoadingScreen";
constexpr const char* kNoCatalogue = "no cosmetic catalogue was announced";

TEST_F(MenuFixture, OverlayHidesOnceTheCataloguesAreLoaded) {
  std::vector<bool> coveredAtAnnouncement;
  // Subscribed before the overlay, so heard just before its handler.
  auto id = CosmeticManager::OnLoadedCosmetics.Subscribe(
      [&](const std::string&) { coveredAtAnnouncement.push_back(Shown(kOverlay)); });
  ASSERT_TRUE(engine.LoadSceneNow("MainMenuScreen"));
  EXPECT_FALSE(Shown(kOverlay)) << "not shown before the first frame";
  Frame();
  CosmeticManager::OnLoadedCosmetics.Unsubscribe(id);
  EXPECT_EQ(coveredAtAnnouncement, (std::vector<bool>{true, false}))
      << "covered until the first of both catalogues";
  EXPECT_FALSE(Shown(kOverlay));
  EXPECT_EQ(LogCount(kNoCatalogue), 0);
}

// A small scene: the overlay and one catalogue.
class OverlayListens : public MenuFixture {
 protected:
  void SetUp() override {
    engine.RegisterScene("Overlay", [](platform::Engine& e) {
      platform::GameObject* overlay = e.CreateObject("Overlay");
      e.CreateObject("Script")->AddComponent<LoadingScreenShitInTheStartYouKnow>()->loadingScreen = overlay;
      platform::GameObject* skins = e.CreateObject("SkinManager");
      skins->AddComponent<CosmeticManager>()->typeOfCosmetic = "Skin";
    });
    ASSERT_TRUE(engine.LoadSceneNow("Overlay"));
    Frames(3);
  }
};

TEST_F(OverlayListens, ForOneAnnouncementOnly) {
  EXPECT_FALSE(Shown("Overlay"));
  EXPECT_EQ(LogCount(kNoCatalogue), 0);

  At("Overlay")->SetActive(true);
  CosmeticManager::OnLoadedCosmetics.Raise("Background");
  EXPECT_TRUE(Shown("Overlay")) << "it listened for one announcement only";
}

// Empty asset folders give catalogues that announce nothing; the menu must not stay covered.
TEST_F(MenuFixture, OverlayHidesWhenNoCatalogueHasItems) {
  const auto empty =
      std::filesystem::temp_directory_path() / ("sparkbot-menu-empty-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty / "Skin");
  engine.resources.SetRoot(empty);
  LoadMenu();
  Frame();
  EXPECT_FALSE(Shown(kOverlay));
  EXPECT_EQ(LogCount(kNoCatalogue), 1);
  std::filesystem::remove_all(empty);
}

}  // namespace
}  // namespace sparkbot::test
