// The notices of earned skins: which are due from the stored counters and notice states, their
// order and timing, that each shows once, and what holds them back.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "cosmetics/CosmeticUnlocker.h"
#include "tests/shop/ShopFixture.h"

namespace sparkbot::test {
namespace {

// Preference keys of the four notice states. In these tests 1 marks a notice as shown, 2 holds it
// back, and 0 or an absent key leaves it due as soon as its counter is high enough.
constexpr const char* k200 = "Showed200PointUnlockScreen";
constexpr const char* k400 = "Showed400PointUnlockScreen";
constexpr const char* kEvil = "ShowedEvilRobotUnlockScreen";
constexpr const char* kTired = "ShowedTiredRobotUnlockScreen";

// The messages the shipped skins carry, by animation name.
std::string Message(ShopFixture& f, const std::string& animationName) {
  for (const auto& item : f.Catalogue("SkinManager")->cosmetics) {
    if (item->AnimationName() == animationName) return item->longUnlockExplanation;
  }
  // The fallback text names the missing skin, so a lookup that fails shows up as a readable
  // mismatch in the comparison.
  return "<no skin " + animationName + ">";
}

// The notice panels up now, by their messages.
std::vector<std::string> Notices(const ShopFixture& f) {
  std::vector<std::string> out;
  for (platform::GameObject* child : f.canvas->Children()) {
    // A panel marked for removal can still be among the children; counting it would report two
    // notices at the moment one replaces the other.
    if (child->name != "CosmeticUnlockedScreen" || child->IsPendingRemoval()) continue;
    platform::GameObject* message = child->FindChild("Message");
    auto* t = message != nullptr ? message->GetComponent<platform::Text>() : nullptr;
    // A panel without its text still gives an entry, so a broken panel fails the comparison
    // instead of going unnoticed.
    out.push_back(t != nullptr ? t->text : "<no message>");
  }
  return out;
}

class UnlockNoticeTest : public ShopFixture {};

struct DueCase {
  const char* what;
  float highScore;
  int deaths;
  int jumps;
  std::map<std::string, int> states;
  std::vector<std::string> due;  // animation names, in the order shown
};

TEST_F(UnlockNoticeTest, DueNoticesFollowTheCountersAndTheNoticeStates) {
  // The first row is one below each threshold: 199 points, 99 deaths, 999 jumps. One more of each
  // earns trol, evilrobot and tiredrobot, while crown needs the higher score.
  const DueCase cases[] = {
      {"nothing earned", 199.0f, 99, 999, {}, {}},
      {"best score 450, nothing seen", 450.0f, 0, 0, {}, {"trol", "crown"}},
      {"thresholds are inclusive", 200.0f, 100, 1000, {}, {"trol", "evilrobot", "tiredrobot"}},
      {"every feat", 400.0f, 100, 1000, {}, {"trol", "crown", "evilrobot", "tiredrobot"}},
      {"shown already", 450.0f, 100, 1000, {{k200, 1}, {k400, 1}, {kEvil, 1}, {kTired, 1}}, {}},
      {"held back by a reset", 300.0f, 0, 0, {{k200, 2}}, {}},
      {"due again after a run earned it", 300.0f, 0, 0, {{k200, 0}}, {"trol"}},
      {"only the unseen one", 450.0f, 0, 0, {{k200, 1}}, {"crown"}},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own shop, so no state leaks from the case before. The preferences must be
    // written before Build, which already picks the due notices and marks them.
    Shop f;
    f.prefs->WriteFloat(saved::kHighScore, c.highScore);
    f.prefs->WriteInt(saved::kDeaths, c.deaths);
    f.prefs->WriteInt(saved::kTotalJumps, c.jumps);
    for (const auto& [k, v] : c.states) f.prefs->WriteInt(k, v);
    f.Build();

    std::vector<std::string> shown;
    // Looks once per due notice and once more. With two due, the looks at 0, 4 and 8 seconds find
    // trol, crown and nothing; a notice too many would appear in the last one. With none due there
    // is still one look.
    for (std::size_t k = 0; k < c.due.size() + 1; ++k) {
      for (const std::string& m : Notices(f)) {
        // A panel seen at two looks in a row counts once.
        if (shown.empty() || shown.back() != m) shown.push_back(m);
      }
      f.Seconds(CosmeticUnlocker::kNoticeSeconds);
    }
    std::vector<std::string> expected;
    for (const std::string& name : c.due) expected.push_back(Message(f, name));
    EXPECT_EQ(shown, expected);
    // Every notice shown is marked, and the others keep their state.
    const std::map<std::string, std::string> keyOf = {
        {"trol", k200}, {"crown", k400}, {"evilrobot", kEvil}, {"tiredrobot", kTired}};
    for (const auto& [name, key] : keyOf) {
      const bool wasDue = std::find(c.due.begin(), c.due.end(), name) != c.due.end();
      // -999 is what Int has to give for a key that was never written, so a notice that was not
      // due must not even create its key.
      const int before = c.states.count(key) ? c.states.at(key) : -999;
      EXPECT_EQ(f.Int(key), wasDue ? 1 : before) << key;
    }
  }
}

TEST_F(UnlockNoticeTest, NoticesComeFourSecondsApartEachForFourSecondsAndOnlyOnce) {
  prefs->WriteFloat(saved::kHighScore, 450.0f);
  Build();
  // Marked when queued, before the second is shown.
  EXPECT_EQ(Int(k200), 1);
  EXPECT_EQ(Int(k400), 1);
  // Both catalogues were announced; the second announcement found nothing new.
  ASSERT_EQ(Notices(*this), std::vector<std::string>{Message(*this, "trol")});
  // The two steps straddle the change at 4 seconds: at 3.9 the first panel is still up, at 4.1 the
  // second has taken its place.
  Seconds(3.9);
  EXPECT_EQ(Notices(*this), std::vector<std::string>{Message(*this, "trol")});
  Seconds(0.2);
  EXPECT_EQ(Notices(*this), std::vector<std::string>{Message(*this, "crown")})
      << "each panel goes as the next comes";
  EXPECT_EQ(engine.FindByPath("Canvas/CosmeticUnlockedScreen/Image")->GetComponent<platform::Image>()->sprite,
            "crown");
  // Now at 8.1 seconds, just past the end of the second notice.
  Seconds(4.0);
  EXPECT_TRUE(Notices(*this).empty());
  EXPECT_TRUE(device->Contains("unlock"));

  // The next visit to the menu shows nothing again.
  Shop next;
  // The new shop shares the old preferences, set on both the fixture and its engine before Build.
  // The score is still 450, so only the stored states keep the notices from coming back.
  next.prefs = prefs;
  next.engine.SetPreferenceStore(prefs);
  next.Build();
  next.Seconds(1.0);
  EXPECT_TRUE(Notices(next).empty());
}

TEST_F(UnlockNoticeTest, AnUnlockerLeftDuringTheSequenceShowsNoMoreButKeepsTheStates) {
  prefs->WriteFloat(saved::kHighScore, 450.0f);
  prefs->WriteInt(saved::kDeaths, 100);
  Build();
  ASSERT_EQ(Notices(*this).size(), 1u);
  // Three notices are due here: trol is up, crown and evilrobot are waiting. Twelve seconds cover
  // all three turns, so a sequence that kept running would have shown them.
  At("Canvas/CosmeticUnlocker")->SetActive(false);
  Seconds(12.0);
  EXPECT_TRUE(Notices(*this).empty());
  EXPECT_EQ(Int(k400), 1);
  EXPECT_EQ(Int(kEvil), 1);
}

TEST_F(UnlockNoticeTest, WithoutACanvasTheStatesAreWrittenAllTheSame) {
  // Assembled by hand instead of through Build, because the tag has to change before the first
  // frame runs. The canvas field stays set so that Notices can still search it.
  canvas = ui::AddCanvas(engine);
  page = BuildShopPage(engine, canvas).page;
  canvas->tag = "Untagged";
  prefs->WriteInt(saved::kTotalJumps, 1500);
  Frame();
  Seconds(1.0);
  EXPECT_EQ(Int(kTired), 1);
  EXPECT_TRUE(Notices(*this).empty());
}

TEST_F(UnlockNoticeTest, AStoredNoticeStateOutOfRangeHoldsTheNoticeBackWithALogLine) {
  prefs->WriteFloat(saved::kHighScore, 500.0f);
  // The score earns both notices, so only the stored 7 can hold crown back. It must also survive
  // as it is, not be overwritten with 1.
  prefs->WriteInt(k400, 7);
  Build();
  Seconds(9.0);
  EXPECT_TRUE(log->Contains("stored \"Showed400PointUnlockScreen\" 7 is not a notice state"));
  EXPECT_EQ(Int(k400), 7);
  EXPECT_EQ(Int(k200), 1) << "the other notice is not affected";
}

}  // namespace
}  // namespace sparkbot::test
