// The shop's browser of one cosmetic type.
#include "cosmetics/CosmeticsUI.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticManager.h"
#include "keys/Keys.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace {

// The equipped item's button is greyed out: 100 of 255 on each channel.
constexpr platform::Color kEquippedTint{100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f, 1.0f};
constexpr float kRefusalSeconds = 2.0f;
// A price the balance does not reach, and a locked item's button: greyed, so they read as a
// state rather than an offer.
constexpr platform::Color kUnaffordableTint{0.55f, 0.55f, 0.6f, 1.0f};
constexpr platform::Color kLockedTint{0.35f, 0.35f, 0.42f, 1.0f};

}  // namespace

void CosmeticsUI::Wire(const Wiring& w) {
  UIForWhat = w.UIForWhat;
  cosmeticManager = w.cosmeticManager;
  preview = w.preview;
  textPreview = w.textPreview;
  equipButtonText = w.equipButtonText;
  equipButton = w.equipButton;
  purchase = w.purchase;
  purchaseClip = w.purchaseClip;
  notEnoughMoneyClip = w.notEnoughMoneyClip;
  detailText = w.detailText;
  lockImage = w.lockImage;
  SetOpenCustomizationButton(w.openCustomizationButton);
  // Wired after its creation (added to an active object outside a build): open on the equipped
  // item all the same.
  if (WasCreated() && cosmeticManager) {
    cosmeticManager->Index = engine().prefs().ReadInt(saved::EquippedKey(UIForWhat), 0);
  }
}

void CosmeticsUI::SetOpenCustomizationButton(platform::Button* button) {
  openCustomizationButton = button;
  if (button != nullptr) button->interactable = bgLoaded && skinsLoaded;
}

void CosmeticsUI::OnCreated() {
  CosmeticManager::OnLoadedCosmetics.Subscribe<&CosmeticsUI::OnCosmeticsLoaded>(this);
  subscribed_ = true;
  if (CosmeticManager* m = cosmeticManager.Get()) {
    m->Index = engine().prefs().ReadInt(saved::EquippedKey(UIForWhat), 0);
  }
}

void CosmeticsUI::OnRemoved() {
  if (subscribed_) CosmeticManager::OnLoadedCosmetics.Unsubscribe<&CosmeticsUI::OnCosmeticsLoaded>(this);
  subscribed_ = false;
}

void CosmeticsUI::OnCosmeticsLoaded(const std::string& type) {
  if (type == "Background") {
    bgLoaded = true;
  } else if (type == "Skin") {
    skinsLoaded = true;
  }
  // The cursor came from the store before there was a catalogue to check it against.
  if (type == UIForWhat) CursorInCatalogue();
  if (bgLoaded && skinsLoaded) {
    if (platform::Button* open = openCustomizationButton.Get()) open->interactable = true;
  }
}

bool CosmeticsUI::CursorInCatalogue() {
  CosmeticManager* m = cosmeticManager.Get();
  if (m == nullptr || m->cosmetics.empty()) return false;
  const int n = static_cast<int>(m->cosmetics.size());
  if (m->Index < 0 || m->Index >= n) {
    engine().log.Write(UIForWhat + " shop: position " + std::to_string(m->Index) +
                       " is outside the catalogue of " + std::to_string(n) + "; showing position 0");
    m->Index = 0;
  }
  return true;
}

std::string CosmeticsUI::UnlockProgress(const platform::PreferenceStore& prefs,
                                        const std::string& ownershipKey) {
  // The feats the end of a run grants, as it counts them.
  int have = 0;
  int target = 0;
  if (ownershipKey == saved::kSkinTiredRobot) {
    have = prefs.ReadInt(saved::kTotalJumps, 0);
    target = 1000;
  } else if (ownershipKey == saved::kSkinEvilRobot) {
    have = prefs.ReadInt(saved::kDeaths, 0);
    target = 100;
  } else if (ownershipKey == saved::kSkinTrol || ownershipKey == saved::kSkinCrown) {
    have = static_cast<int>(prefs.ReadFloat(saved::kHighScore, 0.0f));
    target = ownershipKey == saved::kSkinTrol ? 200 : 400;
  } else {
    return {};
  }
  have = std::clamp(have, 0, target);
  return " (" + std::to_string(have) + " / " + std::to_string(target) + ")";
}

