// The recipe synthesiser: parses a recipe into notes, renders every note into one buffer, folds
// loop tails round to the start, then applies the echo and the master stage.
#include "platform/audio/Synthesizer.h"

#include "platform/audio/ClipCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/JsonAsset.h"
#include "platform/core/ResourceStore.h"
#include "platform/core/TextFile.h"
#include "platform/core/Worker.h"

namespace platform {

namespace {

using nlohmann::json;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMaxLength = 60.0;       // seconds; longer clips belong in a streamed file
constexpr std::size_t kMaxNotes = 20000;  // keeps a runaway pattern from stalling the load

// Marked as not returning, so a function that must give a value, such as ParseWave, can end on a
// call to it.
[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  FailJsonAt(path, what);
}

// Stream formatting keeps messages short: 60.0 prints as "60", where std::to_string would give
// "60.000000".
std::string Fmt(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// One JSON object of a recipe, every key checked against the ones it may hold (and "comment").
JsonFields Obj(const json& j, std::string path, std::initializer_list<std::string_view> allowed) {
  JsonFields o(j, std::move(path));
  o.OnlyKeys(allowed, {"comment"});
  return o;
}

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

// Times are in seconds and sustain is a level from 0 to 1. The peak after the attack is 1; a decay
// of 0 drops from it straight to the sustain level.
struct Envelope {
  double attack = 0.005;
  double decay = 0.0;
  double sustain = 1.0;
  double release = 0.02;
};

struct Filter {
  FilterType type = FilterType::None;
  double cutoff = 1000.0;
  double to = 0.0;  // 0: no sweep
  double q = 0.707;
  double lfoRate = 0.0;
  double lfoDepth = 0.0;  // octaves
};

// Units differ by field: freq and to are in Hz, bend and vibDepth in semitones, detune in cents
// (hundredths of a semitone), the two rates in cycles per second. Pan runs from -1 (left) to 1
// (right).
struct Voice {
  Wave wave = Wave::Sine;
  // Tells a pitch the recipe gave from the 440 default. Noise without one draws a new value at
  // each sample, and a sweep target then stays absolute instead of scaling with the note.
  bool hasFreq = false;
  double freq = 440.0;
  double to = 0.0;  // 0: no sweep
  bool expSweep = true;
  double sweepTime = 0.0;  // 0: the whole note
  double bend = 0.0;
  double duty = 0.5;
  double detune = 0.0;
  std::vector<double> harmonics;
  double vibRate = 0.0, vibDepth = 0.0;
  double tremRate = 0.0, tremDepth = 0.0;
  Envelope env;
  Filter filter;
  double gain = 1.0;
  double pan = 0.0;
  std::uint32_t seed = 1;
};

// The voice is borrowed from the Recipe that holds the note, so the recipe must outlive it. Here
// freq is the final starting pitch, transposition included, while gain multiplies the voice's own
// and pan is added to the voice's.
struct Note {
  const Voice* voice;
  double start;  // seconds
  double gate;   // seconds held before the release
  double freq;
  double gain;
  double pan;
  std::uint32_t seed;
};

// Takes a capital letter, at most one accidental, and an octave from -1 to 9, then goes through
// the MIDI number, where A4 is 69 and 440 Hz. Anything else ends in Fail, an empty string
// included.
double NoteFrequency(const std::string& text, const std::string& path) {
  static const int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  std::size_t i = 0;
  if (text.empty() || text[0] < 'A' || text[0] > 'G')
    Fail(path, "\"" + text + "\" is not a note (like C4, F#3, Bb2)");
  int semitone = kSemitone[text[0] - 'A'];
  ++i;
  if (i < text.size() && (text[i] == '#' || text[i] == 'b')) {
    semitone += text[i] == '#' ? 1 : -1;
    ++i;
  }
  if (i >= text.size()) Fail(path, "\"" + text + "\" has no octave");
  int octave = 0;
  bool negative = false;
  if (text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size()) Fail(path, "\"" + text + "\" has no octave");
  for (; i < text.size(); ++i) {
    // The octave test comes before the next digit is added, so a long run of digits is refused
    // before the int can overflow: "C100" fails at its third digit, when octave is already 10.
    if (text[i] < '0' || text[i] > '9' || octave > 9)
      Fail(path, "\"" + text + "\" is not a note (like C4, F#3, Bb2)");
    octave = octave * 10 + (text[i] - '0');
  }
  if (negative) octave = -octave;
  if (octave < -1 || octave > 9) Fail(path, "\"" + text + "\": octave must be -1 .. 9");
  // For Bb2 the semitone is 11 - 1 = 10, so this gives 12 * 3 + 10 = 46 and a pitch of about 116.5
  // Hz. An accidental may cross the octave: Cb4 gives 59, the same as B3.
  int midi = 12 * (octave + 1) + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Wave ParseWave(const std::string& name, const std::string& path) {
  if (name == "sine") return Wave::Sine;
  if (name == "square") return Wave::Square;
  if (name == "saw") return Wave::Saw;
  if (name == "triangle") return Wave::Triangle;
  if (name == "noise") return Wave::Noise;
  Fail(path, "unknown wave \"" + name + "\" (expected sine, square, saw, triangle or noise)");
}

// The keys a voice may hold, spliced into the allowed lists of named voices, inline voices and
// layers, so that a new voice key is accepted in all three places at once.
#define SB_VOICE_KEYS                                                                                  \
  "wave", "freq", "note", "to", "toNote", "sweep", "sweepTime", "bend", "duty", "detune", "harmonics", \
      "vibrato", "tremolo", "envelope", "filter", "gain", "pan", "seed"

// Keys that are absent leave the voice as it came in, except inside "filter", where absent keys
// fall back to fixed defaults. The callers pass a fresh Voice.
void ParseVoiceInto(const JsonFields& o, Voice& v, double nyquist) {
  // The limit follows the recipe's sample rate: at 8000 Hz a "freq" may reach 4000. Pitches given
  // as note names are not held to it; the renderer caps their phase step instead.
  double maxFreq = std::min(20000.0, nyquist);
  if (o.Has("wave")) v.wave = ParseWave(o.Str("wave", ""), o.Path("wave"));
  if (o.Has("freq") && o.Has("note")) Fail(o.Path("freq"), "give either \"freq\" or \"note\", not both");
  if (o.Has("freq")) {
    v.freq = o.ReqNum("freq", 1.0, maxFreq);
    v.hasFreq = true;
  }
  if (o.Has("note")) {
    v.freq = NoteFrequency(o.Str("note", ""), o.Path("note"));
    v.hasFreq = true;
  }
  if (o.Has("to") && o.Has("toNote")) Fail(o.Path("to"), "give either \"to\" or \"toNote\", not both");
  if (o.Has("to")) v.to = o.ReqNum("to", 1.0, maxFreq);
  if (o.Has("toNote")) v.to = NoteFrequency(o.Str("toNote", ""), o.Path("toNote"));
  std::string sweep = o.Str("sweep", v.expSweep ? "exp" : "linear");
  if (sweep != "exp" && sweep != "linear") Fail(o.Path("sweep"), "must be \"exp\" or \"linear\"");
  v.expSweep = sweep == "exp";
  v.sweepTime = o.Num("sweepTime", v.sweepTime, 0.0, kMaxLength);
  v.bend = o.Num("bend", v.bend, -48.0, 48.0);
  v.duty = o.Num("duty", v.duty, 0.01, 0.99);
  v.detune = o.Num("detune", v.detune, -100.0, 100.0);
  if (o.Has("harmonics")) {
    const json& h = o.Raw("harmonics");
    if (!h.is_array() || h.empty() || h.size() > 16)
      Fail(o.Path("harmonics"), "must be a list of 1 to 16 amplitudes");
    v.harmonics.clear();
    for (std::size_t i = 0; i < h.size(); ++i) {
      if (!h[i].is_number()) Fail(o.Path("harmonics") + "[" + std::to_string(i) + "]", "must be a number");
      double a = h[i].get<double>();
      if (!std::isfinite(a) || a < -1.0 || a > 1.0) {
        Fail(o.Path("harmonics") + "[" + std::to_string(i) + "]", "must lie in -1 .. 1");
      }
      v.harmonics.push_back(a);
    }
    // Tested here because the wave was settled at the top of the function. Sine is the default, so
    // harmonics without a "wave" key pass.
    if (v.wave != Wave::Sine) Fail(o.Path("harmonics"), "only a sine voice takes harmonics");
  }
  if (o.Has("vibrato")) {
    const JsonFields vib = Obj(o.Raw("vibrato"), o.Path("vibrato"), {"rate", "depth"});
    v.vibRate = vib.ReqNum("rate", 0.0, 50.0);
    v.vibDepth = vib.ReqNum("depth", 0.0, 12.0);
  }
  if (o.Has("tremolo")) {
    const JsonFields tr = Obj(o.Raw("tremolo"), o.Path("tremolo"), {"rate", "depth"});
    v.tremRate = tr.ReqNum("rate", 0.0, 50.0);
    v.tremDepth = tr.ReqNum("depth", 0.0, 1.0);
  }
  if (o.Has("envelope")) {
    const JsonFields e =
        Obj(o.Raw("envelope"), o.Path("envelope"), {"attack", "decay", "sustain", "release"});
    v.env.attack = e.Num("attack", v.env.attack, 0.0, kMaxLength);
    v.env.decay = e.Num("decay", v.env.decay, 0.0, kMaxLength);
    v.env.sustain = e.Num("sustain", v.env.sustain, 0.0, 1.0);
    v.env.release = e.Num("release", v.env.release, 0.0, kMaxLength);
  }
  if (o.Has("filter")) {
    const JsonFields f =
        Obj(o.Raw("filter"), o.Path("filter"), {"type", "cutoff", "to", "q", "lfoRate", "lfoDepth"});
    std::string type = f.Str("type", "");
    if (type == "lowpass")
      v.filter.type = FilterType::Lowpass;
    else if (type == "highpass")
      v.filter.type = FilterType::Highpass;
    else if (type == "bandpass")
      v.filter.type = FilterType::Bandpass;
    else
      Fail(f.Path("type"), "unknown filter \"" + type + "\" (expected lowpass, highpass or bandpass)");
    v.filter.cutoff = f.ReqNum("cutoff", 10.0, 22050.0);
    // Left out, this is 0, which lies below the range for a written value and which the renderer
    // reads as no sweep.
    v.filter.to = f.Num("to", 0.0, 10.0, 22050.0);
    v.filter.q = f.Num("q", 0.707, 0.1, 30.0);
    v.filter.lfoRate = f.Num("lfoRate", 0.0, 0.0, 50.0);
    v.filter.lfoDepth = f.Num("lfoDepth", 0.0, 0.0, 8.0);
  }
  v.gain = o.Num("gain", v.gain, 0.0, 4.0);
  v.pan = o.Num("pan", v.pan, -1.0, 1.0);
  // A double holds every 32-bit integer exactly, so the seed loses nothing on its way through Num.
  v.seed = static_cast<std::uint32_t>(o.Num("seed", v.seed, 0.0, 4294967295.0));
}

// Keeps a phase in cycles within [0, 1).
inline double Wrap(double x) {
  // Rounding down instead of towards zero makes negative input land in range too: -0.25 becomes
  // 0.75.
  return x - std::floor(x);
}

// sin(2π·phase) for a phase in [0, 1), from a short odd polynomial: within 4e-6 of the true
// sine (far below what 16-bit samples hold) and several times cheaper than std::sin.
inline double FastSin(double phase) {
  // The phase is centred on 0 and then folded into a quarter cycle either side, where the short
  // polynomial is accurate. Phase 0.1 gives x = -0.4, folded to -0.1, and the result is sin(36°),
  // about 0.588.
  double x = phase - 0.5;  // sin(2πp) = -sin(2πx)
  if (x > 0.25)
    x = 0.5 - x;
  else if (x < -0.25)
    x = -0.5 - x;
  const double t = kTwoPi * x, t2 = t * t;
  return -t * (1.0 + t2 * (-1.0 / 6 + t2 * (1.0 / 120 + t2 * (-1.0 / 5040 + t2 * (1.0 / 362880)))));
}

// One synthesis of one note: oscillator, sweeps, envelope, filter, written into the mix.
class NoteRenderer {
 public:
  NoteRenderer(int rate, int channels) : rate_(rate), channels_(channels) {}

  // Length of the note in frames, release included.
  std::size_t Frames(const Note& n) const {
    // The extra frame falls at or past the end of the release, where the level is 0. A gate of 0.5
    // s with a 0.25 s release at 8000 Hz gives 6001 frames.
    return static_cast<std::size_t>(std::ceil((n.gate + Release(*n.voice)) * rate_)) + 1;
  }

  // Adds the note to what the buffer already holds, so overlapping notes mix. Oscillator phases,
  // noise state and filter history are local and start anew with each note. A note that begins
  // past the buffer is skipped and one that runs over its end is cut there.
  void Render(const Note& n, std::vector<float>& mix) const {
    const Voice& v = *n.voice;
    std::size_t first = static_cast<std::size_t>(std::llround(n.start * rate_));
    std::size_t frames = Frames(n);
    std::size_t totalFrames = mix.size() / channels_;
    if (first >= totalFrames) return;
    frames = std::min(frames, totalFrames - first);

    const double release = Release(v);
    const double noteLength = n.gate + release;
    const double sweepTime = v.sweepTime > 0.0 ? v.sweepTime : noteLength;
    // Keeps a sweep's interval the same at any pitch: a voice that goes from 440 to 220 Hz, played
    // at 880, sweeps down to 440.
    const double ratio = v.hasFreq && v.freq > 0.0 ? n.freq / v.freq : 1.0;
    const double toFreq = v.to > 0.0 ? v.to * ratio : 0.0;
    // The exponential sweep moves by equal musical intervals in equal times: from 400 to 100 Hz it
    // passes 200 halfway, where the linear one passes 250.
    const double logSweep = toFreq > 0.0 ? std::log(toFreq / n.freq) : 0.0;
    // The release starts from the level reached when the gate closed, not from the sustain level.
    // With an attack of 0.1 s and a gate of 0.05 s that is 0.5, so a note let go early does not
    // jump.
    const double gateLevel = HeldLevel(v.env, n.gate);
    const double nyquist = rate_ * 0.5;
    const double detuneRatio = std::pow(2.0, v.detune / 1200.0);
    // The sum of the absolute amplitudes is the most the partials can reach together; Oscillate
    // divides by it to stay within -1 to 1.
    double harmonicsNorm = 0.0;
    for (double a : v.harmonics) harmonicsNorm += std::fabs(a);

    double left = 1.0, right = 1.0;
    if (channels_ == 2) {
      // Note and voice pans add up and are then held in range: 0.8 and 0.5 give 1. The cosine and
      // sine keep left² + right² at 2, so the power stays level across the field. In the centre
      // both factors are 1, as loud as a mono render; hard left gives about 1.414 and 0.
      double p = std::clamp(n.pan + v.pan, -1.0, 1.0);
      double angle = (p + 1.0) * std::numbers::pi / 4.0;
      left = std::cos(angle) * std::numbers::sqrt2;
      right = std::sin(angle) * std::numbers::sqrt2;
    }

    // Spreads neighbouring seeds far apart. A given seed yields the same noise on each render. The
    // shift generator in NextNoise can never leave 0, so that state is replaced by 1.
    std::uint32_t rng = n.seed * 2654435761u + 0x9e3779b9u;
    if (rng == 0) rng = 1;
    double phase = 0.0, phase2 = 0.0, held = 0.0;
    Biquad filter;
    const double amp = n.gain * v.gain;

    // Pitch and tremolo move slowly next to the waveform, so they are worked out once per
    // block of samples: the costly exp and sine calls then run a fraction as often.
    constexpr std::size_t kBlock = 8;
    // Both are set in the first pass of the loop, since i = 0 starts a block, and then hold until
    // the next block.
    double dt = 0.0, trem = 1.0;
    const double invRate = 1.0 / rate_;
    const double invSweep = 1.0 / sweepTime;
    for (std::size_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) * invRate;
      // Tremolo and the filter's LFO run on clip time, so they carry on smoothly from one note to
      // the next. Sweeps, vibrato and the envelope run on the note's own time and start over with
      // it.
      const double absolute = n.start + t;
      if (i % kBlock == 0) {
        double f = n.freq;
        // Stops at 1, so after the sweep time the pitch stays at its target for the rest of the
        // note.
        double u = std::min(t * invSweep, 1.0);
        if (toFreq > 0.0) f = v.expSweep ? n.freq * std::exp(logSweep * u) : n.freq + (toFreq - n.freq) * u;
        // The bend comes on top of the sweep and grows along with it: a bend of 12 has doubled the
        // frequency when u reaches 1.
        if (v.bend != 0.0) f *= std::exp2(v.bend / 12.0 * u);
        if (v.vibDepth > 0.0) f *= std::exp2(v.vibDepth / 12.0 * FastSin(Wrap(v.vibRate * t)));
        // Half a cycle per sample is the Nyquist frequency, so a bend or a high note cannot step
        // the phase any faster.
        dt = std::min(f / rate_, 0.5);
        // The quarter-cycle shift puts the sine at its peak at clip time 0, so the tremolo starts
        // at full level and only ever lowers it: a depth of 0.5 swings between 1 and 0.5.
        if (v.tremDepth > 0.0)
          trem = 1.0 - v.tremDepth * 0.5 * (1.0 - FastSin(Wrap(v.tremRate * absolute + 0.25)));
      }

      double s = 0.0;
      if (v.wave == Wave::Noise) {
        // With a frequency, noise is held between steps at that rate: the grainy 8-bit kind.
        if (!v.hasFreq || phase + dt >= 1.0 || i == 0) held = NextNoise(rng);
        if (v.hasFreq) phase = Wrap(phase + dt);
        s = held;
      } else {
        s = Oscillate(v, phase, dt, harmonicsNorm);
        if (v.detune != 0.0) {
          // The second oscillator keeps its own phase, so the two drift apart and beat at the
          // difference of their pitches. Their average, not their sum, is taken, which keeps the
          // peak where one oscillator has it.
          const double dt2 = std::min(dt * detuneRatio, 0.5);
          s = 0.5 * (s + Oscillate(v, phase2, dt2, harmonicsNorm));
          phase2 = Wrap(phase2 + dt2);
        }
        phase = Wrap(phase + dt);
      }

      // The division is sound for a recipe release of 0 as well, because Release never gives less
      // than 2 ms.
      double e = t < n.gate ? HeldLevel(v.env, t) : ReleaseLevel(gateLevel, (t - n.gate) / release);
      e *= trem;

      if (v.filter.type != FilterType::None) {
        // Coefficients are renewed every 16 samples to spare the trigonometry, while the filter's
        // past samples are kept, so a moving cutoff does not restart it.
        if (i % 16 == 0) {
          double c = v.filter.cutoff;
          // The cutoff glides by ratio over the whole note, release included, whatever the voice's
          // sweepTime is: from 1000 to 4000 Hz it passes 2000 halfway.
          if (v.filter.to > 0.0) c *= std::pow(v.filter.to / v.filter.cutoff, std::min(t / noteLength, 1.0));
          if (v.filter.lfoDepth > 0.0)
            c *= std::exp2(v.filter.lfoDepth * FastSin(Wrap(v.filter.lfoRate * absolute)));
          // The cutoff must stay below the Nyquist frequency: above it the sine in Set turns
          // negative and the filter's output would grow without bound. At 8000 Hz the ceiling is
          // 3600.
          filter.Set(v.filter.type, std::clamp(c, 20.0, nyquist * 0.9), v.filter.q, rate_);
        }
        // The filter runs before the envelope is applied, so its ringing fades out with the note.
        s = filter.Process(s);
      }

      const double out = s * e * amp;
      std::size_t at = (first + i) * channels_;
      if (channels_ == 2) {
        mix[at] += static_cast<float>(out * left);
        mix[at + 1] += static_cast<float>(out * right);
      } else {
        mix[at] += static_cast<float>(out);
      }
    }
  }

  // The floor of 2 ms both avoids a division by zero and softens an abrupt end. Whatever works out
  // a note's length must use this and not env.release, or it would disagree with the frames
  // rendered.
  static double Release(const Voice& v) { return std::max(v.env.release, 0.002); }

 private:
  // A second-order filter that remembers two inputs and two outputs. As built, before Set, it
  // passes the signal through unchanged.
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void Set(FilterType type, double cutoff, double q, int rate) {
      double w = kTwoPi * cutoff / rate;
      double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
      double a0 = 1.0 + alpha;
      switch (type) {
        case FilterType::Lowpass:
          b0 = (1.0 - cw) / 2.0, b1 = 1.0 - cw, b2 = (1.0 - cw) / 2.0;
          break;
        case FilterType::Highpass:
          b0 = (1.0 + cw) / 2.0, b1 = -(1.0 + cw), b2 = (1.0 + cw) / 2.0;
          break;
        default:  // band-pass with a peak gain of 1
          b0 = alpha, b1 = 0.0, b2 = -alpha;
          break;
      }
      // Process assumes a leading feedback coefficient of 1, so the others are divided by a0 here.
      b0 /= a0, b1 /= a0, b2 /= a0;
      a1 = -2.0 * cw / a0;
      a2 = (1.0 - alpha) / a0;
    }
    double Process(double x) {
      double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      // The order matters: the older slots must take their values before the newer ones are
      // overwritten.
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      return y;
    }
  };

  // A 32-bit xorshift step, whose state must not be 0. Dividing by 2^31 and taking 1 away maps the
  // result into -1 up to just under 1.
  static double NextNoise(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }

  // Smooths the jump of a saw or square edge, so high notes do not alias into hiss.
  static double PolyBlep(double t, double dt) {
    if (dt <= 0.0) return 0.0;
    // Corrects the sample after an upward jump and, below, the one before it; elsewhere the result
    // is 0. Right on the edge it gives -1, which turns a square's 1 into the midpoint 0; half a
    // step later it gives -0.25.
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }

  static double Oscillate(const Voice& v, double phase, double dt, double harmonicsNorm) {
    switch (v.wave) {
      case Wave::Sine: {
        if (v.harmonics.empty()) return FastSin(phase);
        // sin((k+1)θ) = 2cosθ·sin(kθ) − sin((k−1)θ): every partial from one sine and one cosine.
        const double s1 = FastSin(phase), twoCos = 2.0 * FastSin(Wrap(phase + 0.25));
        // Starts the recurrence with sin(0) = 0 and the fundamental; each turn of the loop uses
        // the current partial and then steps to the next.
        double prev = 0.0, cur = s1, s = 0.0;
        // At 5000 Hz and a rate of 44100, dt is about 0.113, which leaves 4 partials, the highest
        // at 20000 Hz. The floor on dt avoids a division by zero.
        const std::size_t audible =
            std::min(v.harmonics.size(), static_cast<std::size_t>(0.5 / std::max(dt, 1e-9)));
        for (std::size_t k = 0; k < audible; ++k) {  // partials above the Nyquist frequency would fold back
          s += v.harmonics[k] * cur;
          const double next = twoCos * cur - prev;
          prev = cur;
          cur = next;
        }
        // A list of nothing but zeros has a norm of 0 and gives silence instead of a division by
        // zero.
        return harmonicsNorm > 0.0 ? s / harmonicsNorm : 0.0;
      }
      case Wave::Square: {
        double s = phase < v.duty ? 1.0 : -1.0;
        s += PolyBlep(phase, dt);
        // The falling edge lies at phase = duty, so the phase is shifted to read 0 there, and the
        // correction is subtracted because the jump goes down.
        s -= PolyBlep(Wrap(phase + 1.0 - v.duty), dt);
        // A pulse narrower or wider than half spends longer on one side: without its mean
        // taken out it would push the whole sound off centre and thump as a note starts.
        const double mean = 2.0 * v.duty - 1.0;
        // With a duty of 0.25 the mean is -0.5: the high part becomes 1 and the low part -1/3,
        // before the 0.7. A quarter of the cycle at 1 and three quarters at -1/3 average to 0, and
        // the peak stays at 1.
        return (s - mean) / (1.0 + std::fabs(mean)) * 0.7;  // a square is louder than a sine of the same peak
      }
      case Wave::Saw:
        // The ramp rises from -1 to 1 and drops once, as the phase wraps, so one subtracted
        // correction is enough.
        return (2.0 * phase - 1.0 - PolyBlep(phase, dt)) * 0.8;
      case Wave::Triangle:
        // Runs from -1 at phase 0 up to 1 at 0.5 and back. It has no jump, so it needs no edge
        // correction.
        return 1.0 - 4.0 * std::fabs(phase - 0.5);
      case Wave::Noise:
        break;
    }
    return 0.0;
  }

  // The envelope while the note is held: linear attack, curved decay to the sustain level.
  static double HeldLevel(const Envelope& e, double t) {
    if (e.attack > 0.0 && t < e.attack) return t / e.attack;
    double d = t - e.attack;
    if (e.decay > 0.0 && d < e.decay) {
      // The squared curve falls fast and then settles: with a sustain of 0.5, halfway through the
      // decay the level is 0.5 + 0.5 * 0.25 = 0.625.
      double u = 1.0 - d / e.decay;
      return e.sustain + (1.0 - e.sustain) * u * u;
    }
    return e.sustain;
  }
  // The release falls from the held level to exactly 0, so no note ends in a click.
  static double ReleaseLevel(double from, double u) {
    if (u >= 1.0) return 0.0;
    double k = 1.0 - u;
    // Halfway through the release a quarter of the starting level is left.
    return from * k * k;
  }

  int rate_;
  int channels_;
};

// Notes point at voices held in this same object. Moving a recipe keeps those voices where they
// are, but the notes of a copy would still point into the original.
struct Recipe {
  int rate = 44100;
  int channels = 1;
  double gain = 1.0;
  // The peak level to scale the finished clip to; 0 leaves the level alone.
  double normalize = 0.0;
  double length = 0.0;  // 0: until the last note ends
  bool loop = false;
  double crossfade = 0.0;
  double tempo = 120.0;
  double beatsPerBar = 4.0;
  bool echo = false;
  double echoDelay = 0.25, echoFeedback = 0.3, echoMix = 0.3;
  // A map does not move its elements as others are added, so pointers to named voices stay good.
  std::map<std::string, Voice> voices;
  std::vector<Voice> inlineVoices;  // reserved up front so notes may point into it
  std::vector<Note> notes;
};

void AddNote(Recipe& r, Note n, const std::string& path) {
  if (r.notes.size() >= kMaxNotes) Fail(path, "more than " + std::to_string(kMaxNotes) + " notes");
  if (n.start > kMaxLength) Fail(path, "starts after " + Fmt(kMaxLength) + " s");
  r.notes.push_back(n);
}

// The reference stays valid as long as the recipe does: a named voice lives in the map, and an
// inline one goes into the vector whose room Parse reserved. Calling this for an inline voice
// beyond that count could move the vector and leave earlier notes pointing at freed memory.
const Voice& VoiceFor(Recipe& r, const JsonFields& o, const std::string& key, double nyquist) {
  const json& ref = o.Raw(key.c_str());
  if (ref.is_string()) {
    auto it = r.voices.find(ref.get<std::string>());
    if (it == r.voices.end()) Fail(o.Path(key), "no voice named \"" + ref.get<std::string>() + "\"");
    return it->second;
  }
  Voice v;
  ParseVoiceInto(Obj(ref, o.Path(key), {SB_VOICE_KEYS}), v, nyquist);
  r.inlineVoices.push_back(v);
  return r.inlineVoices.back();
}

// Works in two passes: the pattern's words become hits counted in steps, then each repetition
// turns the hits into notes in seconds. Hits can still be lengthened by a later "-", which is why
// no note is made before the whole pattern is read.
void ParseTrack(Recipe& r, const JsonFields& t, std::size_t index, double nyquist) {
  t.Require("voice");
  t.Require("pattern");
  const Voice& voice = VoiceFor(r, t, "voice", nyquist);
  const double tempo = t.Num("tempo", r.tempo, 20.0, 400.0);
  const double beat = 60.0 / tempo;
  // Steps and the track's start are counted in beats, while a layer's start is in seconds. At
  // tempo 120 a beat lasts 0.5 s, so the default step lasts 0.25 s.
  const double step = t.Num("step", 0.5, 1.0 / 64.0, 64.0) * beat;
  const double start = t.Num("start", 0.0, 0.0, 1024.0) * beat;
  const int repeat = static_cast<int>(t.Num("repeat", 1, 1, 256));
  const double legato = t.Num("legato", 0.9, 0.05, 1.0);
  const double transpose = std::pow(2.0, t.Num("transpose", 0.0, -48.0, 48.0) / 12.0);
  const double gain = t.Num("gain", 1.0, 0.0, 4.0);
  const double pan = t.Num("pan", 0.0, -1.0, 1.0);
  const std::string pattern = t.Str("pattern", "");
  const std::string path = t.Path("pattern");

  struct Hit {
    std::size_t step;
    std::size_t steps;
    double freq;
    double velocity;
  };
  std::vector<Hit> hits;
  std::vector<std::size_t> lastChord;  // the hits begun at the previous sounding step, for "-"
  // Starts true, so a "-" with nothing before it is silence. After a rest a "-" also only passes
  // time: "C4 - . -" gives one hit of two steps in a pattern of four.
  bool lastWasRest = true;
  std::size_t at = 0;
  std::istringstream words(pattern);
  std::string word;
  while (words >> word) {
    if (word == "|") continue;
    if (word == "-") {
      if (!lastWasRest) {
        for (std::size_t h : lastChord) ++hits[h].steps;
      }
      ++at;
      continue;
    }
    if (word == "." || word == "r") {
      lastWasRest = true;
      ++at;
      continue;
    }
    double velocity = 1.0;
    if (auto pos = word.find('@'); pos != std::string::npos) {
      std::string v = word.substr(pos + 1);
      char* end = nullptr;
      velocity = std::strtod(v.c_str(), &end);
      // The end pointer must reach the end of the text, so "0.5x" is refused. The range is written
      // as a negated test so that NaN, which strtod can read, fails it too.
      if (v.empty() || end != v.c_str() + v.size() || !(velocity >= 0.0 && velocity <= 4.0)) {
        Fail(path, "\"" + word + "\": velocity must be a number 0 .. 4");
      }
      word.resize(pos);
    }
    lastChord.clear();
    std::size_t from = 0;
    // Runs even when from equals the size, so a trailing plus as in "C4+" yields an empty part,
    // which NoteFrequency refuses instead of it being passed over.
    while (from <= word.size()) {
      std::size_t plus = word.find('+', from);
      std::string part = word.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
      double freq;
      if (part == "x" || part == "X") {
        // Plays the voice at its own pitch, which the transposition below still shifts.
        freq = voice.freq;
      } else {
        freq = NoteFrequency(part, path);
      }
      lastChord.push_back(hits.size());
      hits.push_back({at, 1, freq * transpose, velocity});
      if (plus == std::string::npos) break;
      from = plus + 1;
    }
    lastWasRest = false;
    ++at;
  }
  // Rests count as steps, so a pattern of rests alone is accepted and adds no notes; one with only
  // bar lines is refused.
  if (at == 0) Fail(path, "is empty");
  for (int rep = 0; rep < repeat; ++rep) {
    // A repetition lasts all the pattern's steps, trailing rests included: 16 steps of 0.25 s put
    // the next pass 4 s later.
    double repStart = start + rep * static_cast<double>(at) * step;
    for (const Hit& h : hits) {
      // Legato shortens the whole held time, not each step: 3 steps of 0.25 s at 0.9 give a gate
      // of 0.675 s. The seed mixes in track, step and repetition, so noise hits differ from one
      // another while the same recipe still renders the same sound.
      Note n{&voice,
             repStart + h.step * step,
             h.steps * step * legato,
             h.freq,
             gain * h.velocity,
             pan,
             voice.seed + static_cast<std::uint32_t>(index * 7919 + h.step * 31 + rep)};
      AddNote(r, n, path);
    }
  }
}

// The order of reading matters: tempo and beats come before "bars", the length before the
// crossfade's limits, room for inline voices before any is added, and named voices before the
// layers and tracks that refer to them.
Recipe Parse(const json& root) {
  Recipe r;
  const JsonFields top = Obj(root, "",
                             {"sampleRate", "channels", "gain", "normalize", "length", "bars", "tempo",
                              "beatsPerBar", "loop", "crossfade", "voices", "layers", "tracks", "echo"});
  r.rate = static_cast<int>(top.Num("sampleRate", 44100, 8000, 96000));
  r.channels = static_cast<int>(top.Num("channels", 1, 1, 2));
  r.gain = top.Num("gain", 1.0, 0.0, 8.0);
  r.normalize = top.Num("normalize", 0.0, 0.0, 1.0);
  r.tempo = top.Num("tempo", 120.0, 20.0, 400.0);
  r.beatsPerBar = top.Num("beatsPerBar", 4.0, 1.0, 16.0);
  r.loop = top.Bool("loop", false);
  if (top.Has("length") && top.Has("bars")) Fail("length", "give either \"length\" or \"bars\", not both");
  r.length = top.Num("length", 0.0, 0.001, kMaxLength);
  if (top.Has("bars")) {
    // At tempo 120 with 4 beats to the bar, 4 bars make 4 * 4 * 60 / 120 = 8 s.
    r.length = top.ReqNum("bars", 0.25, 256.0) * r.beatsPerBar * 60.0 / r.tempo;
    if (r.length > kMaxLength) Fail("bars", "make the clip longer than " + Fmt(kMaxLength) + " s");
  }
  if (r.loop && r.length <= 0.0) Fail("loop", "a loop needs \"length\" or \"bars\"");
  r.crossfade = top.Num("crossfade", 0.0, 0.0, 10.0);
  if (r.crossfade > 0.0 && !r.loop) Fail("crossfade", "only a loop can cross-fade");
  if (r.crossfade > r.length * 0.5 && r.loop) Fail("crossfade", "must be at most half the loop");
  if (top.Has("echo")) {
    const JsonFields e = Obj(top.Raw("echo"), "echo", {"delay", "feedback", "mix"});
    r.echo = true;
    r.echoDelay = e.ReqNum("delay", 0.01, 2.0);
    r.echoFeedback = e.Num("feedback", 0.3, 0.0, 0.9);
    r.echoMix = e.Num("mix", 0.3, 0.0, 1.0);
  }
  const double nyquist = r.rate * 0.5;
  if (!top.Has("layers") && !top.Has("tracks")) Fail("", "a recipe needs \"layers\" or \"tracks\"");

  // Inline voices are counted first so that growing the list never moves one a note points at.
  std::size_t inlineCount = 0;
  for (const char* key : {"layers", "tracks"}) {
    if (!top.Has(key)) continue;
    const json& list = top.Raw(key);
    if (!list.is_array()) Fail(key, "must be a list");
    // Counts entries that name a shared voice as well. An entry adds at most one inline voice, so
    // the sum is an upper bound.
    inlineCount += list.size();
  }
  r.inlineVoices.reserve(inlineCount);

  if (top.Has("voices")) {
    const json& vs = top.Raw("voices");
    if (!vs.is_object()) Fail("voices", "must be an object of named voices");
    for (const auto& [name, body] : vs.items()) {
      Voice v;
      ParseVoiceInto(Obj(body, "voices." + name, {SB_VOICE_KEYS}), v, nyquist);
      r.voices[name] = v;
    }
  }
  // A crossfaded loop renders a little past its end, to fade that overlap into its start.
  const double renderLength = r.length + r.crossfade;
  if (top.Has("layers")) {
    const json& list = top.Raw("layers");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string path = "layers[" + std::to_string(i) + "]";
      const JsonFields l = Obj(list[i], path, {SB_VOICE_KEYS, "voice", "start", "duration"});
      const Voice* voice;
      if (l.Has("voice")) {
        const json& ref = l.Raw("voice");
        if (!ref.is_string()) Fail(l.Path("voice"), "must name a voice of \"voices\"");
        // A layer's allowed keys include all the voice keys, because it may define its voice
        // itself. When it names one instead, those keys would go unread, so they are refused here.
        for (const auto& [key, value] : list[i].items()) {
          if (key != "voice" && key != "start" && key != "duration" && key != "gain" && key != "pan" &&
              key != "comment") {
            Fail(path, "\"" + key + "\" belongs in the voice \"" + ref.get<std::string>() +
                           "\", not in a layer that uses it");
          }
        }
        voice = &VoiceFor(r, l, "voice", nyquist);
      } else {
        Voice v;
        ParseVoiceInto(l, v, nyquist);
        r.inlineVoices.push_back(v);
        voice = &r.inlineVoices.back();
      }
      if (!voice->hasFreq && voice->wave != Wave::Noise) Fail(path, "\"freq\" or \"note\" is required");
      double start = l.Num("start", 0.0, 0.0, kMaxLength);
      double gate;
      if (l.Has("duration")) {
        gate = l.ReqNum("duration", 0.0, kMaxLength);
      } else if (renderLength > 0.0) {
        // Without a loop the gate closes early enough for the release to end with the clip: length
        // 2, start 0.5 and release 0.3 give 1.2 s. In a loop the note is held to the end of the
        // overlap and its release is folded round to the start.
        gate = std::max(0.0, renderLength - start - (r.loop ? 0.0 : NoteRenderer::Release(*voice)));
      } else {
        Fail(path, "\"duration\" is required when the recipe has no \"length\"");
      }
      // A layer that defines its voice has already put gain and pan into it. The renderer combines
      // voice and note values, so reading them again here would apply them twice.
      double gain = l.Has("voice") ? l.Num("gain", 1.0, 0.0, 4.0) : 1.0;
      double pan = l.Has("voice") ? l.Num("pan", 0.0, -1.0, 1.0) : 0.0;
      AddNote(r,
              Note{voice, start, gate, voice->freq, gain, pan,
                   voice->seed + static_cast<std::uint32_t>(i) * 104729u},
              path);
    }
  }
  if (top.Has("tracks")) {
    const json& list = top.Raw("tracks");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string path = "tracks[" + std::to_string(i) + "]";
      const JsonFields t =
          Obj(list[i], path,
              {"voice", "pattern", "step", "start", "repeat", "legato", "transpose", "gain", "pan", "tempo"});
      ParseTrack(r, t, i, nyquist);
    }
  }
  for (const Note& n : r.notes) {
    if (n.voice->wave != Wave::Noise && !n.voice->hasFreq && n.freq <= 0.0) Fail("", "a note has no pitch");
  }
  return r;
}

