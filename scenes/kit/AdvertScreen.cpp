// The in-house advert: its showcase, its look, its countdown and its buttons.
#include "scenes/kit/AdvertScreen.h"

#include <memory>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticManager.h"
#include "keys/Keys.h"
#include "platform/render/Sprite.h"
#include "platform/ui/EventSystem.h"
#include "scenes/kit/Kit.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::GameObject;
using ui::Place;

using ui::kDim;
using ui::kLabel;
using ui::kTitle;

// Nearly opaque: an advert takes the whole screen.
// Opaque: nothing of the screen it covers shows through.
constexpr Color kAdvertShade{0.03f, 0.02f, 0.1f, 1.0f};
constexpr Color kGlow{0.25f, 0.9f, 1.0f, 1.0f};

Place At(float x, float y, float w, float h) {
  return ui::Centered(x, y, w, h);
}

// Filters one catalogue and keeps the order OrderCatalogue gives it. The icon test matters to the
// caller: NextShowcase reads Icon->name without checking it, so an item without an icon has to be
// dropped here.
std::vector<std::shared_ptr<CosmeticItem>> NotOwned(platform::Engine& engine, const char* type) {
  std::vector<std::shared_ptr<CosmeticItem>> out;
  auto& prefs = engine.prefs();
  for (const auto& item : OrderCatalogue(engine.resources.LoadAll<CosmeticItem>(type))) {
    // Free items come with the game; only what costs coins is worth an advert.
    if (!item->purchasable || item->Price() <= 0 || item->Icon == nullptr) continue;
    // A missing key reads as 0, so an item with no stored ownership counts as not owned.
    if (prefs.ReadInt(saved::OwnershipKey(type, item->AnimationName()), 0) == 1) continue;
    out.push_back(item);
  }
  return out;
}

// Finished is asked first, so an advert watched to its end reads "Close" even when it is skippable
// as well.
std::string SkipCaption(const platform::AdShowing& s) {
  if (s.Finished()) return "Close";
  if (!s.Skippable()) return "Skip in " + std::to_string(s.SecondsToSkip());
  return "Skip";
}

std::string CountdownCaption(const platform::AdShowing& s) {
  return s.Finished() ? "Reward earned" : "Reward in " + std::to_string(s.SecondsLeft());
}

}  // namespace

// Builds the list afresh on each call, so a purchase drops out by the next showing. The turn is
// showings_ modulo the list's length: with 3 items and showings_ at 4, item 1 is picked. The
// counter moves in Open, not here, so calling this alone does not use up a turn.
AdvertShowcase AdvertScreen::NextShowcase() {
  std::vector<std::shared_ptr<CosmeticItem>> items = NotOwned(engine_, saved::kSkinType);
  for (auto& item : NotOwned(engine_, saved::kBackgroundType)) items.push_back(std::move(item));
  if (items.empty()) {
    // The price of -1 makes Open hide the price row and use the game's name as heading.
    return {"logo", "Sparkbot", -1, "You own everything in the shop. Thank you for playing!"};
  }
  const auto& item = items[static_cast<std::size_t>(showings_) % items.size()];
  return {item->Icon->name, item->Name(), item->Price(), "Get it with your coins in the shop"};
}

