// The scenario driver.
#include "app/Driver.h"

#include <cxxabi.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>

#include "platform/ui/UiCommands.h"

namespace sparkbot {

using nlohmann::json;

// Accepts the text only if strtod consumes it to the last character, so "12x" and "3 " are
// refused. strtod skips leading white space by itself, so the first character has to be tested
// separately to refuse " 3" as well.
std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success. Without this reset, an
  // ERANGE left by an earlier call could make a large but valid number look out of range below.
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  // A value too small for a double reads as the nearest one (0 or a tiny one); too big is refused.
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  // ERANGE covers both ends of the range, and the size test tells them apart: "1e-400" comes back
  // as 0 or tiny and passes. Infinities and "nan" have already been refused by the isfinite test.
  if (errno == ERANGE && std::fabs(v) > 1.0) return std::nullopt;
  return v;
}

// The range is compared as a double before narrowing, because converting a double beyond the float
// range is undefined. "1e39" is a fine double but gives nullopt here, while "1e-50" passes and
// becomes 0.
std::optional<float> ParseFloat(const std::string& text) {
  const auto v = ParseNumber(text);
  if (!v || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(*v);
}

// from_chars skips no white space and takes no plus sign, so " 5" and "+5" are refused.
// "2147483648" fails through ec as out of range, and "3.0" fails because p stops at the dot.
std::optional<int> ParseInt(const std::string& text) {
  int v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

bool IsNumber(const std::string& text) {
  return ParseNumber(text).has_value();
}

// Stricter than IsNumber: "2.5", "1e3" and "3.0" are numbers but not integers here.
bool IsInteger(const std::string& text) {
  return ParseInt(text).has_value();
}

namespace {

// Falls back to the raw name when demangling fails, so there is always something to print. Only
// what follows the last "::" is kept: "app::ui::Panel" becomes "Panel".
std::string Demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = (status == 0 && d != nullptr) ? d : name;
  // __cxa_demangle returns a malloc'ed buffer that the caller owns. The text has been copied into
  // out by now, and freeing a null pointer does nothing.
  std::free(d);
  // Namespaces say nothing to a reader of the tree.
  auto colon = out.rfind("::");
  return colon == std::string::npos ? out : out.substr(colon + 2);
}

// Appends the words of one line to words. Quotes and # are special only where a word starts: a#b
// is one word, and a"b c" splits into a"b and c". A blank or comment line succeeds with no words;
// an unclosed quote is the only error.
bool SplitLine(const std::string& line, std::vector<std::string>& words, std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // The blanks before this may have run to the end of the line, so the bound is tested before
    // line[i] is read.
    if (i >= line.size() || line[i] == '#') break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '\\' && i < line.size()) {
          w += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          w += c;
        }
      }
      if (!closed) {
        error = "unclosed quote";
        return false;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    // A quoted "" is pushed as an empty word, which is how a script passes an empty value, as in
    // set name string "".
    words.push_back(std::move(w));
  }
  return true;
}

// The variant is tried as int, then float; std::get throws on a mismatch, so a further alternative
// in Value would need its own branch before the last return.
json PrefValue(const platform::PreferenceStore::Value& v) {
  if (const int* i = std::get_if<int>(&v)) return {{"type", "int"}, {"value", *i}};
  if (const float* f = std::get_if<float>(&v)) return {{"type", "float"}, {"value", *f}};
  return {{"type", "string"}, {"value", std::get<std::string>(v)}};
}

// A log mark: a whole number of lines, as `mark` prints it.
std::optional<std::uint64_t> ParseMark(const std::string& text) {
  // Parsed as unsigned 64-bit to match the log's counter. from_chars takes no minus sign for an
  // unsigned type, so "-1" is refused instead of wrapping round to a huge mark.
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

// An empty result means the type is fine, the same convention as DriverCommand::check, so checks
// can return it directly.
std::string CheckType(const std::string& t) {
  return (t == "int" || t == "float" || t == "string")
             ? ""
             : "type must be int, float or string, not \"" + t + "\"";
}

}  // namespace

