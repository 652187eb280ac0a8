// The appliers: the skin on the player, the scenery pictures, the background's sound and video.
#include <gtest/gtest.h>

#include "cosmetics/CosmeticSwitcher.h"
#include "cosmetics/PlayBGMusic.h"
#include "cosmetics/PlayBRoll.h"
#include "cosmetics/PlayEnvironmentEffect.h"
#include "cosmetics/SwitchToExtraSprite.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animator.h"
#include "platform/render/SpriteRenderer.h"
#include "tests/cosmetics/CosmeticsFixture.h"

namespace sparkbot::test {
namespace {

using Assets::Scripts::Cosmetics::SwitchToExtraSprite1;
using Assets::Scripts::Cosmetics::SwitchToExtraSprite2;
using Assets::Scripts::Cosmetics::SwitchToExtraSprite3;

// Writes small skin and background catalogues to disk, puts the components that apply them on
// objects, and checks what is shown or played after one frame. The equipped position comes from
// the stored preferences; a manager loads its catalogue and announces it, and the appliers then
// take the item from the catalogue they were given. All managers announce through one shared
// event, so several tests vary which catalogue comes first. Files, preferences and components have
// to be in place before the frame that loads and applies them.
const nlohmann::json kBobbing = {{"frames", {"bob_0", "bob_1"}}, {"fps", 8}, {"loop", true}};

class AppliersTest : public CosmeticsTest {
 protected:
  AppliersTest() {
    // The names registered here are the ones the item files below refer to.
    stillIcon = RegisterSprite("still_icon");
    animatedIcon = RegisterSprite("animated_icon");
    authored = RegisterSprite("authored");
    RegisterSprite("bob_0");
    RegisterSprite("bob_1");
    engine.resources.Register("glow", std::make_shared<platform::Template>("glow", [](platform::Engine& e) {
                                auto* o = e.CreateObject("Glow");
                                // An offset other than zero lets a test see that the effect keeps
                                // its place relative to the player.
                                o->transform.localPosition = {0.0f, 0.5f};
                                return o;
                              }));
    // Skins: 0 animated, 1 still with an effect.
    WriteItem("Skin", "a.json", "animated", 0, {{"Icon", "animated_icon"}, {"cosmetic", kBobbing}});
    // Has no "cosmetic" entry and therefore no clip, which makes it the still skin: its icon is
    // shown instead of an animation.
    WriteItem("Skin", "b.json", "still", 1,
              {{"Icon", "still_icon"}, {"effects", "glow"}, {"flippable", false}});
  }

  // The player as the switcher expects it: a renderer showing the authored picture and an
  // animator with a state per animated skin.
  CosmeticSwitcher* AddPlayer(const std::string& name, CosmeticManager* skins, bool effects) {
    platform::GameObject* o = engine.CreateObject(name);
    // A picture no skin uses, so a renderer that was never touched can be told from one that was.
    o->AddComponent<platform::SpriteRenderer>()->sprite = authored;
    auto* animator = o->AddComponent<platform::Animator>();
    // Loads the items directly instead of going through the manager, whose catalogue is still
    // empty before the first frame.
    animator->controller = BuildSkinController(engine.resources.LoadAll<CosmeticItem>("Skin"));
    auto* s = o->AddComponent<CosmeticSwitcher>();
    s->cosmeticManager = skins;
    s->effects = effects;
    return s;
  }