// Runs the echo over the whole buffer. For a loop it runs round the loop until the
// repeats have settled, so the echo of the last bar is heard at the start of the next pass.
void ApplyEcho(const Recipe& r, std::vector<float>& buf) {
  const std::size_t frames = buf.size() / r.channels;
  for (int c = 0; c < r.channels; ++c) {
    // The right channel repeats a touch later, which widens a stereo mix.
    std::size_t delay = static_cast<std::size_t>(r.echoDelay * r.rate * (c == 1 ? 1.07 : 1.0));
    // A delay as long as the buffer or longer leaves this channel dry.
    if (delay == 0 || delay >= frames) continue;
    std::vector<float> dry(frames), wet(frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) dry[i] = buf[i * r.channels + c];
    // Counts the trips round the loop until the repeats fall to a thousandth. With feedback 0.3, a
    // 0.25 s delay and a 2 s loop that takes 5.74 delays, or 0.72 of a loop, so 2 passes are made.
    // The floor of 0.05 keeps the logarithm away from 0.
    const int passes =
        r.loop ? 1 + static_cast<int>(std::ceil(std::log(0.001) / std::log(std::max(r.echoFeedback, 0.05)) *
                                                delay / static_cast<double>(frames)))
               : 1;
    for (int p = 0; p < passes; ++p) {
      for (std::size_t i = 0; i < frames; ++i) {
        std::size_t from;
        if (i >= delay)
          from = i - delay;
        else if (r.loop)
          from = frames + i - delay;
        else {
          wet[i] = 0.0f;
          continue;
        }
        // Since the delayed wet signal feeds back, a single click of 1 returns as 1, 0.3, 0.09 and
        // so on at feedback 0.3. In a loop, later passes read what the pass before left near the
        // end of wet.
        wet[i] = dry[from] + static_cast<float>(r.echoFeedback) * wet[from];
      }
    }
    for (std::size_t i = 0; i < frames; ++i)
      buf[i * r.channels + c] = dry[i] + static_cast<float>(r.echoMix) * wet[i];
  }
}

