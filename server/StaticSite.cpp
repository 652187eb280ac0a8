/*
 * Answers GET and HEAD requests with files from one folder, taking the raw request target through
 * to a reply with caching headers. Open has to succeed first, because it leaves the folder
 * descriptor that paths are resolved against. Serve then splits and checks the target, opens the
 * file, looks for a precompressed copy and settles conditional requests before any contents are
 * read. Contents come through a cache shared between requests, with mutex_ guarding both the
 * entries and their byte count. Bodies are shared pointers, so a reply keeps its bytes even after
 * its cache entry is replaced.
 */
#include "server/StaticSite.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace scores {

namespace {

constexpr std::size_t kMaxFile = 256u << 20;    // larger files are not served
constexpr std::size_t kMaxCached = 512u << 20;  // bytes kept in memory across requests

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The target's path decoded into its segments; nullopt (with the status) when it is refused.
std::optional<std::vector<std::string>> Segments(std::string_view target, int& status) {
  // Preset so that every early return below reports 400; only the hidden-name check switches to
  // 404.
  status = 400;
  // The query is cut before decoding, so an escaped "%3F" stays part of a file name.
  if (const auto end = target.find_first_of("?#"); end != std::string_view::npos)
    target = target.substr(0, end);
  if (target.empty() || target.front() != '/') return std::nullopt;  // absolute forms and the like
  // Starting with one empty segment makes "/" yield {""} and "/a/" yield {"a", ""}; that empty
  // last segment is how Serve knows a folder was addressed.
  std::vector<std::string> segments(1);
  for (std::size_t i = 1; i < target.size(); ++i) {
    char c = target[i];
    if (c == '%') {
      // Both digits must exist: "/%4" has size 3 and the escape at 1, and 1 + 2 >= 3 refuses it.
      if (i + 2 >= target.size()) return std::nullopt;
      const int high = Hex(target[i + 1]);
      const int low = Hex(target[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      // An escaped dot, slash or backslash only ever serves to slip past a path check.
      if (c == '.' || c == '/' || c == '\\' || c == '\0') return std::nullopt;
      i += 2;
    } else if (c == '/') {
      segments.emplace_back();
      continue;
    }
    // Decoded characters reach this check too, so "%0A" is refused just like a raw line break.
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    segments.back().push_back(c);
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string& s = segments[i];
    if (s == "." || s == "..") return std::nullopt;
    if (s.empty() && i + 1 < segments.size()) return std::nullopt;  // "//"
    // A hidden name answers as a missing file does, so the reply doesn't tell whether it exists.
    status = 404;
    if (!s.empty() && s.front() == '.') return std::nullopt;  // hidden files stay hidden
    status = 400;
  }
  return segments;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A name that carries its content's hash ("game.3f9a12bc.js", "data-0a1b2c3d4e.pack") changes
// whenever its content does, so a client may keep it for good.
bool IsHashedName(std::string_view name) {
  std::size_t run = 0;
  bool afterSeparator = true;  // the run began the name or followed a separator
  for (const char c : name) {
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
      ++run;
      continue;
    }
    const bool separator = c == '.' || c == '-' || c == '_';
    // A run counts only with a separator on both sides. In "data-0a1b2c3d4e.pack" the '-' sets
    // afterSeparator, ten hex digits follow, and the '.' finds run at 10. In "style12345678.css"
    // the run follows an 'l', so it is not taken for a hash.
    if (separator && afterSeparator && run >= 8) return true;
    afterSeparator = separator;
    run = 0;
  }
  return false;
}

// The quality the client gives `coding` in Accept-Encoding (0: not taken).
double Accepts(std::string_view header, std::string_view coding) {
  // "*" is only a fallback, wherever it stands: with "gzip;q=0, *" gzip gets 0 and br gets 1. An
  // empty header gives 0, so the plain file is sent.
  double star = 0;
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    const auto semi = item.find(';');
    std::string_view name = item.substr(0, semi);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    double q = 1;
    if (semi != std::string_view::npos) {
      const auto qAt = item.find("q=", semi);
      if (qAt != std::string_view::npos) q = std::strtod(std::string(item.substr(qAt + 2)).c_str(), nullptr);
    }
    if (EqualsIgnoringCase(name, coding)) return q;
    if (name == "*") star = q;
  }
  return star;
}

std::string HttpDate(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

std::optional<std::time_t> ParseHttpDate(std::string_view text) {
  std::tm tm{};
  const std::string copy(text);
  const char* end = strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &tm);
  // Text left over after the date makes it invalid, and Serve then ignores the condition and sends
  // the file.
  if (end == nullptr || *end != '\0') return std::nullopt;
  // timegm reads the fields as UTC; mktime would shift them by the server's time zone.
  return timegm(&tm);
}

bool MatchesEtag(std::string_view header, const std::string& etag) {
  while (!header.empty()) {
    const auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    // The comparison is weak, as If-None-Match calls for: a tag that comes back marked W/ still
    // matches.
    if (item.substr(0, 2) == "W/") item.remove_prefix(2);
    if (item == "*" || item == etag) return true;
  }
  return false;
}

}  // namespace

std::string ContentTypeFor(const std::string& name) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain; charset=utf-8"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
  };
  for (const auto& [ending, type] : types)
    if (EndsWith(name, ending)) return type;
  return "application/octet-stream";  // packed data and anything else: never guessed at
}

