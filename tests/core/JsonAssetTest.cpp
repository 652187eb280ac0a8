// The JSON asset reader: every bad field is refused with its path and what is wrong with it,
// never skipped or read as a fallback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/JsonAsset.h"

namespace platform {
namespace {

// Reads an object the way an asset reader would: two nested levels, each key of its own kind.
void ReadSample(const nlohmann::json& root) {
  // With an empty path, messages about top-level fields carry no prefix, so a bad count reads
  // "count: ..."; a reader made with the path "top" gives "top.n: ..." instead.
  const JsonFields top(root, "");
  // Without this check a misspelt optional key would go unnoticed: "cuont" would leave count at
  // its fallback 0 and the read would pass. The second list holds keys that are accepted but not
  // read here.
  top.OnlyKeys({"name", "count", "rate", "on", "parts", "clip", "ref"}, {"comment"});
  top.ReqName("name");
  top.Int("count", 0, 0, 10);
  top.Num("rate", 1.0, 0.5, 2.0);
  top.Bool("on", false);
  top.StrOrNull("ref");
  // A missing list has to count as empty, since the clip cases give no parts and must still get as
  // far as the clip check.
  for (std::size_t i = 0; i < top.List("parts").size(); ++i)
    top.Item("parts", i).OnlyKeys({"id"}).ReqStr("id");
  // The lower bound is exclusive: 0 is refused as "must be above 0", while 5000 gets the range
  // message.
  if (top.Has("clip")) top.Object("clip").PositiveNum("fps", 12, 1000);
}

// Gives the message of a refused text, or "" when it was read. Only JsonAssetError is caught, so
// an exception of another type fails the test.
std::string ErrorOf(const std::string& text) {
  try {
    ReadSample(ParseJsonAsset(text));
  } catch (const JsonAssetError& e) {
    return e.what();
  }
  return "";
}

TEST(JsonAssetReader, BadFieldsAreNamedByPathAndProblem) {
  // Each error is the start of the expected message, and "" means the text must be read. The count
  // 18446744073709551615 is 2^64 - 1, which would show up as -1 if it were squeezed into a signed
  // 64-bit number.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {R"({"name":"a","comment":"free text","parts":[{"id":"x"}],"clip":{"fps":8},"ref":null})", ""},
      {"{\n\"name\": \"a\",\n\"count\": }", "not valid JSON near line 3"},
      {R"({"name":"a","rate":1e999})", "not valid JSON ("},
      {"[1]", "must be an object"},
      {R"({"name":"a","cuont":1})", "unknown key \"cuont\""},
      {R"({"count":1})", "\"name\" is required"},
      {R"({"name":""})", "name: must not be empty"},
      {R"({"name":7})", "name: must be a string"},
      {R"({"name":"a","count":2.5})", "count: must be a whole number"},
      {R"({"name":"a","count":11})", "count: 11 is outside 0 .. 10"},
      {R"({"name":"a","count":-1})", "count: -1 is outside 0 .. 10"},
      {R"({"name":"a","count":18446744073709551615})", "count: 18446744073709551615 is outside 0 .. 10"},
      {R"({"name":"a","rate":"fast"})", "rate: must be a number"},
      {R"({"name":"a","rate":3})", "rate: 3 is outside 0.5 .. 2"},
      {R"({"name":"a","on":1})", "on: must be true or false"},
      {R"({"name":"a","ref":3})", "ref: must be a name or null"},
      {R"({"name":"a","parts":{}})", "parts: must be a list"},
      {R"({"name":"a","parts":[{"id":"x"},7]})", "parts[1]: must be an object"},
      {R"({"name":"a","parts":[{"id":"x"},{"id":"y","idd":1}]})", "parts[1]: unknown key \"idd\""},
      {R"({"name":"a","parts":[{}]})", "parts[0]: \"id\" is required"},
      {R"({"name":"a","clip":[]})", "clip: must be an object"},
      {R"({"name":"a","clip":{"fps":0}})", "clip.fps: must be above 0"},
      {R"({"name":"a","clip":{"fps":5000}})", "clip.fps: 5000 is outside 0 .. 1000"},
  };
  for (const auto& c : cases) {
    const std::string error = ErrorOf(c.text);
    // Success needs its own branch because every string starts with "", so the prefix check below
    // would accept any error.
    if (*c.error == '\0') {
      EXPECT_EQ(error, "") << c.text;
    } else {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << error;
    }
  }
}

TEST(JsonAssetReader, ReadJsonAssetTurnsTheErrorIntoTextAndNull) {
  // Filled beforehand to show that a successful read clears the old text.
  std::string error = "left over";
  auto ok = ReadJsonAsset(error, [] { return std::make_shared<int>(3); });
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(error, "");
  auto bad = ReadJsonAsset(error, [] {
    const nlohmann::json j = ParseJsonAsset(R"({"n":"x"})");
    return std::make_shared<int>(static_cast<int>(JsonFields(j, "top").ReqNum("n", 0, 1)));
  });
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(error, "top.n: must be a number");
}

TEST(JsonAssetReader, AFileThatCannotBeReadIsAnErrorNamingWhy) {
  // mkdtemp writes the folder's name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/sparkbot-json-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // read back.
  std::ofstream(dir / "a.json") << R"({"name":"a"})";
  std::filesystem::create_directory(dir / "folder.json");
  EXPECT_EQ(ReadAssetText(dir / "a.json"), R"({"name":"a"})");
  const std::pair<const char*, const char*> cases[] = {{"missing.json", "does not exist"},
                                                       {"folder.json", "is a folder"}};
  for (const auto& [name, reason] : cases) {
    try {
      ReadAssetText(dir / name);
      // Does not end the test, so the other case and the folder's removal still run.
      ADD_FAILURE() << name << " was read";
    } catch (const JsonAssetError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << name << ": " << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