// The stages depend on their order: notes are mixed, a loop's tail is folded in, the echo runs
// over the clip at its final length, and then come gain, normalising and the soft knee.
std::shared_ptr<AudioClip> Render(const Recipe& r, const std::string& name) {
  NoteRenderer renderer(r.rate, r.channels);
  double end = 0.0;
  for (const Note& n : r.notes) end = std::max(end, n.start + n.gate + NoteRenderer::Release(*n.voice));
  double echoTail = 0.0;
  if (r.echo && !r.loop && r.echoFeedback > 0.0) {
    // Allows for the repeats to fall to a thousandth, up to 3 s: a delay of 0.25 s with feedback
    // 0.3 adds about 1.68 s. It counts only when the recipe gives no length.
    echoTail = std::min(3.0, r.echoDelay * (1.0 + std::log(0.001) / std::log(r.echoFeedback)));
  } else if (r.echo && !r.loop) {
    echoTail = r.echoDelay;
  }
  const double clipLength = r.length > 0.0 ? r.length : std::min(end + echoTail, kMaxLength);
  // At least one frame, even for a recipe without notes, so the remainder by clipFrames in the
  // fold never divides by zero.
  const std::size_t clipFrames =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(clipLength * r.rate)));
  // Loops render everything the notes reach past the end, then fold it round to the start.
  const std::size_t renderFrames =
      r.loop ? std::max(clipFrames,
                        static_cast<std::size_t>(std::ceil(std::min(end, 2 * kMaxLength) * r.rate)) + 1)
             : clipFrames;
  std::vector<float> buf(renderFrames * r.channels, 0.0f);
  for (const Note& n : r.notes) renderer.Render(n, buf);

  if (r.loop) {
    const std::size_t fade = static_cast<std::size_t>(r.crossfade * r.rate);
    for (std::size_t i = 0; i < fade && clipFrames + i < renderFrames; ++i) {
      // Sampled at the middle of each frame. The sine and cosine weights have squares that add up
      // to 1, which keeps the power even as the overlap gives way to the start.
      double x = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
      float in = static_cast<float>(std::sin(x * std::numbers::pi / 2.0));
      float out = static_cast<float>(std::cos(x * std::numbers::pi / 2.0));
      for (int c = 0; c < r.channels; ++c) {
        float& head = buf[i * r.channels + c];
        float& tail = buf[(clipFrames + i) * r.channels + c];
        head = head * in + tail * out;
        // Cleared because the fold below adds everything past the clip's end to its start, and
        // this part has already been mixed in.
        tail = 0.0f;
      }
    }
    for (std::size_t i = clipFrames; i < renderFrames; ++i) {
      // The remainder lets a tail longer than the loop go round more than once: in a loop of 1000
      // frames, frame 2300 lands on 300.
      for (int c = 0; c < r.channels; ++c) buf[(i % clipFrames) * r.channels + c] += buf[i * r.channels + c];
    }
    buf.resize(clipFrames * r.channels);
  }
  if (r.echo) ApplyEcho(r, buf);

  float peak = 0.0f;
  for (float& s : buf) {
    s *= static_cast<float>(r.gain);
    peak = std::max(peak, std::fabs(s));
  }
  // The peak is measured after the gain, so normalising overrides any gain above 0. A silent clip
  // has no peak to divide by and is left as it is.
  if (r.normalize > 0.0 && peak > 0.0f) {
    float k = static_cast<float>(r.normalize) / peak;
    for (float& s : buf) s *= k;
  }
  // A soft knee above 0.8 keeps loud mixes from clipping hard.
  for (float& s : buf) {
    // Levels up to 0.8 pass unchanged and louder ones approach 1 without going beyond it: 1.0
    // becomes about 0.952, which is also where a clip normalised to 1 ends up.
    float a = std::fabs(s);
    if (a > 0.8f) s = std::copysign(0.8f + 0.2f * std::tanh((a - 0.8f) / 0.2f), s);
  }
  return std::make_shared<AudioClip>(name, r.channels, r.rate, std::move(buf), r.loop);
}

}  // namespace

