// The stored settings reaching the mix and the renderer at a scene's start and as the sliders
// move, the sliders showing the stored values, and the button clicks.
#include <cmath>
#include <limits>

#include "platform/render/RenderSettings.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "saved/ApplySettings.h"
#include "saved/ClickedButtonSound.h"
#include "saved/MusicSlider.h"
#include "saved/PostProcessingSlider.h"
#include "saved/SFXSlider.h"
#include "saved/SliderRememberer.h"
#include "saved/SoundManager.h"
#include "tests/fx/FxFixture.h"

namespace sparkbot::test {
namespace {

// Cases that depend on saved values write them to prefs before LoadEndless() or before a page is
// activated, because that is when the values are read. Two parameterized suites run tables of
// stored numbers through the scene's start and compare the mixer parameters, the post-processing
// volume and the drawn settings. The plain tests drive the SoundManager, the scene's own sliders
// and the buttons directly. SliderFillTest builds pages of its own instead of loading that scene
// and reads its sliders after activation. Checks on the audio device's record need a Frame()
// first, since sounds and parameters reach it during a frame.
constexpr float kAbsent = std::numeric_limits<float>::quiet_NaN();

class SettingsTest : public FxFixture {
 protected:
  // Leaves the key unwritten for kAbsent, so the code under test falls back to its own default.
  // The check has to be isnan, because NaN compares unequal even to itself. A test that wants a
  // NaN really stored must call WriteFloat directly.
  void Store(const char* key, float value) {
    if (!std::isnan(value)) prefs->WriteFloat(key, value);
  }
  // Returns null when either the object or its Slider is missing, so callers assert on the result
  // before using it.
  platform::Slider* SettingsSlider(const std::string& name) const {
    platform::GameObject* o = engine.FindByPath("Canvas/Settings/" + name);
    return o != nullptr ? o->GetComponent<platform::Slider>() : nullptr;
  }
};

struct VolumeCase {
  float storedMusic, storedSfx;
  float music, sfx;  // the mix at the start
};

class StoredVolumesTest : public SettingsTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(StoredVolumesTest, ReachTheMixAtTheStart) {
  const VolumeCase c = GetParam();
  Store(saved::kMusicVolume, c.storedMusic);
  Store(saved::kSFXVolume, c.storedSfx);
  LoadEndless();
  EXPECT_FLOAT_EQ(Mix("musicvolume"), c.music);
  EXPECT_FLOAT_EQ(Mix("sfxvolume"), c.sfx);
  // Reverb and pitch are the same for every row: the stored volumes must not disturb them.
  EXPECT_FLOAT_EQ(Mix("reverb"), -1050.0f);
  EXPECT_FLOAT_EQ(Mix("pitch"), 1.0f);
  Frame();  // the mix reaches the device in the render phase
  EXPECT_TRUE(Device().Contains("param musicvolume"));
}

// The last two rows fix the shape of the mapping: -40 turns into -80, while -39.9 and -39 pass
// through unchanged. It is a step at the lowest position and not a rescaling of the whole range.
INSTANTIATE_TEST_SUITE_P(
    Levels, StoredVolumesTest,
    ::testing::Values(VolumeCase{kAbsent, kAbsent, 0.6f, 1.0f},  // a fresh store starts loud
                      VolumeCase{-15.0f, -3.0f, -15.0f, -3.0f}, VolumeCase{-80.0f, -80.0f, -80.0f, -80.0f},
                      // A slider's lowest position, should it ever be stored, is silence
                      VolumeCase{-40.0f, -40.0f, -80.0f, -80.0f},
                      VolumeCase{-39.0f, -39.9f, -39.0f, -39.9f}));

TEST_F(SettingsTest, AVolumeThatIsNotANumberLeavesTheMixAsItWasAndSaysSo) {
  // Written directly, because Store() would skip a NaN and the case would become a fresh store.
  prefs->WriteFloat(saved::kMusicVolume, std::numeric_limits<float>::quiet_NaN());
  LoadEndless();
  // The music stays at 0 and does not take the fresh store's 0.6, so a bad value is refused and
  // not replaced by the default. The effects volume still gets its default of 1, which shows that
  // one bad value does not stop the other from being applied.
  EXPECT_FLOAT_EQ(Mix("musicvolume"), 0.0f);
  EXPECT_FLOAT_EQ(Mix("sfxvolume"), 1.0f);
  EXPECT_TRUE(Logged("musicvolume"));
}

TEST_F(SettingsTest, SoundManagerTakesTheSliderScale) {
  LoadEndless();
  auto* sound = engine.FindWithTag("SoundManager")->GetComponent<SoundManager>();
  struct Case {
    float slider, level;
  };
  // -39.99 lies just above the lowest position and must stay as it is, while 12 shows that levels
  // above zero are passed on without a cap at 0.
  for (Case c : {Case{-40.0f, -80.0f}, Case{-39.0f, -39.0f}, Case{-39.99f, -39.99f}, Case{0.0f, 0.0f},
                 Case{12.0f, 12.0f}}) {
    sound->SetMusicVolume(c.slider);
    sound->SetSFXVolume(c.slider);
    EXPECT_FLOAT_EQ(Mix("musicvolume"), c.level) << c.slider;
    EXPECT_FLOAT_EQ(Mix("sfxvolume"), c.level) << c.slider;
  }
  sound->ChangePitch(0.7f);
  EXPECT_FLOAT_EQ(Mix("pitch"), 0.7f);
}

TEST_F(SettingsTest, TheSettingsPageMovesTheMixAndTheBloomAtOnce) {
  LoadEndless();
  platform::Slider* music = SettingsSlider("Music");
  platform::Slider* glow = SettingsSlider("PostProcessing");
  ASSERT_NE(music, nullptr);
  ASSERT_NE(glow, nullptr);
  // No Frame() comes between moving a slider and reading the mix, so the change has to arrive
  // within the SetValue call.
  music->SetValue(-40.0f);
  EXPECT_FLOAT_EQ(Mix("musicvolume"), -80.0f);
  music->SetValue(-39.0f);
  EXPECT_FLOAT_EQ(Mix("musicvolume"), -39.0f);
  glow->SetValue(2.0f);
  EXPECT_TRUE(Drawn().enabled);
  EXPECT_FLOAT_EQ(Drawn().bloomIntensity, 2.0f);
  // Zero comes between two non-zero strengths on purpose: it must disable the volume, and the
  // following 0.5 must enable it again as well as set the bloom.
  glow->SetValue(0.0f);
  EXPECT_FALSE(Volume()->Enabled());
  EXPECT_FALSE(Drawn().enabled);
  glow->SetValue(0.5f);
  EXPECT_TRUE(Volume()->Enabled());
  EXPECT_FLOAT_EQ(Drawn().bloomIntensity, 0.5f);
}

// The stored pair goes in and the last three fields are expected. renderScale is the value after
// limiting, and bloom is what the profile holds even when the volume is off.
struct GraphicsCase {
  float storedScale, storedStrength;
  float renderScale;
  bool volumeOn;
  float bloom;
};

class StoredGraphicsTest : public SettingsTest, public ::testing::WithParamInterface<GraphicsCase> {};

TEST_P(StoredGraphicsTest, ReachTheRendererAtTheStart) {
  const GraphicsCase c = GetParam();
  Store(saved::kRenderScale, c.storedScale);
  Store(saved::kPostProcessing, c.storedStrength);
  LoadEndless();
  EXPECT_FLOAT_EQ(engine.Service<platform::RenderSettings>()->RenderScale(), c.renderScale);
  EXPECT_EQ(Volume()->Enabled(), c.volumeOn);
  EXPECT_EQ(Drawn().enabled, c.volumeOn);
  // With the volume off there is no drawn bloom to compare, but the profile is still checked
  // below: a stored 0 must be written there too, not just switch the volume off.
  if (c.volumeOn) {
    EXPECT_FLOAT_EQ(Drawn().bloomIntensity, c.bloom);
  }
  EXPECT_FLOAT_EQ(Profile().TryGet<platform::Bloom>()->intensity.value, c.bloom);
}

// Scales outside 0.1 to 1 are limited, so 7 becomes 1 and 0 becomes 0.1, while 0.3 is kept. A
// strength of 0.01 still leaves the volume on; only the row with exactly 0 turns it off.
INSTANTIATE_TEST_SUITE_P(Settings, StoredGraphicsTest,
                         ::testing::Values(GraphicsCase{kAbsent, kAbsent, 0.5f, true, 1.0f},
                                           GraphicsCase{0.8f, 2.5f, 0.8f, true, 2.5f},
                                           GraphicsCase{0.3f, 0.0f, 0.3f, false, 0.0f},  // 0 switches it off
                                           GraphicsCase{7.0f, 0.01f, 1.0f, true,
                                                        0.01f},  // the renderer's range
                                           GraphicsCase{0.0f, 1.0f, 0.1f, true, 1.0f}));

TEST_F(SettingsTest, AStrengthThatIsNotANumberKeepsTheVolumeAndSaysSo) {
  prefs->WriteFloat(saved::kPostProcessing, std::numeric_limits<float>::quiet_NaN());
  LoadEndless();
  EXPECT_TRUE(Volume()->Enabled());
  EXPECT_FLOAT_EQ(Profile().TryGet<platform::Bloom>()->intensity.value, 1.0f);
  // A fresh store also ends with the volume on and a bloom of 1, so the log line is what tells a
  // refused value from an absent one.
  EXPECT_TRUE(Logged("Post-processing strength"));
}

TEST_F(SettingsTest, WithoutAGlobalVolumeTheRestStillApplies) {
  prefs->WriteFloat(saved::kRenderScale, 0.7f);
  // ApplySettings stands alone here, without LoadEndless(), and one frame lets it start before the
  // render scale is read.
  platform::GameObject* o = engine.CreateObject("Settings");
  auto* apply = o->AddComponent<ApplySettings>();
  engine.Frame(kFrame);
  EXPECT_FLOAT_EQ(engine.Service<platform::RenderSettings>()->RenderScale(), 0.7f);
  apply->SetTheBloom(2.0f);  // nothing to set, nothing broken
}

// The page-filling scripts on a page of their own: what each slider shows once the page opens.
class SliderFillTest : public SettingsTest {
 protected:
  // The range is set while the page is still inactive, so the value filled in at opening meets the
  // final limits. The slider belongs to the page, so the pointer must not be used once the page is
  // removed.
  platform::Slider* AddSlider(platform::GameObject* page, const char* name, float lo, float hi) {
    auto* s = engine.CreateObject(name, page)->AddComponent<platform::Slider>();
    s->SetMinValue(lo);
    s->SetMaxValue(hi);
    return s;
  }
};

TEST_F(SliderFillTest, PagesShowTheStoredValuesWithTheirOwnDefaults) {
  struct Case {
    const char* what;
    bool stored;
    float music, sfx, graphics, scale, size, opacity;  // the rememberer's page
    float musicAlone, sfxAlone, graphicsAlone;         // the single-slider scripts
  };
  // On a fresh store the two pages differ for music: the rememberer shows -15, while the
  // single-slider script shows 0.6, the level the mix itself starts with. Once a value is stored,
  // both show the same.
  for (Case c : {Case{"fresh store", false, -15.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.5f, 0.6f, 1.0f, 1.0f},
                 Case{"stored", true, -40.0f, -7.0f, 2.0f, 0.9f, 1.3f, 0.8f, -40.0f, -7.0f, 2.0f}}) {
    // Clears what the previous row stored, including the effects volume of 4 written near the end
    // of the loop.
    prefs->DeleteAll();
    if (c.stored) {
      prefs->WriteFloat(saved::kMusicVolume, -80.0f);  // silence shows at the lowest position
      prefs->WriteFloat(saved::kSFXVolume, -7.0f);
      prefs->WriteFloat(saved::kPostProcessing, 2.0f);
      prefs->WriteFloat(saved::kRenderScale, 0.9f);
      prefs->WriteFloat(saved::kUISize, 1.3f);
      prefs->WriteFloat(saved::kUIOpacity, 0.8f);
    }
    platform::GameObject* page = engine.CreateObject("Page");
    // The page stays inactive until its sliders are handed over; otherwise the filling script
    // could run before it has any sliders to fill.
    page->SetActive(false);
    platform::Slider* graphics = AddSlider(page, "Graphics", 0, 3);
    platform::Slider* sfx = AddSlider(page, "Sfx", -40, 20);
    platform::Slider* music = AddSlider(page, "Music", -40, 20);
    platform::Slider* scale = AddSlider(page, "Scale", 0.1f, 1);
    platform::Slider* size = AddSlider(page, "Size", 0.5f, 1.5f);
    platform::Slider* opacity = AddSlider(page, "Opacity", 0.1f, 1);
    // All six arguments have the same type, and their order differs from the fields of Case, so
    // the compiler would not notice a swap.
    page->AddComponent<SliderRememberer>()->SetSliders(graphics, sfx, music, scale, size, opacity);

    platform::GameObject* panel = engine.CreateObject("Panel");
    panel->SetActive(false);
    platform::Slider* musicAlone = AddSlider(panel, "Music", -40, 20);
    platform::Slider* sfxAlone = AddSlider(panel, "Sfx", -40, 20);
    platform::Slider* graphicsAlone = AddSlider(panel, "Graphics", 0, 3);
    panel->AddComponent<MusicSlider>()->SetSlider(musicAlone);
    panel->AddComponent<SFXSlider>()->SetSlider(sfxAlone);
    panel->AddComponent<PostProcessingSlider>()->SetSlider(graphicsAlone);

    page->SetActive(true);
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(music->Value(), c.music) << c.what;
    EXPECT_FLOAT_EQ(sfx->Value(), c.sfx) << c.what;
    EXPECT_FLOAT_EQ(graphics->Value(), c.graphics) << c.what;
    EXPECT_FLOAT_EQ(scale->Value(), c.scale) << c.what;
    EXPECT_FLOAT_EQ(size->Value(), c.size) << c.what;
    EXPECT_FLOAT_EQ(opacity->Value(), c.opacity) << c.what;
    EXPECT_FLOAT_EQ(musicAlone->Value(), c.musicAlone) << c.what;
    EXPECT_FLOAT_EQ(sfxAlone->Value(), c.sfxAlone) << c.what;
    EXPECT_FLOAT_EQ(graphicsAlone->Value(), c.graphicsAlone) << c.what;

    // Each opening reads the store anew.
    prefs->WriteFloat(saved::kSFXVolume, 4.0f);
    // The panel has to be closed first, since only a new activation makes the script read the
    // store again.
    panel->SetActive(false);
    panel->SetActive(true);
    EXPECT_FLOAT_EQ(sfxAlone->Value(), 4.0f) << c.what;
    // Both pages go, and a frame passes, before the next row builds objects with the same names.
    engine.Remove(page);
    engine.Remove(panel);
    Frame();
  }
}

TEST_F(SettingsTest, MenuButtonsClickAndTheRunsOwnButtonsDoNot) {
  LoadEndless();
  Frame();
  // Drops whatever the scene's start played, so the counts below cover the clicks alone.
  Device().Clear();
  // Raises the button's event directly, with no pointer input. A failed ASSERT inside the lambda
  // leaves only the lambda, and the test itself goes on.
  auto click = [&](const std::string& path) {
    platform::GameObject* o = engine.FindByPath(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<platform::Button>()->onClick.Raise();
  };
  // Two quick clicks overlap: two one-shots in one frame.
  click("Canvas/RunInterface/PauseButton");
  click("Canvas/RunInterface/PauseButton");
  Frame();
  EXPECT_EQ(Device().Count("oneshot"), 2u);
  EXPECT_EQ(Device().Count("ButtonClick"), 2u);
  const auto* sound = engine.Find("ButtonSound")->GetComponent<ClickedButtonSound>();
  ASSERT_NE(sound->Source(), nullptr);
  EXPECT_EQ(sound->Source()->outputAudioMixerGroup, platform::AudioGroup::SFX);
  EXPECT_FALSE(sound->Source()->IsPlaying());  // made silent, only its one-shots sound

  Device().Clear();
  platform::GameObject* controls = engine.FindByPath("Canvas/RunInterface/Controls");
  ASSERT_NE(controls, nullptr);
  for (auto* b : controls->GetComponentsInChildren<platform::Button>(true)) b->onClick.Raise();
  // Without this frame a count of zero would prove nothing, because one-shots reach the device
  // only when a frame runs.
  Frame();
  EXPECT_EQ(Device().Count("ButtonClick"), 0u);
}

}  // namespace
}  // namespace sparkbot::test
