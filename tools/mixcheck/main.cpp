// sparkbot-mixcheck: the game's sound mix by numbers and pictures.
//   sparkbot-mixcheck clips [--assets DIR] [--out DIR]
//     renders every effect, loop and bed through the loopback device at the game's default
//     levels, prints their figures, and writes a waveform and a spectrum PNG per clip to DIR.
//   sparkbot-mixcheck run FILE.wav [--events FILE] [--within MS] [--rise DB] [--out PNG]
//     checks a recording made with `sparkbot --headless --record-audio FILE.wav` against the
//     run's events: how many catches, hits and jumps have an onset (the sound rising DB, default
//     6, over what played in the half second before) within MS (default 30) after them, and the
//     envelope with the events marked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/mixcheck/MixReport.h"
#include "tools/mixcheck/Plot.h"
#include "tools/mixcheck/RunCheck.h"

namespace {

using namespace mixcheck;

// The format must hold exactly one conversion for a double. snprintf cuts the result at 63
// characters plus the terminator, so this suits short labels and not whole lines.
std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Peak and RMS values arrive linear and go through Db only here, while dc and the end sample are
// printed unconverted. The share below 200 Hz is a fraction, so 0.25 prints as 25.0%.
void PrintLevels(const char* what, const ClipReport& r) {
  const Levels& l = r.levels;
  std::printf(
      "%-16s %-14s vol %.2f  peak %6.1f  rms %6.1f  loud100 %6.1f  first100 %6.1f  dc %+.4f  <200Hz %4.1f%%  "
      "centroid %5.0f Hz  length %.2f s  end %.4f\n",
      what, r.clip.c_str(), r.volume, Db(l.peak), Db(l.rms), Db(l.loudest100ms), Db(l.first100ms), l.dc,
      100.0 * l.below200Hz, l.centroidHz, l.audibleSeconds, l.endSample);
}

// Everything is measured before the first line is printed, so a failed measurement leaves no
// partial table. The return value becomes the process exit code.
int Clips(const std::filesystem::path& assets, const std::filesystem::path& outDir) {
  Report report;
  std::string error;
  if (!MeasureShippedMix(assets, report, error)) {
    std::fprintf(stderr, "sparkbot-mixcheck: %s\n", error.c_str());
    return 1;
  }
  std::printf(
      "All levels in dBFS, rendered through the loopback device with music at -15 dB and effects at +1 "
      "dB.\n");
  for (const auto& e : report.effects) PrintLevels("effect", e);
  for (const auto& l : report.loops) PrintLevels("loop", l);
  // Subtracting two Db values gives the ratio between the layers: music at -20.0 and ambience at
  // -26.0 prints +6.0. Fewer than three names in loudest is allowed, and each missing one prints
  // as "-".
  for (const auto& b : report.beds) {
    std::printf(
        "bed %-8s %s + %s: music %.1f, ambience %.1f (music over ambience %+.1f dB, above 200 Hz %+.1f dB); "
        "together rms %.1f, "
        "loudest 100 ms %.1f, peak %.1f; with %s, %s, %s on its peak: %.2f dBFS (sum of peaks %.2f)\n",
        b.background.c_str(), b.music.c_str(), b.ambience.c_str(), Db(b.musicRms), Db(b.ambienceRms),
        Db(b.musicRms) - Db(b.ambienceRms), Db(b.musicRmsAbove200) - Db(b.ambienceRmsAbove200),
        Db(b.levels.rms), Db(b.levels.loudest100ms), Db(b.levels.peak),
        b.loudest.size() > 0 ? b.loudest[0].c_str() : "-", b.loudest.size() > 1 ? b.loudest[1].c_str() : "-",
        b.loudest.size() > 2 ? b.loudest[2].c_str() : "-", Db(b.stackedPeak), Db(b.peakSum));
  }
  std::printf(
      "margins (first 100 ms RMS over the bed's RMS / over its loudest 100 ms), the least over any bed:\n");
  std::string last;
  // There is no increment here because the inner loop advances i over a run of neighbouring rows
  // with the same event. It takes at least one row each time, since event was copied from row i.
  // Rows of one event must be adjacent, or that event would print more than once.
  for (std::size_t i = 0; i < report.margins.size();) {
    const std::string event = report.margins[i].event;
    double least = 1e9, leastLoud = 1e9;
    std::string where;
    for (; i < report.margins.size() && report.margins[i].event == event; ++i) {
      // The strict comparison keeps the first background when two tie.
      if (report.margins[i].marginDb < least) {
        least = report.margins[i].marginDb;
        where = report.margins[i].background;
      }
      // This minimum is kept apart from the other one, so the two printed figures can come from
      // different beds. Rows of (8, 3) and (6, 5) print +6.0 with the second row's background,
      // then +3.0 from the first row.
      leastLoud = std::min(leastLoud, report.margins[i].overLoudestDb);
    }
    // By now i is one past the run, so i - 1 is its last row and the clip name comes from there.
    std::printf("  %-22s %-14s %+5.1f dB (%s)  %+5.1f dB\n", event.c_str(),
                report.margins[i - 1].clip.c_str(), least, where.c_str(), leastLoud);
  }
  if (outDir.empty()) return 0;
  std::filesystem::create_directories(outDir);
  // Both files are named after the clip, so clip names must be unique across effects and loops or
  // a later picture replaces an earlier one. Beds get no pictures.
  auto pictures = [&](const ClipReport& r) {
    const std::string title =
        r.clip + Fmt("  peak %.1f dBFS", Db(r.levels.peak)) + Fmt("  rms %.1f dBFS", Db(r.levels.rms));
    // The spectrum is skipped if the waveform fails, so error still describes the write that went
    // wrong.
    if (!WriteWaveformPng(r.sound, title, outDir / (r.clip + ".wave.png"), error) ||
        !WriteSpectrumPng(Spectrum(r.sound), r.sound.rate, r.clip, outDir / (r.clip + ".spectrum.png"),
                          error)) {
      std::fprintf(stderr, "sparkbot-mixcheck: %s\n", error.c_str());
      return false;
    }
    return true;
  };
  for (const auto& e : report.effects) {
    if (!pictures(e)) return 1;
  }
  for (const auto& l : report.loops) {
    if (!pictures(l)) return 1;
  }
  std::printf("pictures in %s\n", outDir.string().c_str());
  return 0;
}

int Run(const std::filesystem::path& wav, std::filesystem::path events, double withinMs, double riseDb,
        const std::filesystem::path& png) {
  // Only the last extension is replaced: take.wav leads to take.events.tsv in the same directory.
  if (events.empty()) {
    events = wav;
    events.replace_extension(".events.tsv");
  }
  RunCheck check;
  std::string error;
  // The window is in milliseconds on the command line and in seconds here, so 30 becomes 0.03.
  if (!CheckRecording(wav, events, withinMs / 1000.0, riseDb, check, error)) {
    std::fprintf(stderr, "sparkbot-mixcheck: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s: %.2f s, %zu onsets\n", wav.string().c_str(), check.seconds, check.onsets.size());
  for (const auto& k : check.kinds) {
    std::printf(
        "  %-7s %3d events, %3d with an onset within %.0f ms (median delay %.1f ms, least rise %.1f dB)\n",
        k.kind.c_str(), k.events, k.matched, withinMs, 1000.0 * k.medianDelay, k.leastRiseDb);
  }
  // This is the baseline for the counts above: if times without an event match about as often, the
  // matches say little.
  std::printf("  control: %d of %d times between events have an onset within %.0f ms\n", check.controlMatched,
              check.controlTimes, withinMs);
  // What sounded just before an event that was not heard, as it most likely covered it.
  for (std::size_t i = 0; i < check.markers.size(); ++i) {
    if (check.markers[i].matched) continue;
    std::string before;
    for (std::size_t j = 0; j < i; ++j) {
      const double gap = check.markers[i].time - check.markers[j].time;
      // Only markers earlier in the list count, and a negative gap is dropped as well. For a miss
      // at 2.500 s, a marker at 2.250 s is listed as "250 ms before", while one at 1.800 s is too
      // old.
      if (gap >= 0.0 && gap < 0.6)
        before += " " + check.markers[j].kind + Fmt(" %.0f ms before", 1000.0 * gap);
    }
    std::printf("  not heard: %.3f s %s%s\n", check.markers[i].time, check.markers[i].kind.c_str(),
                before.c_str());
  }
  if (!png.empty()) {
    std::string title = wav.filename().string() + ":";
    for (const auto& k : check.kinds)
      title += " " + std::to_string(k.matched) + "/" + std::to_string(k.events) + " " + k.kind;
    title += Fmt(" heard within %.0f ms", withinMs);
    if (!WriteEnvelopePng(check.envelope, check.hop, check.markers, check.onsets, 5.0, title, png, error)) {
      std::fprintf(stderr, "sparkbot-mixcheck: %s\n", error.c_str());
      return 1;
    }
    std::printf("envelope in %s\n", png.string().c_str());
  }
  return 0;
}

// Exit code 2 marks a bad command line, distinct from the 1 returned when the work itself fails.
int Usage() {
  std::fputs(
      "usage: sparkbot-mixcheck clips [--assets DIR] [--out DIR]\n"
      "       sparkbot-mixcheck run FILE.wav [--events FILE] [--within MS] [--rise DB] [--out PNG]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string mode = argv[1];
  std::filesystem::path assets = SourceAssets(), out, events, wav;
  double within = 30.0, rise = 6.0;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that comes last has no value, so it matches none of the option branches and ends
    // in the usage text.
    const bool hasValue = i + 1 < argc;
    if (a == "--assets" && hasValue) {
      assets = argv[++i];
    } else if (a == "--out" && hasValue) {
      out = argv[++i];
    } else if (a == "--events" && hasValue) {
      events = argv[++i];
    } else if (a == "--within" && hasValue) {
      within = std::atof(argv[++i]);
      // atof returns 0 for text that is not a number, so this test rejects that along with zero
      // and negative values.
      if (within <= 0.0) return Usage();
    } else if (a == "--rise" && hasValue) {
      rise = std::atof(argv[++i]);
      if (rise <= 0.0) return Usage();
    } else if (mode == "run" && wav.empty() && a.rfind("--", 0) != 0) {
      wav = a;
    } else {
      return Usage();
    }
  }
  if (mode == "clips") return Clips(assets, out);
  if (mode == "run" && !wav.empty()) return Run(wav, events, within, rise, out);
  return Usage();
}