// Turns the exceptions caught below into a null clip with the reason in error; on success error is
// left untouched.
std::shared_ptr<AudioClip> SynthesizeClip(std::string_view recipe, const std::string& name,
                                          std::string& error) {
  try {
    return Render(Parse(ParseJsonAsset(recipe)), name);
  } catch (const JsonAssetError& e) {
    error = e.what();
  } catch (const json::exception& e) {
    error = std::string("malformed recipe: ") + e.what();
  } catch (const std::bad_alloc&) {
    error = "out of memory while rendering";
  }
  return nullptr;
}

namespace {
ClipCache g_clipCache;  // the program's, set once at start; none by default
}  // namespace

void SetClipCacheFolder(const std::filesystem::path& dir) {
  // Replaces the whole cache, including entries read ahead and the first-frame record, so the
  // folder has to be set before ReadAheadClips.
  g_clipCache = ClipCache(dir);
}

void ReadAheadClips() {
  g_clipCache.ReadAhead();
}

void ClipsFirstFrameDone() {
  g_clipCache.FirstFrameDone();
}

std::shared_ptr<AudioClip> LoadClipRecipe(const std::filesystem::path& file, std::string& error) {
  std::string recipe;
  if (!ReadTextFile(file, recipe, error)) return nullptr;
  const std::string name = file.stem().string();
  // The key comes from the recipe's text and not its file name, so two files with the same text
  // share an entry; the name is passed to Find separately.
  const std::uint64_t key = g_clipCache.Enabled() ? ClipCache::KeyOf(recipe) : 0;
  if (g_clipCache.Enabled()) {
    if (auto kept = g_clipCache.Find(key, name)) return kept;
  }
  auto clip = SynthesizeClip(recipe, name, error);
  if (clip && g_clipCache.Enabled()) g_clipCache.Keep(key, *clip);
  return clip;
}

