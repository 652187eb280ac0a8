// The hearts, the health text, the damage flash and the invincibility after a hit.
#include <gtest/gtest.h>

#include "cosmetics/CosmeticManager.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Graphic.h"
#include "run/HealthCounter.h"
#include "run/HeartDisplay.h"
#include "run/InvincibilityFrame.h"
#include "run/Vignette.h"
#include "tests/player/PlayerFixture.h"

namespace sparkbot::test {
namespace {

// Slot i is full when i is below the health, otherwise empty for the first three slots and
// invisible after them. Whether it is drawn depends only on i being below numOfHearts.
struct HeartsCase {
  int health;
  int numOfHearts;
  std::vector<std::string> sprites;
  std::vector<bool> drawn;
};

class HeartRowTest : public PlayerTest, public ::testing::WithParamInterface<HeartsCase> {};

TEST_P(HeartRowTest, SlotsShowFullEmptyOrNothing) {
  auto& hs = manager->HealthSystem();
  while (hs.GetHP() > GetParam().health) {
    // A hit is ignored while this flag is set, so it is cleared before each one. Otherwise the
    // health might stop falling and the loop would never end.
    manager->invicibilityFrame = false;
    hs.TakeDamage(1);
  }
  while (hs.GetHP() < GetParam().health) hs.AddHP(1);
  platform::GameObject* row = engine.CreateObject("Hearts");
  auto* display = row->AddComponent<HeartDisplay>();
  display->numOfHearts = GetParam().numOfHearts;
  // A name different from the scene's heart_invisible shows that the sprite comes from this field.
  display->invisible = "nothing";
  for (int i = 0; i < 5; ++i) {
    display->hearts.emplace_back(
        engine.CreateObject("Heart" + std::to_string(i), row)->AddComponent<platform::Image>());
  }
  Frame();
  std::vector<std::string> sprites;
  std::vector<bool> drawn;
  for (auto& h : display->hearts) {
    sprites.push_back(h->sprite);
    drawn.push_back(h->Enabled());
  }
  EXPECT_EQ(sprites, GetParam().sprites);
  EXPECT_EQ(drawn, GetParam().drawn);
}

const std::string F = "heart_full", E = "heart_empty", N = "nothing";

// In the last case a health of 4 fills four slots, but numOfHearts is 3, so the fourth has its
// full sprite and is still not drawn.
INSTANTIATE_TEST_SUITE_P(Health, HeartRowTest,
                         ::testing::Values(HeartsCase{2, 5, {F, F, E, N, N}, {true, true, true, true, true}},
                                           HeartsCase{5, 5, {F, F, F, F, F}, {true, true, true, true, true}},
                                           HeartsCase{0, 5, {E, E, E, N, N}, {true, true, true, true, true}},
                                           HeartsCase{
                                               4, 3, {F, F, F, F, N}, {true, true, true, false, false}}));

TEST_F(PlayerTest, HealthTextFollowsTheHealthAndGoesAtTheEnd) {
  platform::GameObject* o = engine.CreateObject("HealthText");
  auto* text = o->AddComponent<platform::Text>();
  o->AddComponent<HealthCounter>();
  Frame();
  EXPECT_EQ(text->text, "Health: 3");
  manager->HealthSystem().TakeDamage(1);
  Frame();
  EXPECT_EQ(text->text, "Health: 2");
  // The object is expected to be removed, so it is watched through a Ref, which reads as empty
  // once the object is gone. The raw pointers must not be used after that.
  platform::Ref<platform::GameObject> counter(o);
  EndRun();
  Frame();
  EXPECT_FALSE(counter);
}

// The robot with its invincibility, its effect and mask, and the flash under a screen object.
class InvincibilityTest : public PlayerTest {
 protected:
  InvincibilityTest() {
    MakeRobot();
    effect = engine.CreateObject("InvincibleGlow", robot);
    // The glow starts hidden, so that finding it active later can only come from a hit.
    effect->SetActive(false);
    mask = robot->AddComponent<platform::SpriteMask>();
    frame = robot->AddComponent<InvincibilityFrame>();
    frame->invincibilityEffect = effect;
    screen = engine.CreateObject("Screen");
    auto* v = screen->AddComponent<Vignette>();
    v->vignette = platform::Template("Flash", [](platform::Engine& e) {
      auto* o = e.CreateObject("Flash");
      o->AddComponent<DamageFlash>()->duration = 0.4f;
      return o;
    });
    manager->TookDamage.Subscribe([this] { ++tookDamage; });
    // One frame runs with everything wired up before a test deals its first hit.
    Frame();
  }
  // Flashes already marked for removal are left out, since they can still be among the children
  // for a while.
  int Flashes() const {
    int n = 0;
    for (auto* c : screen->Children()) n += c->IsPendingRemoval() || c->IsRemoved() ? 0 : 1;
    return n;
  }

