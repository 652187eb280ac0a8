// The catalogue: menu order from the files, the two announcements with their counts, the owned
// count, and items that fail to load.
#include <gtest/gtest.h>

#include "platform/render/Animator.h"
#include "tests/cosmetics/CosmeticsFixture.h"

namespace sparkbot::test {
namespace {

// Writes item files into a temporary asset folder, lets managers load them in one frame, and
// checks the resulting catalogue, the announcements and the stored owned counts. A load reads the
// files in name order, drops the broken ones, arranges the rest by menu order, and then announces
// the catalogue and its count. A recording listener has to exist before that frame, because
// announcements are not repeated. The last test does without the fixture and runs the same loaders
// over the items that ship with the game.
struct OrderCase {
  const char* label;
  std::vector<std::pair<std::string, int>> files;  // animation name (and file stem), menu order
  std::vector<std::string> expected;
};

class CatalogueOrderTest : public CosmeticsTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(CatalogueOrderTest, LoadedItemsComeOutInMenuOrder) {
  // The name serves as both file stem and animation name, so the expected lists can be compared
  // with the animation names directly.
  for (const auto& [name, order] : GetParam().files) WriteItem("Skin", name + ".json", name, order);
  CosmeticManager* m = AddManager("Skin", "SkinManager");
  Frame();
  EXPECT_EQ(Names(*m), GetParam().expected);
}

// The range depends on the number of items loaded, including those that end up left out. In
// "beyond" four items allow 0 to 3, so 7 is dropped; in "gap" two items allow 0 and 1, so 2 is
// dropped; in "negative" -1 lies below the range.
INSTANTIATE_TEST_SUITE_P(
    Orders, CatalogueOrderTest,
    ::testing::Values(OrderCase{"shuffled", {{"a", 2}, {"b", 0}, {"c", 1}}, {"b", "c", "a"}},
                      // Equal orders keep the file-name order of the load.
                      OrderCase{"ties", {{"a", 1}, {"b", 0}, {"c", 1}}, {"b", "a", "c"}},
                      // Only orders 0 .. n-1 of n items make it; 7 is never shown.
                      OrderCase{"beyond", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 7}}, {"a", "b", "c"}},
                      OrderCase{"negative", {{"a", -1}, {"b", 0}}, {"b"}},
                      // A gap leaves the order after it out too: 0 and 2 of two items.
                      OrderCase{"gap", {{"a", 0}, {"b", 2}}, {"a"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CosmeticsTest, TwoManagersAnnounceEachLoadThenItsCount) {
  WriteItem("Skin", "idle.json", "idle", 0);
  WriteItem("Skin", "robot.json", "robot", 1);
  WriteItem("Skin", "trol.json", "trol", 2);
  WriteItem("Background", "bg.json", "bg", 0);
  auto& prefs = engine.prefs();
  // An ownership key is the catalogue's name followed directly by the item's animation name, Skin
  // and idle here.
  prefs.WriteInt("Skinidle", 1);
  prefs.WriteInt("Skinrobot", 2);  // only exactly 1 counts as owned
  prefs.WriteInt("Skintrol", 1);
  prefs.WriteInt("Backgroundbg", 1);
  prefs.WriteInt("totalPurchasedSkin", 9);  // corrected by the load

  // Created before the managers, so it is already listening when the frame makes them announce.
  auto* listener = engine.CreateObject("Listener")->AddComponent<AnnouncementRecorder>();
  AddManager("Skin", "SkinManager");
  AddManager("Background", "BackgroundManager");
  Frame();

  // The first manager finishes both of its announcements before the second one starts.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"loaded Skin", "counted Skin", "loaded Background",
                                                       "counted Background"}));
  // The total is stored before it is announced, so a listener may read it straight away: idle and
  // trol make 2 skins, bg makes 1 background.
  EXPECT_EQ(listener->countAtAnnouncement, (std::vector<int>{2, 1}));
  EXPECT_EQ(prefs.ReadInt("totalPurchasedSkin", -1), 2);
  EXPECT_EQ(prefs.ReadInt("totalPurchasedBackground", -1), 1);