// Walks the object and everything below it, depth first, by calling itself for the children. Tag,
// activeSelf, enabled, components and children are left out when they hold the ordinary value or
// are empty, so a reader must take a missing key as that default.
json DescribeTree(const platform::GameObject& o) {
  json j;
  j["name"] = o.name;
  if (o.tag != "Untagged") j["tag"] = o.tag;
  j["active"] = o.ActiveInHierarchy();
  // The object's own flag is written only when it disagrees with the effective one, as for an
  // object switched on under a parent that is switched off.
  if (o.ActiveSelf() != o.ActiveInHierarchy()) j["activeSelf"] = o.ActiveSelf();
  platform::Vec2 p = o.transform.Position();
  // Rounded to thousandths, so 1.23456 becomes 1.235 and tiny float differences do not show up
  // between dumps.
  j["position"] = {std::round(p.x * 1000.0f) / 1000.0f, std::round(p.y * 1000.0f) / 1000.0f};
  json comps = json::array();
  for (const auto& c : o.Components()) {
    json cj;
    c->Describe(cj);
    // Written after the component's own state, so no Describe can rename the component.
    const platform::Component& component = *c;
    cj["type"] = Demangle(typeid(component).name());
    if (!c->Enabled()) cj["enabled"] = false;
    comps.push_back(std::move(cj));
  }
  if (!comps.empty()) j["components"] = std::move(comps);
  if (!o.Children().empty()) {
    json kids = json::array();
    for (const platform::GameObject* c : o.Children()) kids.push_back(DescribeTree(*c));
    j["children"] = std::move(kids);
  }
  return j;
}

