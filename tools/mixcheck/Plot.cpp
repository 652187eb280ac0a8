// PNG pictures of sound over SDL surfaces; labels in DejaVu Sans when the font is there.
#include "tools/mixcheck/Plot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mixcheck {

namespace {

// Draws measured sound on an in-memory surface and saves it as PNG. Each writer makes a canvas
// sized for its plot, maps time, level or frequency to pixels through small local functions, and
// saves as its last step. Later strokes cover earlier ones, so the drawing order decides what
// stays visible: the grid goes down before the data. The canvas holds the surface and the font and
// releases both when the writer returns.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Rgb {
  Uint8 r, g, b;
};
constexpr Rgb kPaper{250, 250, 248}, kGrid{215, 215, 215}, kInk{40, 40, 40}, kClip{220, 40, 40};
constexpr Rgb kLeft{40, 90, 200}, kRight{230, 130, 30};

class Canvas {
 public:
  Canvas(int w, int h) : s_(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)) {
    // The font library is started at the first need and stays on for later canvases. If the font
    // cannot be opened the pointer stays null, and Text then draws nothing.
    if (TTF_WasInit() == 0) TTF_Init();
    font_ = TTF_OpenFont(kFont, 13);
    Fill(0, 0, w, h, kPaper);
  }
  ~Canvas() {
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (s_ != nullptr) SDL_FreeSurface(s_);
  }
  bool Ok() const { return s_ != nullptr; }
  // Sizes below one pixel are raised to one, so thin shapes still show. SDL clips the rectangle to
  // the surface, which cuts off strokes that run past an edge.
  void Fill(int x, int y, int w, int h, Rgb c) {
    SDL_Rect r{x, y, std::max(w, 1), std::max(h, 1)};
    SDL_FillRect(s_, &r, SDL_MapRGB(s_->format, c.r, c.g, c.b));
  }
  // Takes its ends in either order and includes both: from 10 to 7 it covers rows 7 to 10, four
  // pixels.
  void VLine(int x, int y0, int y1, Rgb c) { Fill(x, std::min(y0, y1), 1, std::abs(y1 - y0) + 1, c); }
  void HLine(int x0, int x1, int y, Rgb c) { Fill(std::min(x0, x1), y, std::abs(x1 - x0) + 1, 1, c); }
  void Text(int x, int y, const std::string& text, Rgb c = kInk) {
    if (font_ == nullptr || text.empty()) return;
    SDL_Surface* t = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{c.r, c.g, c.b, 255});
    if (t == nullptr) return;
    SDL_Rect at{x, y, t->w, t->h};
    SDL_BlitSurface(t, nullptr, s_, &at);
    SDL_FreeSurface(t);
  }
  bool Save(const std::filesystem::path& file, std::string& error) {
    if (IMG_SavePNG(s_, file.string().c_str()) != 0) {
      error = "cannot write " + file.string() + ": " + IMG_GetError();
      return false;
    }
    return true;
  }

 private:
  SDL_Surface* s_;
  TTF_Font* font_ = nullptr;
};