  // Once per manager per scene: later frames announce nothing more.
  Frame();
  EXPECT_EQ(listener->heard.size(), 4u);
}

TEST_F(CosmeticsTest, ListenerAddedAfterTheCataloguesHearsNothing) {
  WriteItem("Skin", "idle.json", "idle", 0);
  AddManager("Skin", "SkinManager");
  Frame();
  // The catalogue was announced in the frame before, and the next frame does not repeat it for a
  // newcomer.
  auto* late = engine.CreateObject("Late")->AddComponent<AnnouncementRecorder>();
  Frame();
  EXPECT_TRUE(late->heard.empty());
}

TEST_F(CosmeticsTest, EmptyOrMissingFolderAnnouncesAndWritesNothing) {
  // The Skin folder exists but is empty, while Background has no folder at all; both must behave
  // alike.
  std::filesystem::create_directories(root / "Skin");
  engine.prefs().WriteInt("totalPurchasedSkin", 4);
  auto* listener = engine.CreateObject("Listener")->AddComponent<AnnouncementRecorder>();
  CosmeticManager* skins = AddManager("Skin", "SkinManager");
  CosmeticManager* backgrounds = AddManager("Background", "BackgroundManager");
  Frame();
  EXPECT_TRUE(skins->cosmetics.empty());
  EXPECT_TRUE(backgrounds->cosmetics.empty());
  EXPECT_TRUE(listener->heard.empty());
  // The old total stays at 4. Counting an empty catalogue would have overwritten it with 0.
  EXPECT_EQ(engine.prefs().ReadInt("totalPurchasedSkin", -1), 4);
  EXPECT_FALSE(engine.prefs().HasKey("totalPurchasedBackground"));
}

TEST_F(CosmeticsTest, BrokenItemFilesAreLoggedAndSkippedWhileTheRestLoad) {
  WriteItem("Skin", "a.json", "a", 0);
  WriteText("Skin/b.json", "{ not json");
  // The extra fields replace the usual ones, so the text "first" takes the place of the order 1.
  // The next two files are spoilt the same way, by an empty frame list and by a price too large
  // for a 32-bit integer.
  WriteItem("Skin", "c.json", "c", 1, {{"menuOrder", "first"}});
  WriteItem("Skin", "d.json", "d", 1, {{"cosmetic", {{"frames", nlohmann::json::array()}}}});
  WriteItem("Skin", "e.json", "e", 1, {{"price", 5000000000LL}});
  CosmeticManager* m = AddManager("Skin", "SkinManager");
  Frame();
  // Four failed, so of the one left only order 0 fits.
  EXPECT_EQ(Names(*m), (std::vector<std::string>{"a"}));
  // Each line names the file and the field at fault.
  const std::pair<const char*, const char*> broken[] = {
      {"b.json", "not valid JSON near line 1"},
      {"c.json", "menuOrder: must be a whole number"},
      {"d.json", "cosmetic.frames: an animation clip needs at least one frame"},
      {"e.json", "price: 5000000000 is outside -2147483648 .. 2147483647"},
  };
  // The file name and the reason are looked up separately, so the test does not depend on the
  // wording between them.
  for (const auto& [file, reason] : broken) {
    EXPECT_TRUE(Logged(std::string("could not load asset ") + file)) << file;
    EXPECT_TRUE(Logged(reason)) << file;
  }
}