StaticSite::~StaticSite() {
  if (root_ >= 0) ::close(root_);
}

bool StaticSite::Open(const std::string& folder, std::string& error) {
  char resolved[PATH_MAX];
  // The fallback in OpenBeneath compares path prefixes, which needs the folder's path absolute and
  // free of links and "..".
  if (::realpath(folder.c_str(), resolved) == nullptr) {
    error = "cannot serve " + folder + ": " + std::strerror(errno);
    return false;
  }
  root_ = ::open(resolved, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0) {
    error = "cannot serve " + folder + ": " + std::strerror(errno);
    return false;
  }
  rootPath_ = resolved;
  return true;
}

// Returns a descriptor the caller must close, or -1.
int StaticSite::OpenBeneath(const std::string& relative) const {
  open_how how{};
  // O_NONBLOCK keeps the open of a named pipe from waiting for a writer; Serve then turns it away
  // as not a regular file.
  how.flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  // Links inside the folder are followed; one that leads out of it is not.
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, root_, relative.c_str(), &how, sizeof how);
  // Only a kernel lacking the call goes on to the fallback; a missing file or a link leading out
  // returns -1 here.
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  // Kernels before 5.6: the resolved path must still lie inside the folder.
  const std::string path = rootPath_ + "/" + relative;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return -1;
  const std::string inside(resolved);
  // The added slash matters: without it "/srv/web2/x" would pass as lying inside "/srv/web".
  if (inside.compare(0, rootPath_.size() + 1, rootPath_ + "/") != 0) return -1;
  return ::open(resolved, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

std::shared_ptr<const std::string> StaticSite::Read(const std::string& key, int fd,
                                                    const struct ::stat& info) {
  const std::int64_t mtimeNs =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  {
    // The lock covers the lookup but not the disk read, so a slow read doesn't hold up other
    // requests. Two threads may therefore load the same file at once; the later one replaces the
    // earlier one's entry.
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(key); it != cache_.end()) {
      const Cached& c = it->second;
      // Device and inode catch a file swapped for another of the same size and time.
      if (c.device == info.st_dev && c.inode == info.st_ino &&
          c.size == static_cast<std::uint64_t>(info.st_size) && c.mtimeNs == mtimeNs)
        return c.bytes;
    }
  }
  auto bytes = std::make_shared<std::string>(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes->size()) {
    const ssize_t n = ::pread(fd, bytes->data() + done, bytes->size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return nullptr;  // shrunk or unreadable while read
    done += static_cast<std::size_t>(n);
  }
  std::lock_guard lock(mutex_);
  // The old entry goes first, taking its size off the count, so that replacing a file doesn't
  // count it twice.
  if (auto it = cache_.find(key); it != cache_.end()) {
    cachedBytes_ -= it->second.size;
    cache_.erase(it);
  }
  // Nothing is evicted to make room: with 500 MiB held, a 20 MiB file is still served but not
  // kept.
  if (cachedBytes_ + bytes->size() <= kMaxCached) {
    cache_[key] = {info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size), mtimeNs, bytes};
    cachedBytes_ += bytes->size();
  }
  return bytes;
}

