// Names on the online table are kept in lower case: while the typed name has capitals, the line
// over the field says so and shows how the name will read.
#include <string>

#include "tests/menus/MenuFixture.h"

namespace sparkbot::test {
namespace {

struct NoteCase {
  const char* typed;
  bool noted;
  const char* reads;
};

class OnlineNameNote : public MenuFixture, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(OnlineNameNote, SaysSoWhereThePlayerTypes) {
  const NoteCase& c = GetParam();
  LoadMenu();
  Click("Canvas/MainMenuScreen/Online");
  SetValue("Canvas/Online/Name", c.typed);
  Frame();
  EXPECT_EQ(Shown("Canvas/Online/CaseNote"), c.noted);
  EXPECT_EQ(Shown("Canvas/Online/NameLabel"), !c.noted);
  if (c.noted) {
    EXPECT_EQ(TextAt("Canvas/Online/CaseNote"), std::string("Names are kept in lower case: ") + c.reads);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, OnlineNameNote,
                         ::testing::Values(NoteCase{"robo", false, ""},
                                           NoteCase{"Robo Ada", true, "robo ada"},
                                           NoteCase{"KIT_9", true, "kit_9"}, NoteCase{"", false, ""}));

}  // namespace
}  // namespace sparkbot::test
