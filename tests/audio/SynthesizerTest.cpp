// The recipe synthesiser: clear errors for bad recipes, and the sound it renders — pitch,
// sweeps, envelopes, patterns at a tempo, loops that join, filters, panning, determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "Signal.h"
#include "platform/audio/Synthesizer.h"
#include "platform/core/Log.h"
#include "platform/core/ResourceStore.h"

namespace {

using platform::AudioClip;
using platform::SynthesizeClip;
using sparkbot::test::Rms;
using sparkbot::test::ZeroCrossingFrequency;

// Each test hands recipe text to SynthesizeClip and judges the outcome from outside, either by a
// fragment of the error text or by measuring the rendered samples. Recipes meant to work go
// through Render, which returns null after recording a failure, so callers assert on the clip
// before reading it. Slice and PeakBetween then cut the clip by time in seconds, and the shared
// signal helpers turn a cut into a pitch or a loudness. The last test takes the same recipes
// through files and a ResourceStore instead.
std::shared_ptr<AudioClip> Render(const std::string& recipe) {
  std::string error;
  auto clip = SynthesizeClip(recipe, "test", error);
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
  // with the whole recipe and the null clip still goes back.
  EXPECT_TRUE(clip) << error << "\nrecipe: " << recipe;
  return clip;
}

// Largest absolute sample between two times, in one channel.
float PeakBetween(const AudioClip& c, double from, double to, int channel = 0) {
  // Times are truncated to frame indices and the end is exclusive: at 44100 Hz, 0.1 to 0.4 s
  // covers frames 4410 to 17639. A range past the end of the clip gives 0, the same as silence.
  std::size_t a = static_cast<std::size_t>(from * c.sampleRate),
              b = static_cast<std::size_t>(to * c.sampleRate);
  float peak = 0.0f;
  for (std::size_t i = a; i < b && i < c.Frames(); ++i)
    peak = std::max(peak, std::fabs(c.samples[i * c.channels + channel]));
  return peak;
}

// Indexes samples, not frames, so the times hold for mono clips only. The end is clamped to the
// clip but the start is not, so `from` must lie inside it.
std::vector<float> Slice(const AudioClip& c, double from, double to) {
  std::size_t a = static_cast<std::size_t>(from * c.sampleRate),
              b = static_cast<std::size_t>(to * c.sampleRate);
  return {c.samples.begin() + a, c.samples.begin() + std::min(b, c.samples.size())};
}

// `message` is a fragment that must occur somewhere in the error, not the whole text. `what`
// becomes the test's name, so two cases must still differ once their punctuation and spaces are
// replaced.
struct BadRecipe {
  const char* what;
  std::string recipe;
  const char* message;
};

class RecipeErrors : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(RecipeErrors, NameThePlaceAndTheFault) {
  std::string error;
  EXPECT_EQ(SynthesizeClip(GetParam().recipe, "bad", error), nullptr);
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << "error was: " << error;
}

// Ten steps of ten-note chords, repeated 256 times, ask for 25600 notes, over the limit of 20000.
// At tempo 400 a step of 0.0625 beats lasts about 9.4 ms, so the whole pattern takes only 24 s and
// the number of notes is what gets it refused, not its length.
std::string ManyNotes() {
  std::string pattern;
  for (int i = 0; i < 10; ++i) pattern += "A4+A4+A4+A4+A4+A4+A4+A4+A4+A4 ";
  return R"({"tempo":400,"tracks":[{"voice":{"freq":440},"step":0.0625,"repeat":256,"pattern":")" + pattern +
         R"("}]})";
}

