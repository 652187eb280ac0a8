// sparkbot-scores: the online score table as a program of its own.
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "server/Addresses.h"
#include "server/Codes.h"
#include "server/ScoreServer.h"

namespace {

// Builds one ServerOptions from built-in defaults, then environment variables, then command-line
// flags, so that a later source replaces an earlier one. Small helpers parse numbers, code files,
// lists and origins, and what they or main refuse ends the process through UsageError before a
// server exists. main then checks both codes, blocks the stop signals, starts the server and
// sleeps in sigwait until one of them arrives. The order matters there: the signal mask must be
// set before the server creates threads.
constexpr const char* kUsage = R"(Usage: sparkbot-scores [options]

Serves the game's online score table over HTTP:
  GET /lb/<private code>/add/<escaped name>/<score>   adds an entry (one per name, best kept)
  GET /lb/<public code>/pipe/                          lists "name|score" lines, best first

Options:
  --host ADDR                 address to listen on (default 127.0.0.1; 0.0.0.0 for all)
  --port N                    port to listen on (default 8080; 0 picks a free one)
  --db FILE                   SQLite store (default scores.sqlite)
  --postgres CONNINFO         PostgreSQL store, a libpq connection string; also from
                              SPARKBOT_SCORES_POSTGRES (keeps a password out of process lists)
  --postgres-connections N    connections to PostgreSQL (default 4)
  --private-code CODE         the add code: 44 characters of A-Z a-z 0-9 - _
  --public-code CODE          the list code: 24 lowercase hexadecimal digits
  --private-code-file FILE    read the private code from FILE
  --public-code-file FILE     read the public code from FILE
                              (or SPARKBOT_SCORES_PRIVATE_CODE / SPARKBOT_SCORES_PUBLIC_CODE)
  --new-codes                 print a fresh pair of codes and exit
  --list-size N               entries in a list reply (default 100)
  --max-score N               highest score accepted (default 10000000)
  --add-rate R, --add-burst N     adds per second and burst per client address (default 0.5, 10)
  --list-rate R, --list-burst N   lists per second and burst per client address (default 5, 30)
                              a rate of 0 turns the limit off
  --max-connections-per-address N  open connections per client address (default 8; 0: no limit)
  --trust-proxy CIDR          proxies (ADDR or ADDR/BITS; repeatable or comma-separated) whose
                              X-Forwarded-For names the client; their own connections are not
                              capped per address
  --proxy-protocol            the --trust-proxy peers begin each connection with a PROXY
                              protocol v2 header naming the client (HAProxy: mode tcp,
                              send-proxy-v2); required from them, never read from others
  --trust-forwarded-for       older form: every peer is a balancer and the last X-Forwarded-For
                              address is the client (turns the connection cap off)
  --metrics-from CIDR         peers that may read GET /metrics (default 127.0.0.0/8,::1)
  --max-connections N         open connections in all (default 10000)
  --threads N                 event loops answering requests (default 16)
  --web DIR                   also serve the files of DIR (the game's browser build) at /
  --allow-origin ORIGIN       let pages from ORIGIN (e.g. https://game.example) read the
                              table's replies; repeatable or comma-separated; * for any
  --quiet                     no request log
  --help                      this text

GET /healthz answers "ok" while the store answers; GET /metrics gives the counters in the
Prometheus text format. SIGINT or SIGTERM stops accepting at once and lets requests in flight
finish (up to 5 s).
)";

// Exits with status 2, which sets a bad command line apart from the status 1 main returns when
// making codes or starting the server fails. Because it never returns, callers use it as a guard
// and carry on below it without a return of their own.
[[noreturn]] void UsageError(const std::string& message) {
  std::cerr << "sparkbot-scores: " << message << "\nTry 'sparkbot-scores --help'.\n";
  std::exit(2);
}

// T comes from the two limits, so integer limits parse an integer and limits such as 0.0 and 1e6
// parse a double. The limits are inclusive: for --port, 65535 passes and 65536 does not.
template <typename T>
T Number(const std::string& flag, const std::string& text, T low, T high) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so ptr must have reached the end: "80x"
  // parses as 80 but leaves the x and is refused. Empty text, leading spaces and a leading plus
  // sign set ec, as does a number too big for T.
  if (ec != std::errc() || ptr != end || value < low || value > high) {
    std::ostringstream range;
    range << low << " to " << high;
    UsageError(flag + " takes a number from " + range.str() + ", not \"" + text + "\"");
  }
  return value;
}

// Takes only the first line, so the newline an editor adds does no harm, and trims trailing spaces
// and the carriage return of a CRLF file. An empty file fails in getline and is reported as
// unreadable. A blank first line comes back as an empty code, which main's check for missing codes
// then catches.
std::string ReadCodeFile(const std::string& flag, const std::string& path) {
  std::ifstream in(path);
  std::string code;
  if (!in || !std::getline(in, code)) UsageError(flag + ": cannot read " + path);
  while (!code.empty() && (code.back() == '\r' || code.back() == ' ')) code.pop_back();
  return code;
}

// UTC time for a log line. gmtime_r fills the local struct instead of a shared static one, so log
// calls from several threads cannot disturb each other. The text is 20 characters and its
// terminator, which fits the 32-byte buffer.
std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// "a, b,c" as its trimmed items.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  // For "a, b,c" the commas are found at 1 and 4, and the last search finds none, so min turns
  // npos into the length 6; at then becomes 7 and the loop ends. The <= lets a trailing comma or
  // an empty list yield one empty item, so the callers get to check it instead of it vanishing.
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    std::string item = list.substr(at, comma - at);
    // An item of spaces only gives npos here, which erases all of it. The next line then gets npos
    // + 1, which wraps to 0, and erases nothing from the empty string.
    item.erase(0, item.find_first_not_of(' '));
    item.erase(item.find_last_not_of(' ') + 1);
    items.push_back(item);
    at = comma + 1;
  }
  return items;
}

