// The resource store over a small assets folder: folder loads in file-name order, loads by name,
// assets registered in code, files that fail to load, and asking for the wrong type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/ResourceStore.h"
#include "tests/store/TempFolder.h"

namespace {

using platform::ResourceStore;
using sparkbot::test::ReadFile;
using sparkbot::test::TempFolder;
using sparkbot::test::WriteFile;

struct Item {
  std::string text;
};
// SetUp registers no loader for this type, so a Clip can only come from Register.
struct Clip {
  int samples = 0;
};

class ResourceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Attached before any load, so that lines_ catches every message the store logs during a test.
    log_.AddSink(lines_);
    // Byte order, not natural or case-blind order: "10" < "2" < "B" < "a".
    for (const char* name : {"a", "B", "2", "10"})
      WriteFile(folder_ / "Skin" / (std::string(name) + ".json"), name);
    WriteFile(folder_ / "Skin" / "broken.json", "broken");
    // Has an extension no loader is registered for, so a folder load must pass over it without
    // logging.
    WriteFile(folder_ / "Skin" / "notes.txt", "not an item");
    WriteFile(folder_ / "Background" / "deep" / "lab.json", "lab");
    // The loader reports failure by filling error and returning null; the store turns that into a
    // log line and leaves the file out.
    store_.RegisterLoader<Item>(".json", [](const std::filesystem::path& file, std::string& error) {
      std::string text = ReadFile(file);
      if (text == "broken") {
        error = "no closing brace";
        // A typed empty pointer, not nullptr, because both returns of the lambda must deduce the
        // same type.
        return std::shared_ptr<Item>();
      }
      return std::make_shared<Item>(Item{text});
    });
  }

  static std::vector<std::string> Texts(const std::vector<std::shared_ptr<Item>>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i->text);
    return out;
  }

  TempFolder folder_;
  platform::Log log_;
  std::shared_ptr<platform::MemoryLogSink> lines_ = std::make_shared<platform::MemoryLogSink>();
  // Declared last because it is built from folder_ and log_; it is also destroyed first, while
  // both still exist.
  ResourceStore store_{folder_.Path(), &log_};
};

TEST_F(ResourceStoreTest, LoadAllGivesTheFolderInFileNameOrderSkippingWhatFails) {
  const auto items = store_.LoadAll<Item>("Skin");
  EXPECT_EQ(Texts(items), (std::vector<std::string>{"10", "2", "B", "a"}));
  // One line for the one file that failed; notes.txt adds none.
  ASSERT_EQ(lines_->Lines().size(), 1u);
  EXPECT_NE(lines_->Lines()[0].find("broken.json"), std::string::npos) << lines_->Lines()[0];
  EXPECT_NE(lines_->Lines()[0].find("no closing brace"), std::string::npos) << lines_->Lines()[0];

  // A second load gives the same objects: catalogues that load in every scene share them.
  const auto again = store_.LoadAll<Item>("Skin");
  ASSERT_EQ(again.size(), items.size());
  // Compares pointers, not texts: an equal but newly loaded Item would fail.
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(again[i], items[i]);
}

TEST_F(ResourceStoreTest, LoadAllOfAMissingFolderOrUnloadableTypeIsEmpty) {
  EXPECT_TRUE(store_.LoadAll<Item>("Music").empty());
  // The folder has files, but none can become a Clip. Neither this nor a missing folder counts as
  // a failure, so the log stays empty.
  EXPECT_TRUE(store_.LoadAll<Clip>("Skin").empty());
  EXPECT_TRUE(lines_->Lines().empty());
}

TEST_F(ResourceStoreTest, LoadByNameFindsAFileAnywhereUnderTheRoot) {
  // The name carries no folder or extension, though the file lies two folders down.
  auto lab = store_.Load<Item>("lab");
  ASSERT_NE(lab, nullptr);
  EXPECT_EQ(lab->text, "lab");
  EXPECT_EQ(store_.Load<Item>("lab"), lab);
  EXPECT_EQ(store_.Load<Item>("nowhere"), nullptr);
  // A file that exists but fails to load gives null, just like a name that isn't there.
  EXPECT_EQ(store_.Load<Item>("broken"), nullptr);
}

TEST_F(ResourceStoreTest, RegisteredAssetsLoadByNameAndOnlyAsTheirType) {
  auto click = std::make_shared<Clip>(Clip{441});
  store_.Register<Clip>("ButtonClick", click);

  EXPECT_TRUE(store_.HasNamed("ButtonClick"));
  // The very object that was registered comes back, not a copy.
  EXPECT_EQ(store_.Load<Clip>("ButtonClick"), click);
  // The name is taken, but by a Clip, so asking for an Item gives null.
  EXPECT_EQ(store_.Load<Item>("ButtonClick"), nullptr);
  EXPECT_EQ(store_.Load<Clip>("lab"), nullptr) << "a file is only loaded by its own type's loader";
}

}  // namespace