INSTANTIATE_TEST_SUITE_P(
    Synthesizer, RecipeErrors,
    ::testing::Values(
        BadRecipe{"broken json", "{\n\"layers\": [", "not valid JSON near line 2"},
        BadRecipe{"not an object", "[]", "must be an object"},
        BadRecipe{"nothing to play", "{}", "needs \"layers\" or \"tracks\""},
        BadRecipe{"unknown wave", R"({"layers":[{"wave":"sqare","freq":440,"duration":0.1}]})",
                  "layers[0].wave: unknown wave \"sqare\""},
        BadRecipe{"no pitch", R"({"layers":[{"wave":"sine","duration":0.1}]})",
                  "layers[0]: \"freq\" or \"note\" is required"},
        BadRecipe{"negative duration", R"({"layers":[{"freq":440,"duration":-1}]})",
                  "layers[0].duration: -1 is outside"},
        BadRecipe{"typo in a key", R"({"layers":[{"freq":440,"duration":0.1,"envelope":{"atack":0.1}}]})",
                  "layers[0].envelope: unknown key \"atack\""},
        BadRecipe{"number as text", R"({"layers":[{"freq":"440","duration":0.1}]})",
                  "layers[0].freq: must be a number"},
        BadRecipe{"sample rate", R"({"sampleRate":1000,"layers":[{"freq":440,"duration":0.1}]})",
                  "sampleRate: 1000 is outside"},
        BadRecipe{"too long", R"({"length":500,"layers":[{"freq":440}]})", "length: 500 is outside"},
        BadRecipe{"no duration", R"({"layers":[{"freq":440}]})", "\"duration\" is required"},
        BadRecipe{"loop without length", R"({"loop":true,"layers":[{"freq":440,"duration":1}]})",
                  "a loop needs \"length\" or \"bars\""},
        BadRecipe{"bad filter",
                  R"({"layers":[{"freq":440,"duration":1,"filter":{"type":"lowpas","cutoff":100}}]})",
                  "layers[0].filter.type: unknown filter \"lowpas\""},
        BadRecipe{"bad note", R"({"tracks":[{"voice":{"freq":220},"pattern":"C4 H4"}]})",
                  "tracks[0].pattern: \"H4\" is not a note"},
        BadRecipe{"note without octave", R"({"tracks":[{"voice":{"freq":220},"pattern":"C#"}]})",
                  "\"C#\" has no octave"},
        BadRecipe{"bad velocity", R"({"tracks":[{"voice":{"freq":220},"pattern":"C4@loud"}]})",
                  "velocity must be a number"},
        BadRecipe{"unknown voice", R"({"tracks":[{"voice":"lead","pattern":"C4"}]})",
                  "tracks[0].voice: no voice named \"lead\""},
        BadRecipe{"voice settings on a layer that uses a voice",
                  R"({"voices":{"v":{"freq":220}},"layers":[{"voice":"v","wave":"saw","duration":1}]})",
                  "\"wave\" belongs in the voice \"v\""},
        BadRecipe{"runaway pattern", ManyNotes(), "more than 20000 notes"}),
    [](const auto& info) {
      std::string n = info.param.what;
      // GoogleTest allows only letters, digits and underscores in these names, so "typo in a key"
      // becomes "typo_in_a_key". The cast is needed because isalnum is undefined for negative char
      // values.
      std::replace_if(
          n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return n;
    });

struct Tone {
  const char* wave;
  const char* pitch;  // "freq":.. or "note":..
  double expected;
};

class Tones : public ::testing::TestWithParam<Tone> {};

// `pitch` is spliced in as a whole key and value, so one body serves both "freq" and "note".
TEST_P(Tones, SoundAtTheirPitch) {
  auto clip = Render(std::string(R"({"layers":[{"wave":")") + GetParam().wave + R"(",)" + GetParam().pitch +
                     R"(,"duration":0.5}]})");
  ASSERT_TRUE(clip);
  // The first and last 50 ms are left out, so the ends of the envelope do not disturb the
  // crossings. The tolerance of 0.5% is 2.2 Hz at 440 Hz, far less than a semitone, which is about
  // 6%.
  EXPECT_NEAR(ZeroCrossingFrequency(Slice(*clip, 0.05, 0.45), clip->sampleRate), GetParam().expected,
              GetParam().expected * 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Synthesizer, Tones,
    ::testing::Values(Tone{"sine", R"("freq":440)", 440.0}, Tone{"square", R"("freq":330)", 330.0},
                      Tone{"saw", R"("freq":330)", 330.0}, Tone{"triangle", R"("freq":330)", 330.0},
                      Tone{"sine", R"("note":"A5")", 880.0}, Tone{"sine", R"("note":"C4")", 261.63}));

// A narrow or wide pulse spends longer on one side; the sound stays centred all the same,
// with no more peak than the even square.
TEST(Synthesizer, PulsesOfAnyDutyStayCentred) {
  // A pulse swinging between -1 and 1 averages 2 * duty - 1, which is -0.75 at a duty of 0.125, so
  // the renderer has to take that offset out.
  for (double duty : {0.125, 0.3, 0.5, 0.8}) {
    SCOPED_TRACE(duty);
    auto clip = Render(R"({"layers":[{"wave":"square","freq":441,"duty":)" + std::to_string(duty) +
                       R"(,"duration":0.5,"envelope":{"attack":0,"release":0}}]})");
    ASSERT_TRUE(clip);
    // At 44100 Hz a period of 441 Hz is exactly 100 frames, so this cut holds 132 whole periods
    // and 30 frames over. Those 30, at no more than 0.75 each, can move the mean by about 0.0017,
    // inside the limit of 0.005.
    const std::vector<float> held = Slice(*clip, 0.1, 0.4);
    double sum = 0.0;
    for (float v : held) sum += v;
    EXPECT_LT(std::fabs(sum / static_cast<double>(held.size())), 0.005);
    EXPECT_LE(PeakBetween(*clip, 0.1, 0.4), 0.75f);
    // Silence would pass both checks above; this one demands a sound.
    EXPECT_GT(Rms(held), 0.15);
  }
}

TEST(Synthesizer, SweepsPitchFromStartToEnd) {
  auto clip = Render(R"({"layers":[{"freq":200,"to":800,"duration":1.0,"envelope":{"release":0.001}}]})");
  ASSERT_TRUE(clip);
  // The pitch follows 200 * 4^t, so the average over the first 50 ms is close to its value at
  // 0.025 s, 207 Hz. A sweep linear in Hz would pass 500 Hz at the halfway point and fail the last
  // check.
  EXPECT_NEAR(ZeroCrossingFrequency(Slice(*clip, 0.0, 0.05), clip->sampleRate), 207.0, 10.0);
  EXPECT_NEAR(ZeroCrossingFrequency(Slice(*clip, 0.95, 1.0), clip->sampleRate), 775.0, 30.0);
  // Exponential by default: halfway in time is halfway in octaves, 400 Hz.
  EXPECT_NEAR(ZeroCrossingFrequency(Slice(*clip, 0.48, 0.52), clip->sampleRate), 400.0, 15.0);
}

TEST(Synthesizer, EnvelopeRisesDecaysHoldsAndReleasesToSilence) {
  auto clip = Render(R"({"layers":[{"freq":1000,"duration":0.5,
      "envelope":{"attack":0.1,"decay":0.1,"sustain":0.5,"release":0.2}}]})");
  ASSERT_TRUE(clip);
  // The release comes after the duration and is not part of it: 0.5 + 0.2 s.
  EXPECT_NEAR(clip->Length(), 0.7, 0.001);
  EXPECT_NEAR(PeakBetween(*clip, 0.045, 0.05), 0.48, 0.03);  // halfway up the attack
  EXPECT_NEAR(PeakBetween(*clip, 0.098, 0.102), 1.0, 0.08);  // the top (under the soft knee)
  EXPECT_NEAR(PeakBetween(*clip, 0.3, 0.5), 0.5, 0.01);      // sustain
  // A straight-line release from 0.5 would still stand at 0.05 here, so the limit of 0.01 calls
  // for a curve that falls faster.
  EXPECT_LT(PeakBetween(*clip, 0.68, 0.7), 0.01);            // nearly out
  EXPECT_LT(std::fabs(clip->samples.back()), 1e-6f);
}

