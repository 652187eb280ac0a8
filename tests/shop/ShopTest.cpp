// The customisation page: buying with enough and too few coins, the confirmation and what
// cancels it, equipping, browsing round the catalogue, items that can only be earned, stored
// values out of range, the open button and the page without a mouse.
#include <map>
#include <string>
#include <vector>

#include "menus/MainMenu.h"
#include "platform/render/Animator.h"
#include "platform/ui/Canvas.h"
#include "tests/shop/ShopFixture.h"

namespace sparkbot::test {
namespace {

class ShopTest : public ShopFixture {};

// Moves a browser's cursor with its Next button.
void Step(ShopFixture& f, const std::string& section, int times) {
  // A failed assertion returns from this helper only; the calling test carries on.
  for (int i = 0; i < times; ++i) ASSERT_TRUE(f.Press(section + "/Next"));
}

// One row of the purchase table. The type and the item joined make the ownership key, such as
// "Skin" + "robot" = "Skinrobot"; the type also completes "totalPurchased" and "equipped".
struct PurchaseCase {
  const char* what;
  const char* section;
  const char* type;
  const char* item;  // animation name
  int steps;         // Next presses from the equipped position 0
  int coins;
  bool buys;
  const char* priceCaption;
};

TEST_F(ShopTest, PurchasesPayOnlyWithEnoughCoinsAndAfterConfirming) {
  // The prices are met exactly and missed by one: 149 and 150 coins for an item of 150.
  const PurchaseCase cases[] = {
      {"one coin short", kSkins, "Skin", "robot", 1, 149, false, "150 coins"},
      {"no coins", kBackgrounds, "Background", "neon", 3, 0, false, "450 coins"},
      {"exactly the price", kSkins, "Skin", "robot", 1, 150, true, "150 coins"},
      {"more than the price", kBackgrounds, "Background", "lab", 1, 1000, true, "200 coins"},
  };
  for (const PurchaseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each row, since coins and ownership written by one row would change the
    // next.
    Shop f;
    f.prefs->WriteInt(saved::kMoney, c.coins);
    f.BuildAndOpen();
    const std::string owned = std::string(c.type) + c.item;
    const std::string countKey = std::string("totalPurchased") + c.type;
    const int countBefore = f.Int(countKey);
    ASSERT_EQ(countBefore, 1) << "the catalogue counts the starting item";
    Step(f, c.section, c.steps);
    EXPECT_EQ(f.Caption(c.section), c.priceCaption);
    EXPECT_EQ(f.TextAt(c.section + std::string("/Detail")), "For sale");
    // Drops the sounds made while browsing, so the counts below belong to the action button.
    f.ClearSounds();

    ASSERT_TRUE(f.Press(c.section + std::string("/Equip")));
    if (!c.buys) {
      EXPECT_EQ(f.Caption(c.section), "Not enough money");
      EXPECT_EQ(f.OneShots("refusal"), 1);
      EXPECT_FALSE(f.Shown(kDialog));
      // A second press is refused again rather than taken as a confirmation.
      ASSERT_TRUE(f.Press(c.section + std::string("/Equip")));
      EXPECT_EQ(f.Caption(c.section), "Not enough money");
      // Longer than the refusal caption stays up; the price then returns by itself.
      f.Seconds(2.1);
      EXPECT_EQ(f.Caption(c.section), c.priceCaption);
      EXPECT_EQ(f.Int(saved::kMoney), c.coins);
      // -999 is the fallback of Int, so it means that the key was never written.
      EXPECT_EQ(f.Int(owned), -999);
      EXPECT_EQ(f.Int(countKey), countBefore);
      EXPECT_EQ(f.OneShots("purchase"), 0);
      continue;
    }
    EXPECT_EQ(f.Caption(c.section), "Are you sure?");
    EXPECT_TRUE(f.Shown(kDialog));
    EXPECT_EQ(f.Int(saved::kMoney), c.coins) << "nothing is paid at the first press";
    EXPECT_EQ(f.OneShots("refusal"), 0);

    // The second press on the same item is the confirmation: it pays, records the item and raises
    // the count.
    ASSERT_TRUE(f.Press(c.section + std::string("/Equip")));
    // Read from the catalogue, so the sum follows the item: 150 - 150 leaves 0, and 1000 - 200
    // leaves 800.
    const int price = f.Browser(c.type)->Current()->Price();
    EXPECT_EQ(f.Int(saved::kMoney), c.coins - price);
    EXPECT_EQ(f.Int(owned), 1);
    EXPECT_EQ(f.Int(countKey), countBefore + 1);
    EXPECT_EQ(f.OneShots("purchase"), 1);
    EXPECT_EQ(f.Caption(c.section), "Equip") << "a purchase does not equip";
    EXPECT_EQ(f.Int(std::string("equipped") + c.type), -999);
    EXPECT_FALSE(f.Shown(kDialog));
    // The coin display must follow the payment without the page being opened again.
    EXPECT_EQ(f.TextAt(std::string(kPage) + "/Content/Coins/Amount"), std::to_string(c.coins - price));
    EXPECT_TRUE(f.log->Contains(countKey));
  }
}

TEST_F(ShopTest, TheConfirmationEndsWithCancelBrowsingOrTheRefreshAndBuysThroughTheDialog) {
  prefs->WriteInt(saved::kMoney, 500);
  BuildAndOpen();
  // Position 1 is the robot at 150 coins, well within the 500 stored.
  Step(*this, kSkins, 1);

  // Cancel in the dialog: nothing bought, and the next press asks again.
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  ASSERT_TRUE(Shown(kDialog));
  ASSERT_TRUE(Press(std::string(kDialog) + "/No"));
  EXPECT_FALSE(Shown(kDialog));
  EXPECT_EQ(Caption(kSkins), "150 coins");
  // The browser's own state must end along with the dialog; if it stayed set, the next press would
  // buy at once.
  EXPECT_FALSE(Browser("Skin")->Confirming());

  // Away and back between the two presses.
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  // Moves on to the ninja, and Previous then returns to the robot. The pending confirmation must
  // not survive the trip, so the press after it asks again and the 500 coins stay.
  Step(*this, kSkins, 1);
  ASSERT_TRUE(Press(std::string(kSkins) + "/Previous"));
  EXPECT_FALSE(Shown(kDialog));
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  EXPECT_EQ(Caption(kSkins), "Are you sure?");
  EXPECT_EQ(Int(saved::kMoney), 500);

  // The dialog's Buy is the second press.
  ASSERT_TRUE(Press(std::string(kDialog) + "/Yes"));
  // 500 - 150: paid once, although the purchase was asked for three times.
  EXPECT_EQ(Int(saved::kMoney), 350);
  EXPECT_EQ(Int("Skinrobot"), 1);
  EXPECT_FALSE(Shown(kDialog));
  EXPECT_EQ(Caption(kSkins), "Equip");
}

// The first press finds just enough coins, and the balance drops before the second. The second
// press must check the stored balance again instead of relying on the first check.
TEST_F(ShopTest, CoinsSpentBetweenThePressesCancelThePurchase) {
  prefs->WriteInt(saved::kMoney, 150);
  BuildAndOpen();
  Step(*this, kSkins, 1);
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  // Written straight to the store, without telling the browser, while the confirmation is open.
  prefs->WriteInt(saved::kMoney, 100);
  ClearSounds();
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  EXPECT_EQ(Int(saved::kMoney), 100);
  EXPECT_EQ(Int("Skinrobot"), -999);
  EXPECT_EQ(OneShots("purchase"), 0);
  // The confirming press is refused like a first one, with the sound, the caption and its return
  // to the price.
  EXPECT_EQ(OneShots("refusal"), 1);
  EXPECT_EQ(Caption(kSkins), "Not enough money");
  Seconds(2.1);
  EXPECT_EQ(Caption(kSkins), "150 coins");
  EXPECT_FALSE(Shown(kDialog));
}

TEST_F(ShopTest, EquippingStoresThePositionAndLocksTheButton) {
  // Owned in advance, so the test equips without buying anything.
  prefs->WriteInt("Skinninja", 1);
  BuildAndOpen();
  // A fresh install opens each browser on position 0, the starting item, equipped.
  for (const char* section : {kSkins, kBackgrounds}) {
    EXPECT_EQ(Caption(section), "Equipped") << section;
    // Nothing is left to do for an equipped item, so its button takes no input.
    EXPECT_FALSE(ButtonAt(section + std::string("/Equip"))->interactable) << section;
  }
  EXPECT_EQ(ItemName(kSkins), "Sparky");
  EXPECT_EQ(ItemName(kBackgrounds), "Night Works");

  Step(*this, kSkins, 2);
  EXPECT_EQ(ItemName(kSkins), "Shadow Ninja");
  EXPECT_EQ(Caption(kSkins), "Equip");
  EXPECT_EQ(TextAt(std::string(kSkins) + "/Detail"), "Owned");
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  // The position in the catalogue is stored, not the item's name; the order of the catalogue is
  // therefore part of the saved data.
  EXPECT_EQ(Int(saved::kEquippedSkin), 2);
  EXPECT_TRUE(log->Contains("2"));
  EXPECT_EQ(Caption(kSkins), "Equipped");
  platform::Button* equip = ButtonAt(std::string(kSkins) + "/Equip");
  EXPECT_FALSE(equip->interactable);
  // The disabled look is a grey of 100/255, about 0.39, and fully opaque.
  const platform::Color tint = equip->TargetGraphic()->color;
  EXPECT_NEAR(tint.r, 100.0f / 255.0f, 1e-6);
  EXPECT_EQ(tint.a, 1.0f);
  // The equipped item's button ignores presses.
  EXPECT_FALSE(Press(std::string(kSkins) + "/Equip"));
  EXPECT_EQ(Int(saved::kEquippedSkin), 2);

  // The item equipped before now offers itself again, in full colour.
  Step(*this, kSkins, 6);
  EXPECT_EQ(ItemName(kSkins), "Sparky");
  EXPECT_EQ(Caption(kSkins), "Equip");
  EXPECT_TRUE(equip->interactable);
  EXPECT_EQ(equip->TargetGraphic()->color.r, 1.0f);
  EXPECT_EQ(Int(saved::kEquippedBackground), -999) << "the other type is untouched";
}

TEST_F(ShopTest, BrowsingWrapsAtBothEndsAndClicks) {
  struct Case {
    const char* section;
    const char* type;
    const char* first;
    const char* last;
    int size;
  };
  const Case cases[] = {{kSkins, "Skin", "Sparky", "Sleepy Bot", 8},
                        {kBackgrounds, "Background", "Night Works", "Neon Drive", 4}};
  BuildAndOpen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Also drops the clicks of the previous row, which the count at the end would otherwise
    // include.
    ClearSounds();
    ASSERT_TRUE(Press(c.section + std::string("/Previous")));
    EXPECT_EQ(ItemName(c.section), c.last);
    // Stepping back from 0 must land on size - 1, which is 7 for skins and 3 for backgrounds, and
    // not on -1.
    EXPECT_EQ(Browser(c.type)->Manager()->Index, c.size - 1);
    ASSERT_TRUE(Press(c.section + std::string("/Next")));
    EXPECT_EQ(ItemName(c.section), c.first);
    EXPECT_EQ(Browser(c.type)->Manager()->Index, 0);
    Step(*this, c.section, c.size);
    EXPECT_EQ(ItemName(c.section), c.first) << "a whole round comes back";
    // One Previous, one Next and a whole round: 8 + 2 = 10 clicks for skins, 4 + 2 = 6 for
    // backgrounds.
    EXPECT_EQ(OneShots("ButtonClick"), c.size + 2);
  }
}

// Walks through the four earned skins. Each shows its progress from the stored counters, and a
// press swaps the "Locked" caption for the reason for a while, without sound, dialog or payment.
TEST_F(ShopTest, EarnedSkinsShowTheirUnlockReasonAndRefuseWithoutSound) {
  struct Case {
    int position;
    const char* reason;
    const char* detail;  // the reason and how far the stored counters are toward it
  };
  const Case cases[] = {{4, "Score 200 points", "Score 200 points (121 / 200)"},
                        {5, "Score 400 points", "Score 400 points (121 / 400)"},
                        {6, "Lose 100 runs", "Lose 100 runs (42 / 100)"},
                        {7, "Jump 1000 times", "Jump 1000 times (321 / 1000)"}};
  // More than any price in the catalogue, so a refusal cannot be for lack of coins.
  prefs->WriteInt(saved::kMoney, 100000);
  // Stored as a float, yet shown in the detail as a whole number, "121 / 200".
  prefs->WriteFloat(saved::kHighScore, 121.0f);
  prefs->WriteInt(saved::kDeaths, 42);
  prefs->WriteInt(saved::kTotalJumps, 321);
  BuildAndOpen();
  int at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // The cursor stays where the last row left it, so only the difference is stepped: four presses
    // first, then one for each row.
    Step(*this, kSkins, c.position - at);
    at = c.position;
    EXPECT_EQ(Caption(kSkins), "Locked");
    EXPECT_EQ(TextAt(std::string(kSkins) + "/Detail"), c.detail);
    // Greyed: a state, not an offer.
    EXPECT_LT(ButtonAt(std::string(kSkins) + "/Equip")->TargetGraphic()->color.r, 0.5f);
    EXPECT_TRUE(Shown(std::string(kSkins) + "/Lock"));
    ClearSounds();
    // The button looks disabled but must still take the press, or the player could not ask for the
    // reason.
    ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
    EXPECT_EQ(Caption(kSkins), c.reason);
    EXPECT_EQ(At(std::string(kSkins) + "/Equip")->GetComponent<platform::Animator>()->CurrentStateName(),
              "notenoughmoney");
    EXPECT_EQ(OneShots("refusal"), 0);
    EXPECT_FALSE(Shown(kDialog));
    Seconds(2.1);
    EXPECT_EQ(Caption(kSkins), "Locked");
  }
  EXPECT_EQ(Int(saved::kMoney), 100000);
  // Still just the starting item that the load counted.
  EXPECT_EQ(Int(saved::kTotalPurchasedSkin), 1);
  // An earned skin, once owned, equips like any other and loses its lock.
  prefs->WriteInt("Skintiredrobot", 1);
  // The cursor is still on position 7, this very skin. The ownership was written straight to the
  // store, so the browser has to be told to look again.
  Browser("Skin")->UpdateUI();
  EXPECT_EQ(Caption(kSkins), "Equip");
  EXPECT_FALSE(Shown(std::string(kSkins) + "/Lock"));
}

