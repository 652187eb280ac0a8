// Cosmetic items from JSON, with their named assets looked up in the resource store.
#include "cosmetics/CosmeticItem.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonAsset.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Video.h"

using nlohmann::json;

namespace {

using platform::JsonFields;

// Looks up one named asset. An empty name or a missing store gives null silently, as nothing was
// asked for; only a failed load is logged. The caller stores the null and carries on with the
// item.
template <class T>
std::shared_ptr<T> Resolve(platform::ResourceStore* store, platform::Log* log, const std::string& item,
                           const char* field, const std::string& name) {
  if (name.empty() || store == nullptr) return nullptr;
  auto asset = store->Load<T>(name);
  if (!asset && log != nullptr) {
    log->Write("cosmetic item " + item + ": no asset \"" + name + "\" for " + field + "; left empty");
  }
  return asset;
}

// An animation clip object: {"frames": [...], "fps": 8, "loop": true}, or null.
std::shared_ptr<platform::AnimatorState> ParseClip(const JsonFields& j, const char* key,
                                                   const std::string& stateName) {
  // An absent or null clip is allowed and gives a null state; anything else that is not an object
  // fails the whole item.
  if (!j.HasValue(key)) return nullptr;
  if (!j.Raw(key).is_object()) j.FailAt(key, "must be an animation clip or null");
  const JsonFields clip = j.Object(key);
  auto state = std::make_shared<platform::AnimatorState>();
  state->name = stateName;
  state->frames = clip.Strings("frames");
  if (state->frames.empty()) clip.FailAt("frames", "an animation clip needs at least one frame");
  // The upper bound keeps the number within a float's range, as converting a larger double is
  // undefined. When fps is absent, the default of AnimatorState stays.
  state->fps = static_cast<float>(clip.PositiveNum("fps", state->fps, std::numeric_limits<float>::max()));
  state->loop = clip.Bool("loop", state->loop);
  return state;
}

}  // namespace

// With tried_ set from the start, Get returns this clip and never turns to a store. A null clip
// leaves the name empty as well, so the object tests false.
CosmeticClip::CosmeticClip(std::shared_ptr<platform::AudioClip> clip) : clip_(std::move(clip)), tried_(true) {
  if (clip_) name_ = clip_->name;
}

// Only notes what to look up; nothing is loaded here. The store and log are kept as plain
// pointers, so both must still exist at the first Get.
CosmeticClip::CosmeticClip(std::string name, platform::ResourceStore* store, platform::Log* log,
                           std::string owner)
    : name_(std::move(name)), owner_(std::move(owner)), store_(store), log_(log) {}

// Loads at most once and keeps the answer, which is why clip_ and tried_ are mutable in a const
// method.
std::shared_ptr<platform::AudioClip> CosmeticClip::Get() const {
  if (tried_) return clip_;
  // Set before the load, so a failure is remembered too: ten calls for a missing clip make one
  // lookup and one log line, and return null each time.
  tried_ = true;
  if (name_.empty() || store_ == nullptr) return nullptr;
  clip_ = store_->Load<platform::AudioClip>(name_);
  if (!clip_ && log_ != nullptr) {
    log_->Write("cosmetic item " + owner_ + ": no asset \"" + name_ + "\"; left silent");
  }
  return clip_;
}

