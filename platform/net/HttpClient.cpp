// The HTTP client on libcurl's multi interface.
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransfer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/socket.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace platform {

// The libcurl side of one request. It is shared by the caller's handle and the client's active_
// list, and libcurl holds plain pointers to it, so it must outlive `easy`.
struct HttpTransfer : HttpTransferState {
  // Set to null by whoever cleans it up, which is how Detach knows that nothing is left to free.
  CURL* easy = nullptr;
  std::string scheme, host, port;  // where the request began; redirects must stay there
  int redirects = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

using Clock = std::chrono::steady_clock;

// libcurl is opened on the first request instead of being linked to the program: it and the TLS,
// name and directory libraries it brings with it are a good part of a start's own linking, and
// most starts go online late or never. Its functions are found once, by their documented names.
struct Curl {
  bool ready = false;
  std::string error;  // why it is not, for the first request to say
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_version_info) version_info = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  // Variadic, and a call through this pointer gets none of the type checks of curl's own macro.
  // Numeric options must therefore be passed as exactly long (0L, 1L) or curl_off_t, as each
  // option asks.
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_free) free = nullptr;
};

// Opens the library on the first call and returns the same table from then on. A failure is final
// for the run, since the once flag does not try again. Check `ready` before calling through the
// pointers, which may be null when it is false.
const Curl& Lib() {
  static Curl curl;
  static std::once_flag once;
  std::call_once(once, [] {
    // The soname of libcurl 7 and 8: the library this client is written against.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      const char* why = dlerror();
      curl.error = std::string("the HTTP client could not start: ") + (why != nullptr ? why : "no libcurl");
      return;
    }
    bool all = true;
    auto find = [&](auto& fn, const char* name) {
      // The field's own type, taken from curl's header, is what the symbol is cast to, so a name
      // passed with the wrong field would not be noticed by the compiler.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      all = all && fn != nullptr;
    };
    find(curl.global_init, "curl_global_init");
    find(curl.version_info, "curl_version_info");
    find(curl.easy_init, "curl_easy_init");
    find(curl.easy_setopt, "curl_easy_setopt");
    find(curl.easy_getinfo, "curl_easy_getinfo");
    find(curl.easy_cleanup, "curl_easy_cleanup");
    find(curl.easy_strerror, "curl_easy_strerror");
    find(curl.multi_init, "curl_multi_init");
    find(curl.multi_add_handle, "curl_multi_add_handle");
    find(curl.multi_remove_handle, "curl_multi_remove_handle");
    find(curl.multi_perform, "curl_multi_perform");
    find(curl.multi_info_read, "curl_multi_info_read");
    find(curl.multi_cleanup, "curl_multi_cleanup");
    find(curl.url, "curl_url");
    find(curl.url_set, "curl_url_set");
    find(curl.url_get, "curl_url_get");
    find(curl.url_cleanup, "curl_url_cleanup");
    find(curl.free, "curl_free");
    if (!all) {
      curl.error = "the HTTP client could not start: this libcurl lacks functions it needs";
      return;  // the library stays open: nothing of it is called
    }
    curl.ready = curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!curl.ready) curl.error = "the HTTP client could not start: libcurl did not initialise";
  });
  return curl;
}

struct Origin {
  bool ok = false;
  std::string scheme, host, port;
};

// libcurl allocates the string it hands out, so it is copied and then given back with libcurl's
// own free. A part that is absent or cannot be read comes back empty.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  std::string out;
  if (Lib().url_get(url, part, &value, flags) == CURLUE_OK && value != nullptr) out = value;
  Lib().free(value);
  return out;
}

