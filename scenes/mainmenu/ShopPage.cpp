// The customisation page of the main menu, with its catalogues, browsers and unlock notices.
#include "scenes/mainmenu/ShopPage.h"

#include <memory>
#include <string>

#include "cosmetics/CosmeticManager.h"
#include "cosmetics/CosmeticUnlocker.h"
#include "cosmetics/CosmeticsUI.h"
#include "cosmetics/PlayBRoll.h"
#include "cosmetics/UnlockedCosmeticScreen.h"
#include "keys/Keys.h"
#include "online/AchievementManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Animator.h"
#include "platform/render/Video.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SelectOnOpen.h"
#include "scenes/kit/Kit.h"
#include "scenes/kit/SceneParts.h"

namespace sparkbot {

namespace {

using platform::Color;
using platform::Engine;
using platform::GameObject;
using ui::Place;

using platform::SelectNow;
using ui::kDim;
using ui::kInk;
using ui::kLabel;
using ui::kTitle;

using ui::Centered;
constexpr auto At = Centered;

// A purchase runs the launch's achievement checks.
void RefreshAchievementsAfterPurchase(Engine& engine) {
  if (auto* achievements = engine.FindObjectOfType<AchievementManager>()) achievements->RefreshAchievements();
}

// One browser's controls on the page.
struct BrowserControls {
  platform::Ref<CosmeticsUI> ui;
  platform::Ref<platform::Button> next;
  platform::Ref<platform::Button> action;
};

// The purchase confirmation: shown while a browser waits for the second press. Buy is that second
// press and Cancel, like any refresh of the browser, ends the wait. The action button under it
// keeps taking input, so its own second press buys too, and browsing away cancels.
class PurchaseDialog : public platform::Component {
 public:
  platform::Ref<platform::Text> message;
  platform::Ref<platform::Button> yes;
  platform::Ref<CosmeticsUI> asking;

  void Open(CosmeticsUI* ui) {
    auto item = ui->Current();
    if (!item) return;
    asking = ui;
    if (platform::Text* t = message.Get()) {
      t->text = "Buy " + item->Name() + "\nfor " + std::to_string(item->Price()) + " coins?";
    }
    gameObject->SetActive(true);
    SelectNow(yes.Get());
  }
  // Closes when the browser that asked shows again; gives the focus back to its controls.
  void Shown(const BrowserControls& from) {
    if (asking.Get() != from.ui.Get() || asking.Get() == nullptr) return;
    asking.Reset();
    gameObject->SetActive(false);
    platform::Button* action = from.action.Get();
    SelectNow(action != nullptr && action->interactable ? action : from.next.Get());
  }
  void Confirm() {
    if (CosmeticsUI* ui = asking.Get()) ui->Equip();
  }
  void Cancel() {
    if (CosmeticsUI* ui = asking.Get()) ui->UpdateUI();
  }
  const char* TypeName() const override { return "PurchaseDialog"; }
};

// On the page's root: fills the page when it opens and hands the first focus out.
class ShopPageScript : public platform::Component {
 public:
  BrowserControls skins;
  BrowserControls backgrounds;
  platform::Ref<platform::Text> coins;
  platform::Ref<platform::AudioSource> click;
  std::shared_ptr<platform::AudioClip> clickClip;

  void RefreshCoins() {
    if (platform::Text* t = coins.Get()) t->text = std::to_string(engine().prefs().ReadInt(saved::kMoney, 0));
  }
  void Click() {
    if (platform::AudioSource* s = click.Get(); s != nullptr && clickClip) s->PlayOneShot(clickClip);
  }
  void OnCreated() override {
    // A page shown before the catalogues have loaded fills itself once they have.
    CosmeticManager::OnLoadedCosmetics.Subscribe<&ShopPageScript::CatalogueLoaded>(this);
  }
  void OnRemoved() override {
    CosmeticManager::OnLoadedCosmetics.Unsubscribe<&ShopPageScript::CatalogueLoaded>(this);
  }
  void CatalogueLoaded(const std::string& type) {
    if (!gameObject->ActiveInHierarchy()) return;
    for (BrowserControls* b : {&skins, &backgrounds}) {
      if (CosmeticsUI* ui = b->ui.Get(); ui != nullptr && ui->Type() == type) ui->UpdateUI();
    }
  }
  void OnActivated() override {
    // The window opens on the equipped background's video.
    if (auto* video = engine().FindObjectOfType<PlayBRoll>()) video->GoBackFromCosmetics();
    if (CosmeticsUI* ui = skins.ui.Get()) ui->UpdateUI();
    if (CosmeticsUI* ui = backgrounds.ui.Get()) ui->UpdateUI();
    RefreshCoins();
    SelectNow(skins.next.Get());
  }
  void OnDeactivated() override {
    if (auto* video = engine().FindObjectOfType<PlayBRoll>()) video->GoBackFromCosmetics();
  }
  const char* TypeName() const override { return "ShopPage"; }
};

// Shows a video player's current frame on an interface picture: the shop's window onto the
// background video, which the background browser previews.
class VideoImage : public platform::GameScript {
 public:
  platform::Ref<platform::VideoPlayer> player;
  platform::Ref<platform::Image> image;

