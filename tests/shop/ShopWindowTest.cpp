// The customisation page in a real window: the page on a skin for sale, the purchase
// confirmation over it, and an unlock notice, each saved as a PNG (kept in the build folder for a
// look) and checked on its pixels. Skips when there is no display (run under xvfb-run).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/desktop/DesktopShell.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Selectable.h"
#include "saved/Keys.h"
#include "scenes/Game.h"
#include "scenes/kit/UiBuild.h"
#include "scenes/mainmenu/ShopPage.h"

namespace sparkbot::test {
namespace {

namespace fs = std::filesystem;

struct Brightness {
  double mean = -1.0;
  double spread = 0.0;  // the range of the pixels' brightness
};

// Brightness of a vertical strip along the left edge, where no dialog reaches, and over the
// whole picture.
Brightness Measure(const fs::path& png, bool edgeOnly) {
  Brightness out;
  SDL_Surface* loaded = IMG_Load(png.c_str());
  if (loaded == nullptr) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (s == nullptr) return out;
  double sum = 0, lo = 255, hi = 0;
  int n = 0;
  const int x1 = edgeOnly ? s->w / 20 : s->w;
  for (int y = s->h / 3; y < 2 * s->h / 3; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < x1; ++x) {
      const double b = (row[4 * x] + row[4 * x + 1] + row[4 * x + 2]) / 3.0;
      sum += b;
      lo = std::min(lo, b);
      hi = std::max(hi, b);
      ++n;
    }
  }
  SDL_FreeSurface(s);
  if (n > 0) out = {sum / n, hi - lo};
  return out;
}

void Click(platform::Engine& e, const std::string& path) {
  if (auto* o = e.FindByPath(path)) {
    if (auto* b = o->GetComponent<platform::Button>()) b->Click();
  }
}

class ShopWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
      GTEST_SKIP() << "no display";
    }
    dir = fs::path(SHOP_SHOT_DIR);
    fs::create_directories(dir);
  }

  // A scene of the menu's backdrop and the open shop page, run for `frames` frames with `act`
  // called before each; the last frame is saved.
  fs::path Shoot(const std::string& name, int frames, float highScore,
                 std::function<void(platform::Engine&, int)> act) {
    platform::Engine engine;
    auto prefs = std::make_shared<platform::MemoryPreferenceStore>();
    prefs->WriteInt(saved::kMoney, 420);
    prefs->WriteInt("Skinidle", 1);
    prefs->WriteInt("Backgroundbg", 1);
    prefs->WriteFloat(saved::kHighScore, highScore);
    engine.SetPreferenceStore(prefs);
    platform::DesktopOptions options;
    options.windowed = std::make_pair(360, 640);
    options.screenshot = dir / (name + ".png");
    options.frames = frames;
    options.dataDir = dir;
    int frame = 0;
    options.beforeFrame = [&] { act(engine, frame++); };
    fs::remove(*options.screenshot);
    const int rc = platform::RunDesktop(
        engine, options,
        [](platform::Engine& e) {
          InstallGame(e, GameOptions{.headless = false});
          e.RegisterScene("Shop", [](platform::Engine& s) {
            platform::GameObject* canvas = ui::AddCanvas(s);
            ui::AddImage(s, canvas, "Backdrop", "bg_backdrop", ui::Stretch());
            BuildShopPage(s, canvas).page->SetActive(true);
          });
        },
        [](platform::Engine& e) { return e.LoadSceneNow("Shop"); });
    EXPECT_EQ(rc, 0) << name;
    return *options.screenshot;
  }

  fs::path dir;
};

TEST_F(ShopWindowTest, PageConfirmationAndNotice) {
  const char* next = "Canvas/CustomizationScreen/Content/Skins/Next";
  const char* equip = "Canvas/CustomizationScreen/Content/Skins/Equip";
  const fs::path page = Shoot("shop", 60, 0.0f, [&](platform::Engine& e, int f) {
    if (f == 20) Click(e, next);
  });
  const fs::path confirm = Shoot("confirm", 60, 0.0f, [&](platform::Engine& e, int f) {
    if (f == 20) Click(e, next);
    if (f == 30) Click(e, equip);
  });
  const fs::path notice = Shoot("notice", 60, 250.0f, [](platform::Engine&, int) {});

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
