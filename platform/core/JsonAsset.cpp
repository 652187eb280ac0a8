// Reading JSON assets and reporting their bad fields.
#include "platform/core/JsonAsset.h"

#include <cmath>
#include <sstream>

#include "platform/core/TextFile.h"

namespace platform {

using nlohmann::json;

namespace {

// Parses asset text and reads typed fields from the resulting JSON, throwing JsonAssetError at the
// first problem. ParseJsonAsset yields the document; a JsonFields wraps one object in it together
// with the path leading there, and Item makes a wrapper for a nested object with the path
// extended. Optional readers return their fallback when the key is absent, while the Req variants
// call Require first, and both then go through the same kind check. A JsonFields keeps a reference
// to the JSON, so the document must outlive the wrappers made from it.
std::string Fmt(double v) {
  // Default stream formatting shows up to six significant digits without trailing zeros, so a
  // bound of 0.5 reads "0.5" where std::to_string would give "0.500000".
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::size_t LineOf(std::string_view text, std::size_t byte) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

}  // namespace

void FailJsonAt(const std::string& path, const std::string& what) {
  throw JsonAssetError(path.empty() ? what : path + ": " + what);
}

json ParseJsonAsset(std::string_view text) {
  // parse_error derives from json::exception, so its handler must stay first; otherwise the
  // general one would take it and the line number would be lost.
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    throw JsonAssetError("not valid JSON near line " + std::to_string(LineOf(text, e.byte)));
  } catch (const json::exception& e) {
    // A number too big for a double ("gain": 1e999) is not a parse error but out of range.
    throw JsonAssetError(std::string("not valid JSON (") + e.what() + ")");
  }
}

std::string ReadAssetText(const std::filesystem::path& file) {
  std::string text, error;
  if (!ReadTextFile(file, text, error)) throw JsonAssetError(error);
  return text;
}

// No dot is put before a top-level key: "fps" under an empty path stays "fps", while "kind" under
// "actions[0]" becomes "actions[0].kind".
std::string JsonPath(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string JsonPath(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

JsonFields::JsonFields(const json& j, std::string path) : j_(j), path_(std::move(path)) {
  if (!j_.is_object()) Fail("must be an object");
}

const JsonFields& JsonFields::OnlyKeys(std::initializer_list<std::string_view> allowed,
                                       std::initializer_list<std::string_view> alsoAllowed) const {
  // Throws at the first unknown key, so one message names one key even if several are wrong.
  // Returning *this lets the check be chained with a read.
  for (const auto& [key, value] : j_.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || key == a;
    for (std::string_view a : alsoAllowed) known = known || key == a;
    if (!known) Fail("unknown key " + Quoted(key));
  }
  return *this;
}

bool JsonFields::HasValue(const char* key) const {
  auto it = j_.find(key);
  return it != j_.end() && !it->is_null();
}

// A key holding null counts as present, so it passes here and is refused by the kind check that
// follows.
void JsonFields::Require(const char* key) const {
  if (!Has(key)) Fail(Quoted(key) + " is required");
}

double JsonFields::CheckedNum(const char* key, double lo, double hi) const {
  const json& v = j_.at(key);
  if (!v.is_number()) FailAt(key, "must be a number");
  const double d = v.get<double>();
  // The isfinite test is what stops a NaN, which compares false against both bounds.
  if (!std::isfinite(d) || d < lo || d > hi)
    FailAt(key, Fmt(d) + " is outside " + Fmt(lo) + " .. " + Fmt(hi));
  return d;
}

double JsonFields::Num(const char* key, double fallback, double lo, double hi) const {
  return Has(key) ? CheckedNum(key, lo, hi) : fallback;
}

double JsonFields::ReqNum(const char* key, double lo, double hi) const {
  Require(key);
  return CheckedNum(key, lo, hi);
}

double JsonFields::PositiveNum(const char* key, double fallback, double hi) const {
  if (!Has(key)) return fallback;
  const json& v = j_.at(key);
  if (!v.is_number()) FailAt(key, "must be a number");
  const double d = v.get<double>();
  // Zero gets its own message because the bound is exclusive, which the lo .. hi check of
  // CheckedNum cannot express. Written as a negation, the test refuses a NaN too.
  if (!(d > 0.0)) FailAt(key, "must be above 0");
  if (!std::isfinite(d) || d > hi) FailAt(key, Fmt(d) + " is outside 0 .. " + Fmt(hi));
  return d;
}

std::int64_t JsonFields::CheckedInt(const char* key, std::int64_t lo, std::int64_t hi) const {
  const json& v = j_.at(key);
  if (v.is_number_unsigned()) {
    // Above every signed 64-bit value, so above hi too.
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(hi)) {
      FailAt(key, std::to_string(u) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
    }
    return static_cast<std::int64_t>(u);
  }
  // The test is on how the number is stored, not on its value: 3.0 is parsed as a floating-point
  // number and is refused although it is whole.
  if (!v.is_number_integer()) FailAt(key, "must be a whole number");
  const auto i = v.get<std::int64_t>();
  if (i < lo || i > hi) {
    FailAt(key, std::to_string(i) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi));
  }
  return i;
}

std::int64_t JsonFields::Int(const char* key, std::int64_t fallback, std::int64_t lo, std::int64_t hi) const {
  return Has(key) ? CheckedInt(key, lo, hi) : fallback;
}

std::int64_t JsonFields::ReqInt(const char* key, std::int64_t lo, std::int64_t hi) const {
  Require(key);
  return CheckedInt(key, lo, hi);
}

bool JsonFields::Bool(const char* key, bool fallback) const {
  if (!Has(key)) return fallback;
  if (!j_.at(key).is_boolean()) FailAt(key, "must be true or false");
  return j_.at(key).get<bool>();
}

std::string JsonFields::Str(const char* key, const std::string& fallback) const {
  if (!Has(key)) return fallback;
  if (!j_.at(key).is_string()) FailAt(key, "must be a string");
  return j_.at(key).get<std::string>();
}

std::string JsonFields::ReqStr(const char* key) const {
  Require(key);
  // The empty fallback is never returned, since Require has already thrown for an absent key.
  return Str(key, "");
}

std::string JsonFields::ReqName(const char* key) const {
  std::string s = ReqStr(key);
  if (s.empty()) FailAt(key, "must not be empty");
  return s;
}

std::string JsonFields::StrOrNull(const char* key) const {
  // Unlike Str, which fails on null, this treats null and a missing key alike.
  if (!HasValue(key)) return {};
  if (!j_.at(key).is_string()) FailAt(key, "must be a name or null");
  return j_.at(key).get<std::string>();
}

const json& JsonFields::List(const char* key) const {
  // The result is a reference, so the empty list for an absent key has to be static; a local one
  // would be gone on return.
  static const json empty = json::array();
  if (!Has(key)) return empty;
  if (!j_.at(key).is_array()) FailAt(key, "must be a list");
  return j_.at(key);
}

std::vector<std::string> JsonFields::Strings(const char* key) const {
  std::vector<std::string> out;
  const json& list = List(key);
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The index goes into the path, so a bad third entry of "names" is reported at "names[2]". One
    // bad entry fails the whole list.
    if (!list[i].is_string()) FailJsonAt(JsonPath(Path(key), i), "must be a string");
    out.push_back(list[i].get<std::string>());
  }
  return out;
}

JsonFields JsonFields::Item(const char* key, std::size_t index) const {
  // An index past the end, or an absent key, makes at() throw the JSON library's own exception
  // instead of a JsonAssetError; ReadJsonAsset reports that as "malformed: ...".
  return JsonFields(List(key).at(index), JsonPath(Path(key), index));
}

}  // namespace platform
