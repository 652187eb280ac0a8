// The HTTP client on libcurl's multi interface.
#include "platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

namespace platform {

// Runs GET requests without blocking: Get checks the address, sets up an easy handle and hands it
// to the multi handle, and Poll moves the transfers on and finishes the ended ones. One
// HttpTransfer is shared by the caller's handle and the client's active list, and it goes from Get
// through Start, then Poll, Finish and Detach, looping back to Start for an accepted redirect.
// libcurl holds raw pointers into the transfer, so the easy handle has to be cleaned up before the
// transfer is freed. Once done is set, the outcome is read from error, body and status, with no
// callback to the caller.
struct HttpTransfer {
  HttpClient* client = nullptr;  // null once finished or once the client is gone
  CURL* easy = nullptr;
  std::string scheme, host, port;  // where the request began; redirects must stay there
  std::string body;
  std::string error;
  long status = 0;
  int redirects = 0;
  std::size_t maxBody = 0;
  bool done = false;
  bool tooLarge = false;
  std::chrono::steady_clock::time_point deadline;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

using Clock = std::chrono::steady_clock;

struct Origin {
  bool ok = false;
  std::string scheme, host, port;
};

// Copies one URL part and frees libcurl's buffer. A part that is absent or cannot be read comes
// back as an empty string.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  std::string out;
  if (curl_url_get(url, part, &value, flags) == CURLUE_OK && value != nullptr) out = value;
  curl_free(value);
  return out;
}

Origin ParseOrigin(const std::string& address) {
  Origin o;
  CURLU* url = curl_url();
  if (url == nullptr) return o;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    o.scheme = Part(url, CURLUPART_SCHEME);
    // Origins are compared byte by byte, so scheme and host are lowered first; otherwise a
    // redirect differing only in letter case would be refused.
    std::transform(o.scheme.begin(), o.scheme.end(), o.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    o.host = Part(url, CURLUPART_HOST);
    std::transform(o.host.begin(), o.host.end(), o.host.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    // The default-port flag fills in a port the address omits: an http address without one yields
    // "80" and so matches a redirect that spells out port 80.
    o.port = Part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    o.ok = true;
  }
  curl_url_cleanup(url);
  return o;
}

bool IsWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https";
}

bool IsNumericHost(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  std::string bare = host;
  // URL parsing leaves the square brackets around an IPv6 host, and inet_pton accepts only the
  // bare form.
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  return inet_pton(AF_INET, bare.c_str(), buffer) == 1 || inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  const std::size_t bytes = size * count;
  // The cap has to be counted here as well, since a reply need not declare its length in advance.
  // A body of exactly maxBody bytes still passes.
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
    // With the default cap of 65536 bytes this asks for 65536 + 16384 = 81920 bytes; however large
    // the cap, the request stops at 1 MiB. The result is ignored, so a refusal leaves the system's
    // own buffer size.
    const int bytes = static_cast<int>(std::min<std::size_t>(t->maxBody + 16 * 1024, 1 << 20));
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  }
  return CURL_SOCKOPT_OK;
}

long Milliseconds(double seconds) {
  // Adding 0.5 rounds to the nearest millisecond for values that are not negative: 0.0126 s gives
  // 13, not 12.
  return static_cast<long>(seconds * 1000.0 + 0.5);
}

CURLM* Multi(void* m) {
  return static_cast<CURLM*>(m);
}

const std::string kCancelled = "cancelled";
const std::string kNothing;

}  // namespace

// --- HttpRequest ---

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    // The old transfer is cancelled before its pointer is overwritten; the client's list also owns
    // it, so it would otherwise run on with no handle to read it.
    Cancel();
    transfer_ = std::move(other.transfer_);
  }
  return *this;
}

HttpRequest::~HttpRequest() {
  Cancel();
}

bool HttpRequest::IsDone() const {
  return transfer_ == nullptr || transfer_->done;
}

const std::string& HttpRequest::Error() const {
  return transfer_ == nullptr ? kCancelled : transfer_->error;
}

const std::string& HttpRequest::Text() const {
  return transfer_ == nullptr ? kNothing : transfer_->body;
}

long HttpRequest::Status() const {
  return transfer_ == nullptr ? 0 : transfer_->status;
}

void HttpRequest::Cancel() {
  // The client pointer is null once a transfer has finished or the client has been destroyed, so a
  // handle may outlive the client and still be cancelled or destroyed.
  if (transfer_ != nullptr && !transfer_->done && transfer_->client != nullptr) {
    transfer_->client->Cancel(*transfer_);
  }
}

// --- HttpClient ---

HttpClient::HttpClient(HttpOptions options) : options_(options) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
  active_.reserve(16);
}

HttpClient::~HttpClient() {
  // Handles may still share these transfers, so each is marked done and cut off from the client.
  // The easy handles go first because they must leave the multi handle before it is cleaned up.
  for (auto& t : active_) {
    curl_multi_remove_handle(Multi(multi_), t->easy);
    curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    t->client = nullptr;
    t->done = true;
    t->error = kCancelled;
  }
  active_.clear();
  curl_multi_cleanup(Multi(multi_));
  if (engine_ != nullptr) engine_->RemoveSystem(this);
}

HttpClient* HttpClient::Install(Engine& engine, HttpOptions options) {
  auto client = std::make_shared<HttpClient>(options);
  client->engine_ = &engine;
  // The service entry shares ownership, while AddSystem and the caller get a plain pointer; the
  // local shared pointer ends with this function.
  engine.SetService<HttpClient>(client);
  engine.AddSystem(client.get());
  return client.get();
}

bool HttpClient::ResolvesWithoutBlocking() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  return info != nullptr && (info->features & CURL_VERSION_ASYNCHDNS) != 0;
}

