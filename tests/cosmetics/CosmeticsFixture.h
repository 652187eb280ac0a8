// A headless engine whose resource store reads a scratch assets folder written by each test:
// cosmetic items as JSON under Skin/ and Background/, with the pictures, clips and templates they
// name registered in code. A listener script records the class-wide announcements in order.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cosmetics/CosmeticItem.h"
#include "cosmetics/CosmeticManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "platform/render/Sprite.h"
#include "platform/render/Video.h"

namespace sparkbot::test {

// Records (event, type) as the announcements arrive, and what the owned count read at the
// moment of each count announcement.
class AnnouncementRecorder : public platform::GameScript {
 public:
  std::vector<std::string> heard;
  // One entry per count announcement, in order of arrival; -1 stands for a preference that was not
  // there.
  std::vector<int> countAtAnnouncement;
  // Subscribing waits for the script's first frame, so the object has to exist before the frame in
  // which the managers announce.
  void OnFirstFrame() override {
    CosmeticManager::OnLoadedCosmetics.Subscribe<&AnnouncementRecorder::Loaded>(this);
    CosmeticManager::OnCountedCosmetics.Subscribe<&AnnouncementRecorder::Counted>(this);
  }
  void Loaded(const std::string& type) { heard.push_back("loaded " + type); }
  void Counted(const std::string& type) {
    heard.push_back("counted " + type);
    // Reading here, and not after the frame, shows whether the manager stored the count before it
    // announced it.
    countAtAnnouncement.push_back(engine().prefs().ReadInt("totalPurchased" + type, -1));
  }
};

class CosmeticsTest : public ::testing::Test {
 protected:
  CosmeticsTest() : log(std::make_shared<platform::MemoryLogSink>()) {
    // mkdtemp replaces the trailing X characters in place, which is why the path is a modifiable
    // string and why it is read back into root afterwards. Each test gets a new folder, so item
    // files never carry over from one test to the next.
    std::string pattern = (std::filesystem::temp_directory_path() / "sparkbot-cosmetics-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    engine.log.AddSink(log);
    engine.resources.SetRoot(root);
    RegisterCosmeticLoaders(engine);
  }
  ~CosmeticsTest() override {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec where the other overload would
    // throw, and an exception leaving a destructor would end the test program.
    std::filesystem::remove_all(root, ec);
  }

  // One item file; `extra` overrides or adds fields.
  void WriteItem(const std::string& folder, const std::string& file, const std::string& animationName,
                 int menuOrder, const nlohmann::json& extra = nlohmann::json::object()) {
    nlohmann::json j = {{"cosmeticName", animationName + " name"},
                        {"animationName", animationName},
                        {"price", 10},
                        {"menuOrder", menuOrder},
                        {"Icon", nullptr},
                        {"cosmetic", nullptr},
                        {"purchasable", true},
                        {"flippable", true}};
    // Fields are replaced whole, not merged, and they win over the arguments too: an extra of
    // {"menuOrder", "first"} puts text where the int given by the caller stood.
    for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
    WriteText(folder + "/" + file, j.dump());
  }
  void WriteText(const std::string& relative, const std::string& text) {
    auto path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the next call can load it.
    std::ofstream(path, std::ios::binary) << text;
  }

  std::shared_ptr<platform::Sprite> RegisterSprite(const std::string& name) {
    std::string error;
    auto s = platform::MakeSprite(
        name, "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10' width='10' height='10'/>", error);
    // The store and the caller get the same sprite, so a test can compare pointers to see that an
    // item resolved to exactly this one.
    engine.resources.Register(name, s);
    return s;
  }
  std::shared_ptr<platform::AudioClip> RegisterClip(const std::string& name) {
    auto c = std::make_shared<platform::AudioClip>(name, 1, 8000, std::vector<float>(8000, 0.0f), true);
    engine.resources.Register(name, c);
    return c;
  }
  std::shared_ptr<platform::VideoClip> RegisterVideo(const std::string& name) {
    auto v = std::make_shared<platform::VideoClip>();
    v->name = name;
    // Only the name of a frame is given; no picture is registered under it.
    v->frames = {name + "_0"};
    engine.resources.Register(name, v);
    return v;
  }

  // The type is both the folder the items load from and the ending of the preference keys, as in
  // "equippedSkin" or "totalPurchasedSkin". Loading starts with the next Frame(), so files and
  // preferences must be in place by then.
  CosmeticManager* AddManager(const std::string& type, const std::string& tag) {
    platform::GameObject* o = engine.CreateObject(tag);
    o->tag = tag;
    auto* m = o->AddComponent<CosmeticManager>();
    m->typeOfCosmetic = type;
    return m;
  }

  static std::vector<std::string> Names(const CosmeticManager& m) {
    std::vector<std::string> out;
    for (const auto& i : m.cosmetics) out.push_back(i->AnimationName());
    return out;
  }
  bool Logged(const std::string& text) const { return log->Contains(text); }
  // One step of 1/120 s is enough for the managers added so far to load and announce.
  void Frame() { engine.Frame(1.0 / 120); }

  platform::Engine engine;
  std::shared_ptr<platform::MemoryLogSink> log;
  std::filesystem::path root;
};

}  // namespace sparkbot::test
