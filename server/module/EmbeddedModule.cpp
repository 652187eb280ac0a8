// The score server as the game opens it, on its first use of its own table (OpenEmbedded.cpp):
// a module of its own, so that httplib and the TLS and compression libraries it brings are
// loaded by the game's thread while the window opens, not before main at every start.
#include <filesystem>
#include <string>

#include "server/ScoreServer.h"

extern "C" __attribute__((visibility("default"))) scores::ScoreServer* SparkbotStartEmbeddedScores(
    const std::filesystem::path& dataDir, scores::EmbeddedScores& out, std::string& error) {
  return scores::StartEmbedded(dataDir, out, error).release();
}

extern "C" __attribute__((visibility("default"))) void SparkbotStopEmbeddedScores(
    scores::ScoreServer* server) {
  delete server;
}
