// The catalogue of every player-facing text, one file a language.
#include "platform/ui/TextCatalogue.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace platform {

namespace {

// Loads one JSON file per language and finds the translation of a text, either whole or through
// patterns whose {} holes stand for changing words. LoadFolder passes each file to LoadLanguage,
// which builds that language's exact texts and patterns. Translate serves the current language and
// remembers its answers in shown_, which must be emptied whenever the language or its entries
// change. Lookup and Covers ask about a given language without touching that memory. A TextLine
// brings its pattern and parts separately, so it needs no matching.
constexpr std::size_t kShownBound = 4096;
// A hole's part is looked up again ("Buy {}" holding "Ninja"); a part of a part is as deep as it goes.
constexpr int kDepth = 2;

bool HasLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

// Gives one piece more than there are holes, and so at least one: "Buy {}" becomes "Buy " and "",
// and an empty pattern a single empty piece.
std::vector<std::string> TextCatalogue::Split(std::string_view pattern) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 2, "{}") == 0) {
      pieces.emplace_back();
      ++i;
    } else {
      pieces.back() += pattern[i];
    }
  }
  return pieces;
}

// Needs a pattern with at least one hole, that is two pieces. For "{} beat {}" and "Ann beat Bob",
// the middle piece is found at 3, giving "Ann", and the rest from 9 gives "Bob". The holes are
// views into `text` and must not outlive it.
bool TextCatalogue::Match(const Pattern& p, std::string_view text, std::vector<std::string_view>& holes) {
  holes.clear();
  const std::string& first = p.pieces.front();
  const std::string& last = p.pieces.back();
  // The size test keeps the two ends from overlapping: "a{}a" must not match "a".
  if (text.size() < first.size() + last.size() || text.compare(0, first.size(), first) != 0 ||
      text.compare(text.size() - last.size(), last.size(), last) != 0)
    return false;
  std::size_t at = first.size();
  const std::size_t end = text.size() - last.size();
  // Each middle piece is the first place it appears after the hole before it; a hole is never empty.
  for (std::size_t k = 1; k + 1 < p.pieces.size(); ++k) {
    const std::string& piece = p.pieces[k];
    // Starting at `at + 1` leaves the hole at least one character, and stopping at `end` keeps the
    // piece out of the closing one. Two holes side by side have an empty piece between them and
    // never match.
    std::size_t found = piece.empty() ? std::string_view::npos : text.substr(0, end).find(piece, at + 1);
    if (found == std::string_view::npos) return false;
    holes.push_back(text.substr(at, found - at));
    at = found + piece.size();
  }
  if (at >= end) return false;
  holes.push_back(text.substr(at, end - at));
  return true;
}

bool TextCatalogue::LoadLanguage(const std::string& code, std::string_view json, std::string& error) {
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "is not a JSON object";
    return false;
  }
  const auto name = doc.find("name");
  if (name == doc.end() || !name->is_string() || name->get<std::string>().empty()) {
    error = "\"name\" is not a text";
    return false;
  }
  const auto texts = doc.find("texts");
  const bool source = code == kSource;
  if (texts == doc.end() || (source ? !texts->is_array() : !texts->is_object())) {
    error = source ? "\"texts\" is not a list" : "\"texts\" is not an object";
    return false;
  }
  // Filled apart from entries_, so a file that fails halfway leaves the language as it was.
  Entries entries;
  auto add = [&](const std::string& from, const std::string& to) -> bool {
    if (from.find("{}") == std::string::npos) {
      entries.exact[from] = to;
      return true;
    }
    Pattern p{Split(from), Split(to), 0};
    // Find puts hole k before translation piece k + 1, so both sides need the same number of
    // pieces. Holes are filled in the order they have in the source text.
    if (p.pieces.size() != p.translation.size()) {
      error = "\"" + from + "\" and its text have different numbers of {}";
      return false;
    }
    for (const auto& piece : p.pieces) p.literal += piece.size();
    // Copied before `p` is moved into the list below; FindLine looks patterns up here by their
    // text.
    entries.byPattern[from] = p.translation;
    entries.patterns.push_back(std::move(p));
    return true;
  };
  if (source) {
    for (const auto& t : *texts) {
      if (!t.is_string()) {
        error = "a text of the list is not a text";
        return false;
      }
      // Each source text stands for itself, so Lookup and Covers work for the source language too.
      if (!add(t.get<std::string>(), t.get<std::string>())) return false;
    }
  } else {
    for (const auto& [from, to] : texts->items()) {
      if (!to.is_string()) {
        error = "the text for \"" + from + "\" is not a text";
        return false;
      }
      if (!add(from, to.get<std::string>())) return false;
    }
  }
  // Find takes the first pattern that matches, so those with more fixed text come first: "Buy {}
  // now" (8) is tried before "Buy {}" (4), which would otherwise take "Ninja now" as its hole.
  std::stable_sort(entries.patterns.begin(), entries.patterns.end(),
                   [](const Pattern& a, const Pattern& b) { return a.literal > b.literal; });
  entries_[code] = std::move(entries);
  const std::string shownName = name->get<std::string>();
  auto it =
      std::find_if(languages_.begin(), languages_.end(), [&](const Language& l) { return l.code == code; });
  if (it != languages_.end()) {
    it->name = shownName;
  } else {
    languages_.push_back({code, shownName});
  }
  // Answers remembered from the replaced entries would be stale.
  if (code == current_) shown_.clear();
  return true;
}

