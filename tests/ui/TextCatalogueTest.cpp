// The text catalogue: exact texts, texts put together at run time, the parts inside them, and
// files that are not what they should be.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/ui/TextCatalogue.h"

namespace {

using platform::TextCatalogue;

constexpr const char* kEnglish =
    R"({"name": "English", "texts": ["Play", "Score: {}", "{} s", "New best: {} s",
  "Buy {}\nfor {} coins?", "Ninja", "{}\n\nKeep away.", "Tilt to steer."]})";
constexpr const char* kGerman = R"({"name": "Deutsch", "texts": {"Play": "Spielen", "Score: {}": "Punkte: {}",
  "{} s": "{} Sek.", "New best: {} s": "Neuer Rekord: {} Sek.", "Buy {}\nfor {} coins?": "{} für\n{} Münzen kaufen?",
  "Ninja": "Schattenninja", "{}\n\nKeep away.": "{}\n\nBleib weg.", "Tilt to steer.": "Kippe zum Lenken."}})";

class TextCatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(catalogue.LoadLanguage("en", kEnglish, error)) << error;
    ASSERT_TRUE(catalogue.LoadLanguage("de", kGerman, error)) << error;
  }
  TextCatalogue catalogue;
};

TEST_F(TextCatalogueTest, ShowsEachTextInTheChosenLanguage) {
  struct Case {
    const char* source;
    const char* german;
  };
  const Case cases[] = {
      {"Play", "Spielen"},
      {"Score: 0", "Punkte: 0"},
      {"Score: 1234", "Punkte: 1234"},
      // The longer pattern wins over the shorter one that also matches.
      {"New best: 5.0 s", "Neuer Rekord: 5.0 Sek."},
      {"5.0 s", "5.0 Sek."},
      // A part that is itself a text of the catalogue is shown in the language too.
      {"Buy Ninja\nfor 300 coins?", "Schattenninja für\n300 Münzen kaufen?"},
      {"Tilt to steer.\n\nKeep away.", "Kippe zum Lenken.\n\nBleib weg."},
      // A part the catalogue does not hold stays as it is; so does a text it does not hold.
      {"Buy Zorro\nfor 300 coins?", "Zorro für\n300 Münzen kaufen?"},
      {"Something new", "Something new"},
      // A hole is never empty, and the literal parts must all be there.
      {"Score: ", "Score: "},
      {"Scores: 12", "Scores: 12"},
  };
  catalogue.Use("de");
  for (const Case& c : cases) EXPECT_EQ(catalogue.Translate(c.source), c.german) << c.source;
  catalogue.Use("en");
  for (const Case& c : cases) EXPECT_EQ(catalogue.Translate(c.source), c.source) << c.source;
}

// A line around words that are not the game's own (a player's name): only the pattern is looked
// up; the parts go in as they are, even where one is a text of the catalogue or holds a `{}`.
TEST_F(TextCatalogueTest, ALinesPartsGoInAsTheyAre) {
  struct Case {
    const char* pattern;
    std::vector<std::string> parts;
    const char* german;
    bool held = true;  // whether the catalogues hold the pattern
  };
  const Case cases[] = {
      {"Buy {}\nfor {} coins?", {"Ninja", "300"}, "Ninja für\n300 Münzen kaufen?"},
      {"Score: {}", {"Play"}, "Punkte: Play"},
      {"Score: {}", {"{} s"}, "Punkte: {} s"},
      {"Score: {}", {"Score: {}"}, "Punkte: Score: {}"},
      {"{}\n\nKeep away.", {"Tilt to steer."}, "Tilt to steer.\n\nBleib weg."},
      {"Play", {}, "Spielen"},
      // A pattern the language does not hold shows the English line.
      {"Hello {}", {"Play"}, "Hello Play", false},
  };
  // The plain text that reads like the first line still has its part looked up, before the
  // lines and after them: the two are kept apart.
  const std::string plain = "Buy Ninja\nfor 300 coins?";
  catalogue.Use("de");
  EXPECT_EQ(catalogue.Translate(plain), "Schattenninja für\n300 Münzen kaufen?");
  for (const Case& c : cases) {
    const platform::TextLine line{c.pattern, c.parts};
    const std::string english = platform::TextLine::Fill(c.pattern, c.parts);
    EXPECT_EQ(catalogue.Translate(english, &line), c.german) << english;
    EXPECT_EQ(catalogue.Covers("de", english, &line), c.held) << english;
    EXPECT_EQ(catalogue.Covers("en", english, &line), c.held) << english;
  }
  EXPECT_EQ(catalogue.Translate(plain), "Schattenninja für\n300 Münzen kaufen?");
  catalogue.Use("en");
  for (const Case& c : cases) {
    const platform::TextLine line{c.pattern, c.parts};
    const std::string english = platform::TextLine::Fill(c.pattern, c.parts);
    EXPECT_EQ(catalogue.Translate(english, &line), english);
  }
}

