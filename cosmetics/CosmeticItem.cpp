// Cosmetic items from JSON, with their named assets looked up in the resource store.
#include "cosmetics/CosmeticItem.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/render/Animator.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Video.h"

using nlohmann::json;

namespace {

// Reads a field that must be present with the given JSON kind.
bool Need(const json& j, const char* key, json::value_t kind, std::string& error) {
  auto it = j.find(key);
  // The parser stores a non-negative whole number as unsigned and a negative one as signed, so
  // both must pass as an integer: 50 and -5 are accepted, while 50.0 is a float and fails.
  bool ok = it != j.end() && (it->type() == kind || (kind == json::value_t::number_integer &&
                                                     it->type() == json::value_t::number_unsigned));
  if (!ok) error = std::string("field \"") + key + "\" is missing or of the wrong kind";
  return ok;
}

// The asset name of a reference field: a string, or null / absent for none. Anything else fails.
bool RefName(const json& j, const char* key, std::string& name, std::string& error) {
  // Cleared first so that an absent or null field yields an empty name. An empty string in the
  // JSON gives the same result, and callers treat it as no asset.
  name.clear();
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_string()) {
    error = std::string("field \"") + key + "\" must be a name or null";
    return false;
  }
  name = it->get<std::string>();
  return true;
}

// Looks up one named asset. An empty name or a null store gives null without a word; a name the
// store cannot load gives null and a log line, so the item itself still loads.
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
bool ParseClip(const json& j, const char* key, const std::string& stateName,
               std::shared_ptr<platform::AnimatorState>& out, std::string& error) {
  // The result is null until the whole clip has been checked: the state is built aside and handed
  // over at the end, so a failure halfway through the frames leaves no partial clip.
  out.reset();
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_object()) {
    error = std::string("field \"") + key + "\" must be an animation clip or null";
    return false;
  }
  auto state = std::make_shared<platform::AnimatorState>();
  state->name = stateName;
  auto frames = it->find("frames");
  // An empty array is refused like a missing one, so a state that gets through has at least one
  // frame.
  if (frames == it->end() || !frames->is_array() || frames->empty()) {
    error = std::string("field \"") + key + "\" has no frames";
    return false;
  }
  for (const auto& f : *frames) {
    if (!f.is_string()) {
      error = std::string("field \"") + key + "\" has a frame that is not a sprite name";
      return false;
    }
    // Frames are kept as sprite names; no sprite is looked up here, so a misspelt name does not
    // fail the item.
    state->frames.push_back(f.get<std::string>());
  }
  // Without "fps" the state keeps its default rate. A rate of 0 or below, or one that is not a
  // number, fails the whole item.
  if (auto fps = it->find("fps"); fps != it->end()) {
    if (!fps->is_number() || fps->get<double>() <= 0.0) {
      error = std::string("field \"") + key + "\" needs a frame rate above 0";
      return false;
    }
    state->fps = fps->get<float>();
  }
  // A loop value that is absent or not a boolean leaves the state's default in place and raises no
  // error.
  if (auto loop = it->find("loop"); loop != it->end() && loop->is_boolean()) state->loop = loop->get<bool>();
  out = std::move(state);
  return true;
}

}  // namespace

// Starts as already tried, so Get returns this clip and never turns to a store. The name is read
// from the member because the parameter has been moved from by then.
CosmeticClip::CosmeticClip(std::shared_ptr<platform::AudioClip> clip) : clip_(std::move(clip)), tried_(true) {
  if (clip_) name_ = clip_->name;
}

// Only notes what to look up; tried_ stays false, so the first Get does the work. The owner text
// serves the log line alone.
CosmeticClip::CosmeticClip(std::string name, platform::ResourceStore* store, platform::Log* log,
                           std::string owner)
    : name_(std::move(name)), owner_(std::move(owner)), store_(store), log_(log) {}

std::shared_ptr<platform::AudioClip> CosmeticClip::Get() const {
  if (tried_) return clip_;
  // Set before the lookup so that a failure counts too: later calls return the null clip at once,
  // without searching or logging again.
  tried_ = true;
  if (name_.empty() || store_ == nullptr) return nullptr;
  clip_ = store_->Load<platform::AudioClip>(name_);
  if (!clip_ && log_ != nullptr) {
    log_->Write("cosmetic item " + owner_ + ": no asset \"" + name_ + "\"; left silent");
  }
  return clip_;
}