TEST(Synthesizer, PatternsPlaceNotesOnTheBeatAndTiesHoldThem) {
  // 120 bpm, eighth-note steps of 0.25 s: a note at 0, a rest, a note at 0.5 held for two steps.
  auto clip =
      Render(R"({"tempo":120,"tracks":[{"voice":{"freq":1000,"envelope":{"attack":0.001,"release":0.01}},
      "step":0.5,"legato":1,"pattern":"x . x -"}]})");
  ASSERT_TRUE(clip);
  EXPECT_GT(PeakBetween(*clip, 0.01, 0.24), 0.9);
  // The first note ends at 0.25 s and its release at 0.26 s, so the rest is measured from just
  // after that.
  EXPECT_LT(PeakBetween(*clip, 0.27, 0.49), 1e-6);
  EXPECT_GT(PeakBetween(*clip, 0.51, 0.99), 0.9);
  // The held note ends at 1.0 s and its 10 ms release is added to the clip.
  EXPECT_NEAR(clip->Length(), 1.01, 0.002);
}

TEST(Synthesizer, ChordsSoundEveryNote) {
  auto single = Render(R"({"gain":0.3,"tracks":[{"voice":{"freq":440},"pattern":"A4"}]})");
  auto chord = Render(R"({"gain":0.3,"tracks":[{"voice":{"freq":440},"pattern":"A4+A5"}]})");
  ASSERT_TRUE(single && chord);
  // Two equal sines of different pitch add in power, which raises the RMS by about 1.41; a chord
  // that dropped a note would stay at 1. The low gain keeps their sum at 0.6 or less, away from
  // the soft knee.
  EXPECT_GT(chord->Rms(), single->Rms() * 1.3);
}

