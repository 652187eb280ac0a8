// What every preference store promises the scripts, run against the in-memory store and the
// SQLite store alike, so the unit-test double cannot drift from the real one.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/core/PreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "tests/store/TempFolder.h"

namespace {

using platform::PreferenceStore;
using Value = PreferenceStore::Value;

// A maker hides how a store is built behind one Make() call, so the fixture can run the same tests
// over any store that fits the PreferenceStore interface.
struct MemoryStoreMaker {
  std::unique_ptr<PreferenceStore> Make() { return std::make_unique<platform::MemoryPreferenceStore>(); }
};

// Keeps its folder as a member because the database file must outlive Make() and last as long as
// the store that has it open.
struct SqliteStoreMaker {
  sparkbot::test::TempFolder folder;
  std::unique_ptr<PreferenceStore> Make() {
    std::string notice;
    auto store = platform::SqlitePreferenceStore::Open(folder / "prefs.sqlite", &notice);
    // A new file in an empty folder must open without a notice. EXPECT rather than ASSERT, because
    // a fatal assertion can't be used in a function that returns a value.
    EXPECT_TRUE(notice.empty()) << notice;
    return store;
  }
};

// The framework builds a new fixture for each test, so every test starts with its own empty store.
template <class Maker>
class PreferenceStoreContract : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = maker_.Make();
    // A fatal failure in SetUp keeps the test body from running, so Store() never dereferences a
    // null pointer.
    ASSERT_NE(store_, nullptr);
  }
  PreferenceStore& Store() { return *store_; }

 private:
  // Must stay declared before store_: members are destroyed in reverse order, so the store goes
  // first and the maker's folder is removed only after that.
  Maker maker_;
  std::unique_ptr<PreferenceStore> store_;
};

using Stores = ::testing::Types<MemoryStoreMaker, SqliteStoreMaker>;
// Instantiates every typed test below once per maker; a new store joins the contract by adding its
// maker to the list.
TYPED_TEST_SUITE(PreferenceStoreContract, Stores);

TYPED_TEST(PreferenceStoreContract, AbsentKeyGivesTheCallersDefault) {
  auto& s = this->Store();
  EXPECT_FALSE(s.HasKey("money"));
  EXPECT_EQ(s.ReadInt("money"), 0);
  EXPECT_EQ(s.ReadInt("money", 7), 7);
  EXPECT_EQ(s.ReadFloat("MusicVolume"), 0.0f);
  EXPECT_EQ(s.ReadFloat("MusicVolume", 0.6f), 0.6f);
  EXPECT_EQ(s.ReadString("username"), "");
  EXPECT_EQ(s.ReadString("username", "Enter your username"), "Enter your username");
  // The reads above passed defaults, and none of those may have been saved as a side effect.
  EXPECT_TRUE(s.Snapshot().empty());
}

