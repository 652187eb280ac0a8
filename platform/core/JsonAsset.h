// Reading a JSON asset (a sound recipe, an input-action asset, a cosmetic item, an animator
// controller, a video clip) with one way to report what is wrong: every error is a JsonAssetError
// whose text is "where: what", where being the field's path in the file ("layers[0].envelope",
// "maps[1].actions[0].kind") and empty at the top.
//
//   JsonFields top(ParseJsonAsset(text), "");
//   top.OnlyKeys({"name", "fps"});          // unknown key "fsp"
//   double fps = top.Num("fps", 8, 0.01, 1000);   // fps: must be a number / fps: 0 is outside 0.01 .. 1000
//   std::string name = top.ReqStr("name");        // "name" is required
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class JsonAssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws JsonAssetError "path: what" ("what" alone for an empty path).
[[noreturn]] void FailJsonAt(const std::string& path, const std::string& what);

// The JSON of a whole asset text: "not valid JSON near line 3", or "not valid JSON (...)" for a
// number beyond a double.
nlohmann::json ParseJsonAsset(std::string_view text);

// The text of an asset file, read whole; the file's problem ("does not exist", "is a folder, not a
// file") as a JsonAssetError.
std::string ReadAssetText(const std::filesystem::path& file);

// The path of a field and of a list's item.
std::string JsonPath(const std::string& path, std::string_view key);
std::string JsonPath(const std::string& path, std::size_t index);

// One JSON object of an asset, its fields read by kind and range. Missing optional fields give
// the fallback; a field present with the wrong kind or out of range is an error, never ignored.
class JsonFields {
 public:
  // Fails "must be an object" when `j` is not one.
  JsonFields(const nlohmann::json& j, std::string path);

  // Refuses any key outside `allowed` ("unknown key \"atack\""), so that a misspelt key cannot
  // quietly turn a feature off.
  const JsonFields& OnlyKeys(std::initializer_list<std::string_view> allowed,
                             std::initializer_list<std::string_view> alsoAllowed = {}) const;

  const nlohmann::json& value() const { return j_; }
  const std::string& path() const { return path_; }
  std::string Path(std::string_view key) const { return JsonPath(path_, key); }

  bool Has(const char* key) const { return j_.contains(key); }
  // Present and not null.
  bool HasValue(const char* key) const;
  const nlohmann::json& Raw(const char* key) const { return j_.at(key); }

  [[noreturn]] void Fail(const std::string& what) const { FailJsonAt(path_, what); }
  [[noreturn]] void FailAt(std::string_view key, const std::string& what) const {
    FailJsonAt(Path(key), what);
  }
  // Fails "\"key\" is required" when the key is absent.
  void Require(const char* key) const;

  // A number within lo .. hi.
  double Num(const char* key, double fallback, double lo, double hi) const;
  double ReqNum(const char* key, double lo, double hi) const;
  // A number above 0 and at most hi.
  double PositiveNum(const char* key, double fallback, double hi) const;
  // A whole number within lo .. hi.
  std::int64_t Int(const char* key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) const;
  std::int64_t ReqInt(const char* key, std::int64_t lo, std::int64_t hi) const;
  bool Bool(const char* key, bool fallback) const;
  std::string Str(const char* key, const std::string& fallback) const;
  std::string ReqStr(const char* key) const;
  // Required and not empty.
  std::string ReqName(const char* key) const;
  // A string, or null or absent for none ("").
  std::string StrOrNull(const char* key) const;
  // A list: empty when absent.
  const nlohmann::json& List(const char* key) const;
  // A list of strings: empty when absent.
  std::vector<std::string> Strings(const char* key) const;
  // The object under `key`.
  JsonFields Object(const char* key) const { return JsonFields(Raw(key), Path(key)); }
  // The `index`th item of the list under `key`, which must be an object.
  JsonFields Item(const char* key, std::size_t index) const;

 private:
  double CheckedNum(const char* key, double lo, double hi) const;
  std::int64_t CheckedInt(const char* key, std::int64_t lo, std::int64_t hi) const;

  const nlohmann::json& j_;
  std::string path_;
};

// Runs `read` (which reads an asset through JsonFields and returns a pointer): its result, or null
// with `error` set to what was wrong.
template <class Read>
auto ReadJsonAsset(std::string& error, Read&& read) -> decltype(read()) {
  try {
    error.clear();
    return read();
  } catch (const JsonAssetError& e) {
    error = e.what();
  } catch (const nlohmann::json::exception& e) {
    error = std::string("malformed: ") + e.what();
  }
  return nullptr;
}

}  // namespace platform