// Fills the item inside ReadJsonAsset, which turns a failed field into the error text.
// cosmeticName, animationName, price and menuOrder are required; the other fields may be left out.
std::shared_ptr<CosmeticItem> ParseCosmeticItem(const json& value, const std::string& itemName,
                                                platform::ResourceStore* store, platform::Log* log,
                                                std::string& error) {
  return platform::ReadJsonAsset(error, [&] {
    const JsonFields j(value, "");
    auto item = std::make_shared<CosmeticItem>();
    item->cosmeticName_ = j.ReqStr("cosmeticName");
    item->animationName_ = j.ReqStr("animationName");
    // Integers beyond 32 bits would wrap into a plausible menu place or price.
    item->price_ = static_cast<int>(j.ReqInt("price", INT32_MIN, INT32_MAX));
    item->menuOrder_ = static_cast<int>(j.ReqInt("menuOrder", INT32_MIN, INT32_MAX));
    // Passing the member's present value as the default keeps the defaults in the class alone: an
    // item that says nothing is purchasable and not flippable.
    item->purchasable = j.Bool("purchasable", item->purchasable);
    item->flippable = j.Bool("flippable", item->flippable);
    // The HasValue test lets null count as absent, leaving the text empty.
    if (j.HasValue("unlockReason")) item->unlockReason = j.Str("unlockReason", "");
    if (j.HasValue("longUnlockExplanation")) item->longUnlockExplanation = j.Str("longUnlockExplanation", "");
    item->cosmetic = ParseClip(j, "cosmetic", item->animationName_);
    // The suffix keeps the two states apart by name: "crown" gives the states "crown" and
    // "crown_second".
    item->secondAnimation = ParseClip(j, "secondAnimation", item->animationName_ + "_second");

    // All asset names are read before the first lookup, so a name of the wrong type fails the item
    // before any asset is loaded or reported missing.
    const std::string icon = j.StrOrNull("Icon"), music = j.StrOrNull("audioClip"),
                      ambient = j.StrOrNull("audioClip2"), s1 = j.StrOrNull("extraSprite1"),
                      s2 = j.StrOrNull("extraSprite2"), s3 = j.StrOrNull("extraSprite3"),
                      video = j.StrOrNull("videoClip"), effects = j.StrOrNull("effects");
    item->Icon = Resolve<platform::Sprite>(store, log, itemName, "Icon", icon);
    // Sounds skip Resolve, as they are looked up only at their first Get. The field name goes into
    // the owner text because CosmeticClip's log line has no other place for it, as in "cosmetic
    // item space.json audioClip: no asset ...".
    if (!music.empty()) item->audioClip = CosmeticClip(music, store, log, itemName + " audioClip");
    if (!ambient.empty()) item->audioClip2 = CosmeticClip(ambient, store, log, itemName + " audioClip2");
    item->extraSprite1 = Resolve<platform::Sprite>(store, log, itemName, "extraSprite1", s1);
    item->extraSprite2 = Resolve<platform::Sprite>(store, log, itemName, "extraSprite2", s2);
    item->extraSprite3 = Resolve<platform::Sprite>(store, log, itemName, "extraSprite3", s3);
    item->videoClip = Resolve<platform::VideoClip>(store, log, itemName, "videoClip", video);
    // The item holds its template by value, so the shared one is copied; when none is found, the
    // default template stays.
    if (auto t = Resolve<platform::Template>(store, log, itemName, "effects", effects)) item->effects = *t;
    return item;
  });
}

// Fails in two stages, both giving null and a reason in error: unreadable or malformed text is
// caught here, while wrong fields are caught within ParseCosmeticItem. The file name with its
// extension, such as "crown.json", stands for the item in log lines.
std::shared_ptr<CosmeticItem> LoadCosmeticItemFile(const std::filesystem::path& file,
                                                   platform::ResourceStore* store, platform::Log* log,
                                                   std::string& error) {
  nlohmann::json j;
  try {
    j = platform::ParseJsonAsset(platform::ReadAssetText(file));
  } catch (const platform::JsonAssetError& e) {
    error = e.what();
    return nullptr;
  }
  return ParseCosmeticItem(j, file.filename().string(), store, log, error);
}

namespace {

// The astronaut's trail: a sparkle floating behind the robot's back, drawn over it.
platform::GameObject* BuildSparkleTrail(platform::Engine& engine) {
  platform::GameObject* o = engine.CreateObject("SparkleTrail");
  // Position and scale are local, so the trail keeps its place relative to the object it is put
  // under.
  o->transform.localPosition = {-0.7f, 0.3f};
  o->transform.localScale = {0.9f, 0.9f};
  auto* r = o->AddComponent<platform::SpriteRenderer>();
  r->SetSprite("coin_sparkle");
  r->color = {1.0f, 1.0f, 1.0f, 0.85f};
  r->sortingOrder = 11;
  return o;
}

}  // namespace

namespace {
// Marks a store whose loader is in place, so the game's setup and the scenes may both ask.
constexpr const char* kLoaderMarker = "cosmetic_item_loader";
// Carries no data: Register needs some typed object to hold, and only its name is asked for.
struct LoaderMarker {};
}  // namespace

// The loader keeps pointers to the engine's store and log, so it must not be used after the engine
// is gone.
void RegisterCosmeticLoaders(platform::Engine& engine) {
  platform::ResourceStore* store = &engine.resources;
  platform::Log* log = &engine.log;
  // The marker lives in the store and not in a static flag, so a second engine with its own store
  // still gets its loader.
  if (store->HasNamed(kLoaderMarker)) return;
  store->Register<LoaderMarker>(kLoaderMarker, std::make_shared<LoaderMarker>());
  store->RegisterLoader<CosmeticItem>(".json",
                                      [store, log](const std::filesystem::path& file, std::string& error) {
                                        return LoadCosmeticItemFile(file, store, log, error);
                                      });
  // Tested apart from the marker, so a template already registered under this name is kept. The
  // new one is given the builder function; no trail object is made here.
  if (!store->HasNamed("sparkle_trail")) {
    store->Register<platform::Template>(
        "sparkle_trail", std::make_shared<platform::Template>("sparkle_trail", BuildSparkleTrail));
  }
}