// Works in stages: required fields, optional fields, clips, then reference names. The store is
// asked only after all of these have passed, so a rejected item loads no pictures. Each null
// return leaves its reason in error.
std::shared_ptr<CosmeticItem> ParseCosmeticItem(const json& j, const std::string& itemName,
                                                platform::ResourceStore* store, platform::Log* log,
                                                std::string& error) {
  if (!j.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  using V = json::value_t;
  // The checks stop at the first failure, so error describes the earliest bad field in this order.
  // Once they pass, the typed reads below cannot meet a missing field or a wrong kind.
  if (!Need(j, "cosmeticName", V::string, error) || !Need(j, "animationName", V::string, error) ||
      !Need(j, "price", V::number_integer, error) || !Need(j, "menuOrder", V::number_integer, error)) {
    return nullptr;
  }
  auto item = std::make_shared<CosmeticItem>();
  item->cosmeticName_ = j["cosmeticName"].get<std::string>();
  item->animationName_ = j["animationName"].get<std::string>();
  // Integers beyond 32 bits would wrap into a plausible menu place or price.
  auto price = j["price"].get<std::int64_t>();
  auto order = j["menuOrder"].get<std::int64_t>();
  // Checked while still 64 bits wide: a price of 3000000000 exceeds 2147483647 and is refused
  // here, where the cast below would turn it into -1294967296.
  if (price < INT32_MIN || price > INT32_MAX || order < INT32_MIN || order > INT32_MAX) {
    error = "price or menuOrder does not fit a 32-bit integer";
    return nullptr;
  }
  item->price_ = static_cast<int>(price);
  item->menuOrder_ = static_cast<int>(order);

  // Both flags are checked before either is read, since reading another kind as a boolean would
  // throw. An absent flag keeps the item's default, purchasable true and flippable false; an
  // explicit null is an error here, unlike in the text fields below.
  for (const char* flag : {"purchasable", "flippable"}) {
    auto it = j.find(flag);
    if (it == j.end()) continue;
    if (!it->is_boolean()) {
      error = std::string("field \"") + flag + "\" must be true or false";
      return nullptr;
    }
  }
  if (auto it = j.find("purchasable"); it != j.end()) item->purchasable = it->get<bool>();
  if (auto it = j.find("flippable"); it != j.end()) item->flippable = it->get<bool>();
  // Each pair ties a JSON key to the address of the string it fills, so one loop body serves both
  // texts. Absent or null leaves the text empty.
  for (auto [key, field] : {std::pair{"unlockReason", &item->unlockReason},
                            std::pair{"longUnlockExplanation", &item->longUnlockExplanation}}) {
    auto it = j.find(key);
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) {
      error = std::string("field \"") + key + "\" must be text";
      return nullptr;
    }
    *field = it->get<std::string>();
  }

  // The main clip's state takes the item's animation name, which is the name CosmeticSwitcher
  // plays. The second gets a suffix to keep the two apart: "robot" gives "robot" and
  // "robot_second".
  if (!ParseClip(j, "cosmetic", item->animationName_, item->cosmetic, error) ||
      !ParseClip(j, "secondAnimation", item->animationName_ + "_second", item->secondAnimation, error)) {
    return nullptr;
  }

  std::string icon, music, ambient, s1, s2, s3, video, effects;
  // All eight names are checked before any is resolved, so a number in "effects", the last of
  // them, still rejects the item before "Icon" is loaded.
  if (!RefName(j, "Icon", icon, error) || !RefName(j, "audioClip", music, error) ||
      !RefName(j, "audioClip2", ambient, error) || !RefName(j, "extraSprite1", s1, error) ||
      !RefName(j, "extraSprite2", s2, error) || !RefName(j, "extraSprite3", s3, error) ||
      !RefName(j, "videoClip", video, error) || !RefName(j, "effects", effects, error)) {
    return nullptr;
  }
  item->Icon = Resolve<platform::Sprite>(store, log, itemName, "Icon", icon);
  // Sounds are only wrapped with their name, not loaded like the pictures, so a wrong sound name
  // is logged at the first Get and not while the item loads.
  if (!music.empty()) item->audioClip = CosmeticClip(music, store, log, itemName + " audioClip");
  if (!ambient.empty()) item->audioClip2 = CosmeticClip(ambient, store, log, itemName + " audioClip2");
  item->extraSprite1 = Resolve<platform::Sprite>(store, log, itemName, "extraSprite1", s1);
  item->extraSprite2 = Resolve<platform::Sprite>(store, log, itemName, "extraSprite2", s2);
  item->extraSprite3 = Resolve<platform::Sprite>(store, log, itemName, "extraSprite3", s3);
  item->videoClip = Resolve<platform::VideoClip>(store, log, itemName, "videoClip", video);
  // The template is copied into the item. If none is named or found, effects stays
  // default-constructed, which CosmeticSwitcher tests before it creates anything.
  if (auto t = Resolve<platform::Template>(store, log, itemName, "effects", effects)) item->effects = *t;
  return item;
}

std::shared_ptr<CosmeticItem> LoadCosmeticItemFile(const std::filesystem::path& file,
                                                   platform::ResourceStore* store, platform::Log* log,
                                                   std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the file";
    return nullptr;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The last argument turns exceptions off: malformed text, an empty file included, comes back as
  // a discarded value, which the next check turns into an error message.
  json j = json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return nullptr;
  }
  // The file name with its extension becomes the item's name in log lines, which points a reader
  // to the file to correct.
  return ParseCosmeticItem(j, file.filename().string(), store, log, error);
}

namespace {

// The astronaut's trail: a sparkle floating behind the robot's back, drawn over it.
platform::GameObject* BuildSparkleTrail(platform::Engine& engine) {
  platform::GameObject* o = engine.CreateObject("SparkleTrail");
  // Local values, so the offset and scale are relative to the object the trail is placed under;
  // CosmeticSwitcher places it under its own object.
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
// Carries no data; registering under a name needs some value, and only the name's presence is
// tested.
struct LoaderMarker {};
}  // namespace

void RegisterCosmeticLoaders(platform::Engine& engine) {
  // Taken as pointers so that the loader below can copy them and outlive this call. They point
  // into the engine, which must therefore still exist whenever the loader runs.
  platform::ResourceStore* store = &engine.resources;
  platform::Log* log = &engine.log;
  if (store->HasNamed(kLoaderMarker)) return;
  // Placed before the loader is registered, so a second call on the same store returns above and
  // does not add the loader twice.
  store->Register<LoaderMarker>(kLoaderMarker, std::make_shared<LoaderMarker>());
  store->RegisterLoader<CosmeticItem>(".json",
                                      [store, log](const std::filesystem::path& file, std::string& error) {
                                        return LoadCosmeticItemFile(file, store, log, error);
                                      });
  // A template already registered under this name is kept, so a caller can supply its own trail by
  // registering it before this call.
  if (!store->HasNamed("sparkle_trail")) {
    store->Register<platform::Template>(
        "sparkle_trail", std::make_shared<platform::Template>("sparkle_trail", BuildSparkleTrail));
  }
}