std::shared_ptr<CosmeticItem> CosmeticsUI::Current() const {
  CosmeticManager* m = cosmeticManager.Get();
  if (m == nullptr || m->Index < 0 || m->Index >= static_cast<int>(m->cosmetics.size())) return nullptr;
  return m->cosmetics[static_cast<std::size_t>(m->Index)];
}

CosmeticsUI::ItemState CosmeticsUI::State() const {
  auto item = Current();
  if (!item) return ItemState::None;
  auto& prefs = engine().prefs();
  const bool owned = prefs.ReadInt(saved::OwnershipKey(UIForWhat, item->AnimationName()), 0) == 1;
  if (owned && prefs.ReadInt(saved::EquippedKey(UIForWhat), 0) == cosmeticManager->Index)
    return ItemState::Equipped;
  if (owned) return ItemState::Owned;
  return item->purchasable ? ItemState::ForSale : ItemState::Locked;
}

void CosmeticsUI::Next() {
  CosmeticManager* m = cosmeticManager.Get();
  if (m == nullptr || m->cosmetics.empty()) return;
  ++m->Index;
  if (m->Index >= static_cast<int>(m->cosmetics.size())) m->Index = 0;
}

void CosmeticsUI::Previous() {
  CosmeticManager* m = cosmeticManager.Get();
  if (m == nullptr || m->cosmetics.empty()) return;
  --m->Index;
  if (m->Index < 0) m->Index = static_cast<int>(m->cosmetics.size()) - 1;
}

void CosmeticsUI::UpdateUI() {
  confirmation = false;
  if (!CursorInCatalogue()) {
    onShown.Raise();
    return;
  }
  auto item = Current();
  if (platform::Text* t = textPreview.Get()) t->text = item->Name();
  if (platform::Image* p = preview.Get()) {
    p->sprite = item->Icon ? item->Icon->name : std::string();
    // An image without a sprite would draw a plain white square.
    p->SetEnabled(item->Icon != nullptr);
  }

  const ItemState state = State();
  std::string caption;
  std::string detail;
  switch (state) {
    case ItemState::Equipped:
      caption = "Equipped";
      detail = "In use";  // the caption says it already
      break;
    case ItemState::Owned:
      caption = "Equip";
      detail = "Owned";
      break;
    case ItemState::ForSale:
      caption = std::to_string(item->Price()) + " coins";
      detail = "For sale";
      break;
    case ItemState::Locked:
    case ItemState::None:
      caption = "Locked";
      detail = item->unlockReason;
      if (!detail.empty()) {
        detail += UnlockProgress(engine().prefs(), saved::OwnershipKey(UIForWhat, item->AnimationName()));
      }
      break;
  }
  if (platform::Text* t = equipButtonText.Get()) t->text = caption;
  if (platform::Text* t = detailText.Get()) t->text = detail;
  if (platform::Image* lock = lockImage.Get()) lock->gameObject->SetActive(state == ItemState::Locked);
  if (platform::Button* b = equipButton.Get()) {
    b->interactable = state != ItemState::Equipped;
    if (platform::Graphic* g = b->TargetGraphic()) {
      platform::Color tint = platform::Color::White();
      if (state == ItemState::Equipped) tint = kEquippedTint;
      if (state == ItemState::Locked || state == ItemState::None) tint = kLockedTint;
      // Read without ReadCoins, which reports a damaged balance once per purchase.
      const int coins = engine().prefs().ReadInt(saved::kMoney, 0);
      if (state == ItemState::ForSale && coins < item->Price()) tint = kUnaffordableTint;
      g->color = tint;
    }
  }
  onShown.Raise();
}