  // Registers the assets and writes the files for two backgrounds, "bg" at position 0 and "lab" at
  // 1. Asset names are built from the background's name, as in lab_s1, music_lab and lab_video, so
  // a checked name tells both which background was applied and which field was read. Call it
  // before the frame that loads the catalogue.
  void WriteBackgrounds() {
    for (const char* bg : {"bg", "lab"}) {
      std::string n = bg;
      RegisterSprite(n + "_s1");
      RegisterSprite(n + "_s2");
      RegisterSprite(n + "_s3");
      RegisterClip("music_" + n);
      RegisterClip("ambient_" + n);
      RegisterVideo(n + "_video");
    }
    for (auto [file, name, order] : {std::tuple{"bg.json", "bg", 0}, std::tuple{"lab.json", "lab", 1}}) {
      std::string n = name;
      WriteItem("Background", file, n, order,
                {{"extraSprite1", n + "_s1"},
                 {"extraSprite2", n + "_s2"},
                 {"extraSprite3", n + "_s3"},
                 {"audioClip", "music_" + n},
                 {"audioClip2", "ambient_" + n},
                 {"videoClip", n + "_video"}});
    }
  }

  platform::GameObject* AddRenderer(const std::string& name) {
    platform::GameObject* o = engine.CreateObject(name);
    o->AddComponent<platform::SpriteRenderer>()->sprite = authored;
    return o;
  }
  // Needs an object with a renderer and a picture set. The reference points into the sprite, so it
  // is good only while that sprite lives.
  static const std::string& SpriteName(platform::GameObject* o) {
    return o->GetComponent<platform::SpriteRenderer>()->sprite->name;
  }

