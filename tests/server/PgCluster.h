// A real PostgreSQL server for the tests: initdb into a temporary folder, listening only on a
// Unix socket in that folder, started on first use and stopped when the test program ends. Each
// caller gets a database of its own.
#pragma once

#include <string>

namespace scores_test {

class PgCluster {
 public:
  // Starts the shared cluster if needed; on failure returns false with the reason.
  static bool Get(PgCluster*& cluster, std::string& error);
  // Makes an empty database and returns a libpq connection string for it.
  bool NewDatabase(std::string& conninfo, std::string& error);
  void Stop();

 private:
  bool Start(std::string& error);
  std::string folder_;
  std::string binDir_;
  int runAs_ = -1;  // uid to run the server as when we are root (initdb refuses root)
  int runAsGroup_ = -1;
  int databases_ = 0;
  bool running_ = false;
};

}  // namespace scores_test
