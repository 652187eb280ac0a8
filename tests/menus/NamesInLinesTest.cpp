// A player's name inside one of the game's lines reads as the player typed it in every language,
// even where it is one of the game's own words ("Back", "Play") or looks like one of its patterns
// ("{} coins"); the game's own words put into a line still read in the player's language.
#include <cctype>
#include <string>

#include "platform/ui/TextCatalogue.h"
#include "platform/ui/UiDrawList.h"
#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct NameCase {
  const char* name;
  const char* lowered;  // how the Online page's note shows it, or nullptr: no capitals, no note
};

// The main menu in German.
class GermanMenu : public MenuFixture {
 protected:
  void SetUp() override {
    LoadMenu();
    Frames(2);
    auto* catalogue = engine.Service<platform::TextCatalogue>();
    ASSERT_NE(catalogue, nullptr);
    catalogue->Use("de");
    ASSERT_EQ(catalogue->Current(), "de");
  }
  // What the player reads at `path` in this frame's drawing.
  std::string Drawn(const std::string& path) {
    const platform::GameObject* o = At(path);
    const platform::Text* text = o != nullptr ? o->GetComponent<platform::Text>() : nullptr;
    platform::UiDrawList list;
    list.Build(engine);
    for (const platform::UiDrawCommand& c : list.commands)
      if (text != nullptr && c.source == text) return std::string(c.text);
    return "<" + path + " is not drawn>";
  }
};

class NamesInLines : public GermanMenu, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NamesInLines, ReadsAsTypedInEachLine) {
  const NameCase& c = GetParam();
  const std::string name = c.name;

  Click("Canvas/MainMenuScreen/PlayGames");
  SetValue("GamesService/SignIn/Panel/Name", name);
  Click("GamesService/SignIn/Panel/SignIn");
  Frames(2);
  Click("Canvas/MainMenuScreen/PlayGames");  // now the achievements
  EXPECT_EQ(Drawn("GamesService/Achievements/Panel/Player"), name + "  -  0 von 12 erreicht");
  Escape();

  Click("Canvas/MainMenuScreen/Leaderboards");
  Click("Canvas/LeaderboardsPage/AllBoards");
  EXPECT_EQ(Drawn("GamesService/Leaderboards/Panel/Own"), name + " hat hier noch keine Punkte");
  Escape();
  Escape();

  Click("Canvas/MainMenuScreen/Online");
  SetValue("Canvas/Online/Name", name);
  Frame();
  ASSERT_EQ(Shown("Canvas/Online/CaseNote"), c.lowered != nullptr);
  if (c.lowered != nullptr) {
    EXPECT_EQ(Drawn("Canvas/Online/CaseNote"), std::string("Namen werden kleingeschrieben: ") + c.lowered);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, NamesInLines,
                         ::testing::Values(NameCase{"Back", "back"}, NameCase{"Space", "space"},
                                           NameCase{"space", nullptr}, NameCase{"Play", "play"},
                                           NameCase{"{} coins", nullptr}, NameCase{"{} COINS", "{} coins"},
                                           NameCase{"Buy {}", "buy {}"}),
                         [](const ::testing::TestParamInfo<NameCase>& i) {
                           std::string name = i.param.name;
                           for (char& ch : name)
                             if (std::isalnum(static_cast<unsigned char>(ch)) == 0) ch = '_';
                           return name;
                         });

// The shop's question puts the item's name into the line, and the item's name is the game's own:
// both read in German.
TEST_F(GermanMenu, TheGamesOwnWordsInALineAreStillShownInTheLanguage) {
  prefs->WriteInt(saved::kMoney, 1000);
  Click("Canvas/MainMenuScreen/Shop");
  Click("Canvas/CustomizationScreen/Content/Skins/Next");
  Click("Canvas/CustomizationScreen/Content/Skins/Next");
  Click("Canvas/CustomizationScreen/Content/Skins/Equip");
  ASSERT_TRUE(Shown("Canvas/CustomizationScreen/ConfirmDialog"));
  EXPECT_EQ(TextAt("Canvas/CustomizationScreen/ConfirmDialog/Message"), "Buy Shadow Ninja\nfor 300 coins?");
  EXPECT_EQ(Drawn("Canvas/CustomizationScreen/ConfirmDialog/Message"),
            "Schattenninja für\n300 Münzen kaufen?");
}

}  // namespace
}  // namespace sparkbot::test