  std::shared_ptr<platform::Sprite> stillIcon, animatedIcon, authored;
};

// Links an equipped position to what the player should look like after one frame.
struct SkinCase {
  int equipped;
  bool animatorOn;
  std::string state;   // empty: not animated
  std::string sprite;  // what the renderer shows right after applying
};

class SkinApplyTest : public AppliersTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinApplyTest, AnimatedSkinPlaysItsStateAndStillSkinShowsItsIcon) {
  engine.prefs().WriteInt("equippedSkin", GetParam().equipped);
  CosmeticSwitcher* s = AddPlayer("Player", AddManager("Skin", "SkinManager"), false);
  Frame();
  auto* animator = s->GetComponent<platform::Animator>();
  // Stops here if nothing was applied, since the checks below would then describe the untouched
  // player.
  ASSERT_NE(s->cosmeticItem, nullptr);
  EXPECT_EQ(animator->Enabled(), GetParam().animatorOn);
  EXPECT_EQ(animator->CurrentStateName(), GetParam().state);
  EXPECT_EQ(SpriteName(s->gameObject), GetParam().sprite);
}

// Position 0 shows bob_0, the first frame of its clip, and not its icon animated_icon. Position 1
// has no clip, so the animator is off and no state is current.
INSTANTIATE_TEST_SUITE_P(Skins, SkinApplyTest,
                         ::testing::Values(SkinCase{0, true, "animated", "bob_0"},
                                           SkinCase{1, false, "", "still_icon"}));

TEST_F(AppliersTest, SkinEffectGoesOnlyToSwitchersThatTakeEffects) {
  engine.prefs().WriteInt("equippedSkin", 1);
  CosmeticManager* skins = AddManager("Skin", "SkinManager");
  CosmeticSwitcher* with = AddPlayer("With", skins, true);
  // Same catalogue and same skin as the other player; the effects flag is the one setting that
  // differs.
  CosmeticSwitcher* without = AddPlayer("Without", skins, false);
  Frame();
  ASSERT_EQ(with->gameObject->Children().size(), 1u);
  // The template's own offset is kept as the position relative to the player.
  EXPECT_EQ(with->gameObject->Children()[0]->transform.localPosition, (platform::Vec2{0.0f, 0.5f}));
  EXPECT_TRUE(without->gameObject->Children().empty());
  // Applied once per scene: nothing doubles up later.
  Frame();
  EXPECT_EQ(with->gameObject->Children().size(), 1u);
}

TEST_F(AppliersTest, BackgroundAnnouncementFirstLeavesTheSkinForItsOwn) {
  WriteBackgrounds();
  engine.prefs().WriteInt("equippedSkin", 1);
  // The background catalogue loads first, so its announcement reaches the switcher first.
  AddManager("Background", "BackgroundManager");
  CosmeticManager* skins = AddManager("Skin", "SkinManager");
  CosmeticSwitcher* s = AddPlayer("Player", skins, false);
  Frame();
  ASSERT_NE(s->cosmeticItem, nullptr);
  EXPECT_EQ(s->cosmeticItem->AnimationName(), "still");
  // The switcher has to pass over the background's announcement and stop listening once its own
  // has come. The event is static, so a listener left behind would outlast this scene.
  EXPECT_EQ(CosmeticManager::OnLoadedCosmetics.Count(), 0u);
}

TEST_F(AppliersTest, EquippedPositionOutsideTheCatalogueAppliesNothing) {
  // The catalogue holds two skins, so 0 and 1 are the valid positions.
  engine.prefs().WriteInt("equippedSkin", 5);
  CosmeticSwitcher* s = AddPlayer("Player", AddManager("Skin", "SkinManager"), true);
  Frame();
  EXPECT_EQ(s->cosmeticItem, nullptr);
  // The player stays as the scene made it: its own animator running, no effect added.
  EXPECT_TRUE(s->GetComponent<platform::Animator>()->Enabled());
  EXPECT_TRUE(s->gameObject->Children().empty());
  EXPECT_TRUE(Logged("stored \"equippedSkin\" 5 is outside the Skin catalogue"));
}

TEST_F(AppliersTest, SceneryPicturesOfTheEquippedBackground) {
  WriteBackgrounds();
  // Position 1 is chosen because an applier that ignored the preference would show position 0, the
  // bg pictures.
  engine.prefs().WriteInt("equippedBackground", 1);
  auto* s1 = AddRenderer("Scenery1");
  auto* s2 = AddRenderer("Scenery2");
  auto* s3 = AddRenderer("Scenery3");
  CosmeticManager* backgrounds = AddManager("Background", "BackgroundManager");
  // The three components differ in the picture field they read, so each renderer must end up with
  // a different number.
  s1->AddComponent<SwitchToExtraSprite1>()->SetCatalogue(backgrounds, "Background");
  s2->AddComponent<SwitchToExtraSprite2>()->SetCatalogue(backgrounds, "Background");
  s3->AddComponent<SwitchToExtraSprite3>()->SetCatalogue(backgrounds, "Background");
  Frame();
  EXPECT_EQ(SpriteName(s1), "lab_s1");
  EXPECT_EQ(SpriteName(s2), "lab_s2");
  EXPECT_EQ(SpriteName(s3), "lab_s3");
}

TEST_F(AppliersTest, FirstScenerySpriteWaitsForItsOwnCatalogue) {
  WriteBackgrounds();
  auto* scenery = AddRenderer("Scenery1");
  // The skin catalogue announces first, while the background one is still empty.
  AddManager("Skin", "SkinManager");
  CosmeticManager* backgrounds = AddManager("Background", "BackgroundManager");
  scenery->AddComponent<SwitchToExtraSprite1>()->SetCatalogue(backgrounds, "Background");
  Frame();
  // No position is stored, so the first background counts as equipped. An applier that gave up at
  // the skin announcement would still show the authored picture.
  EXPECT_EQ(SpriteName(scenery), "bg_s1");
}

TEST_F(AppliersTest, MusicAndAmbientOfTheEquippedBackgroundPlay) {
  WriteBackgrounds();
  engine.prefs().WriteInt("equippedBackground", 1);
  CosmeticManager* backgrounds = AddManager("Background", "BackgroundManager");
  platform::GameObject* music = engine.CreateObject("Music");
  // With playOnAwake off, the source does not start on its own, so a playing clip is the work of
  // the component under test.
  music->AddComponent<platform::AudioSource>()->playOnAwake = false;
  auto* bgm = music->AddComponent<PlayBGMusic>();
  bgm->SetCatalogue(backgrounds);
  platform::GameObject* ambient = engine.CreateObject("Ambient");
  ambient->AddComponent<platform::AudioSource>()->playOnAwake = false;
  ambient->AddComponent<PlayEnvironmentEffect>()->SetCatalogue(backgrounds);
  Frame();
  auto* theme = music->GetComponent<platform::AudioSource>();
  ASSERT_NE(theme->Clip(), nullptr);
  EXPECT_EQ(theme->Clip()->name, "music_lab");
  EXPECT_TRUE(theme->IsPlaying());
  EXPECT_EQ(ambient->GetComponent<platform::AudioSource>()->Clip()->name, "ambient_lab");
  // Pausing has to hold the clip rather than stop it, so that UnPause finds something to continue.
  bgm->Pause();
  EXPECT_TRUE(theme->IsPaused());
  bgm->UnPause();
  EXPECT_TRUE(theme->IsPlaying());
}

// Pairs an order of announcements with the clip that should be playing after it.
struct VideoCase {
  const char* label;
  bool skinFirst;
  std::string clip;  // the clip playing after the first frame
};

class VideoRuleTest : public AppliersTest, public ::testing::WithParamInterface<VideoCase> {};

// The first announcement always starts the video; only the background one sets its clip.
TEST_P(VideoRuleTest, FirstAnnouncementStartsTheVideo) {
  WriteBackgrounds();
  engine.prefs().WriteInt("equippedBackground", 1);
  auto sceneClip = RegisterVideo("scene_clip");
  platform::GameObject* video = engine.CreateObject("Video");
  auto* player = video->AddComponent<platform::VideoPlayer>();
  // Gives the player something to start with when the skin announcement comes first and brings no
  // clip.
  player->SetClip(sceneClip);
  auto* roll = video->AddComponent<PlayBRoll>();
  CosmeticManager* backgrounds = nullptr;
  // The manager added first also announces first, so the order of these calls is what the test
  // varies.
  if (GetParam().skinFirst) {
    AddManager("Skin", "SkinManager");
    backgrounds = AddManager("Background", "BackgroundManager");
  } else {
    backgrounds = AddManager("Background", "BackgroundManager");
    AddManager("Skin", "SkinManager");
  }
  roll->SetCatalogue(backgrounds);
  Frame();
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_NE(player->Clip(), nullptr);
  // With the skin first, scene_clip stays even though the background announces later in the same
  // frame: the first announcement has already settled the matter. With the background first, its
  // own lab_video is set before the start.
  EXPECT_EQ(player->Clip()->name, GetParam().clip);
}

INSTANTIATE_TEST_SUITE_P(Video, VideoRuleTest,
                         ::testing::Values(VideoCase{"skinFirst", true, "scene_clip"},
                                           VideoCase{"backgroundFirst", false, "lab_video"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(AppliersTest, ShopPreviewAndReturnToTheEquippedVideo) {
  WriteBackgrounds();
  CosmeticManager* backgrounds = AddManager("Background", "BackgroundManager");
  platform::GameObject* video = engine.CreateObject("Video");
  auto* player = video->AddComponent<platform::VideoPlayer>();
  auto* roll = video->AddComponent<PlayBRoll>();
  roll->SetCatalogue(backgrounds);
  Frame();
  // Moves the shop cursor only. The equipped position is kept apart from it, so a preview does not
  // equip anything.
  backgrounds->Index = 1;
  roll->PreviewBGs();
  EXPECT_EQ(player->Clip()->name, "lab_video");
  // Nothing is stored as equipped, so going back means position 0, which is bg, although the
  // cursor still stands at 1.
  roll->GoBackFromCosmetics();
  EXPECT_EQ(player->Clip()->name, "bg_video");
  // A shop cursor past the end leaves the video alone instead of reading past the catalogue.
  backgrounds->Index = 9;
  roll->PreviewBGs();
  EXPECT_EQ(player->Clip()->name, "bg_video");
  // The refused preview must not stop the video that was already running.
  EXPECT_TRUE(player->IsPlaying());
}

}  // namespace
}  // namespace sparkbot::test