TEST_F(CosmeticsTest, ItemResolvesNamedAssetsAndKeepsGoingWithoutMissingOnes) {
  auto icon = RegisterSprite("lab_icon");
  auto music = RegisterClip("music_lab");
  auto video = RegisterVideo("lab_video");
  engine.resources.Register("trail", std::make_shared<platform::Template>("trail", [](platform::Engine& e) {
                              return e.CreateObject("Trail");
                            }));
  WriteItem("Background", "lab.json", "lab", 0,
            {{"Icon", "lab_icon"},
             {"audioClip", "music_lab"},
             {"audioClip2", "ambient_nowhere"},
             {"videoClip", "lab_video"},
             {"effects", "trail"},
             {"purchasable", false},
             {"unlockReason", "Score 200 points"},
             {"cosmetic", {{"frames", {"lab_0", "lab_1"}}, {"fps", 6}, {"loop", true}}}});
  CosmeticManager* m = AddManager("Background", "BackgroundManager");
  Frame();
  ASSERT_EQ(m->cosmetics.size(), 1u);
  const CosmeticItem& item = *m->cosmetics[0];
  // This name and the price of 10 are not given above; they are what WriteItem fills in by itself.
  EXPECT_EQ(item.Name(), "lab name");
  EXPECT_EQ(item.Price(), 10);
  EXPECT_EQ(item.Icon, icon);
  // Sounds are looked up when first played: a missing one is found out (and logged) then.
  EXPECT_EQ(item.audioClip2.Name(), "ambient_nowhere");
  // Has to come before the Get calls below, because asking for the missing sound is what writes
  // the log line.
  EXPECT_FALSE(Logged("ambient_nowhere"));
  EXPECT_EQ(item.audioClip.Get(), music);
  EXPECT_EQ(item.audioClip2.Get(), nullptr);
  EXPECT_TRUE(Logged("no asset \"ambient_nowhere\"; left silent"));
  EXPECT_EQ(item.videoClip, video);
  EXPECT_TRUE(static_cast<bool>(item.effects));
  EXPECT_FALSE(item.purchasable);
  EXPECT_EQ(item.unlockReason, "Score 200 points");
  ASSERT_NE(item.cosmetic, nullptr);
  // The clip takes the item's animation name, as the "cosmetic" entry carries no name of its own.
  EXPECT_EQ(item.cosmetic->name, "lab");
  EXPECT_EQ(item.cosmetic->frames, (std::vector<std::string>{"lab_0", "lab_1"}));
  EXPECT_FLOAT_EQ(item.cosmetic->fps, 6.0f);
}

TEST(ShippedCosmetics, EveryShippedItemLoadsWithItsPictures) {
  platform::Engine engine;
  auto log = std::make_shared<platform::MemoryLogSink>();
  // The sink goes in before the loaders run, so that the last check can see failures from both
  // catalogues.
  engine.log.AddSink(log);
  // Items refer to pictures and videos by name, so these loaders have to be registered before the
  // first LoadAll.
  platform::RegisterRenderLoaders(engine.resources);
  RegisterCosmeticLoaders(engine);
  auto skins = OrderCatalogue(engine.resources.LoadAll<CosmeticItem>("Skin"));
  auto backgrounds = OrderCatalogue(engine.resources.LoadAll<CosmeticItem>("Background"));
  // Besides guarding the [0] accesses below, the sizes prove the menu orders: OrderCatalogue
  // leaves out an item whose order falls outside 0 to n-1, so a gap in the shipped files would
  // make the list shorter.
  ASSERT_EQ(skins.size(), 8u);
  ASSERT_EQ(backgrounds.size(), 4u);
  EXPECT_EQ(skins[0]->AnimationName(), "idle");
  EXPECT_EQ(backgrounds[0]->AnimationName(), "bg");
  for (const auto& s : skins) {
    EXPECT_NE(s->Icon, nullptr) << s->AnimationName();
    // The one still skin takes the picture path, and the earned ones are not for sale.
    EXPECT_EQ(s->cosmetic == nullptr, s->AnimationName() == "trol") << s->AnimationName();
    bool earned = s->AnimationName() == "trol" || s->AnimationName() == "crown" ||
                  s->AnimationName() == "evilrobot" || s->AnimationName() == "tiredrobot";
    EXPECT_EQ(s->purchasable, !earned) << s->AnimationName();
  }
  for (const auto& b : backgrounds) {
    EXPECT_NE(b->extraSprite1, nullptr) << b->AnimationName();
    EXPECT_NE(b->extraSprite3, nullptr) << b->AnimationName();
    EXPECT_NE(b->videoClip, nullptr) << b->AnimationName();
  }
  // A file that failed to load would be missing from the lists and so escape the loops above; the
  // log still shows it.
  EXPECT_FALSE(log->Contains("could not load asset"));
}

}  // namespace
}  // namespace sparkbot::test