  platform::GameObject* effect = nullptr;
  platform::GameObject* screen = nullptr;
  platform::SpriteMask* mask = nullptr;
  InvincibilityFrame* frame = nullptr;
  int tookDamage = 0;
};

TEST_F(InvincibilityTest, HitGivesThreeSecondsInWhichAnotherHitIsIgnoredEntirely) {
  auto& hs = manager->HealthSystem();
  hs.TakeDamage(1);
  EXPECT_TRUE(manager->invicibilityFrame);
  EXPECT_TRUE(effect->ActiveSelf());
  EXPECT_EQ(Flashes(), 1);
  EXPECT_EQ(tookDamage, 1);

  Seconds(1.0);
  EXPECT_EQ(Flashes(), 0);  // the flash has faded and gone
  // This hit comes one second into the invincibility. It must cost no health, show no flash, raise
  // no event and not restart the time.
  hs.TakeDamage(1);
  EXPECT_EQ(hs.GetHP(), 2);
  EXPECT_EQ(Flashes(), 0);
  EXPECT_EQ(tookDamage, 1);

  // This brings the total to 3.05 seconds after the first hit. Had the ignored hit started the
  // three seconds again, they would run until 4.0 and the checks below would fail.
  Seconds(2.05);
  EXPECT_FALSE(manager->invicibilityFrame);
  EXPECT_FALSE(effect->ActiveSelf());
  hs.TakeDamage(1);
  EXPECT_EQ(hs.GetHP(), 1);
  EXPECT_EQ(tookDamage, 2);
}

TEST_F(InvincibilityTest, LastHitFlashesButStartsNoInvincibility) {
  auto& hs = manager->HealthSystem();
  for (int i = 0; i < 2; ++i) {
    hs.TakeDamage(1);
    // Each wait outlasts the invincibility, so both hits count and the health goes from 3 to 1.
    // The flashes last 0.4 seconds, so none is left to be counted with the last one.
    Seconds(3.1);
  }
  ASSERT_EQ(hs.GetHP(), 1);
  hs.TakeDamage(1);
  EXPECT_EQ(hs.GetHP(), 0);
  EXPECT_FALSE(manager->invicibilityFrame);
  EXPECT_FALSE(effect->ActiveSelf());
  EXPECT_EQ(Flashes(), 1);
}

TEST_F(InvincibilityTest, MaskTakesTheEquippedSkinOnTheSkinAnnouncementOnly) {
  auto* skins = engine.CreateObject("SkinManager")->AddComponent<CosmeticManager>();
  skins->typeOfCosmetic = "Skin";
  std::string error;
  auto a = std::make_shared<CosmeticItem>("A", "a", 0, 0);
  auto b = std::make_shared<CosmeticItem>("B", "b", 0, 1);
  // Only the second item gets an icon, and the stored skin 1 picks it, counting from 0. The mask
  // can therefore match only if the equipped item was used.
  b->Icon = platform::MakeSprite("b_icon", "<svg viewBox='0 0 10 10' width='10' height='10'/>", error);
  skins->cosmetics = {a, b};
  robot->GetComponent<CosmeticSwitcher>()->cosmeticManager = skins;
  prefs->WriteInt("equippedSkin", 1);

  // Every kind of cosmetic is announced through the same event, so the listener has to check the
  // kind and let this one pass without giving up its subscription.
  CosmeticManager::OnLoadedCosmetics.Raise("Background");
  EXPECT_EQ(mask->sprite, nullptr);
  CosmeticManager::OnLoadedCosmetics.Raise("Skin");
  EXPECT_EQ(mask->sprite, b->Icon);
  // Once: a later announcement no longer reaches it.
  mask->sprite.reset();
  CosmeticManager::OnLoadedCosmetics.Raise("Skin");
  EXPECT_EQ(mask->sprite, nullptr);
}

}  // namespace
}  // namespace sparkbot::test
