// One skin or background as shipped in assets/Skin and assets/Background: its names, price and
// place in the menu, and the pictures, clips and effect it brings. Loaded from JSON through the
// resource store; the pictures and clips it names are resolved when the item is loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Template.h"

namespace platform {
class AudioClip;
class Engine;
class Log;
class ResourceStore;
struct AnimatorState;
struct Sprite;
struct VideoClip;
}  // namespace platform

// A sound the item names, rendered on first use: a catalogue holds every background's music
// and ambient sound, and a run plays only the equipped one's, so the others are never rendered.
class CosmeticClip {
 public:
  CosmeticClip() = default;
  // A clip made already (tests, items built in code).
  CosmeticClip(std::shared_ptr<platform::AudioClip> clip);  // NOLINT: reads as the clip it holds
  // A clip looked up by name in the store at the first Get. The store must outlive the item, as
  // the store's own cache of items does.
  CosmeticClip(std::string name, platform::ResourceStore* store, platform::Log* log, std::string owner);

  const std::string& Name() const { return name_; }
  // The clip; null when the item names none, or (logged once) when the store has none of that name.
  std::shared_ptr<platform::AudioClip> Get() const;
  // Whether Get() gives its answer without a load: the clip was made already, or looked up, or
  // there is nothing to look up.
  bool Ready() const { return tried_ || name_.empty() || store_ == nullptr; }
  explicit operator bool() const { return !name_.empty() || clip_ != nullptr; }

 private:
  std::string name_;
  std::string owner_;
  platform::ResourceStore* store_ = nullptr;
  platform::Log* log_ = nullptr;
  mutable std::shared_ptr<platform::AudioClip> clip_;
  mutable bool tried_ = false;
};

class CosmeticItem {
 public:
  CosmeticItem() = default;
  CosmeticItem(std::string cosmeticName, std::string animationName, int price, int menuOrder)
      : cosmeticName_(std::move(cosmeticName)),
        animationName_(std::move(animationName)),
        price_(price),
        menuOrder_(menuOrder) {}

  const std::string& Name() const { return cosmeticName_; }
  const std::string& AnimationName() const { return animationName_; }
  int Price() const { return price_; }
  int MenuOrder() const { return menuOrder_; }

  std::shared_ptr<platform::Sprite> Icon;
  // A skin's animation, as the animator state named after the item.
  std::shared_ptr<platform::AnimatorState> cosmetic;
  std::shared_ptr<platform::AnimatorState> secondAnimation;
  CosmeticClip audioClip;
  CosmeticClip audioClip2;
  std::shared_ptr<platform::Sprite> extraSprite1;
  std::shared_ptr<platform::Sprite> extraSprite2;
  std::shared_ptr<platform::Sprite> extraSprite3;
  std::shared_ptr<platform::VideoClip> videoClip;
  platform::Template effects;
  bool purchasable = true;
  std::string unlockReason;
  std::string longUnlockExplanation;
  bool flippable = false;

 private:
  friend std::shared_ptr<CosmeticItem> ParseCosmeticItem(const nlohmann::json&, const std::string&,
                                                         platform::ResourceStore*, platform::Log*,
                                                         std::string&);
  std::string cosmeticName_;
  std::string animationName_;
  int price_ = 0;
  int menuOrder_ = 0;
};

// Builds an item from its JSON. A wrong or missing field fails the item with a reason; a named
// picture, clip or template that cannot be found leaves that field empty with a log line, so one
// missing picture never hides the item from the shop. Without a store nothing is resolved.
std::shared_ptr<CosmeticItem> ParseCosmeticItem(const nlohmann::json& json, const std::string& itemName,
                                                platform::ResourceStore* store, platform::Log* log,
                                                std::string& error);
std::shared_ptr<CosmeticItem> LoadCosmeticItemFile(const std::filesystem::path& file,
                                                   platform::ResourceStore* store, platform::Log* log,
                                                   std::string& error);

// Registers the ".json" loader of CosmeticItem with the engine's resource store, and the effect
// templates the shipped skins name ("sparkle_trail") when nothing else has registered them.
// Registering again changes nothing.
void RegisterCosmeticLoaders(platform::Engine& engine);