// The format must take exactly one double; text beyond 63 characters is cut.
std::string Fmt(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

bool WriteWaveformPng(const Sound& s, const std::string& title, const std::filesystem::path& file,
                      std::string& error) {
  constexpr int kW = 1000, kH = 420, kLeftPad = 50, kTop = 30, kPlotH = 360;
  Canvas c(kW, kH);
  if (!c.Ok()) return error = "no picture could be made", false;
  const int plotW = kW - kLeftPad - 10;
  const int mid = kTop + kPlotH / 2;
  // The plot's half height stands for 1.1, which leaves a margin beyond full scale: level 1.0 lies
  // 164 pixels above the middle row 210, at row 46. Values are not clamped here.
  auto y = [&](double v) { return mid - static_cast<int>(std::lround(v * (kPlotH / 2) / 1.1)); };
  for (double v : {-1.0, -0.5, 0.5, 1.0})
    c.HLine(kLeftPad, kLeftPad + plotW, y(v), std::fabs(v) == 1.0 ? kClip : kGrid);
  c.HLine(kLeftPad, kLeftPad + plotW, mid, kInk);
  c.Text(5, y(1.0) - 8, "+1");
  c.Text(5, y(-1.0) - 8, "-1");
  c.Text(5, mid - 8, "0");
  // The lower bound keeps the divisions by the length defined for an empty sound.
  const double seconds = std::max(s.Seconds(), 1e-3);
  // The tick spacing follows the length to keep the labels apart: 3 s gives a tick each 0.25 s, 13
  // in all.
  const double tick = seconds > 5 ? 1.0 : seconds > 1 ? 0.25 : seconds > 0.3 ? 0.05 : 0.01;
  for (double t = 0.0; t <= seconds; t += tick) {
    const int x = kLeftPad + static_cast<int>(t / seconds * plotW);
    c.VLine(x, kTop + kPlotH, kTop + kPlotH + 4, kInk);
    c.Text(x - 10, kTop + kPlotH + 5, Fmt(tick < 1.0 ? "%.2f" : "%.0f", t));
  }
  const std::size_t frames = s.Frames();
  // Channels are drawn from the last to the first, so the left one ends up on top.
  for (int ch = s.channels - 1; ch >= 0; --ch) {
    for (int x = 0; x < plotW; ++x) {
      // Each column spans its share of the frames, and at least one when the sound has fewer
      // frames than the plot has columns. One second at 44100 Hz over 940 columns gives about 47
      // frames to each.
      const std::size_t a = frames * x / plotW, b = std::max(a + 1, frames * (x + 1) / plotW);
      // Starting both extremes at zero makes each column reach the middle line, so the waveform is
      // filled.
      float lo = 0.0f, hi = 0.0f;
      for (std::size_t i = a; i < b && i < frames; ++i) {
        lo = std::min(lo, s.samples[i * s.channels + ch]);
        hi = std::max(hi, s.samples[i * s.channels + ch]);
      }
      c.VLine(kLeftPad + x, y(hi), y(lo), ch == 0 ? kLeft : kRight);
    }
  }
  c.Text(kLeftPad, 6, title + "   (left blue, right orange; red lines: full scale; seconds)");
  return c.Save(file, error);
}

bool WriteSpectrumPng(const std::vector<double>& power, int rate, const std::string& title,
                      const std::filesystem::path& file, std::string& error) {
  constexpr int kW = 1000, kH = 420, kLeftPad = 60, kTop = 30, kPlotH = 350;
  constexpr double kLowHz = 20.0, kTopDb = 0.0, kBottomDb = -120.0;
  Canvas c(kW, kH);
  if (!c.Ok()) return error = "no picture could be made", false;
  const int plotW = kW - kLeftPad - 10;
  const double highHz = rate / 2.0;
  // Equal frequency ratios take equal widths. At a rate of 44100 Hz, 200 Hz lies log(10) /
  // log(1102.5), about 0.329, of the way along, at pixel 365.
  auto x = [&](double hz) {
    return kLeftPad + static_cast<int>(std::log(hz / kLowHz) / std::log(highHz / kLowHz) * plotW);
  };
  auto y = [&](double db) {
    db = std::clamp(db, kBottomDb, kTopDb);
    return kTop + static_cast<int>((kTopDb - db) / (kTopDb - kBottomDb) * kPlotH);
  };
  for (double db = kTopDb; db >= kBottomDb; db -= 20.0) {
    c.HLine(kLeftPad, kLeftPad + plotW, y(db), kGrid);
    c.Text(5, y(db) - 8, Fmt("%.0f dB", db));
  }
  for (double hz : {50.0, 100.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
    if (hz > highHz) continue;
    c.VLine(x(hz), kTop, kTop + kPlotH, kGrid);
    c.Text(x(hz) - 12, kTop + kPlotH + 5, hz >= 1000 ? Fmt("%.0fk", hz / 1000) : Fmt("%.0f", hz));
  }
  c.VLine(x(200.0), kTop, kTop + kPlotH, kClip);
  c.Text(x(200.0) + 3, kTop + 2, "200 Hz", kClip);
  // Recovers the transform's length from a spectrum that holds both the zero and the top bin: 2049
  // bins mean 4096.
  const std::size_t size = 2 * (power.size() - 1);
  // Each column shows the strongest bin under it, so narrow peaks stay visible.
  int lastY = -1;
  for (int px = 0; px < plotW; ++px) {
    const double f0 = kLowHz * std::pow(highHz / kLowHz, static_cast<double>(px) / plotW);
    const double f1 = kLowHz * std::pow(highHz / kLowHz, static_cast<double>(px + 1) / plotW);
    std::size_t a = static_cast<std::size_t>(f0 * size / rate),
                b = static_cast<std::size_t>(f1 * size / rate);
    // At the low end a column is narrower than a bin, so the range is widened to one bin. With
    // 4096 points at 44100 Hz the first column starts and ends inside bin 1, and shows that bin.
    b = std::max(b, a + 1);
    double p = 0.0;
    for (std::size_t i = a; i < b && i < power.size(); ++i) p = std::max(p, power[i]);
    // The floor keeps the logarithm defined for an empty bin; its -200 dB is then clamped to the
    // plot's bottom.
    const int py = y(10.0 * std::log10(std::max(p, 1e-20)));
    c.VLine(kLeftPad + px, py, kTop + kPlotH, Rgb{170, 195, 235});
    // Joins this column to the one before, so steep slopes stay connected; -1 marks that there is
    // none yet.
    if (lastY >= 0) c.VLine(kLeftPad + px, lastY, py, kLeft);
    lastY = py;
  }
  c.Text(kLeftPad, 6, title + "   (power per bin, dB; Hz on a log scale)");
  return c.Save(file, error);
}

bool WriteEnvelopePng(const std::vector<double>& envelope, double window, const std::vector<Marker>& events,
                      const std::vector<double>& onsets, double rowSeconds, const std::string& title,
                      const std::filesystem::path& file, std::string& error) {
  constexpr int kW = 1200, kRowH = 150, kLeftPad = 50, kTop = 30;
  constexpr double kBottomDb = -60.0;
  // Entry i is placed at i × window, so the caller must pass the spacing of the entries here,
  // which for a sliding envelope is its hop.
  const double total = envelope.size() * window;
  // A run of 65 s in rows of 30 s takes three rows; an empty envelope still gets one.
  const int rows = std::max(1, static_cast<int>(std::ceil(total / rowSeconds)));
  Canvas c(kW, kTop + rows * kRowH + 10);
  if (!c.Ok()) return error = "no picture could be made", false;
  const int plotW = kW - kLeftPad - 10;
  auto colour = [](const std::string& kind) {
    if (kind == "catch") return Rgb{30, 160, 60};
    if (kind == "hit") return Rgb{220, 40, 40};
    if (kind == "jump") return Rgb{40, 90, 200};
    return Rgb{150, 80, 170};
  };
  for (int r = 0; r < rows; ++r) {
    const int top = kTop + r * kRowH, bottom = top + kRowH - 28;
    const double t0 = r * rowSeconds;
    auto x = [&](double t) { return kLeftPad + static_cast<int>((t - t0) / rowSeconds * plotW); };
    // Maps a linear level to a pixel over a 60 dB range. A level of 0.1 is -20 dB, two thirds of
    // the way up: 81 of the 122 pixels.
    auto y = [&](double level) {
      const double db = std::clamp(Db(level), kBottomDb, 0.0);
      return bottom - static_cast<int>((db - kBottomDb) / -kBottomDb * (bottom - top));
    };
    for (double db : {0.0, -20.0, -40.0}) {
      c.HLine(kLeftPad, kLeftPad + plotW, y(std::pow(10.0, db / 20.0)), kGrid);
      c.Text(5, y(std::pow(10.0, db / 20.0)) - 8, Fmt("%.0f", db));
    }
    // The small allowance keeps the row's last tick when rounding puts it just past the end.
    for (double t = t0; t <= t0 + rowSeconds + 1e-9; t += 1.0) {
      c.VLine(x(t), bottom, bottom + 4, kInk);
      c.Text(x(t) - 8, bottom + 10, Fmt("%.0f s", t));
    }
    // Other events first, so a catch, hit or jump at the same moment shows over them.
    std::vector<const Marker*> order;
    for (const Marker& m : events) order.push_back(&m);
    // The red value 150 stands for the fallback colour, so no named kind may use that red. The
    // stable partition keeps the events in their given order within both groups.
    std::stable_partition(order.begin(), order.end(),
                          [&](const Marker* m) { return colour(m->kind).r == 150; });
    for (const Marker* e : order) {
      const Marker& m = *e;
      // The range is half open, so an event on a row boundary is drawn once, at the start of the
      // later row.
      if (m.time < t0 || m.time >= t0 + rowSeconds) continue;
      c.VLine(x(m.time), top, bottom, colour(m.kind));
      if (!m.matched) {
        for (int d = -4; d <= 4; ++d)
          c.Fill(x(m.time) + d, top + 4 + d, 2, 2, kClip), c.Fill(x(m.time) + d, top + 4 - d, 2, 2, kClip);
      }
    }
    // The bars come after the event lines and cover their lower part, so an event shows above the
    // level at its moment.
    for (std::size_t i = 0; i < envelope.size(); ++i) {
      const double t = i * window;
      if (t < t0 || t >= t0 + rowSeconds) continue;
      c.VLine(x(t), y(envelope[i]), bottom, kInk);
    }
    for (double t : onsets) {
      if (t < t0 || t >= t0 + rowSeconds) continue;
      c.VLine(x(t), bottom + 1, bottom + 7, kRight);
    }
  }
  c.Text(kLeftPad, 6,
         title +
             "   (RMS envelope in dBFS; lines: catch green, hit red, jump blue, other purple; orange ticks: "
             "onsets)");
  return c.Save(file, error);
}

}  // namespace mixcheck
