// The customisation page in a real window: the page on a skin for sale, the purchase
// confirmation over it, and an unlock notice, each saved as a PNG and checked on its pixels.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "keys/Keys.h"
#include "platform/core/PreferenceStore.h"
#include "platform/ui/Selectable.h"
#include "scenes/Game.h"
#include "scenes/kit/UiBuild.h"
#include "scenes/mainmenu/ShopPage.h"
#include "tests/common/WindowShot.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

struct Brightness {
  double mean = -1.0;
  double spread = 0.0;  // the range of the pixels' brightness
};

// Brightness of a vertical strip along the left edge, where no dialog reaches, or over the whole
// width; the middle third of the height either way.
Brightness Measure(const fs::path& png, bool edgeOnly) {
  Brightness out;
  const Picture p = ReadPicture(png);
  double sum = 0, lo = 255, hi = 0;
  int n = 0;
  const int x1 = edgeOnly ? p.w / 20 : p.w;
  for (int y = p.h / 3; y < 2 * p.h / 3; ++y) {
    for (int x = 0; x < x1; ++x) {
      const double b = p.Grey(x, y);
      sum += b;
      lo = std::min(lo, b);
      hi = std::max(hi, b);
      ++n;
    }
  }
  if (n > 0) out = {sum / n, hi - lo};
  return out;
}

class ShopWindowTest : public WindowShotTest {
 protected:
  ShopWindowTest() : WindowShotTest(SHOP_SHOT_DIR) {}

  // A scene of the menu's backdrop and the open shop page, run for `frames` frames with `act`
  // called before each; the last frame is saved.
  fs::path ShootShop(const std::string& name, int frames, float highScore,
                     std::function<void(platform::Engine&, int)> act) {
    return Shoot({.name = name,
                  .frames = frames,
                  .scene = "Shop",
                  .prepare =
                      [highScore](platform::PreferenceStore& p) {
                        p.WriteInt(saved::kMoney, 420);
                        p.WriteInt("Skinidle", 1);
                        p.WriteInt("Backgroundbg", 1);
                        p.WriteFloat(saved::kHighScore, highScore);
                      },
                  .install =
                      [](platform::Engine& e) {
                        e.RegisterScene("Shop", [](platform::Engine& s) {
                          platform::GameObject* canvas = ui::AddCanvas(s);
                          ui::AddImage(s, canvas, "Backdrop", "bg_backdrop", ui::Stretch());
                          BuildShopPage(s, canvas).page->SetActive(true);
                        });
                      },
                  .act = std::move(act)});
  }
};

TEST_F(ShopWindowTest, PageConfirmationAndNotice) {
  const char* next = "Canvas/CustomizationScreen/Content/Skins/Next";
  const char* equip = "Canvas/CustomizationScreen/Content/Skins/Equip";
  const fs::path page = ShootShop("shop", 60, 0.0f, [&](platform::Engine& e, int f) {
    if (f == 20) Click(e, next);
  });
  const fs::path confirm = ShootShop("confirm", 60, 0.0f, [&](platform::Engine& e, int f) {
    if (f == 20) Click(e, next);
    if (f == 30) Click(e, equip);
  });
  const fs::path notice = ShootShop("notice", 60, 250.0f, [](platform::Engine&, int) {});

  const Brightness open = Measure(page, false);
  ASSERT_GE(open.mean, 0.0) << "no picture of the page";
  EXPECT_GT(open.spread, 60.0) << "the page is flat";
  const double pageEdge = Measure(page, true).mean;
  const double dialogEdge = Measure(confirm, true).mean;
  ASSERT_GE(dialogEdge, 0.0);
  EXPECT_LT(dialogEdge, pageEdge) << "the dialog's shade does not cover the page";
  EXPECT_GE(Measure(notice, false).mean, 0.0);
}

}  // namespace
}  // namespace sparkbot::test