TEST_F(ShopTest, RefusalAnimationAndSoundLiveOnTheActionButton) {
  prefs->WriteInt(saved::kMoney, 10);
  BuildAndOpen();
  Step(*this, kBackgrounds, 1);
  // A price out of reach is greyed; once the balance reaches it, the button is bright again.
  const platform::Graphic* look = ButtonAt(std::string(kBackgrounds) + "/Equip")->TargetGraphic();
  // Position 1 is the lab at 200 coins, against a balance of 10.
  EXPECT_LT(look->color.r, 1.0f);
  prefs->WriteInt(saved::kMoney, 100000);
  // The tint is worked out from the stored balance at each update, in both directions; the test
  // relies on that to return to 10 coins below.
  Browser("Background")->UpdateUI();
  EXPECT_EQ(look->color.r, 1.0f);
  prefs->WriteInt(saved::kMoney, 10);
  Browser("Background")->UpdateUI();
  ASSERT_TRUE(Press(std::string(kBackgrounds) + "/Equip"));
  auto* animator = At(std::string(kBackgrounds) + "/Equip")->GetComponent<platform::Animator>();
  EXPECT_EQ(animator->CurrentStateName(), "notenoughmoney");
  Seconds(1.0);
  EXPECT_EQ(animator->CurrentStateName(), "Normal") << "the shake ends by itself";
  // The other browser has an animator of its own, which a refusal here must not touch.
  EXPECT_EQ(At(std::string(kSkins) + "/Equip")->GetComponent<platform::Animator>()->CurrentStateName(),
            "Normal");
}