// A key has one type: reading it as another type gives the default, exactly as if absent.
TYPED_TEST(PreferenceStoreContract, ReadingAnotherTypeGivesTheDefault) {
  // The type held in expected decides which of the three reads must find the value; the lambdas
  // capture nothing, so they convert to plain function pointers.
  struct Case {
    const char* name;
    void (*write)(PreferenceStore&);
    Value expected;
  };
  const Case cases[] = {
      {"int", [](PreferenceStore& s) { s.WriteInt("k", 5); }, Value(5)},
      {"float", [](PreferenceStore& s) { s.WriteFloat("k", 2.5f); }, Value(2.5f)},
      {"string", [](PreferenceStore& s) { s.WriteString("k", "five"); }, Value(std::string("five"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = this->Store();
    // The cases share one store and one key, so each has to start without the previous case's
    // value.
    s.DeleteAll();
    c.write(s);
    EXPECT_TRUE(s.HasKey("k"));
    // For the "int" case this expects 5, while the float read gives -1 and the string read "none".
    // No default equals a stored value, so a wrong fallback can't pass unseen.
    EXPECT_EQ(s.ReadInt("k", -1), std::holds_alternative<int>(c.expected) ? std::get<int>(c.expected) : -1);
    EXPECT_EQ(s.ReadFloat("k", -1.0f),
              std::holds_alternative<float>(c.expected) ? std::get<float>(c.expected) : -1.0f);
    EXPECT_EQ(s.ReadString("k", "none"),
              std::holds_alternative<std::string>(c.expected) ? std::get<std::string>(c.expected) : "none");
  }
}

TYPED_TEST(PreferenceStoreContract, WriteOfAnotherTypeReplacesTheType) {
  auto& s = this->Store();
  s.WriteInt("HighScore", 250);
  s.WriteFloat("HighScore", 251.0f);
  EXPECT_EQ(s.ReadInt("HighScore", -1), -1);
  EXPECT_EQ(s.ReadFloat("HighScore"), 251.0f);
  s.WriteString("HighScore", "x");
  EXPECT_EQ(s.ReadFloat("HighScore", -1.0f), -1.0f);
  // One entry is left after three writes: the old int and float are replaced, not kept beside the
  // string under the same name.
  EXPECT_EQ(s.Snapshot(), (std::map<std::string, Value>{{"HighScore", std::string("x")}}));
}

TYPED_TEST(PreferenceStoreContract, DeleteKeyRemovesOnlyThatKey) {
  auto& s = this->Store();
  s.WriteFloat("CalibratedTilt", 0.25f);
  s.WriteInt("money", 3);
  s.DeleteKey("CalibratedTilt");
  // Deleting a key that was never written must be harmless and leave the others alone.
  s.DeleteKey("never-written");
  EXPECT_FALSE(s.HasKey("CalibratedTilt"));
  EXPECT_EQ(s.ReadFloat("CalibratedTilt", 9.0f), 9.0f);
  EXPECT_EQ(s.ReadInt("money"), 3);
}

TYPED_TEST(PreferenceStoreContract, DeleteAllEmptiesTheStoreAndItStaysUsable) {
  auto& s = this->Store();
  s.WriteInt("deaths", 4);
  s.WriteString("username", "bo");
  s.DeleteAll();
  EXPECT_TRUE(s.Snapshot().empty());
  EXPECT_FALSE(s.HasKey("deaths"));
  s.WriteInt("deaths", 1);
  EXPECT_EQ(s.ReadInt("deaths"), 1);
}

TYPED_TEST(PreferenceStoreContract, SnapshotHoldsEveryKeyWithItsType) {
  auto& s = this->Store();
  s.WriteString("username", "ada");
  s.WriteInt("Skinidle", 1);
  s.WriteFloat("MusicVolume", -15.0f);
  s.WriteInt("equippedSkin", 0);
  // Variants compare equal only when they hold the same type, so an int 1 returned as 1.0f would
  // fail. The stored 0 must also appear, since zero is not the same as absent.
  const std::map<std::string, Value> expected = {
      {"MusicVolume", -15.0f}, {"Skinidle", 1}, {"equippedSkin", 0}, {"username", std::string("ada")}};
  EXPECT_EQ(s.Snapshot(), expected);
}

// Values at the edges of their types come back bit for bit.
TYPED_TEST(PreferenceStoreContract, ValuesRoundTripExactly) {
  auto& s = this->Store();
  const float floats[] = {0.1f,
                          1.0f / 3.0f,
                          16777217.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::min(),
                          std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::lowest(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
  for (float f : floats) {
    s.WriteFloat("f", f);
    // The default 42 is not among the values, so a failed read can't look like a successful one.
    EXPECT_EQ(s.ReadFloat("f", 42.0f), f) << "float " << f;
  }
  // Negative zero compares equal to zero, so only the sign bit can show whether it survived.
  s.WriteFloat("f", -0.0f);
  EXPECT_TRUE(std::signbit(s.ReadFloat("f", 1.0f))) << "negative zero lost its sign";
  // NaN is unequal even to itself, which rules out EXPECT_EQ here.
  s.WriteFloat("f", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(s.ReadFloat("f", 1.0f)));

  for (int i : {INT_MIN, -1, 0, INT_MAX}) {
    s.WriteInt("i", i);
    EXPECT_EQ(s.ReadInt("i", 42), i);
  }
  // The explicit length 3 keeps the bytes after the embedded zero; without it the string would end
  // at "a".
  const std::string strings[] = {"", std::string("a\0b", 3), "sm\xc3\xb6rg\xc3\xa5s \xf0\x9f\xa4\x96",
                                 std::string(100000, 'x')};
  for (const auto& str : strings) {
    s.WriteString("s", str);
    EXPECT_EQ(s.ReadString("s", "default"), str);
  }
  // The empty string is a valid key like any other.
  s.WriteInt("", 12);
  EXPECT_EQ(s.ReadInt(""), 12);
}

// A kept setting reads the store once, and again only after a stored change of its key of any
// kind; between them, however often a frame asks, the store is not read.
TYPED_TEST(PreferenceStoreContract, KeptSettingReadsOnceAndFollowsEveryChange) {
  auto& s = this->Store();
  platform::KeptSetting<float> strength("PostProcessing", 1.0f);
  EXPECT_EQ(strength.Get(s), 1.0f);
  // Taken after the first Get, which is allowed to read the store; the hundred that follow are
  // not.
  const std::uint64_t reads = s.Reads();
  for (int i = 0; i < 100; ++i) strength.Get(s);
  EXPECT_EQ(s.Reads(), reads) << "a setting asked for again costs the store nothing";

  struct Case {
    const char* name;
    void (*change)(PreferenceStore&);
    float expected;
  };
  // Order matters, as each case starts from the state the last one left. The int write expects 1.0
  // because a float read of an int key gives the setting's default, and 0.5 then proves the
  // setting recovers.
  const Case cases[] = {
      {"written", [](PreferenceStore& p) { p.WriteFloat("PostProcessing", 0.25f); }, 0.25f},
      {"written as another type", [](PreferenceStore& p) { p.WriteInt("PostProcessing", 2); }, 1.0f},
      {"written again", [](PreferenceStore& p) { p.WriteFloat("PostProcessing", 0.5f); }, 0.5f},
      {"deleted", [](PreferenceStore& p) { p.DeleteKey("PostProcessing"); }, 1.0f},
      {"written, then everything deleted",
       [](PreferenceStore& p) {
         // No Get comes between these two calls, so the setting must end at its default and not at
         // the 0.0 written in passing.
         p.WriteFloat("PostProcessing", 0.0f);
         p.DeleteAll();
       },
       1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(s);
    EXPECT_EQ(strength.Get(s), c.expected);
  }
  // Writes of other keys (a coin paid in the middle of a ramp) leave it in memory.
  const std::uint64_t before = s.Reads();
  s.WriteInt("money", 3);
  s.DeleteKey("money");
  // 1.0 is what the last case left in memory, so this Get must not raise the read count.
  EXPECT_EQ(strength.Get(s), 1.0f);
  EXPECT_EQ(s.Reads(), before);
  platform::KeptSetting<std::string> name("username", "nousername");
  s.WriteString("username", "ada");
  EXPECT_EQ(name.Get(s), "ada");
}

}  // namespace
