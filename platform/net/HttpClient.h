// The HTTP client: asynchronous GET requests on libcurl's multi interface, polled once a frame
// from the engine's input step, so a frame never waits on the network (names are looked up on
// libcurl's resolver threads).
//
//   HttpRequest request = engine.Service<HttpClient>()->Get(url);
//   co_await WaitUntilDone(request);        // inside a TimedSequence
//   if (request.Error().empty()) Use(request.Text());
//
// A request belongs to its handle: destroying the handle (the sequence that holds it ends
// because its object was deactivated or removed) cancels the transfer, and nothing is called
// back, ever: completion is only ever seen by asking the handle.
//
// Safe by default: http and https only; redirects followed by the client itself, at most three,
// and only to the same scheme, host and port; TLS certificates and host names verified; a
// connect timeout and a whole-request timeout; the reply body capped ("reply too large"); a
// status outside 200-299 is an error naming it ("HTTP 503").
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {

struct HttpOptions {
  double connectTimeoutSeconds = 5.0;
  double totalTimeoutSeconds = 15.0;  // the whole request, redirects included
  std::size_t maxBodyBytes = 64 * 1024;
  int maxRedirects = 3;
};

class HttpClient;
struct HttpTransfer;
struct HttpTransferState;

// The handle of one request. Move-only; destroying it cancels a request still in flight.
class HttpRequest {
 public:
  HttpRequest() = default;
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  ~HttpRequest();

  // Finished: succeeded, failed or cancelled. A default handle counts as done.
  bool IsDone() const;
  // Empty on success; otherwise what went wrong, in a few words.
  const std::string& Error() const;
  // The reply body (of the final reply, after redirects).
  const std::string& Text() const;
  // The final HTTP status, 0 when no reply came.
  long Status() const;
  // Stops the transfer now; the request is done with the error "cancelled".
  void Cancel();

 private:
  friend class HttpClient;
  explicit HttpRequest(std::shared_ptr<HttpTransferState> t) : transfer_(std::move(t)) {}
  std::shared_ptr<HttpTransferState> transfer_;
};

class HttpClient : public EngineSystem {
 public:
  explicit HttpClient(HttpOptions options = {});
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Makes a client the engine's HttpClient service and polls it in the engine's input step.
  static HttpClient* Install(Engine& engine, HttpOptions options = {});

  // Starts a GET request. An address that is not http:// or https:// fails at once.
  HttpRequest Get(const std::string& url);

  // Moves every transfer on as far as it goes without waiting, and finishes those that ended.
  void Poll();
  void OnInput() override { Poll(); }

  std::size_t InFlight() const { return active_.size(); }
  const HttpOptions& Options() const { return options_; }

  // Whether this libcurl looks names up without blocking the caller (its threaded resolver).
  // Without it, only numeric host addresses are accepted.
  static bool ResolvesWithoutBlocking();

 private:
  friend class HttpRequest;
  void Start(HttpTransfer& t);
  void Finish(HttpTransfer& t, int curlResult);
  void Detach(HttpTransferState& t);
  void Cancel(HttpTransferState& t);
  bool FollowRedirect(HttpTransfer& t);

  HttpOptions options_;
  void* multi_ = nullptr;  // CURLM*, kept out of the header
  std::vector<std::shared_ptr<HttpTransfer>> active_;
  Engine* engine_ = nullptr;
};

}  // namespace platform