// "*" or an origin as a browser sends it: http or https, a host, an optional port, no path.
bool OriginIsValid(const std::string& origin) {
  if (origin == "*") return true;
  std::string_view rest = origin;
  // rfind with position 0 only tries a match at the start, so this is a prefix test that does not
  // scan the rest.
  if (rest.rfind("https://", 0) == 0) {
    rest.remove_prefix(8);
  } else if (rest.rfind("http://", 0) == 0) {
    rest.remove_prefix(7);
  } else {
    return false;
  }
  return !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
           c == ']';
  });
}

}  // namespace

int main(int argc, char** argv) {
  scores::ServerOptions options;
  // These three defaults are repeated in the help text above, so change both together.
  options.port = 8080;
  options.sqlitePath = "scores.sqlite";
  options.maxConnectionsPerAddress = 8;
  bool quiet = false;
  bool metricsFromGiven = false;
  // Read before the flags, so a flag given on the command line replaces the value from the
  // environment.
  if (const char* env = std::getenv("SPARKBOT_SCORES_PRIVATE_CODE")) options.privateCode = env;
  if (const char* env = std::getenv("SPARKBOT_SCORES_PUBLIC_CODE")) options.publicCode = env;
  if (const char* env = std::getenv("SPARKBOT_SCORES_POSTGRES")) options.postgresConninfo = env;

  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Captures i by reference and moves it onto the value, so the loop's own ++i lands on the next
    // flag: for "--port 9090" at i = 1 it reads argv[2] and the loop goes on at 3. Call it once
    // per option, since a second call would swallow the next argument. The value is taken as it
    // stands, even when it begins with dashes.
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) UsageError(flag + " needs a value");
      return argv[++i];
    };
    // Handled inside the loop, so help and --new-codes work without any codes configured. A bad
    // option placed before them still ends the program first.
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (flag == "--new-codes") {
      scores::Codes codes;
      std::string error;
      if (!scores::MakeCodes(codes, error)) {
        std::cerr << "sparkbot-scores: " << error << "\n";
        return 1;
      }
      std::cout << "privateCode=" << codes.privateCode << "\npublicCode=" << codes.publicCode << "\n";
      return 0;
    } else if (flag == "--host" || flag == "--bind") {
      options.host = value();
    } else if (flag == "--port") {
      options.port = Number(flag, value(), 0, 65535);
    } else if (flag == "--db") {
      options.sqlitePath = value();
    } else if (flag == "--postgres") {
      options.postgresConninfo = value();
    } else if (flag == "--postgres-connections") {
      options.postgresConnections = Number(flag, value(), 1, 256);
    } else if (flag == "--private-code") {
      options.privateCode = value();
    } else if (flag == "--public-code") {
      options.publicCode = value();
    } else if (flag == "--private-code-file") {
      options.privateCode = ReadCodeFile(flag, value());
    } else if (flag == "--public-code-file") {
      options.publicCode = ReadCodeFile(flag, value());
    } else if (flag == "--list-size") {
      options.listSize = Number(flag, value(), 1, 10'000);
    } else if (flag == "--max-score") {
      // The type is spelled out because the limits are an int and a long long, from which T cannot
      // be deduced.
      options.maxScore = Number<long long>(flag, value(), 0, 1'000'000'000'000LL);
    } else if (flag == "--add-rate") {
      options.addsPerSecond = Number(flag, value(), 0.0, 1e6);
    } else if (flag == "--add-burst") {
      options.addBurst = Number(flag, value(), 1.0, 1e6);
    } else if (flag == "--list-rate") {
      options.listsPerSecond = Number(flag, value(), 0.0, 1e6);
    } else if (flag == "--list-burst") {
      options.listBurst = Number(flag, value(), 1.0, 1e6);
    } else if (flag == "--max-connections-per-address") {
      options.maxConnectionsPerAddress = Number(flag, value(), 0, 100'000);
    } else if (flag == "--proxy-protocol") {
      options.proxyProtocol = true;
    } else if (flag == "--trust-forwarded-for") {
      options.trustForwardedFor = true;
    } else if (flag == "--max-connections") {
      options.maxConnections = Number(flag, value(), 1, 1'000'000);
    } else if (flag == "--web") {
      options.webFolder = value();
    } else if (flag == "--trust-proxy" || flag == "--metrics-from") {
      auto& ranges = flag == "--trust-proxy" ? options.trustProxies : options.metricsFrom;
      // The first --metrics-from drops the default ranges, and later ones add to the list, so
      // giving the flag twice keeps both values. --trust-proxy only ever appends.
      if (flag == "--metrics-from" && !metricsFromGiven) ranges.clear();
      if (flag == "--metrics-from") metricsFromGiven = true;
      for (const std::string& item : SplitList(value())) {
        // The parsed range is only a check: the options carry the text, and range is dropped at
        // the end of each round.
        scores::AddressRange range;
        if (!scores::ParseRange(item, range))
          UsageError(flag + " takes addresses or address/bits, not \"" + item + "\"");
        ranges.push_back(item);
      }
    } else if (flag == "--allow-origin") {
      for (const std::string& origin : SplitList(value())) {
        if (!OriginIsValid(origin))
          UsageError("--allow-origin takes * or scheme://host[:port], not \"" + origin + "\"");
        options.allowOrigins.push_back(origin);
      }
    } else if (flag == "--threads") {
      options.threads = Number(flag, value(), 1, 1024);
    } else if (flag == "--quiet") {
      quiet = true;
    } else {
      UsageError("unknown option \"" + flag + "\"");
    }
  }
  // Tested before the format checks, so that a missing code gets advice on how to supply one
  // instead of a complaint about its length.
  if (options.privateCode.empty() || options.publicCode.empty()) {
    UsageError(
        "both codes are needed (--private-code/--public-code, their -file forms, or the environment); "
        "--new-codes makes a pair");
  }
  if (!scores::IsPrivateCode(options.privateCode))
    UsageError("the private code must be 44 characters of A-Z a-z 0-9 - _");
  if (!scores::IsPublicCode(options.publicCode))
    UsageError("the public code must be 24 lowercase hexadecimal digits");
  if (!quiet) {
    options.log = [](const std::string& line) { std::cerr << Timestamp() << " " << line << "\n"; };
  }

  // Every thread the server starts inherits this mask, so the signals come to sigwait below.
  sigset_t stopSignals;
  // With the signals blocked, their default action cannot kill the process in the middle of a
  // request. One that arrives while the server is still starting stays pending, and sigwait picks
  // it up as soon as it is reached.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed would otherwise raise SIGPIPE and end the whole
  // process; ignored, the write fails with EPIPE instead.
  signal(SIGPIPE, SIG_IGN);

  scores::ScoreServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::cerr << "sparkbot-scores: " << error << "\n";
    return 1;
  }
  // Port() is asked rather than options.port, which may be 0 for a free port. For PostgreSQL only
  // the name is printed, since the connection string can hold a password.
  std::cout << "sparkbot-scores: serving http://" << options.host << ":" << server.Port() << "/lb/ from "
            << (options.postgresConninfo.empty() ? "SQLite " + options.sqlitePath
                                                 : std::string("PostgreSQL"));
  if (!options.webFolder.empty()) std::cout << ", and " << options.webFolder << " at /";
  // endl flushes, so a program reading this output through a pipe sees at once that the server is
  // up.
  std::cout << std::endl;
  int received = 0;
  // Main sleeps here while the server's threads do the work. Stopping is then done as ordinary
  // code on this thread, free of the limits on what a signal handler may call.
  sigwait(&stopSignals, &received);
  std::cerr << "sparkbot-scores: " << (received == SIGINT ? "SIGINT" : "SIGTERM") << ", stopping\n";
  server.Stop();
  std::cout << "sparkbot-scores: stopped" << std::endl;
  return 0;
}
