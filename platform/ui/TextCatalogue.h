// Every text a player reads goes through one catalogue. The game's texts are written in English
// in the code and the assets; the English text is the key, and each other language's file maps
// it to what that language shows. A text put together at run time ("Score: 12") is matched by a
// pattern with `{}` where its parts vary ("Score: {}" -> "Punkte: {}"); the parts themselves are
// looked up too, so "Buy Ninja" finds both "Buy {}" and "Ninja". A line around words that are not
// the game's own (a player's name) comes as a TextLine: only its pattern is looked up, and its
// parts go in as they are.
//
// The catalogue sits between the objects and the screen: a script sets `Text::text` in English,
// and what is drawn is the current language's text for it. The driver's `tree` shows both.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/TextLine.h"

namespace platform {

class Engine;
class Log;

class TextCatalogue {
 public:
  struct Language {
    std::string code;  // "en", "de"
    std::string name;  // as the language calls itself: "English", "Deutsch"
  };
  static constexpr const char* kSource = "en";

  // Reads `<code>.json` of every language in `folder`: `{"name": ..., "texts": ...}`, where the
  // English file's texts are a list and every other file's an object of English text to its own.
  // A file that cannot be read or parsed is left out with one log line; English is always there.
  void LoadFolder(const std::filesystem::path& folder, Log* log);
  // One language from its file's text; false with `error` (and nothing changed) when it is bad.
  bool LoadLanguage(const std::string& code, std::string_view json, std::string& error);

  const std::vector<Language>& Languages() const { return languages_; }
  bool Has(std::string_view code) const;
  // Shows `code` from now on; a language the catalogue does not hold shows English.
  void Use(std::string_view code);
  const std::string& Current() const { return current_; }

  // The text as the current language shows it: the English itself while English is shown, or
  // when the language has no entry for it. With a `line` (whose filled pattern is `source`), the
  // language's text for the line's pattern with the parts put in unchanged.
  // The reference stays good until the next Trim, Use or load.
  const std::string& Translate(const std::string& source, const TextLine* line = nullptr);
  // Forgets what Translate gave once that has grown past a bound; called before a frame's texts.
  void Trim();
  // The text in language `code`, or nothing when its catalogue has no entry that matches (for a
  // `line`, no entry for its pattern).
  std::optional<std::string> Lookup(std::string_view code, std::string_view source,
                                    const TextLine* line = nullptr) const;
  // Whether language `code`'s catalogue holds the text, exactly or by a pattern.
  bool Covers(std::string_view code, std::string_view source, const TextLine* line = nullptr) const;

  // The language the system asks for, as a code the catalogue may hold ("de" from
  // LC_ALL/LC_MESSAGES/LANG = "de_DE.UTF-8"); empty when it says nothing or "C"/"POSIX".
  static std::string SystemLanguage();

  // The engine's catalogue, made with the languages of `folder` when not there yet.
  static TextCatalogue& Install(Engine& engine, const std::filesystem::path& folder);

 private:
  struct Pattern {
    std::vector<std::string> pieces;       // the literal text around each `{}`, one more than holes
    std::vector<std::string> translation;  // the same for the translation (English: the pattern)
    std::size_t literal = 0;               // how many characters the pieces hold, to prefer the longest
  };
  struct Entries {
    std::unordered_map<std::string, std::string> exact;
    std::vector<Pattern> patterns;  // longest literal first
    // Each pattern's translation by its English text, for the lines that name their pattern.
    std::unordered_map<std::string, std::vector<std::string>> byPattern;
  };
  static std::vector<std::string> Split(std::string_view pattern);
  static bool Match(const Pattern& p, std::string_view text, std::vector<std::string_view>& holes);
  std::optional<std::string> Find(const Entries& e, std::string_view source, int depth) const;
  static std::optional<std::string> FindLine(const Entries& e, const TextLine& line);
  const Entries* EntriesOf(std::string_view code) const;

  std::vector<Language> languages_{{kSource, "English"}};
  std::unordered_map<std::string, Entries> entries_;
  std::string current_ = kSource;
  // What Translate gave for recent texts of the current language (a score's text changes every
  // catch, so Trim drops it whole once it grows past a bound).
  std::unordered_map<std::string, std::string> shown_;
};

}  // namespace platform