// Each entry gives the least and most arguments, the usage text, the check and the run.
// ParseScript tests the count before calling check, so both lambdas may index up to the least
// count freely. The run lambdas dereference the parse results without testing them because check
// accepted the same text through the same helper; the two must be changed together.
void AddCoreCommands(DriverCommands& commands) {
  // With no check, a wrong scene name is found only when the line runs, after earlier lines have
  // taken effect. The comma expression in the failure return sets err and then yields false;
  // several commands below use the same form.
  commands.Add("load", {1, 1, "load SCENE", nullptr,
                        [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
                          if (!c.engine.LoadSceneNow(a[0]))
                            return err = "no scene named \"" + a[0] + "\"", false;
                          out["scene"] = c.engine.ActiveSceneName();
                          return true;
                        }});
  commands.Add("advance", {1, 1, "advance SECONDS",
                           [](const std::vector<std::string>& a) {
                             const auto v = ParseNumber(a[0]);
                             return v && *v >= 0 && *v <= kMaxAdvanceSeconds
                                        ? ""
                                        : "seconds must be a number from 0 to " +
                                              std::to_string(static_cast<int>(kMaxAdvanceSeconds));
                           },
                           [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string&) {
                             c.engine.Advance(*ParseNumber(a[0]), c.fps);
                             out["time"] = c.engine.time.time;
                             out["realTime"] = c.engine.time.unscaledTime;
                             out["frame"] = c.engine.time.frameCount;
                             return true;
                           }});
  commands.Add("frames", {1, 1, "frames N",
                          [](const std::vector<std::string>& a) {
                            const auto v = ParseInt(a[0]);
                            return v && *v >= 0 && *v <= kMaxFrames
                                       ? ""
                                       : "frames must be a whole number from 0 to " +
                                             std::to_string(kMaxFrames);
                          },
                          [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string&) {
                            // 1.0 keeps the division in floating point: at 120 fps each frame is
                            // about 0.00833 seconds, where an integer division would give 0. The
                            // fps in the context must not be 0.
                            c.engine.Frames(*ParseInt(a[0]), 1.0 / c.fps);
                            out["time"] = c.engine.time.time;
                            out["frame"] = c.engine.time.frameCount;
                            return true;
                          }});
  commands.Add("set", {3, 3, "set KEY int|float|string VALUE",
                       [](const std::vector<std::string>& a) {
                         // The type is judged before the value, so a misspelt type is reported as
                         // such. A string value needs no check of its own.
                         std::string e = CheckType(a[1]);
                         if (!e.empty()) return e;
                         if (a[1] == "int" && !ParseInt(a[2]))
                           return std::string("value is not a whole number from -2147483648 to 2147483647");
                         if (a[1] == "float" && !ParseFloat(a[2]))
                           return std::string("value is not a number within the range of a float");
                         return std::string();
                       },
                       [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
                         auto& p = c.engine.prefs();
                         // The check let through just three type names, so exactly one of the
                         // writes below runs. saved then holds that write's result, and a refused
                         // write ends the script with the store's own explanation.
                         bool saved = false;
                         if (a[1] == "int") saved = p.WriteInt(a[0], *ParseInt(a[2]));
                         if (a[1] == "float") saved = p.WriteFloat(a[0], *ParseFloat(a[2]));
                         if (a[1] == "string") saved = p.WriteString(a[0], a[2]);
                         if (!saved)
                           return err = "could not save \"" + a[0] + "\": " + p.WriteProblem(), false;
                         out["key"] = a[0];
                         return true;
                       }});
  commands.Add("get", {1, 2, "get KEY [int|float|string]",
                       [](const std::vector<std::string>& a) { return a.size() == 2 ? CheckType(a[1]) : ""; },
                       [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string&) {
                         auto& p = c.engine.prefs();
                         out["key"] = a[0];
                         // The snapshot tells whether the key exists at all, which the typed reads
                         // cannot: a missing int and a stored 0 both read as 0.
                         auto snap = p.Snapshot();
                         auto it = snap.find(a[0]);
                         if (a.size() == 2) {
                           if (a[1] == "int") out["value"] = p.ReadInt(a[0], 0);
                           if (a[1] == "float") out["value"] = p.ReadFloat(a[0], 0.0f);
                           if (a[1] == "string") out["value"] = p.ReadString(a[0], "");
                           // Present means the key exists under any type, not that it was stored
                           // as the type asked for.
                           out["present"] = it != snap.end();
                         } else if (it == snap.end()) {
                           // Without a type there is no default to fall back on, so a missing key
                           // gives a null value and no "type" field.
                           out["value"] = nullptr;
                         } else {
                           out.update(PrefValue(it->second));
                         }
                         return true;
                       }});
  commands.Add("delete",
               {1, 1, "delete KEY", nullptr,
                [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
                  if (!c.engine.prefs().DeleteKey(a[0]))
                    return err = "could not delete \"" + a[0] + "\": " + c.engine.prefs().WriteProblem(),
                           false;
                  out["key"] = a[0];
                  return true;
                }});
  commands.Add("prefs", {0, 0, "prefs", nullptr,
                         [](DriverContext& c, const std::vector<std::string>&, json& out, std::string&) {
                           // Started as an object so that an empty store prints {} and not null.
                           // Each value appears bare, without its type; an untyped get shows both.
                           json all = json::object();
                           for (const auto& [k, v] : c.engine.prefs().Snapshot())
                             all[k] = PrefValue(v)["value"];
                           out["prefs"] = std::move(all);
                           return true;
                         }});
  commands.Add("mark", {0, 0, "mark", nullptr,
                        [](DriverContext& c, const std::vector<std::string>&, json& out, std::string&) {
                          // The count taken here is what a later "log since" accepts. This command
                          // and log use c.log without testing it, so the context must carry a log
                          // sink.
                          out["mark"] = c.log->Count();
                          return true;
                        }});
  commands.Add("log", {0, 4, "log [since MARK] [grep TEXT]",
                       [](const std::vector<std::string>& a) {
                         // Arguments are read in pairs of word and value. "log since" stops at the
                         // missing value, and "log since 5 grep jump" passes as two pairs in
                         // either order.
                         for (std::size_t i = 0; i < a.size(); i += 2) {
                           if (i + 1 >= a.size()) return std::string("\"") + a[i] + "\" needs a value";
                           if (a[i] == "since" && !ParseMark(a[i + 1]))
                             return std::string("since wants a mark number");
                           if (a[i] != "since" && a[i] != "grep") return "unknown word \"" + a[i] + "\"";
                         }
                         return std::string();
                       },
                       [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string&) {
                         // The defaults select the whole log: start at mark 0, with an empty grep
                         // that matches every line. If a word is given twice, the last one wins.
                         std::uint64_t since = 0;
                         std::string grep;
                         for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
                           if (a[i] == "since") since = *ParseMark(a[i + 1]);
                           if (a[i] == "grep") grep = a[i + 1];
                         }
                         json lines = json::array();
                         for (auto& l : c.log->LinesSince(since)) {
                           if (grep.empty() || l.find(grep) != std::string::npos) lines.push_back(l);
                         }
                         out["lines"] = std::move(lines);
                         // Counts the whole log, not just the lines that matched grep, so it can
                         // serve as the starting mark of the next log command.
                         out["mark"] = c.log->Count();
                         return true;
                       }});
  commands.Add("tree", {0, 1, "tree [PATH]", nullptr,
                        [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
                          if (a.empty()) {
                            json roots = json::array();
                            for (auto* r : c.engine.Roots()) roots.push_back(DescribeTree(*r));
                            out["tree"] = std::move(roots);
                            return true;
                          }
                          const platform::GameObject* o = c.engine.FindByPath(a[0]);
                          if (o == nullptr) return err = "no object at \"" + a[0] + "\"", false;
                          out["tree"] = DescribeTree(*o);
                          return true;
                        }});
  commands.Add("console",
               {1, -1, "console COMMAND [ARGS...]", nullptr,
                [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
                  // The least count of 1 guarantees a[0], so begin() + 1 is valid; with no further
                  // arguments rest is simply empty.
                  std::vector<std::string> rest(a.begin() + 1, a.end());
                  auto r = c.engine.console.Run(a[0], rest);
                  if (!r.ok) return err = r.text, false;
                  out["result"] = r.text;
                  return true;
                }});
  commands.Add("timescale",
               {0, 1, "timescale [VALUE]",
                [](const std::vector<std::string>& a) {
                  if (a.empty()) return std::string();
                  const auto v = ParseFloat(a[0]);
                  return v && *v >= 0 && *v <= kMaxTimeScale
                             ? std::string()
                             : "time scale must be a number from 0 to " +
                                   std::to_string(static_cast<int>(kMaxTimeScale));
                },
                [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string&) {
                  // The scale changes only when a value is given; a bare "timescale" just reports
                  // the current settings.
                  if (!a.empty()) c.engine.time.timeScale = *ParseFloat(a[0]);
                  out["timeScale"] = c.engine.time.timeScale;
                  out["fixedDeltaTime"] = c.engine.time.fixedDeltaTime;
                  return true;
                }});
  commands.Add("echo", {0, -1, "echo TEXT...", nullptr,
                        [](DriverContext&, const std::vector<std::string>& a, json& out, std::string&) {
                          std::string t;
                          // Words are joined by one space whatever stood between them in the
                          // script, so echo a   b gives "a b"; quoting keeps the inner spaces.
                          // Empty words at the start add no space.
                          for (const auto& w : a) t += (t.empty() ? "" : " ") + w;
                          out["text"] = t;
                          return true;
                        }});
}