Origin ParseOrigin(const std::string& address) {
  Origin o;
  CURLU* url = Lib().url();
  if (url == nullptr) return o;
  // Schemes unknown to libcurl are let through here, so `ok` says only that the address could be
  // parsed; callers judge the scheme themselves.
  if (Lib().url_set(url, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    o.scheme = Part(url, CURLUPART_SCHEME);
    // Scheme and host are compared as plain strings later, so ASCII capitals are lowered here ('A'
    // is 65, plus 32 is 97, 'a'), independent of the locale.
    std::transform(o.scheme.begin(), o.scheme.end(), o.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    o.host = Part(url, CURLUPART_HOST);
    std::transform(o.host.begin(), o.host.end(), o.host.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    // Asks for the scheme's default port when none is written, so an https address without a port
    // and one that spells out 443 have equal origins.
    o.port = Part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    o.ok = true;
  }
  Lib().url_cleanup(url);
  return o;
}

bool IsWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

bool IsNumericHost(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  std::string bare = host;
  // The URL parser leaves an IPv6 host in its square brackets, which inet_pton does not accept.
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  return inet_pton(AF_INET, bare.c_str(), buffer) == 1 || inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

// Called by libcurl for each piece of the body as it arrives. The size is tested before appending,
// so the body never grows past the cap: with a cap of 65536, 60000 bytes held and 6000 more
// arriving make 66000 and are refused, while exactly 65536 is accepted.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const std::size_t bytes = size * count;
  if (t->body.size() + bytes > t->maxBody) {
    t->tooLarge = true;
    return 0;  // anything but `bytes` ends the transfer
  }
  t->body.append(data, bytes);
  return bytes;
}

// Replies are small: a receive buffer of a little more than the body cap keeps what the kernel
// holds for a flood bounded, and so the work of reading or closing such a connection in a frame.
int OnSocket(void* user, curl_socket_t fd, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) {
    const auto* t = static_cast<const HttpTransfer*>(user);
    // With the default cap this asks for 65536 + 16384 = 81920 bytes. The upper bound of 1048576
    // also keeps the cast to int in range for a very large cap.
    const int bytes = static_cast<int>(std::min<std::size_t>(t->maxBody + 16 * 1024, 1 << 20));
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  return CURL_SOCKOPT_OK;
}

// Rounds to the nearest millisecond for times of zero or more: 0.0015 s becomes 1.5 + 0.5 = 2. The
// result is long because libcurl's timeout options take one.
long Milliseconds(double seconds) {
  return static_cast<long>(seconds * 1000.0 + 0.5);
}

CURLM* Multi(void* m) {
  return static_cast<CURLM*>(m);
}

}  // namespace

// --- HttpClient ---

HttpClient::~HttpClient() {
  // Handles may outlive the client, so each transfer is left done and without a client; a later
  // Cancel on its handle then does nothing. The easy handles must also leave the multi handle
  // before that is cleaned up.
  for (auto& t : active_) {
    Lib().multi_remove_handle(Multi(multi_), t->easy);
    Lib().easy_cleanup(t->easy);
    t->easy = nullptr;
    t->client = nullptr;
    t->done = true;
    t->error = kHttpCancelled;
  }
  active_.clear();
  if (multi_ != nullptr) Lib().multi_cleanup(Multi(multi_));
  if (engine_ != nullptr) engine_->RemoveSystem(this);
}

bool HttpClient::ResolvesWithoutBlocking() {
  if (!Lib().ready) return false;
  const curl_version_info_data* info = Lib().version_info(CURLVERSION_NOW);
  return info != nullptr && (info->features & CURL_VERSION_ASYNCHDNS) != 0;
}

// A request that cannot begin still gives a handle, already done and with its error set, and never
// enters active_. One that begins is only registered here; its network work is driven by Poll.
HttpRequest HttpClient::Get(const std::string& url) {
  auto t = std::make_shared<HttpTransfer>();
  t->maxBody = options_.maxBodyBytes;
  if (!Lib().ready) {
    t->done = true;
    t->error = Lib().error;
    return HttpRequest(std::move(t));
  }
  // Made on the first request and not in the constructor, so that creating a client does not load
  // libcurl.
  if (multi_ == nullptr) multi_ = Lib().multi_init();
  const Origin origin = ParseOrigin(url);
  if (!origin.ok || !IsWebScheme(origin.scheme)) {
    t->done = true;
    t->error = "not an http or https address";
    return HttpRequest(std::move(t));
  }
  if (!ResolvesWithoutBlocking() && !IsNumericHost(origin.host)) {
    t->done = true;
    t->error = "looking up a host name would stall the game with this libcurl";
    return HttpRequest(std::move(t));
  }
  t->scheme = origin.scheme;
  t->host = origin.host;
  t->port = origin.port;
  t->easy = Lib().easy_init();
  if (t->easy == nullptr || multi_ == nullptr) {
    t->done = true;
    t->error = "the HTTP client could not start";
    if (t->easy != nullptr) Lib().easy_cleanup(t->easy);
    t->easy = nullptr;
    return HttpRequest(std::move(t));
  }
  CURL* e = t->easy;
  Lib().easy_setopt(e, CURLOPT_URL, url.c_str());
  Lib().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, not by libcurl, so that each target can be checked first.
  Lib().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  Lib().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, t->scheme.c_str());
  Lib().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Lib().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  // Keeps libcurl from using signals for its timeouts, which do not mix with a program of several
  // threads.
  Lib().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Lib().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options_.connectTimeoutSeconds));
  // Stops a reply early when its announced length is over the cap; OnBody catches those that
  // announce none.
  Lib().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
  Lib().easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  Lib().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  Lib().easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &OnSocket);
  Lib().easy_setopt(e, CURLOPT_SOCKOPTDATA, t.get());
  Lib().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  // Lets Poll get from an easy handle back to its transfer. The plain pointer stays good because
  // the transfer lives on the heap and active_ shares it until Detach has cleaned up the easy
  // handle.
  Lib().easy_setopt(e, CURLOPT_PRIVATE, t.get());
  // Set once per request and not per redirect, so Start can give each hop only the time still
  // left.
  t->deadline = Clock::now() + std::chrono::milliseconds(Milliseconds(options_.totalTimeoutSeconds));
  t->client = this;
  Start(*t);
  // Start may already have failed and freed the easy handle; such a transfer must not be listed as
  // in flight.
  if (!t->done) active_.push_back(t);
  return HttpRequest(std::move(t));
}

