// The shop's browser of one cosmetic type: shows the item under the catalogue's cursor (picture,
// name, state line) and drives the single action button, which equips an owned item, asks once
// for confirmation and then buys a purchasable one, or tells why an item cannot be had.
// Ownership, the equipped position, the owned count and the coins are read from the store at
// each use and written the moment they change.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/GameScript.h"
#include "platform/core/Ref.h"

namespace platform {
class PreferenceStore;
}

class CosmeticItem;
class CosmeticManager;
namespace platform {
class AudioClip;
class AudioSource;
class Button;
class Image;
class Text;
}  // namespace platform

class CosmeticsUI : public platform::GameScript {
 public:
  // What the action button stands for with the current item.
  enum class ItemState { None, Equipped, Owned, ForSale, Locked };

  // The scene's wiring. The button's object carries an Animator with a "notenoughmoney" state
  // and the AudioSource the refusal plays on.
  struct Wiring {
    std::string UIForWhat;
    CosmeticManager* cosmeticManager = nullptr;
    platform::Image* preview = nullptr;
    platform::Text* textPreview = nullptr;
    platform::Text* equipButtonText = nullptr;
    platform::Button* equipButton = nullptr;
    platform::Button* openCustomizationButton = nullptr;
    platform::AudioSource* purchase = nullptr;
    std::shared_ptr<platform::AudioClip> purchaseClip;
    std::shared_ptr<platform::AudioClip> notEnoughMoneyClip;
    // Beyond the button: a line under the name with the price, the unlock reason or the owned
    // state, and a lock drawn over the picture of an item that can only be earned. Optional.
    platform::Text* detailText = nullptr;
    platform::Image* lockImage = nullptr;
  };
  void Wire(const Wiring& w);
  // The main-menu button that opens the page; it accepts input once both catalogues are loaded.
  void SetOpenCustomizationButton(platform::Button* button);

  void Next();
  void Previous();
  void UpdateUI();
  void Equip();
  void Buy();
  void OnCosmeticsLoaded(const std::string& type);

  // The item under the cursor, or null while the catalogue is empty.
  std::shared_ptr<CosmeticItem> Current() const;
  ItemState State() const;
  // How far the player is toward a feat skin, " (321 / 1000)", from the stored counters; empty
  // for an item no counter unlocks.
  static std::string UnlockProgress(const platform::PreferenceStore& prefs, const std::string& ownershipKey);
  bool Confirming() const { return confirmation; }
  const std::string& Type() const { return UIForWhat; }
  CosmeticManager* Manager() const { return cosmeticManager.Get(); }

  // Raised when the first press of a purchase asks for confirmation, and at the end of every
  // UpdateUI (which ends any confirmation): the page's dialog and coin balance follow them.
  platform::Event<> onConfirmationAsked;
  platform::Event<> onShown;
  // Raised by a purchase once it is stored, before the browser shows the item again: the moment
  // the scene's achievement checks run.
  platform::Event<> onPurchased;

  void OnCreated() override;
  void OnRemoved() override;
  const char* TypeName() const override { return "CosmeticsUI"; }
  void Describe(nlohmann::json& out) const override;

 private:
  // Brings a cursor that a stored value or a shorter catalogue put outside it back to 0.
  bool CursorInCatalogue();
  void Refuse(const std::string& caption, bool withSound);
  int ReadCoins() const;

  std::string UIForWhat;
  platform::Ref<CosmeticManager> cosmeticManager;
  platform::Ref<platform::Image> preview;
  platform::Ref<platform::Text> textPreview;
  platform::Ref<platform::Text> equipButtonText;
  platform::Ref<platform::Button> equipButton;
  platform::Ref<platform::Button> openCustomizationButton;
  platform::Ref<platform::AudioSource> purchase;
  std::shared_ptr<platform::AudioClip> purchaseClip;
  std::shared_ptr<platform::AudioClip> notEnoughMoneyClip;
  bool confirmation = false;
  bool bgLoaded = false;
  bool skinsLoaded = false;

  platform::Ref<platform::Text> detailText;
  platform::Ref<platform::Image> lockImage;
  bool subscribed_ = false;
};