TEST_F(ShopTest, StoredValuesOutOfRangeFallBackWithALogLine) {
  struct Case {
    const char* what;
    std::map<std::string, int> stored;
    const char* logged;
  };
  const Case cases[] = {
      {"equipped skin past the catalogue",
       {{saved::kEquippedSkin, 42}},
       "position 42 is outside the catalogue of 8"},
      {"equipped background below 0",
       {{saved::kEquippedBackground, -3}},
       "position -3 is outside the catalogue of 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shop f;
    // Written before the scene is built, because the equipped position is read when the catalogue
    // loads.
    for (const auto& [k, v] : c.stored) f.prefs->WriteInt(k, v);
    f.BuildAndOpen();
    EXPECT_TRUE(f.log->Contains(c.logged));
    // Both browsers are checked in each row: the one with the bad value falls back to 0, and the
    // other is not disturbed by it.
    EXPECT_EQ(f.Browser("Skin")->Manager()->Index, 0);
    EXPECT_EQ(f.Browser("Background")->Manager()->Index, 0);
    EXPECT_EQ(f.ItemName(kSkins), "Sparky");
    EXPECT_EQ(f.ItemName(kBackgrounds), "Night Works");
    // The stored value is left for its owner to correct; the starting item only offers itself.
    for (const auto& [k, v] : c.stored) EXPECT_EQ(f.Int(k), v);
  }
}

TEST_F(ShopTest, ANegativeBalanceBuysNothingAndIsLeftAsItWas) {
  // The balance is below any price; the log names the key and the value, and the store keeps the
  // -5.
  prefs->WriteInt(saved::kMoney, -5);
  BuildAndOpen();
  Step(*this, kSkins, 1);
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  EXPECT_EQ(Caption(kSkins), "Not enough money");
  EXPECT_TRUE(log->Contains("stored \"money\" -5 is below 0"));
  EXPECT_EQ(Int(saved::kMoney), -5);
}

TEST_F(ShopTest, ANegativeOwnedCountCountsFromZero) {
  prefs->WriteInt(saved::kMoney, 150);
  BuildAndOpen();
  // Set before the load, the value would be replaced by the count made there.
  prefs->WriteInt(saved::kTotalPurchasedSkin, -4);  // after the load's own count
  Step(*this, kSkins, 1);
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  // The -4 is taken as 0 and the purchase adds one; adding to the stored number would give -3.
  EXPECT_EQ(Int(saved::kTotalPurchasedSkin), 1);
  EXPECT_TRUE(log->Contains("stored \"totalPurchasedSkin\" -4 is below 0"));
}

// Paying -100 would raise the balance from 50 to 150, so such an item must be refused at both
// presses, with a line in the log.
TEST_F(ShopTest, AnItemWithANegativePriceIsNeverSold) {
  prefs->WriteInt(saved::kMoney, 50);
  Build();
  CosmeticManager* skins = Catalogue("SkinManager");
  // Added after the catalogue has loaded and before the page opens, as the ninth item at position
  // 8.
  skins->cosmetics.push_back(std::make_shared<CosmeticItem>("Gift", "gift", -100, 8));
  Open();
  // Previous from position 0 wraps to the last item, the one just added.
  ASSERT_TRUE(Press(std::string(kSkins) + "/Previous"));
  ASSERT_EQ(ItemName(kSkins), "Gift");
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  ASSERT_TRUE(Press(std::string(kSkins) + "/Equip"));
  EXPECT_EQ(Int(saved::kMoney), 50);
  EXPECT_EQ(Int("Skingift"), -999);
  EXPECT_TRUE(log->Contains("\"gift\" has the price -100; it is not sold"));
}

TEST_F(ShopTest, AnEmptyCatalogueLeavesTheBrowserStill) {
  Build();
  // Emptied after the load and before the page opens, so the browser meets a catalogue with no
  // position to wrap to.
  Catalogue("BackgroundManager")->cosmetics.clear();
  Open();
  EXPECT_EQ(ItemName(kBackgrounds), "");
  // The buttons still take the presses; they just change nothing and store nothing.
  ASSERT_TRUE(Press(std::string(kBackgrounds) + "/Next"));
  ASSERT_TRUE(Press(std::string(kBackgrounds) + "/Previous"));
  ASSERT_TRUE(Press(std::string(kBackgrounds) + "/Equip"));
  EXPECT_EQ(Int(saved::kEquippedBackground), -999);
  EXPECT_EQ(ItemName(kSkins), "Sparky") << "the other browser works on";
}

TEST_F(ShopTest, TheOpenButtonTakesInputOnceBothCataloguesAreLoaded) {
  canvas = ui::AddCanvas(engine);
  page = BuildShopPage(engine, canvas).page;
  platform::Button* open = ui::AddButton(engine, canvas, "OpenShop", "button_wide", ui::Place{});
  BindShopOpenButton(page, open);
  // No frame has run since the page was built, so the catalogues are not loaded yet. The button
  // bound now has to be switched on later, by the load itself.
  EXPECT_FALSE(open->interactable);
  Frame();
  EXPECT_TRUE(open->interactable);
  // Bound after the loads: at once.
  platform::Button* late = ui::AddButton(engine, canvas, "Late", "button_wide", ui::Place{});
  BindShopOpenButton(page, late);
  EXPECT_TRUE(late->interactable);
}

TEST_F(ShopTest, TheCataloguesAreTheScenesTaggedManagersAndLoadWhileThePageIsHidden) {
  Build();
  ASSERT_NE(Catalogue("SkinManager"), nullptr);
  ASSERT_NE(Catalogue("BackgroundManager"), nullptr);
  EXPECT_EQ(Catalogue("SkinManager")->cosmetics.size(), 8u);
  EXPECT_EQ(Catalogue("BackgroundManager")->cosmetics.size(), 4u);
  // Exactly one manager for each type; the tag lookups above would not reveal a second one.
  EXPECT_EQ(engine.FindObjectsOfType<CosmeticManager>().size(), 2u);
  EXPECT_FALSE(Shown(kPage));
}

TEST_F(ShopTest, APageShownBeforeTheCataloguesLoadFillsItselfOnceTheyHave) {
  canvas = ui::AddCanvas(engine);
  page = BuildShopPage(engine, canvas).page;
  // Shown before any frame has run, so the page meets empty catalogues and must fill itself when
  // they arrive, without being reopened.
  page->SetActive(true);
  EXPECT_EQ(ItemName(kSkins), "");
  EXPECT_FALSE(At(std::string(kBackgrounds) + "/Preview")->GetComponent<platform::Image>()->Enabled())
      << "no white square before there is a picture";
  Frame();
  EXPECT_EQ(ItemName(kSkins), "Sparky");
  EXPECT_EQ(Caption(kBackgrounds), "Equipped");
  auto* preview = At(std::string(kBackgrounds) + "/Preview")->GetComponent<platform::Image>();
  EXPECT_TRUE(preview->Enabled());
  EXPECT_EQ(preview->sprite, "bg_icon");
}

// Buys and equips the robot by moving the focus and submitting, with no direct press on a button.
// Each check of the focused path guards the next step, since Submit acts on whatever has the
// focus.
TEST_F(ShopTest, TheWholePageWorksWithoutAMouse) {
  prefs->WriteInt(saved::kMoney, 300);
  BuildAndOpen();
  ASSERT_NE(events->Selected(), nullptr);
  // Opening the page must place the focus, or the first Submit would have no target.
  EXPECT_EQ(events->Selected()->gameObject->Path(), std::string(kSkins) + "/Next");
  events->Submit();
  Frame();
  EXPECT_EQ(ItemName(kSkins), "Classic Bot");

  // The action button sits between the arrows; the other browser's row is below.
  events->Navigate(platform::NavDirection::Down);
  Frame();
  EXPECT_EQ(events->Selected()->gameObject->Path(), std::string(kBackgrounds) + "/Next");
  // Up returns to the Next arrow of the skins, and Left from there reaches the action button.
  events->Navigate(platform::NavDirection::Up);
  Frame();
  events->Navigate(platform::NavDirection::Left);
  Frame();
  ASSERT_EQ(events->Selected()->gameObject->Path(), std::string(kSkins) + "/Equip");
  events->Submit();
  Frame();
  ASSERT_TRUE(Shown(kDialog));
  // The dialog takes the focus to its Yes button, so the next Submit is the confirmation.
  EXPECT_EQ(events->Selected()->gameObject->Path(), std::string(kDialog) + "/Yes");
  events->Submit();
  Frame();
  EXPECT_EQ(Int("Skinrobot"), 1);
  // The robot's 150 coins from the 300 stored.
  EXPECT_EQ(Int(saved::kMoney), 150);
  EXPECT_FALSE(Shown(kDialog));
  // The focus comes back to the action button, which now equips.
  ASSERT_EQ(events->Selected()->gameObject->Path(), std::string(kSkins) + "/Equip");
  events->Submit();
  Frame();
  EXPECT_EQ(Int(saved::kEquippedSkin), 1);
}

TEST_F(ShopTest, InTheMainMenuThePageIsOpenedAndLeftThroughTheMenu) {
  // The scene builds the page itself here. The fixture's canvas and page members stay unset, so
  // everything is found by its path.
  ASSERT_TRUE(engine.LoadSceneNow("MainMenuScreen"));
  Frame();
  auto* menu = engine.FindObjectOfType<MainMenu>();
  ASSERT_NE(menu, nullptr);
  // The page's catalogues are the scene's only ones.
  EXPECT_EQ(engine.FindObjectsOfType<CosmeticManager>().size(), 2u);
  menu->OpenSkins();
  Frame();
  ASSERT_TRUE(Shown(kPage));
  EXPECT_EQ(ItemName(kSkins), "Sparky");
  EXPECT_EQ(events->Selected()->gameObject->Path(), std::string(kSkins) + "/Next");
  ASSERT_TRUE(Press(std::string(kPage) + "/Content/Back"));
  EXPECT_FALSE(Shown(kPage));
  // Leaving the page must bring the menu back, not merely hide the page.
  EXPECT_TRUE(Shown("Canvas/MainMenuScreen"));
}

// Records the order of writes; the store of a process killed between two writes keeps the first.
class WriteOrderStore : public platform::MemoryPreferenceStore {
 public:
  std::vector<std::string> writes;
  // Notes the key and then stores the value as usual, so the game behaves as with the plain store.
  // Only integer writes are noted.
  bool WriteInt(const std::string& key, int value) override {
    writes.push_back(key);
    return MemoryPreferenceStore::WriteInt(key, value);
  }
};

class ShopWriteOrderTest : public ShopFixture {
 protected:
  // The store goes in through the base constructor, so the game works on it from the start.
  ShopWriteOrderTest() : ShopFixture(std::make_shared<WriteOrderStore>()) {}
};

TEST_F(ShopWriteOrderTest, TheItemIsOwnedBeforeTheCoinsLeave) {
  // The cast holds because this fixture's constructor always passes a WriteOrderStore.
  auto* store = static_cast<WriteOrderStore*>(prefs.get());
  prefs->WriteInt(saved::kMoney, 200);
  BuildAndOpen();
  Step(*this, kBackgrounds, 1);
  ASSERT_TRUE(Press(std::string(kBackgrounds) + "/Equip"));
  // Forgets the writes of the launch, the setup and the first press, leaving just those of the
  // confirming press.
  store->writes.clear();
  ASSERT_TRUE(Press(std::string(kBackgrounds) + "/Equip"));
  // The exact list fixes both the order and the number of writes. Stopped after the first, the
  // player has the lab and still has the coins; with the money first, the 200 coins could be gone
  // with nothing to show for them.
  EXPECT_EQ(store->writes, (std::vector<std::string>{"Backgroundlab", "money", "totalPurchasedBackground"}));
}

}  // namespace
}  // namespace sparkbot::test
