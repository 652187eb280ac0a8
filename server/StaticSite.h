// A folder of files served beside the table's API, for the game's browser build: the type each
// page needs (application/wasm for .wasm), a precompressed FILE.br or FILE.gz when the client
// takes it, validators and cache rules (index pages always revalidated, names with a content hash
// kept a year), and the cross-origin isolation headers the page's threads need. Nothing outside
// the folder is reachable: dot segments, encoded dots and slashes, and links that lead out of it
// are refused.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "server/Http.h"

namespace scores {

class StaticSite {
 public:
  ~StaticSite();
  // Opens the folder; false with `error` set when it is not a readable folder.
  bool Open(const std::string& folder, std::string& error);
  // Answers a GET or HEAD for the request's target.
  void Serve(const HttpRequest& request, HttpReply& reply);

 private:
  struct Cached {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0;
    std::shared_ptr<const std::string> bytes;
  };
  // Opens `relative` under the folder without leaving it; -1 when it cannot.
  int OpenBeneath(const std::string& relative) const;
  std::shared_ptr<const std::string> Read(const std::string& key, int fd, const struct ::stat& info);

  int root_ = -1;
  std::string rootPath_;
  std::mutex mutex_;
  std::map<std::string, Cached> cache_;
  std::size_t cachedBytes_ = 0;
};

// The content type served for a file name.
std::string ContentTypeFor(const std::string& name);

}  // namespace scores