void TextCatalogue::LoadFolder(const std::filesystem::path& folder, Log* log) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  // With the error code, a folder that cannot be read ends the loop instead of throwing.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  // Directory order is unspecified; sorting makes the order of languages_ repeatable.
  std::sort(files.begin(), files.end());
  // English first: the list of the texts the others translate.
  std::stable_partition(files.begin(), files.end(),
                        [](const std::filesystem::path& f) { return f.stem() == kSource; });
  for (const auto& file : files) {
    std::string text, error;
    if (!ReadTextFile(file, text, error) || !LoadLanguage(file.stem().string(), text, error)) {
      if (log != nullptr)
        log->Warn("Text catalogue " + file.filename().string() + " " + error + "; left out");
    }
  }
}

bool TextCatalogue::Has(std::string_view code) const {
  return std::any_of(languages_.begin(), languages_.end(), [&](const Language& l) { return l.code == code; });
}

void TextCatalogue::Use(std::string_view code) {
  // An unknown code falls back to the source language.
  std::string next = Has(code) ? std::string(code) : std::string(kSource);
  if (next == current_) return;
  current_ = std::move(next);
  shown_.clear();
}

const TextCatalogue::Entries* TextCatalogue::EntriesOf(std::string_view code) const {
  auto it = entries_.find(std::string(code));
  return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::string> TextCatalogue::Find(const Entries& e, std::string_view source, int depth) const {
  if (auto it = e.exact.find(std::string(source)); it != e.exact.end()) return it->second;
  std::vector<std::string_view> holes;
  for (const Pattern& p : e.patterns) {
    if (!Match(p, source, holes)) continue;
    std::string out = p.translation[0];
    for (std::size_t k = 0; k < holes.size(); ++k) {
      std::optional<std::string> part;
      // The text is looked up at depth 2, its holes at 1 and their holes at 0, where the recursion
      // stops. A hole without letters, such as "12", or without a translation is kept as it is.
      if (depth > 0 && HasLetter(holes[k])) part = Find(e, holes[k], depth - 1);
      out += part ? *part : std::string(holes[k]);
      out += p.translation[k + 1];
    }
    return out;
  }
  return std::nullopt;
}

std::optional<std::string> TextCatalogue::FindLine(const Entries& e, const TextLine& line) {
  if (auto it = e.byPattern.find(line.pattern); it != e.byPattern.end()) {
    // The translation's pieces with the parts between them, as Fill puts them into the English.
    const std::vector<std::string>& pieces = it->second;
    std::string out = pieces[0];
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      // Parts go in without a lookup, so a player's name that equals a game word stays
      // untranslated. A missing part leaves its {} visible.
      out += k - 1 < line.parts.size() ? line.parts[k - 1] : std::string("{}");
      out += pieces[k];
    }
    return out;
  }
  // A pattern without a `{}` is an exact text.
  if (auto it = e.exact.find(line.pattern); it != e.exact.end()) return it->second;
  return std::nullopt;
}

const std::string& TextCatalogue::Translate(const std::string& source, const TextLine* line) {
  // The result refers either to `source` itself or to an entry of shown_, so it must not be kept
  // past the next clearing of shown_.
  if (current_ == kSource) return source;
  // A line is kept apart from a plain text that reads the same: its key starts with a NUL and
  // gives each part's length, so no two lines share one.
  std::string key;
  if (line != nullptr) {
    key.push_back('\0');
    key += line->pattern;
    for (const std::string& part : line->parts) {
      key.push_back('\0');
      key += std::to_string(part.size());
      key.push_back(':');
      key += part;
    }
  }
  const std::string& lookFor = line != nullptr ? key : source;
  if (auto it = shown_.find(lookFor); it != shown_.end()) return it->second;
  const Entries* e = EntriesOf(current_);
  std::optional<std::string> found;
  if (e != nullptr) found = line != nullptr ? FindLine(*e, *line) : Find(*e, source, kDepth);
  // A miss is remembered as the source text, so an untranslated label is not searched for again
  // each time.
  return shown_.emplace(lookFor, found ? std::move(*found) : source).first->second;
}

void TextCatalogue::Trim() {
  // Translate adds without a bound, so this has to be called now and then, when no reference from
  // Translate is still in use.
  if (shown_.size() >= kShownBound) shown_.clear();
}

// Empty both when the language is not loaded and when it lacks the text.
std::optional<std::string> TextCatalogue::Lookup(std::string_view code, std::string_view source,
                                                 const TextLine* line) const {
  const Entries* e = EntriesOf(code);
  if (e == nullptr) return std::nullopt;
  return line != nullptr ? FindLine(*e, *line) : Find(*e, source, kDepth);
}

bool TextCatalogue::Covers(std::string_view code, std::string_view source, const TextLine* line) const {
  return Lookup(code, source, line).has_value();
}

std::string TextCatalogue::SystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') continue;
    std::string value(v);
    // The first variable that is set decides, even when it names no language; later ones are then
    // not read.
    if (value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0) return {};
    std::string code;
    for (char c : value) {
      // Stops at the first character that is not a letter: "pt_BR.UTF-8" gives "pt".
      if (std::isalpha(static_cast<unsigned char>(c)) == 0) break;
      code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
  }
  return {};
}

TextCatalogue& TextCatalogue::Install(Engine& engine, const std::filesystem::path& folder) {
  // A second call returns the installed catalogue and does not read `folder`.
  if (auto* existing = engine.Service<TextCatalogue>()) return *existing;
  auto catalogue = std::make_shared<TextCatalogue>();
  catalogue->LoadFolder(folder, &engine.log);
  // Taken before the pointer is moved into the engine.
  TextCatalogue& ref = *catalogue;
  engine.SetService<TextCatalogue>(std::move(catalogue));
  return ref;
}

}  // namespace platform