// Tries the cheapest way first: a clip already loaded, then one from the disk cache, and only then
// a render on a worker. arrived_ is set to false just in that last case, so otherwise the clip's
// fate is settled when the constructor returns.
ClipOnTheWay::ClipOnTheWay(ResourceStore& resources, const std::string& name)
    : resources_(&resources), name_(name) {
  if ((clip_ = resources.Loaded<AudioClip>(name))) return;
  const std::vector<std::filesystem::path>& files = resources.FilesNamed(name);
  auto recipeFile =
      std::find_if(files.begin(), files.end(), [](const auto& f) { return f.extension() == ".json"; });
  std::string recipe;
  if (recipeFile != files.end()) {
    std::ifstream in(*recipeFile, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    recipe = text.str();
  }
  // Anything but a recipe that reads loads as before, with the store's own error lines.
  if (recipe.empty()) {
    clip_ = resources.Load<AudioClip>(name);
    return;
  }
  key_ = ClipCache::KeyOf(recipe);
  if (g_clipCache.Enabled() && (clip_ = g_clipCache.Find(key_, name))) {
    resources.Register<AudioClip>(name, clip_);
    return;
  }
  arrived_ = false;
  // The worker owns its copy of the recipe and a separate ClipCache on the same folder, so it
  // never touches the lists inside g_clipCache that the main thread uses. Its error text is
  // dropped; Arrived gets one from the store instead.
  rendering_ =
      StartWork([recipe = std::move(recipe), name, key = key_, cache = ClipCache(g_clipCache.Folder())] {
        std::string error;
        auto clip = SynthesizeClip(recipe, name, error);
        if (clip) cache.Write(key, *clip);
        return clip;
      });
}

ClipOnTheWay::~ClipOnTheWay() {
  // Does not leave a render running past this object's life. The future is not valid when no work
  // was started or its result was already taken.
  if (rendering_.valid()) rendering_.wait();
}

void ClipOnTheWay::Wait() {
  if (!arrived_) rendering_.wait();
  // Waiting alone does not hand the clip over: this call takes the result and registers it.
  Arrived();
}

// Looks without blocking and, the first time the render is found finished, completes the load. It
// belongs on the main thread, because it updates the first-frame list and the resource store.
bool ClipOnTheWay::Arrived() {
  if (arrived_) return true;
  if (rendering_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  // Set before the result is taken, because a future gives its result once; later calls return at
  // the top.
  arrived_ = true;
  clip_ = rendering_.get();
  if (clip_) {
    // The other half of Keep: the worker wrote the entry's file, and here it joins the first-frame
    // list.
    if (g_clipCache.Enabled()) g_clipCache.Used(key_);
    resources_->Register<AudioClip>(name_, clip_);
  } else {
    // A recipe that does not render: the store's load says why, in its own words.
    clip_ = resources_->Load<AudioClip>(name_);
  }
  return true;
}

void RegisterAudioClipLoader(ResourceStore& resources) {
  resources.RegisterLoader<AudioClip>(".json", [](const std::filesystem::path& file, std::string& error) {
    return LoadClipRecipe(file, error);
  });
}

}  // namespace platform