HttpRequest HttpClient::Get(const std::string& url) {
  auto t = std::make_shared<HttpTransfer>();
  t->maxBody = options_.maxBodyBytes;
  const Origin origin = ParseOrigin(url);
  if (!origin.ok || !IsWebScheme(origin.scheme)) {
    t->done = true;
    t->error = "not an http or https address";
    return HttpRequest(std::move(t));
  }
  // Without an asynchronous resolver, a name lookup would block inside Poll and hold up the frame.
  if (!ResolvesWithoutBlocking() && !IsNumericHost(origin.host)) {
    t->done = true;
    t->error = "looking up a host name would stall the game with this libcurl";
    return HttpRequest(std::move(t));
  }
  t->scheme = origin.scheme;
  t->host = origin.host;
  t->port = origin.port;
  t->easy = curl_easy_init();
  if (t->easy == nullptr || multi_ == nullptr) {
    t->done = true;
    t->error = "the HTTP client could not start";
    if (t->easy != nullptr) curl_easy_cleanup(t->easy);
    t->easy = nullptr;
    return HttpRequest(std::move(t));
  }
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, not by libcurl, so that each target can be checked first.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, t->scheme.c_str());
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options_.connectTimeoutSeconds));
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &OnSocket);
  curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, t.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  // The private pointer is how Poll gets from a finished easy handle back to its transfer. The
  // transfer lives on the heap, so its address holds while the list's entries move.
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  t->deadline = Clock::now() + std::chrono::milliseconds(Milliseconds(options_.totalTimeoutSeconds));
  t->client = this;
  Start(*t);
  // Start may already have failed and released the easy handle; such a transfer never joins the
  // list, and the caller gets a handle that is done.
  if (!t->done) active_.push_back(t);
  return HttpRequest(std::move(t));
}

void HttpClient::Start(HttpTransfer& t) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now()).count();
  // The deadline is set once in Get, so redirects share one allowance: with 15 s in total, a
  // redirect after 4 s leaves 11 s. Zero must not reach CURLOPT_TIMEOUT_MS, where it means no
  // limit.
  if (left <= 0) {
    t.error =
        "timed out after " + std::to_string(Milliseconds(options_.totalTimeoutSeconds)) + " milliseconds";
    t.done = true;
    t.client = nullptr;
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    return;
  }
  curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
  t.body.clear();
  t.tooLarge = false;
  t.errorBuffer[0] = '\0';
  if (curl_multi_add_handle(Multi(multi_), t.easy) != CURLM_OK) {
    t.error = "the HTTP client could not start";
    t.done = true;
    t.client = nullptr;
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
}

void HttpClient::Poll() {
  if (active_.empty()) return;
  int running = 0;
  curl_multi_perform(Multi(multi_), &running);
  int left = 0;
  // The loop follows libcurl's messages rather than the active list, because Finish may remove
  // entries from that list. The result is passed by value, as the message does not outlive the
  // removal of its handle.
  while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpTransfer* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    if (t != nullptr) Finish(*t, msg->data.result);
  }
}

// Returns true when the redirect has been dealt with, even if the restart failed and the transfer
// is already done. False leaves the ending to Finish, with error set if the target was refused and
// empty if the reply named no target.
bool HttpClient::FollowRedirect(HttpTransfer& t) {
  char* target = nullptr;
  curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &target);
  if (target == nullptr) return false;
  const Origin next = ParseOrigin(target);
  if (!next.ok || next.scheme != t.scheme) {
    t.error = "redirect to another scheme refused";
  } else if (next.host != t.host || next.port != t.port) {
    // The count is compared before it is raised: with a limit of 3, counts 0, 1 and 2 pass and the
    // fourth redirect is refused.
    t.error = "redirect to another host refused";
  } else if (t.redirects >= options_.maxRedirects) {
    t.error = "too many redirects";
  } else {
    ++t.redirects;
    const std::string address = target;  // libcurl owns `target` until the handle changes
    // A handle must leave the multi handle before it can be added again for the next hop.
    curl_multi_remove_handle(Multi(multi_), t.easy);
    curl_easy_setopt(t.easy, CURLOPT_URL, address.c_str());
    Start(t);
    // A failed Start has already released the easy handle, so Detach only drops the list entry
    // here.
    if (t.done) Detach(t);
    return true;
  }
  return false;
}

void HttpClient::Finish(HttpTransfer& t, int curlResult) {
  const auto result = static_cast<CURLcode>(curlResult);
  // Size is tested first, because a transfer stopped by OnBody reaches here as a general write
  // error.
  if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    t.error = "reply too large";
  } else if (result != CURLE_OK) {
    t.error = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : curl_easy_strerror(result);
  } else {
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    if (t.status >= 300 && t.status <= 399) {
      if (FollowRedirect(t)) return;
      if (t.error.empty()) t.error = "HTTP " + std::to_string(t.status);
    } else if (t.status < 200 || t.status > 299) {
      t.error = "HTTP " + std::to_string(t.status);
    }
  }
  // A failed request exposes no text, so an error page's body never passes for a reply.
  if (!t.error.empty()) t.body.clear();
  t.done = true;
  Detach(t);
}

void HttpClient::Cancel(HttpTransfer& t) {
  t.done = true;
  t.error = kCancelled;
  t.body.clear();
  Detach(t);
}

void HttpClient::Detach(HttpTransfer& t) {
  if (t.easy != nullptr) {
    curl_multi_remove_handle(Multi(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  t.client = nullptr;
  auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& p) { return p.get() == &t; });
  if (it != active_.end()) {
    std::shared_ptr<HttpTransfer> keep = std::move(*it);  // `t` may be owned only by this entry
    *it = std::move(active_.back());
    active_.pop_back();
  }
}

}  // namespace platform
