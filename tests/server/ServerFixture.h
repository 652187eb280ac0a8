// What the server tests share: the game's form escaping (as its client sends names), a real HTTP
// client on loopback, a raw socket for requests no well-behaved client would send, and a
// fixture that runs one server over either store.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/ScoreServer.h"

namespace scores_test {

inline const std::string kPrivate = "AbCdEfGhIjKlMnOpQrStUvWxYz0123456789-_abcdef";
inline const std::string kPublic = "0123456789abcdef01234567";

// The game's escaping of a name: space to "+", the listed characters and every byte outside
// printable ASCII to "%hh" (lowercase), all else unchanged.
std::string FormEscape(const std::string& text);

// A folder of its own under the system's temporary folder, removed with everything in it when
// the test ends, whether it passed or not.
struct TempFolder {
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::filesystem::path path;
};

struct Reply {
  int status = 0;  // 0: no reply
  std::string body;
};

Reply Get(int port, const std::string& target);
// Sends `request` as it is and returns the whole reply (status line included), or "" if the
// server closed without one.
std::string RawExchange(int port, const std::string& request);

// A server's options on the test codes, with the rate limits off and two event loops; the test
// adds its store and whatever else it tries.
scores::ServerOptions TestOptions();

enum class StoreKind { Sqlite, Postgres };
std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info);

// A server over a fresh store of the kind under test. Options can be changed before Start().
class ServerOverStore : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override;
  void TearDown() override;
  scores::ServerOptions Options();  // the fresh store, the test codes, limits off
  // Starts a server with these options; fails the test when it cannot start.
  scores::ScoreServer& Start(scores::ServerOptions options);
  scores::ScoreServer& Start() { return Start(Options()); }

  Reply Add(const std::string& name, long long score, int port = 0);
  Reply List(int port = 0);
  std::vector<std::string> LogLines();

  std::filesystem::path folder_;
  std::string conninfo_;
  std::vector<std::unique_ptr<scores::ScoreServer>> servers_;
  int port_ = 0;
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace scores_test