void StaticSite::Serve(const HttpRequest& request, HttpReply& reply) {
  if (request.method != "GET" && request.method != "HEAD") {
    reply.Set("Allow", "GET, HEAD");
    return reply.Text(405, "only GET and HEAD\n");
  }
  int status = 400;
  const auto segments = Segments(request.target, status);
  if (!segments) return reply.Text(status, status == 404 ? "not found\n" : "refused\n");
  std::string name = segments->back();
  if (name.empty()) name = "index.html";  // a folder's own address serves its index page
  std::string relative;
  // The path is built without a leading slash, since RESOLVE_BENEATH refuses absolute paths:
  // "/a/b.js" becomes "a/b.js".
  for (std::size_t i = 0; i + 1 < segments->size(); ++i) relative += (*segments)[i] + "/";
  relative += name;

  const int fd = OpenBeneath(relative);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    if (fd >= 0) ::close(fd);
    return reply.Text(404, "not found\n");
  }
  if (S_ISDIR(info.st_mode)) {
    ::close(fd);
    // The redirect adds the trailing slash so that relative links in the index page resolve inside
    // the folder. The path is reused still escaped, as Location needs, and without its query.
    std::string path(request.target.substr(0, request.target.find_first_of("?#")));
    reply.Set("Location", path + "/");
    return reply.Text(301, "moved to " + path + "/\n");
  }
  if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > kMaxFile) {
    ::close(fd);
    return reply.Text(404, "not found\n");
  }

  // A precompressed copy beside the file, when the client takes its coding.
  const std::string_view accepted = request.Header("Accept-Encoding");
  std::string coding;
  // Until a compressed copy is chosen this is the same descriptor as fd, hence the comparison
  // before each later close.
  int servedFd = fd;
  struct stat servedInfo = info;
  // Brotli is tried first and any quality above 0 will do, so "gzip;q=1, br;q=0.1" still gets the
  // .br copy when there is one. A missing copy just moves on to the next coding.
  for (const auto& [suffix, token] : {std::pair{".br", "br"}, std::pair{".gz", "gzip"}}) {
    if (Accepts(accepted, token) <= 0) continue;
    const int variant = OpenBeneath(relative + suffix);
    struct stat variantInfo {};
    if (variant >= 0 && ::fstat(variant, &variantInfo) == 0 && S_ISREG(variantInfo.st_mode) &&
        static_cast<std::size_t>(variantInfo.st_size) <= kMaxFile) {
      coding = token;
      servedFd = variant;
      servedInfo = variantInfo;
      break;
    }
    if (variant >= 0) ::close(variant);
  }

  const bool hashed = IsHashedName(name);
  reply.Set("Content-Type", ContentTypeFor(name));
  // HTML is revalidated even under a hashed name; "no-cache" lets a client store the file but
  // makes it ask again, which the ETag below can answer with a 304.
  reply.Set("Cache-Control",
            hashed && !EndsWith(name, ".html") ? "public, max-age=31536000, immutable" : "no-cache");
  char etag[80];
  // Size and time come from the plain file, in hex, with the coding appended so that each form has
  // its own tag: 4096 bytes sent as gzip gives "1000-<time>-gzip".
  std::snprintf(etag, sizeof etag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(info.st_size),
                static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1'000'000'000ull +
                    static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                coding.empty() ? "" : "-", coding.c_str());
  reply.Set("ETag", etag);
  reply.Set("Last-Modified", HttpDate(info.st_mtim.tv_sec));
  // Set on uncompressed replies too, or a shared cache could hand one client's form to a client
  // that takes another.
  reply.Set("Vary", "Accept-Encoding");
  // Cross-origin isolation, which the page's threads need, and no sniffing of types.
  reply.Set("Cross-Origin-Opener-Policy", "same-origin");
  reply.Set("Cross-Origin-Embedder-Policy", "require-corp");
  reply.Set("Cross-Origin-Resource-Policy", "same-origin");
  reply.Set("X-Content-Type-Options", "nosniff");

  bool fresh = false;
  // When a tag is sent the date is ignored, even if the tag doesn't match; dates hold whole
  // seconds and can miss a quick second change.
  if (request.HasHeader("If-None-Match")) {
    fresh = MatchesEtag(request.Header("If-None-Match"), etag);
  } else if (request.HasHeader("If-Modified-Since")) {
    const auto since = ParseHttpDate(request.Header("If-Modified-Since"));
    fresh = since && info.st_mtim.tv_sec <= *since;
  }
  if (fresh) {
    if (servedFd != fd) ::close(servedFd);
    ::close(fd);
    reply.status = 304;
    return;
  }
  // The key carries the coding, so "game.js" and "game.js.gzip" are cached apart.
  auto bytes = Read(relative + (coding.empty() ? "" : "." + coding), servedFd, servedInfo);
  if (servedFd != fd) ::close(servedFd);
  ::close(fd);
  if (!bytes) {
    // Drops the ETag and the long cache lifetime, which must not be attached to an error reply.
    reply.headers.clear();
    return reply.Text(503, "the file changed while it was read\n");
  }
  if (!coding.empty()) reply.Set("Content-Encoding", coding);
  reply.status = 200;
  reply.sharedBody = std::move(bytes);
}

}  // namespace scores