TEST_F(TextCatalogueTest, KnowsWhichTextsEachLanguageHolds) {
  EXPECT_TRUE(catalogue.Covers("en", "Score: 12"));
  EXPECT_TRUE(catalogue.Covers("de", "Buy Zorro\nfor 300 coins?"));
  EXPECT_FALSE(catalogue.Covers("de", "Something new"));
  EXPECT_FALSE(catalogue.Covers("fr", "Play"));
  EXPECT_EQ(catalogue.Lookup("de", "Play"), std::optional<std::string>("Spielen"));
  ASSERT_EQ(catalogue.Languages().size(), 2u);
  EXPECT_EQ(catalogue.Languages()[1].name, "Deutsch");
}

TEST_F(TextCatalogueTest, AnUnknownLanguageShowsEnglish) {
  catalogue.Use("de");
  catalogue.Use("tlh");
  EXPECT_EQ(catalogue.Current(), "en");
  EXPECT_EQ(catalogue.Translate("Play"), "Play");
}

TEST_F(TextCatalogueTest, TheShownTextsStayRightAfterTheCacheIsTrimmed) {
  catalogue.Use("de");
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(catalogue.Translate("Score: " + std::to_string(i)), "Punkte: " + std::to_string(i));
    if (i % 1000 == 0) catalogue.Trim();
  }
}

TEST(TextCatalogueFiles, ABadFileIsRefusedWithItsReasonAndChangesNothing) {
  struct Case {
    const char* code;
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"de", "not json", "is not a JSON object"},
      {"de", "[]", "is not a JSON object"},
      {"de", R"({"texts": {}})", "\"name\" is not a text"},
      {"de", R"({"name": "Deutsch", "texts": ["Play"]})", "\"texts\" is not an object"},
      {"en", R"({"name": "English", "texts": {"Play": "Play"}})", "\"texts\" is not a list"},
      {"de", R"({"name": "Deutsch", "texts": {"Play": 3}})", "the text for \"Play\" is not a text"},
      {"de", R"({"name": "Deutsch", "texts": {"Score: {}": "Punkte"}})",
       "\"Score: {}\" and its text have different numbers of {}"},
  };
  for (const Case& c : cases) {
    TextCatalogue catalogue;
    std::string error;
    EXPECT_FALSE(catalogue.LoadLanguage(c.code, c.json, error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
    EXPECT_EQ(catalogue.Languages().size(), 1u) << c.json;  // English alone
  }
}

TEST(TextCatalogueFiles, AFolderLoadsWhatItCanAndSaysWhatItLeftOut) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("sparkbot-catalogue-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "en.json") << kEnglish;
  std::ofstream(dir / "de.json") << kGerman;
  std::ofstream(dir / "fr.json") << "{ broken";
  platform::Log log;
  auto memory = std::make_shared<platform::MemoryLogSink>();
  log.AddSink(memory);
  TextCatalogue catalogue;
  catalogue.LoadFolder(dir, &log);
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(catalogue.Has("de"));
  EXPECT_FALSE(catalogue.Has("fr"));
  EXPECT_TRUE(memory->Contains("Text catalogue fr.json is not a JSON object; left out"));
}

TEST(TextCatalogueSystem, TheSystemLanguageComesFromTheLocaleVariables) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* code;
  };
  const Case cases[] = {
      {nullptr, nullptr, "de_DE.UTF-8", "de"},
      {nullptr, "fr_FR", "de_DE.UTF-8", "fr"},
      {"en_GB.UTF-8", "fr_FR", "de_DE", "en"},
      {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, nullptr, ""},
      {"", nullptr, "pt_BR", "pt"},
  };
  auto set = [](const char* name, const char* v) {
    if (v == nullptr) {
      ::unsetenv(name);
    } else {
      ::setenv(name, v, 1);
    }
  };
  for (const Case& c : cases) {
    set("LC_ALL", c.all);
    set("LC_MESSAGES", c.messages);
    set("LANG", c.lang);
    EXPECT_EQ(TextCatalogue::SystemLanguage(), c.code) << (c.lang ? c.lang : "-");
  }
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_MESSAGES");
  ::unsetenv("LANG");
}

}  // namespace