int CosmeticsUI::ReadCoins() const {
  const int coins = engine().prefs().ReadInt(saved::kMoney, 0);
  if (coins < 0) {
    engine().log.Write("stored \"money\" " + std::to_string(coins) + " is below 0; the shop counts it as 0");
    return 0;
  }
  return coins;
}

void CosmeticsUI::Refuse(const std::string& caption, bool withSound) {
  if (platform::Button* b = equipButton.Get()) {
    if (auto* animator = b->GetComponent<platform::Animator>()) animator->Play("notenoughmoney", 0);
    if (withSound && notEnoughMoneyClip) {
      if (auto* source = b->GetComponent<platform::AudioSource>()) source->PlayOneShot(notEnoughMoneyClip);
    }
  }
  if (platform::Text* t = equipButtonText.Get()) t->text = caption;
  Schedule(&CosmeticsUI::UpdateUI, kRefusalSeconds);
}

void CosmeticsUI::Equip() {
  if (!CursorInCatalogue()) return;
  auto item = Current();
  auto& prefs = engine().prefs();
  CosmeticManager* m = cosmeticManager.Get();

  if (prefs.ReadInt(saved::OwnershipKey(UIForWhat, item->AnimationName()), 0) == 1) {
    prefs.WriteInt(saved::EquippedKey(UIForWhat), m->Index);
    engine().log.Write(std::to_string(m->Index));
    UpdateUI();
    return;
  }
  if (!item->purchasable) {
    Refuse(item->unlockReason, false);
    return;
  }
  // A negative price would pay the player for taking the item.
  if (item->Price() < 0) {
    engine().log.Write(UIForWhat + " \"" + item->AnimationName() + "\" has the price " +
                       std::to_string(item->Price()) + "; it is not sold");
    Refuse("Not for sale", true);
    return;
  }
  if (ReadCoins() < item->Price()) {
    Refuse("Not enough money", true);
    return;
  }
  if (!confirmation) {
    if (platform::Text* t = equipButtonText.Get()) t->text = "Are you sure?";
    confirmation = true;
    onConfirmationAsked.Raise();
    return;
  }
  if (ReadCoins() >= item->Price()) Buy();
  UpdateUI();
}

void CosmeticsUI::Buy() {
  auto item = Current();
  if (!item) return;
  auto& prefs = engine().prefs();
  const int coins = ReadCoins();
  // Buy is reached only through Equip's checks; a balance that cannot pay is never written.
  if (item->Price() < 0 || coins < item->Price()) return;

  const std::string countKey = saved::TotalPurchasedKey(UIForWhat);
  int n = prefs.ReadInt(countKey, 0);
  if (n < 0) {
    engine().log.Write("stored \"" + countKey + "\" " + std::to_string(n) + " is below 0; counting from 0");
    n = 0;
  }
  // The item is owned before the coins leave: a process killed between the two writes then
  // keeps the player's coins or gives the item, never takes coins for nothing.
  prefs.WriteInt(saved::OwnershipKey(UIForWhat, item->AnimationName()), 1);
  prefs.WriteInt(saved::kMoney, coins - item->Price());
  if (platform::AudioSource* source = purchase.Get(); source != nullptr && purchaseClip) {
    source->PlayOneShot(purchaseClip);
  }
  prefs.WriteInt(countKey, n + 1);
  engine().log.Write(countKey);
  // The cosmetic achievements are checked by whoever hosts the browser (the achievement manager
  // lives in another part of the game).
  onPurchased.Raise();
  UpdateUI();
}

void CosmeticsUI::Describe(nlohmann::json& out) const {
  out["UIForWhat"] = UIForWhat;
  out["confirmation"] = confirmation;
  if (auto item = Current()) out["item"] = item->AnimationName();
}
