// A line the game puts together around words that are not its own: a player's name inside
// "{} has no score here yet", a folder inside "Progress is saved in\n{}". The catalogue looks only
// the pattern up and puts the parts in as they are, so that a player called "Back" reads "Back"
// in every language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextLine {
  std::string pattern;             // the game's own text, a `{}` where each part goes
  std::vector<std::string> parts;  // in the order of the `{}`, never looked up

  // `pattern` with each `{}` in turn replaced by the next part (a `{}` past the last part stays);
  // a `{}` inside a part is the part's own and stays as it is.
  static std::string Fill(std::string_view pattern, const std::vector<std::string>& parts) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (pattern.compare(i, 2, "{}") == 0 && next < parts.size()) {
        out += parts[next++];
        ++i;
      } else {
        out += pattern[i];
      }
    }
    return out;
  }
};

}  // namespace platform