  void OnFrame() override {
    platform::VideoPlayer* p = player.Get();
    platform::Image* i = image.Get();
    if (p == nullptr || i == nullptr) return;
    const std::string& frame = p->CurrentFrameName();
    if (!frame.empty() && i->sprite != frame) i->sprite = frame;
  }
  // After the video player has stepped its clip.
  int ExecutionOrder() const override { return 30001; }
  const char* TypeName() const override { return "VideoImage"; }
};

// The background video, played by a player on an object that stays active while the shop is
// hidden (so leaving the shop finds it and puts the equipped background back), and its window on
// the background browser.
void AddBackgroundVideo(Engine& engine, GameObject* canvas, GameObject* section,
                        CosmeticManager* backgrounds) {
  GameObject* host = engine.CreateObject("BackgroundVideo", canvas);
  auto* video = host->AddComponent<platform::VideoPlayer>();
  video->isLooping = true;
  video->SetClip(engine.resources.Load<platform::VideoClip>("bg_video"));
  host->AddComponent<PlayBRoll>()->SetCatalogue(backgrounds);
  platform::Image* window = ui::AddImage(engine, section, "Video", "", At(-330, 90, 180, 320));
  window->preserveAspect = true;
  auto* show = window->gameObject->AddComponent<VideoImage>();
  show->player = video;
  show->image = window;
}

platform::Button* ArrowButton(Engine& engine, GameObject* parent, const std::string& name,
                              const std::string& icon, float x, float y) {
  return ui::RoundButton(engine, parent, name, icon, At(x, y, 160, 160), {96, 96});
}

using ui::Panel;

// The refusal's shake on the action button: a short state that goes back to rest by itself.
std::shared_ptr<platform::AnimatorController> RefusalController() {
  auto c = std::make_shared<platform::AnimatorController>();
  c->name = "ShopActionButton";
  c->defaultState = "Normal";
  platform::AnimatorState normal;
  normal.name = "Normal";
  platform::AnimatorState refused;
  refused.name = "notenoughmoney";
  refused.fps = 30.0f;
  refused.loop = false;
  refused.next = "Normal";
  refused.offsets = {{-12, 0}, {12, 0}, {-9, 0}, {9, 0}, {-5, 0}, {5, 0}, {0, 0}};
  c->states = {normal, refused};
  return c;
}

platform::AudioSource* AddSfxSource(GameObject* o) {
  auto* s = o->AddComponent<platform::AudioSource>();
  s->playOnAwake = false;
  s->outputAudioMixerGroup = platform::AudioGroup::SFX;
  return s;
}

struct SectionLayout {
  const char* name;    // "Skins"
  const char* type;    // "Skin"
  const char* header;  // "Skins"
  float y;
};

// One browser: the section on the page, and the script on an object that stays active while the
// page is hidden, so it hears the catalogue announcements.
BrowserControls BuildSection(Engine& engine, GameObject* canvas, GameObject* content,
                             const SectionLayout& layout, CosmeticManager* manager, ShopPageScript* page) {
  GameObject* section = ui::AddRect(engine, content, layout.name, At(0, layout.y, 980, 760));
  Panel(engine, section, "Panel", ui::Stretch());
  ui::AddText(engine, section, "Header", layout.header, At(0, 295, 800, 90), 72.0f, kTitle,
              platform::TextAlignment::MiddleCenter, true);
  platform::Image* preview = ui::AddImage(engine, section, "Preview", "", At(0, 80, 290, 290));
  preview->preserveAspect = true;
  preview->SetEnabled(false);  // until there is an item to show
  platform::Image* lock = ui::AddImage(engine, section, "Lock", "icon_lock", At(140, -30, 110, 110));
  lock->gameObject->SetActive(false);
  // The arrows share the action button's row, so a controller reaches all three with left and
  // right, and the other browser's row with up and down.
  platform::Button* previous = ArrowButton(engine, section, "Previous", "icon_left", -385, -275);
  platform::Button* next = ArrowButton(engine, section, "Next", "icon_right", 385, -275);
  platform::Text* name = ui::AddText(engine, section, "Name", "", At(0, -105, 900, 80), 60.0f, kLabel,
                                     platform::TextAlignment::MiddleCenter, true);
  platform::Text* detail = ui::AddText(engine, section, "Detail", "", At(0, -170, 900, 60), 42.0f, kDim);
  platform::Button* action = ui::WideButton(engine, section, "Equip", "", At(0, -280, 600, 150), 60.0f);
  platform::Text* caption = ui::AddText(engine, action->gameObject, "Text", "", ui::Stretch(), 60.0f, kInk,
                                        platform::TextAlignment::MiddleCenter, true);
  // The equipped state greys the button through its own colour; the disabled tint on top would
  // bury the caption.
  action->colors.disabledColor = Color::White();
  action->gameObject->AddComponent<platform::Animator>()->controller = RefusalController();
  AddSfxSource(action->gameObject);

  GameObject* host = engine.CreateObject(std::string(layout.type) + "Shop", canvas);
  auto* browser = host->AddComponent<CosmeticsUI>();
  CosmeticsUI::Wiring w;
  w.UIForWhat = layout.type;
  w.cosmeticManager = manager;
  w.preview = preview;
  w.textPreview = name;
  w.equipButtonText = caption;
  w.equipButton = action;
  w.purchase = AddSfxSource(host);
  w.purchaseClip = engine.resources.Load<platform::AudioClip>("purchase");
  w.notEnoughMoneyClip = engine.resources.Load<platform::AudioClip>("refusal");
  w.detailText = detail;
  w.lockImage = lock;
  browser->Wire(w);
  platform::Ref<platform::Text> captionRef(caption);
  platform::Ref<CosmeticsUI> shown(browser);
  browser->onShown.Subscribe(
      [captionRef, shown] {
        platform::Text* t = captionRef.Get();
        CosmeticsUI* b = shown.Get();
        if (t == nullptr || b == nullptr) return;
        t->color = b->State() == CosmeticsUI::ItemState::Equipped ? kLabel : kInk;
      },
      browser);

  const bool isBackground = std::string(layout.type) == "Background";
  platform::Ref<CosmeticsUI> ui(browser);
  platform::Ref<ShopPageScript> owner(page);
  auto browse = [ui, owner, isBackground](bool forward) {
    CosmeticsUI* b = ui.Get();
    if (b == nullptr) return;
    if (ShopPageScript* p = owner.Get()) p->Click();
    forward ? b->Next() : b->Previous();
    b->UpdateUI();
    if (isBackground) {
      if (auto* video = b->engine().FindObjectOfType<PlayBRoll>()) video->PreviewBGs();
    }
  };
  previous->onClick.Subscribe([browse] { browse(false); }, previous);
  next->onClick.Subscribe([browse] { browse(true); }, next);
  action->onClick.Subscribe<&CosmeticsUI::Equip>(browser);
  browser->onPurchased.Subscribe([&engine] { RefreshAchievementsAfterPurchase(engine); }, browser);
  return BrowserControls{browser, next, action};
}

// The notice of an earned skin, placed under the canvas at the top of the screen; it takes no
// clicks, so the page under it stays usable while it shows.
platform::Template NoticeTemplate() {
  return platform::Template("CosmeticUnlockedScreen", [](Engine& engine) {
    GameObject* root = ui::AddRect(engine, nullptr, "CosmeticUnlockedScreen",
                                   Place{{0.5f, 1.0f}, {0.5f, 1.0f}, {0, -260}, {980, 380}});
    Panel(engine, root, "Panel", ui::Stretch());
    platform::Image* picture = ui::AddImage(engine, root, "Image", "", At(-330, 0, 260, 260));
    picture->preserveAspect = true;
    ui::AddText(engine, root, "Title", "New skin unlocked!", At(130, 120, 660, 70), 48.0f, kTitle,
                platform::TextAlignment::MiddleLeft, true);
    platform::Text* message = ui::AddText(engine, root, "Message", "", At(130, -45, 660, 230), 40.0f, kLabel,
                                          platform::TextAlignment::UpperLeft);
    auto* source = AddSfxSource(root);
    source->SetClip(engine.resources.Load<platform::AudioClip>("unlock"));
    root->AddComponent<UnlockedCosmeticScreen>()->Wire(message, picture);
    return root;
  });
}

}  // namespace

ShopPage BuildShopPage(Engine& engine, GameObject* canvas) {
  // Scripts are wired before any of their hooks run, also when the caller is not building a scene.
  engine.BeginBuild();
  CosmeticManager* skins = AddCatalogue(engine, canvas, "Skin", "SkinManager");
  CosmeticManager* backgrounds = AddCatalogue(engine, canvas, "Background", "BackgroundManager");

  GameObject* page = ui::AddRect(engine, canvas, "CustomizationScreen", ui::Stretch());
  auto* script = page->AddComponent<ShopPageScript>();
  script->click = AddSfxSource(page);
  script->clickClip = engine.resources.Load<platform::AudioClip>("ButtonClick");
  // The shade takes the clicks meant for the home page under it.
  ui::Shade(engine, page, ui::kShopShade);

  GameObject* content = ui::AddRect(engine, page, "Content", ui::Stretch());
  ui::AddText(engine, content, "Title", "Shop", At(0, 850, 600, 130), 100.0f, kTitle,
              platform::TextAlignment::MiddleCenter, true);
  platform::Button* back = ui::WideButton(engine, content, "Back", "Back", At(-370, 850, 260, 120), 52.0f);
  GameObject* coins = ui::AddRect(engine, content, "Coins", At(0, 745, 400, 90));
  ui::AddImage(engine, coins, "Icon", "icon_coin", At(-110, 0, 80, 80));
  script->coins = ui::AddText(engine, coins, "Amount", "0", At(60, 0, 260, 90), 64.0f, kTitle,
                              platform::TextAlignment::MiddleLeft, true);

  script->skins = BuildSection(engine, canvas, content, {"Skins", "Skin", "Skins", 290}, skins, script);
  script->backgrounds = BuildSection(engine, canvas, content,
                                     {"Backgrounds", "Background", "Backgrounds", -490}, backgrounds, script);
  AddBackgroundVideo(engine, canvas, content->FindChild("Backgrounds"), backgrounds);

  GameObject* dialogObject = ui::AddRect(engine, page, "ConfirmDialog", ui::Stretch());
  auto* dialog = dialogObject->AddComponent<PurchaseDialog>();
  // Dark enough that the page under it (the button that asked) does not read through.
  ui::AddImage(engine, dialogObject, "Shade", "", ui::Stretch(), Color{0.0f, 0.0f, 0.05f, 0.92f});
  Panel(engine, dialogObject, "Panel", At(0, 0, 880, 560))->raycastTarget = true;
  ui::AddText(engine, dialogObject, "Title", "Are you sure?", At(0, 190, 800, 100), 72.0f, kTitle,
              platform::TextAlignment::MiddleCenter, true);
  dialog->message = ui::AddText(engine, dialogObject, "Message", "", At(0, 40, 800, 160), 52.0f, kLabel);
  platform::Button* yes = ui::WideButton(engine, dialogObject, "Yes", "Buy", At(-200, -170, 340, 140), 60.0f);
  platform::Button* no = ui::WideButton(engine, dialogObject, "No", "Cancel", At(200, -170, 340, 140), 60.0f);
  dialog->yes = yes;
  yes->onClick.Subscribe<&PurchaseDialog::Confirm>(dialog);
  no->onClick.Subscribe<&PurchaseDialog::Cancel>(dialog);
  dialogObject->SetActive(false);

  platform::Ref<PurchaseDialog> dialogRef(dialog);
  platform::Ref<ShopPageScript> scriptRef(script);
  for (BrowserControls* controls : {&script->skins, &script->backgrounds}) {
    CosmeticsUI* browser = controls->ui.Get();
    BrowserControls copy = *controls;
    browser->onConfirmationAsked.Subscribe(
        [dialogRef, copy] {
          if (PurchaseDialog* d = dialogRef.Get(); d != nullptr && copy.ui) d->Open(copy.ui.Get());
        },
        browser);
    browser->onShown.Subscribe(
        [dialogRef, scriptRef, copy] {
          if (PurchaseDialog* d = dialogRef.Get()) d->Shown(copy);
          if (ShopPageScript* s = scriptRef.Get()) s->RefreshCoins();
        },
        browser);
  }

  GameObject* unlockerObject = engine.CreateObject("CosmeticUnlocker", canvas);
  CosmeticUnlocker::Wiring uw;
  uw.skinCosmeticManager = skins;
  uw.backgroundCosmeticManager = backgrounds;
  uw.CosmeticUnlockedScreen = NoticeTemplate();
  unlockerObject->AddComponent<CosmeticUnlocker>()->Wire(uw);

  page->SetActive(false);
  engine.EndBuild();
  return ShopPage{page, back};
}

void BindShopOpenButton(GameObject* page, platform::Button* open) {
  if (page == nullptr) return;
  if (auto* script = page->GetComponent<ShopPageScript>()) {
    if (CosmeticsUI* ui = script->skins.ui.Get()) ui->SetOpenCustomizationButton(open);
  }
}

}  // namespace sparkbot
