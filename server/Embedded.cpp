// The table a fresh machine plays against: this server in the game's own process, on loopback.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "server/Codes.h"
#include "server/ScoreServer.h"

namespace scores {

// Prepares the folder, then the codes, then the server, as each step needs the one before. A null
// return means error is set; on success out holds the URL and the codes the running server was
// started with, plus a notice if the codes file had to be changed.
std::unique_ptr<ScoreServer> StartEmbedded(const std::filesystem::path& dataDir, EmbeddedScores& out,
                                           std::string& error) {
  out = {};
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    error = "cannot make the data folder " + dataDir.string() + ": " + ec.message();
    return nullptr;
  }
  const std::filesystem::path codesPath = dataDir / "score-codes";
  Codes codes;
  std::string problem;
  switch (ReadCodesFile(codesPath, codes, problem)) {
    case CodesFileState::Loaded: {
      // Keep the codes private even if something widened the file's mode.
      struct stat info {};
      // The mask 0077 picks out the group and other bits: mode 0644 leaves 0044 and is tightened,
      // 0600 leaves 0 and is not touched.
      if (::stat(codesPath.c_str(), &info) == 0 && (info.st_mode & 0077) != 0) {
        if (::chmod(codesPath.c_str(), 0600) != 0) {
          error = "cannot make " + codesPath.string() + " private: " + std::strerror(errno);
          return nullptr;
        }
        out.notice = codesPath.string() + " was readable by others; its mode is now 0600";
      }
      break;
    }
    // New codes are not made here, since writing them would replace a file that may still hold
    // good ones.
    case CodesFileState::Unreadable:
      error = problem;
      return nullptr;
    case CodesFileState::Damaged: {
      const std::filesystem::path aside = codesPath.string() + ".damaged";
      // The old content is kept under the new name, replacing one set aside earlier, and frees the
      // path for the codes written in the next case.
      std::filesystem::rename(codesPath, aside, ec);
      if (ec) {
        error = problem + "; it cannot be moved aside: " + ec.message();
        return nullptr;
      }
      out.notice = problem + "; it was moved to " + aside.string() + " and new codes were made";
      [[fallthrough]];
    }
    case CodesFileState::Missing:
      // The codes are on disk before the server starts, so the next start loads the same pair.
      if (!MakeCodes(codes, error) || !WriteCodesFile(codesPath, codes, error)) return nullptr;
      break;
  }

  ServerOptions options;
  options.host = "127.0.0.1";
  // Port 0 lets the system pick a free port, so the URL below can be built only after Start has
  // succeeded.
  options.port = 0;
  options.sqlitePath = (dataDir / "scores.sqlite").string();
  options.privateCode = codes.privateCode;
  options.publicCode = codes.publicCode;
  options.threads = 4;
  // Only this game's own process talks to it: nothing to limit.
  options.addsPerSecond = 0;
  options.listsPerSecond = 0;
  auto server = std::make_unique<ScoreServer>(options);
  if (!server->Start(error)) return nullptr;
  out.webURL = "http://127.0.0.1:" + std::to_string(server->Port()) + "/lb/";
  out.privateCode = codes.privateCode;
  out.publicCode = codes.publicCode;
  return server;
}

}  // namespace scores
