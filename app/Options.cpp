// The program's command line.
#include "app/Options.h"

#include <charconv>
#include <cstdlib>

namespace sparkbot {

namespace {

// Turns argv into an Options record in one pass, matching option names by their exact text. An
// option that takes a value pulls in the argument after it, and the numeric ones go through two
// helpers that accept a text only when the whole of it is a number in range. The first bad
// argument ends the pass with a message and false, leaving the record partly filled; a repeated
// option overwrites its earlier value. Combinations are judged only after the loop, so the order
// of the options doesn't matter.
bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
  const char* b = text.data();
  const char* e = b + text.size();
  // from_chars takes no leading space or plus sign, and reports a number too large for long long
  // as an error. Comparing p with e refuses trailing text: "60x" converts to 60 but stops at the
  // x.
  auto [p, ec] = std::from_chars(b, e, out);
  return ec == std::errc() && p == e && out >= lo && out <= hi;
}

// `out` is overwritten even when the text is refused, so it counts only after true. The upper
// bound also turns away infinity, and NaN fails both comparisons. Zero is accepted but negatives
// are not, so the -1 default of Options::seconds can't be typed in.
bool ParseDouble(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && out >= 0.0 && out < 1e9;
}

}  // namespace

// The defaults named in this text are typed by hand; change them together with the initialisers in
// Options.
std::string UsageText() {
  return R"(usage: sparkbot [options]

  --headless             run without a window, at a fixed frame step
  --fps N                frames per second of a headless run (default 120)
  --seed N               seed of the random source (default 1)
  --data-dir DIR         keep everything (saved data, cache, window place, log) in DIR
  --assets DIR           read the game's assets from DIR (default: found from the program)
  --log none|stderr|FILE where the debug log goes (window default: sparkbot.log in the
                         state folder; headless default: none). Warnings reach stderr always
  --script FILE|-        run a scenario script (see README) and print JSON lines
  --scene NAME           start in NAME instead of the main menu
  --autoplay             let the bot play a run of the endless mode
  --seconds N            stop after N seconds of game time (headless)
  --record-audio FILE    record the sound mix of a headless run to FILE (WAVE, game time),
                         and the run's events to FILE.events.tsv
  --screenshot FILE      write a PNG of frame --frames N (default 120) and exit
  --frames N             frames before the screenshot
  --fullscreen           start in desktop full screen
  --windowed WxH         start in a window of that size
  --run-in-background    keep running (and playing) while the window is minimised, hidden
                         or out of focus
  --profile              time each frame's phases and print a JSON summary at the end
  --help                 this text
  --version              the program's version
)";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Advancing `i` here keeps the loop from reading the value as an option. The value is taken as
    // it stands, even with a leading dash, which is what lets "--script -" through.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = "missing value after " + a;
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    long long n = 0;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fps") {
      if (!value(v)) return false;
      // The comma expression sets the message and then yields false, so one return does both.
      if (!ParseInt(v, 1, 1000, n))
        return error = "--fps wants a whole number from 1 to 1000, not \"" + v + "\"", false;
      o.fps = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!ParseInt(v, 0, INT64_MAX, n))
        return error = "--seed wants a whole number, not \"" + v + "\"", false;
      o.seed = static_cast<std::uint64_t>(n);
      // Tells an explicit "--seed 1" from the default, which has the same value.
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return false;
      o.assets = v;
    } else if (a == "--log") {
      if (!value(v)) return false;
      o.log = v;
    } else if (a == "--script") {
      if (!value(v)) return false;
      o.script = v;
    } else if (a == "--scene") {
      if (!value(v)) return false;
      o.scene = v;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      if (!ParseDouble(v, o.seconds))
        return error = "--seconds wants a number of seconds, not \"" + v + "\"", false;
    } else if (a == "--record-audio") {
      if (!value(v)) return false;
      o.recordAudio = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!ParseInt(v, 1, 10'000'000, n))
        return error = "--frames wants a positive whole number, not \"" + v + "\"", false;
      o.frames = static_cast<int>(n);
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--windowed") {
      if (!value(v)) return false;
      auto x = v.find('x');
      long long w = 0, h = 0;
      // "540x960" splits at index 3 into "540" and "960"; "540x960x2" fails because its second
      // part is "960x2". The npos test has to come first, since the substr calls rely on a found
      // position.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 100, 16384, w) ||
          !ParseInt(v.substr(x + 1), 100, 16384, h)) {
        return error = "--windowed wants WIDTHxHEIGHT such as 540x960, not \"" + v + "\"", false;
      }
      o.windowed = std::make_pair(static_cast<int>(w), static_cast<int>(h));
    } else if (a == "--run-in-background") {
      o.runInBackground = true;
    } else if (a == "--profile") {
      o.profile = true;
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return false;
    }
  }
  if (o.recordAudio && !o.headless) {
    error = "--record-audio records a run in game time and needs --headless";
    return false;
  }
  if (o.fullscreen && o.windowed) {
    error = "--fullscreen and --windowed contradict each other; choose one";
    return false;
  }
  return true;
}

}  // namespace sparkbot