TEST(Synthesizer, LoopsHaveTheirExactLengthAndCarryTailsToTheStart) {
  // One bar at 120 bpm is 2 s; the last eighth rings on past the end and must come back at the start.
  auto clip = Render(R"({"sampleRate":22050,"tempo":120,"bars":1,"loop":true,
      "tracks":[{"voice":{"freq":500,"envelope":{"release":0.5}},"pattern":". . . . . . . x"}]})");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Frames(), 44100u);
  EXPECT_TRUE(clip->loopable);
  EXPECT_GT(PeakBetween(*clip, 0.0, 0.2), 0.05);
  // The last eighth starts at 1.75 s and its release runs to 2.5 s, which wraps round to 0.5 s.
  // Between there and the note's start nothing may sound.
  EXPECT_LT(PeakBetween(*clip, 0.6, 1.7), 1e-6);
}

TEST(Synthesizer, CrossfadedLoopsJoinWithoutAStep) {
  // A 3.3 Hz sine does not fit a 1 s loop a whole number of times; the fade must bring the
  // start round to where the end left off.
  auto clip =
      Render(R"({"length":1,"loop":true,"crossfade":0.2,"layers":[{"freq":3.3,"envelope":{"attack":0}}]})");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Frames(), 44100u);
  // After 1 s the sine is 0.3 of a turn into its cycle, at about 0.95, while an unfaded start
  // would be at 0. Requiring a loud end proves that the join is not smooth merely because both
  // sides are near zero.
  EXPECT_GT(std::fabs(clip->samples.back()), 0.5f);
  EXPECT_LT(std::fabs(clip->samples.back() - clip->samples.front()), 0.01f);
}

TEST(Synthesizer, LowpassFilterTakesTheHighsOut) {
  auto plain = Render(R"({"layers":[{"wave":"square","freq":4000,"duration":0.3}]})");
  auto filtered = Render(
      R"({"layers":[{"wave":"square","freq":4000,"duration":0.3,"filter":{"type":"lowpass","cutoff":400}}]})");
  ASSERT_TRUE(plain && filtered);
  // The square's fundamental lies ten times above the cutoff and its harmonics higher still, so
  // less than a tenth of the level may remain.
  EXPECT_LT(filtered->Rms(), plain->Rms() * 0.1f);
}

TEST(Synthesizer, PanPlacesAMonoVoiceInTheStereoField) {
  auto clip = Render(R"({"channels":2,"layers":[{"freq":440,"duration":0.2,"pan":-1}]})");
  ASSERT_TRUE(clip);
  EXPECT_GT(PeakBetween(*clip, 0.0, 0.2, 0), 0.5f);
  EXPECT_LT(PeakBetween(*clip, 0.0, 0.2, 1), 1e-6f);
}

TEST(Synthesizer, RendersTheSameSamplesEveryTimeAndSeedsChangeNoise) {
  // SEED is a placeholder, and the text is not valid JSON until `with` puts a number in its place.
  const std::string noise = R"({"layers":[{"wave":"noise","duration":0.2,"seed":SEED}]})";
  auto with = [&](const char* seed) {
    std::string r = noise;
    r.replace(r.find("SEED"), 4, seed);
    return Render(r);
  };
  auto a = with("7"), b = with("7"), c = with("8");
  ASSERT_TRUE(a && b && c);
  EXPECT_GT(a->Rms(), 0.1f);
  EXPECT_EQ(a->samples, b->samples);
  EXPECT_NE(a->samples, c->samples);
}

TEST(Synthesizer, ResourceStoreLoadsRecipesByNameAndLogsBadOnes) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folders.
  fs::path root = fs::temp_directory_path() / ("sparkbot-audio-" + std::to_string(::getpid()));
  fs::create_directories(root / "audio");
  // Each stream is a temporary that closes at the end of its statement, so both files are fully
  // written before the store reads them.
  std::ofstream(root / "audio" / "Blip.json") << R"({"layers":[{"freq":880,"duration":0.05}]})";
  std::ofstream(root / "audio" / "Broken.json") << R"({"layers":[{"wave":"buzz","freq":1,"duration":1}]})";

  platform::Log log;
  auto sink = std::make_shared<platform::MemoryLogSink>();
  log.AddSink(sink);
  platform::ResourceStore store(root, &log);
  platform::RegisterAudioClipLoader(store);

  auto blip = store.Load<AudioClip>("Blip");
  ASSERT_TRUE(blip);
  EXPECT_EQ(blip->name, "Blip");
  EXPECT_EQ(store.Load<AudioClip>("Blip"), blip);  // rendered once, then cached
  EXPECT_EQ(store.Load<AudioClip>("Broken"), nullptr);
  EXPECT_TRUE(sink->Contains("Broken.json: layers[0].wave: unknown wave \"buzz\""));
  fs::remove_all(root);
}

}  // namespace