// Begins one hop, either the first or a redirect's, and needs an easy handle that is not in the
// multi handle. On failure it frees that handle and marks the transfer done, but leaves active_ to
// the caller. With 15 s in all and a redirect after 4 s, the next hop gets 11000 ms.
void HttpClient::Start(HttpTransfer& t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()).count();
  // Zero must not reach CURLOPT_TIMEOUT_MS, where it means no limit at all.
  if (left <= 0) {
    t.error =
        "timed out after " + std::to_string(Milliseconds(options_.totalTimeoutSeconds)) + " milliseconds";
    t.done = true;
    t.client = nullptr;
    Lib().easy_cleanup(t.easy);
    t.easy = nullptr;
    return;
  }
  Lib().easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
  // What a redirect's reply left behind is dropped, or its page would stand in front of the final
  // body.
  t.body.clear();
  t.tooLarge = false;
  t.errorBuffer[0] = '\0';
  if (Lib().multi_add_handle(Multi(multi_), t.easy) != CURLM_OK) {
    t.error = "the HTTP client could not start";
    t.done = true;
    t.client = nullptr;
    Lib().easy_cleanup(t.easy);
    t.easy = nullptr;
  }
}

void HttpClient::Poll() {
  // Also covers a client that has made no request yet, whose multi_ is still null.
  if (active_.empty()) return;
  int running = 0;
  Lib().multi_perform(Multi(multi_), &running);
  int left = 0;
  while (CURLMsg* msg = Lib().multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpTransfer* t = nullptr;
    Lib().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    // The result is passed by value because finishing removes the easy handle, after which
    // libcurl's message may no longer be read.
    if (t != nullptr) Finish(*t, msg->data.result);
  }
}

// True means the transfer has been dealt with, either under way again or ended and detached, so
// Finish must not touch it further. False leaves the ending to Finish, with t.error set if the
// target was refused and empty if the reply named none.
bool HttpClient::FollowRedirect(HttpTransfer& t) {
  char* target = nullptr;
  Lib().easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &target);
  if (target == nullptr) return false;
  const Origin next = ParseOrigin(target);
  if (!next.ok || next.scheme != t.scheme) {
    t.error = "redirect to another scheme refused";
  } else if (next.host != t.host || next.port != t.port) {
    t.error = "redirect to another host refused";
  } else if (t.redirects >= options_.maxRedirects) {
    // With a limit of 3, counts 0, 1 and 2 pass and the fourth redirect ends here.
    t.error = "too many redirects";
  } else {
    ++t.redirects;
    const std::string address = target;  // libcurl owns `target` until the handle changes
    // The easy handle has to leave the multi handle first, since Start adds it again and libcurl
    // refuses one that is already added.
    Lib().multi_remove_handle(Multi(multi_), t.easy);
    Lib().easy_setopt(t.easy, CURLOPT_URL, address.c_str());
    Start(t);
    if (t.done) Detach(t);
    return true;
  }
  return false;
}

void HttpClient::Finish(HttpTransfer& t, int curlResult) {
  const auto result = static_cast<CURLcode>(curlResult);
  // Tested before the general failure because stopping in OnBody reaches us as a mere write error,
  // which would hide the real reason.
  if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    t.error = "reply too large";
  } else if (result != CURLE_OK) {
    t.error = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : Lib().easy_strerror(result);
  } else {
    Lib().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    if (t.status >= 300 && t.status <= 399) {
      if (FollowRedirect(t)) return;
      // A 3xx reply without a target, such as 304, ends as "HTTP 304".
      if (t.error.empty()) t.error = "HTTP " + std::to_string(t.status);
    } else if (t.status < 200 || t.status > 299) {
      t.error = "HTTP " + std::to_string(t.status);
    }
  }
  if (!t.error.empty()) t.body.clear();
  t.done = true;
  // Must come last: Detach may drop the last reference to `t`.
  Detach(t);
}

// Takes a transfer out of the client, whether it finished, failed to restart or was cancelled. It
// accepts one whose easy handle is already gone.
void HttpClient::Detach(HttpTransferState& state) {
  auto& t = static_cast<HttpTransfer&>(state);  // every transfer of this client is one of these
  if (t.easy != nullptr) {
    Lib().multi_remove_handle(Multi(multi_), t.easy);
    Lib().easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  t.client = nullptr;
  auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& p) { return p.get() == &t; });
  if (it != active_.end()) {
    // The last entry then fills the gap, so removal shifts nothing but active_ keeps no order.
    std::shared_ptr<HttpTransfer> keep = std::move(*it);  // `t` may be owned only by this entry
    *it = std::move(active_.back());
    active_.pop_back();
  }
}

}  // namespace platform