// Nothing is run here, which lets a caller refuse a whole script before it has any effect. Lines
// are appended to out as they pass, so after a false return out still holds those before the bad
// one and must not be run.
bool ParseScript(const std::string& text, const DriverCommands& commands, std::vector<ScriptLine>& out,
                 std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so messages and output give the position
    // in the script's text.
    ++number;
    std::vector<std::string> words;
    std::string e;
    if (!SplitLine(line, words, e)) {
      error = "line " + std::to_string(number) + ": " + e;
      return false;
    }
    if (words.empty()) continue;
    const DriverCommand* cmd = commands.Find(words[0]);
    if (cmd == nullptr) {
      error = "line " + std::to_string(number) + ": unknown command \"" + words[0] + "\"";
      return false;
    }
    std::vector<std::string> args(words.begin() + 1, words.end());
    auto n = static_cast<int>(args.size());
    // A negative maxArgs means no upper limit. This test must stay ahead of check, which indexes
    // the arguments without looking at their number.
    if (n < cmd->minArgs || (cmd->maxArgs >= 0 && n > cmd->maxArgs)) {
      error = "line " + std::to_string(number) + ": usage: " + cmd->usage;
      return false;
    }
    if (cmd->check) {
      std::string problem = cmd->check(args);
      if (!problem.empty()) {
        error = "line " + std::to_string(number) + ": " + words[0] + ": " + problem;
        return false;
      }
    }
    out.push_back({number, words[0], std::move(args)});
  }
  return true;
}

// The path is not checked beforehand: the object may exist only once an earlier load or advance in
// the same script has run.
void AddClickCommand(DriverCommands& commands) {
  commands.Add("click",
               {1, 1, "click PATH", nullptr,
                [](DriverContext& c, const std::vector<std::string>& a, json& out, std::string& err) {
                  auto r = platform::ClickByPath(c.engine, a[0]);
                  if (!r) return err = r.error, false;
                  out["path"] = a[0];
                  return true;
                }});
}

// Expects lines that ParseScript accepted against the same commands: the result of Find is used
// without a null test and the arguments are not checked again. When a command fails, the effects
// of the lines before it remain.
int RunScript(DriverContext& context, const DriverCommands& commands, const std::vector<ScriptLine>& lines,
              std::ostream& out) {
  for (const auto& line : lines) {
    const DriverCommand* cmd = commands.Find(line.command);
    json j;
    j["line"] = line.number;
    j["cmd"] = line.command;
    std::string error;
    if (!cmd->run(context, line.args, j, error)) {
      // A fresh object is built for the error, so fields the command had already put into j do not
      // appear beside it.
      json e;
      e["line"] = line.number;
      e["cmd"] = line.command;
      e["error"] = error;
      // The error may quote what the script said, which need not be UTF-8.
      out << e.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
      return 1;
    }
    // An indent of -1 keeps the JSON on one line, with newlines inside strings escaped, so output
    // lines match commands one to one. The replace handler matters here too, since echo can return
    // bytes that are not UTF-8 and the default handler would throw. The flush lets a reader follow
    // a long script as it runs.
    out << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n' << std::flush;
  }
  return 0;
}

}  // namespace sparkbot