bool AdvertScreen::Open(platform::LocalAdService& service, const platform::AdShowing& showing) {
  // Refuses before anything changes. A second lock would record the canvases as not interactable,
  // and unlocking would then leave them that way.
  if (root_.Get() != nullptr) return false;
  const AdvertShowcase show = NextShowcase();
  ++showings_;
  // Matches no state Update computes, so the first Update after opening writes the captions.
  shownAs_ = -2;
  // Runs before the advert's canvas is made, or that canvas would be locked with the others.
  LockTheScene();

  GameObject* root = ui::AddCanvas(engine_, "Advert", kSortingOrder);
  root_ = root;
  ui::Shade(engine_, root, kAdvertShade);
  // The service's test mode is the service's business; the player sees an advert.
  ui::AddText(engine_, root, "Badge", "Advert", ui::Pinned({0, 1}, {48, -48}, {420, 70}), 44.0f, kDim,
              platform::TextAlignment::MiddleLeft);
  countdown_ = ui::AddText(engine_, root, "Countdown", CountdownCaption(showing),
                           ui::Pinned({1, 1}, {-48, -48}, {520, 70}), 48.0f, kGlow,
                           platform::TextAlignment::MiddleRight, true);

  // The showcase is one big button: pressing it is the advert's click.
  platform::Button* card = ui::AddButton(engine_, root, "Card", "panel", At(0, 80, 900, 1240));
  if (auto* img = card->GetComponent<platform::Image>()) {
    img->type = platform::ImageType::Sliced;
    img->border = {64, 64, 64, 64};
  }
  card->navigation = platform::NavigationMode::None;
  // The callbacks hold the service by reference, so it must outlive the advert's objects.
  card->onClick.Subscribe([&service] { service.Click(); }, card);
  GameObject* c = card->gameObject;
  ui::AddText(engine_, c, "Heading", show.price >= 0 ? "New in the shop" : "Sparkbot", At(0, 500, 800, 110),
              80.0f, kTitle, platform::TextAlignment::MiddleCenter, true);
  platform::Image* picture = ui::AddImage(engine_, c, "Picture", show.picture, At(0, 140, 560, 560));
  picture->preserveAspect = true;
  ui::AddText(engine_, c, "Name", show.name, At(0, -210, 820, 100), 72.0f, Color::White(),
              platform::TextAlignment::MiddleCenter, true);
  GameObject* price = ui::AddRect(engine_, c, "Price", At(0, -320, 600, 90));
  ui::AddImage(engine_, price, "Icon", "icon_coin", At(-80, 0, 80, 80));
  ui::AddText(engine_, price, "Amount", std::to_string(show.price), At(100, 0, 240, 90), 64.0f, kTitle,
              platform::TextAlignment::MiddleLeft, true);
  // The row is built either way; without an item its amount would read "-1".
  price->SetActive(show.price >= 0);
  ui::AddText(engine_, c, "Pitch", show.pitch, At(0, -450, 820, 130), 44.0f, kLabel);

  platform::Button* skip =
      ui::WideButton(engine_, root, "Skip", SkipCaption(showing), ui::FromBottom(0, 150, 620, 150));
  skip->interactable = showing.Skippable();
  skip->onClick.Subscribe([&service] { service.Close(); }, skip);
  skip_ = skip;
  if (GameObject* label = skip->gameObject->FindChild("Text"))
    skipLabel_ = label->GetComponent<platform::Text>();

  if (auto* events = engine_.Service<platform::EventSystem>()) {
    // Read before the skip button takes the selection, so that Close can give it back.
    selectedBefore_ = events->Selected();
    events->SetSelected(skip);
    // Back, or Escape on a desktop, closes the advert as its button would.
    events->onCancel.Subscribe([&service] { service.Close(); }, root);
  }
  return true;
}

// Folds the showing into one number: 5 seconds left and 2 to the skip give 52, a second later 41,
// and a finished advert -1. The two parts stay distinct while the seconds to the skip are below
// 10.
void AdvertScreen::Update(const platform::AdShowing& showing) {
  // The captions change once a second; between changes a frame writes nothing.
  const int shownAs = showing.Finished() ? -1 : showing.SecondsLeft() * 10 + showing.SecondsToSkip();
  if (shownAs == shownAs_) return;
  shownAs_ = shownAs;
  if (platform::Text* t = countdown_.Get()) t->text = CountdownCaption(showing);
  if (platform::Text* t = skipLabel_.Get()) t->text = SkipCaption(showing);
  if (platform::Button* b = skip_.Get()) b->interactable = showing.Skippable();
}

// Clearing root_ makes IsOpen false and lets Open run again. The canvases are unlocked before the
// selection returns, so the control regains it with its group's earlier setting back in place.
void AdvertScreen::Close() {
  if (GameObject* root = root_.Get()) engine_.Remove(root);
  root_ = nullptr;
  UnlockTheScene();
  if (auto* events = engine_.Service<platform::EventSystem>()) {
    if (platform::Selectable* s = selectedBefore_.Get()) events->SetSelected(s);
  }
  selectedBefore_ = nullptr;
}

// A canvas without a group is given one, which stays on it after the advert. Canvases added while
// the advert plays are not locked.
void AdvertScreen::LockTheScene() {
  std::vector<platform::Canvas*> canvases;
  platform::CollectRootCanvases(engine_, canvases);
  for (platform::Canvas* canvas : canvases) {
    GameObject* o = canvas->gameObject;
    platform::CanvasGroup* group = o->GetComponent<platform::CanvasGroup>();
    if (group == nullptr) group = o->AddComponent<platform::CanvasGroup>();
    // The old value is saved before it is overwritten, so a group that was already locked stays
    // locked afterwards.
    locks_.push_back({group, group->interactable});
    group->interactable = false;
  }
}

void AdvertScreen::UnlockTheScene() {
  for (const Lock& lock : locks_) {
    // The canvas may have been removed while the advert played.
    platform::CanvasGroup* group = lock.group.Get();
    if (group != nullptr) group->interactable = lock.interactable;
  }
  // Left in place, these entries would be applied again after the next advert.
  locks_.clear();
}

// Does nothing when the engine has no local ad service. The screen keeps a reference to the
// engine, so the engine must outlive it.
void InstallAdvertScreen(platform::Engine& engine) {
  if (auto* ads = engine.Service<platform::LocalAdService>())
    ads->SetScreen(std::make_shared<AdvertScreen>(engine));
}

}  // namespace sparkbot
