// The run's debug-console commands.
#include "run/RunConsole.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "keys/Keys.h"
#include "online/AchievementManager.h"
#include "online/PlayGamesManager.h"
#include "platform/core/Engine.h"
#include "run/GameManager.h"

namespace {

using Args = std::vector<std::string>;
using Result = platform::Console::Result;

// A whole number within [low, high], or nothing.
bool ParseInt(const std::string& text, long long low, long long high, long long& out) {
  // from_chars stops at the first character that does not fit and still reports success, so "12x"
  // yields 12 with p at the x. The end check below turns that into a refusal.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && ec == std::errc() && p == text.data() + text.size() && out >= low && out <= high;
}

// The argument at `index`, or `fallback` when absent; false with an error text when malformed.
bool Count(const Args& args, std::size_t index, long long fallback, long long low, long long high,
           long long& out, Result& error) {
  // The argument at `index` has to be the last one: with index 0, two words are refused before
  // either is parsed.
  if (args.size() > index + 1) {
    error = {false, "too many arguments"};
    return false;
  }
  if (args.size() <= index) {
    // A negative fallback marks the argument as required. addscore passes -1 and so needs a
    // number, while damage passes 1, so the bare word means one hit.
    if (fallback < 0) {
      error = {false, "needs a whole number"};
      return false;
    }
    out = fallback;
    return true;
  }
  if (!ParseInt(args[index], low, high, out)) {
    error = {false, "\"" + args[index] + "\" is not a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high)};
    return false;
  }
  return true;
}

// The scene's manager; the commands never make one.
GameManager* Manager(Result& error) {
  // Looked up by tag instead of through Instance(), which would create a missing manager and with
  // it start a run's setup, including the scheduled play count.
  platform::GameObject* o = platform::engine().FindWithTag("GameManager");
  GameManager* m = o != nullptr ? o->GetComponent<GameManager>() : nullptr;
  if (m == nullptr) error = {false, "no run in this scene"};
  return m;
}

// The shortest text that reads back as the same float, so 1.75 prints as "1.75" without padding
// zeros.
std::string Float(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : "nan";
}

std::string Health(GameManager& m) {
  return "health=" + std::to_string(m.HealthSystem().GetHP());
}

// A write the store refused is the command's error.
Result NotSaved(const platform::PreferenceStore& prefs) {
  return Result{false, "could not save: " + prefs.WriteProblem()};
}

// A statistic the debug controls may set to any amount.
platform::Console::Handler SetStatistic(const char* key) {
  // The handler keeps the pointer, not a copy of the text, so `key` must stay valid as long as the
  // command can be called.
  return [key](const Args& a) {
    Result r;
    long long n = 0;
    if (!Count(a, 0, -1, 0, INT_MAX, n, r)) return r;
    auto& prefs = platform::engine().prefs();
    if (!prefs.WriteInt(key, static_cast<int>(n))) return NotSaved(prefs);
    return Result{true, std::string(key) + "=" + std::to_string(n)};
  };
}

}  // namespace

// Handlers share one pattern: find the run if the command needs it, check the arguments, act, then
// answer with the resulting state. Nothing is changed before the checks pass, and a failed check
// returns the error already placed in `r`.
void RegisterRunCommands(platform::Console& console) {
  console.Register("addscore", "addscore N: score N points", [](const Args& a) {
    Result r;
    long long n = 0;
    GameManager* m = Manager(r);
    // The order decides the message: without a run the answer is "no run in this scene", even when
    // the number is malformed too.
    if (m == nullptr || !Count(a, 0, -1, 0, 1000000, n, r)) return r;
    m->AddScore(static_cast<int>(n));
    return Result{true, "score=" + std::to_string(m->Score())};
  });
  console.Register("damage", "damage [N]: N hits of one heart, at once", [](const Args& a) {
    Result r;
    long long n = 0;
    GameManager* m = Manager(r);
    if (m == nullptr || !Count(a, 0, 1, 0, 100, n, r)) return r;
    // Each hit goes through TakeDamage's own checks, so those arriving at 0 health or during the
    // invincibility frame change nothing, and "damage 5" may take fewer than five hearts.
    for (long long i = 0; i < n; ++i) m->HealthSystem().TakeDamage(1);
    return Result{true, Health(*m)};
  });
  console.Register("heal", "heal [N]: N heals of one heart", [](const Args& a) {
    Result r;
    long long n = 0;
    GameManager* m = Manager(r);
    if (m == nullptr || !Count(a, 0, 1, 0, 100, n, r)) return r;
    // Healing one at a time passes through every value. From 3 hearts, "heal 4" ends at 7 but
    // stops at 5 on the way, where GameManager::HealthRegained queues its achievement; a single
    // AddHP(4) would skip it.
    for (long long i = 0; i < n; ++i) m->HealthSystem().AddHP(1);
    return Result{true, Health(*m)};
  });
  console.Register("runjumps", "runjumps N: N jumps made in this run", [](const Args& a) {
    Result r;
    long long n = 0;
    GameManager* m = Manager(r);
    if (m == nullptr || !Count(a, 0, -1, 0, 1000000, n, r)) return r;
    // Counts for this run only; the stored total takes it in when the run ends.
    m->jumps += static_cast<int>(n);
    return Result{true, "jumps=" + std::to_string(m->jumps)};
  });
  console.Register("slowmo", "slowmo: as if a slow-motion object were caught", [](const Args& a) {
    Result r;
    GameManager* m = Manager(r);
    if (m == nullptr) return r;
    if (!a.empty()) return Result{false, "takes no arguments"};
    m->HitSlowMO();
    // HitSlowMO schedules its first step 0.1 seconds ahead, so this is the time scale before the
    // descent, 1 in a run at normal speed.
    return Result{true, "timeScale=" + Float(platform::engine().time.timeScale)};
  });
  console.Register("highscore", "highscore: store the run's score if it beats the best", [](const Args& a) {
    Result r;
    GameManager* m = Manager(r);
    if (m == nullptr) return r;
    if (!a.empty()) return Result{false, "takes no arguments"};
    m->SetHighscore();
    // Read back from the store, so a score that only equals or falls below the best answers with
    // the old value.
    return Result{true, "HighScore=" + Float(platform::engine().prefs().ReadFloat(saved::kHighScore, 0.0f))};
  });
  console.Register("run", "run: the run's state", [](const Args&) {
    Result r;
    GameManager* m = Manager(r);
    if (m == nullptr) return r;
    return Result{true, "score=" + std::to_string(m->Score()) + " " + Health(*m) +
                            " timer=" + Float(m->Timer) + " gameSpeed=" + Float(m->gameSpeed) +
                            " gameOver=" + (m->GameOver() ? "1" : "0") +
                            " timeScale=" + Float(platform::engine().time.timeScale)};
  });
  // Needs no run, as it touches only the stored balance. Coins added during a run also show in the
  // death screen's sentence, which subtracts the balance the run started with.
  console.Register("coins", "coins N: add N coins to the balance", [](const Args& a) {
    Result r;
    long long n = 0;
    if (!Count(a, 0, -1, 0, INT_MAX, n, r)) return r;
    auto& prefs = platform::engine().prefs();
    // Summed in 64 bits because two ints can exceed an int: 2147483000 plus 1000 is 2147484000,
    // which is then cut to 2147483647.
    long long sum = static_cast<long long>(prefs.ReadInt(saved::kMoney, 0)) + n;
    if (sum > INT_MAX) sum = INT_MAX;  // a balance that wrapped would read as a debt
    if (!prefs.WriteInt(saved::kMoney, static_cast<int>(sum))) return NotSaved(prefs);
    return Result{true, "money=" + std::to_string(sum)};
  });
  // Replaces the count, where coins adds to it. After "deaths 99" the next run to end makes it 100
  // and grants the skin tied to that count.
  console.Register("deaths", "deaths N: set the death count", SetStatistic(saved::kDeaths));
  console.Register("jumps", "jumps N: set the total jump count", SetStatistic(saved::kTotalJumps));
  console.Register("signedin", "signedin 0|1: the games-service sign-in state", [](const Args& a) {
    Result r;
    long long n = 0;
    if (!Count(a, 0, -1, 0, 1, n, r)) return r;
    // Sets the flag directly; no sign-in is started here.
    PlayGamesManager::playServices = n == 1;
    return Result{true, std::string("playServices=") + (n == 1 ? "1" : "0")};
  });
  console.Register("award", "award: report the queued achievements", [](const Args& a) {
    if (!a.empty()) return Result{false, "takes no arguments"};
    AchievementManager* m = platform::engine().FindObjectOfType<AchievementManager>();
    if (m == nullptr) return Result{false, "no AchievementManager in this scene"};
    m->AwardAchievements();
    // Counted after the report, so it shows what the list still holds then.
    return Result{true, "queued=" + std::to_string(m->achievementsToAward.size())};
  });
}
