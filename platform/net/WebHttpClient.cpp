// The HTTP client in the browser, on emscripten's fetch: the page's own requests, finished by the
// browser between frames and seen by the game only through its handles, as on the desktop.
//
// What the browser decides for itself: redirects are followed by it (a redirect to another
// origin needs that origin's consent, CORS, or the request fails), certificates are its own
// business, and a connect timeout is part of the whole-request one. The body cap, the status
// rule, the whole-request timeout and cancelling are the client's, as on the desktop.
#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransfer.h"

namespace platform {

struct HttpTransfer : HttpTransferState {
  std::uintptr_t id = 0;  // the browser request's number while it runs, else 0
  emscripten_fetch_t* fetch = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

// Requests in flight by number. The browser calls back with the number only; a request that was
// cancelled or whose client went away is no longer here, and its late call is ignored.
std::unordered_map<std::uintptr_t, HttpTransfer*>& Running() {
  static std::unordered_map<std::uintptr_t, HttpTransfer*> running;
  return running;
}
std::uintptr_t gNextId = 1;

// Ends the browser's side of a transfer: the request is closed (aborted when still running).
void Close(HttpTransfer& t) {
  if (t.id != 0) Running().erase(t.id);
  t.id = 0;
  if (t.fetch != nullptr) emscripten_fetch_close(t.fetch);
  t.fetch = nullptr;
}

HttpTransfer* Owner(emscripten_fetch_t* fetch) {
  auto it = Running().find(reinterpret_cast<std::uintptr_t>(fetch->userData));
  return it == Running().end() ? nullptr : it->second;
}

void Settle(emscripten_fetch_t* fetch, bool succeeded) {
  HttpTransfer* t = Owner(fetch);
  if (t == nullptr) return;
  t->status = fetch->status;
  if (!succeeded || fetch->status == 0) {
    t->error = fetch->status == 0 ? "no reply (the host cannot be reached or refused this page)"
                                  : "HTTP " + std::to_string(fetch->status);
  } else if (fetch->numBytes > t->maxBody) {
    t->error = "reply too large";
  } else if (fetch->status < 200 || fetch->status > 299) {
    t->error = "HTTP " + std::to_string(fetch->status);
  } else {
    t->body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  }
  t->done = true;
  // The handle keeps the results; the client forgets the transfer on its next poll.
  Close(*t);
}

void OnSuccess(emscripten_fetch_t* fetch) {
  Settle(fetch, true);
}
void OnError(emscripten_fetch_t* fetch) {
  Settle(fetch, false);
}

bool IsWebAddress(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

// --- HttpClient ---

HttpClient::~HttpClient() {
  for (auto& t : active_) {
    Close(*t);
    if (!t->done) {
      t->done = true;
      t->error = kHttpCancelled;
    }
    t->client = nullptr;
  }
  active_.clear();
  if (engine_ != nullptr) engine_->RemoveSystem(this);
}

bool HttpClient::ResolvesWithoutBlocking() {
  return true;  // the browser looks names up off the page's thread
}

HttpRequest HttpClient::Get(const std::string& url) {
  auto t = std::make_shared<HttpTransfer>();
  t->maxBody = options_.maxBodyBytes;
  if (!IsWebAddress(url)) {
    t->done = true;
    t->error = "not an http or https address";
    return HttpRequest(std::move(t));
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(options_.totalTimeoutSeconds * 1000.0);
  attr.onsuccess = &OnSuccess;
  attr.onerror = &OnError;
  t->id = gNextId++;
  attr.userData = reinterpret_cast<void*>(t->id);
  t->client = this;
  t->deadline = Clock::now() + std::chrono::milliseconds(attr.timeoutMSecs);
  Running()[t->id] = t.get();
  active_.push_back(t);
  // The callbacks run later, from the browser's event loop, never inside this call.
  t->fetch = emscripten_fetch(&attr, url.c_str());
  if (t->fetch == nullptr) {
    t->done = true;
    t->error = "the HTTP client could not start";
    Detach(*t);
  }
  return HttpRequest(std::move(t));
}

void HttpClient::Poll() {
  const auto now = Clock::now();
  for (std::size_t i = 0; i < active_.size();) {
    HttpTransfer& t = *active_[i];
    if (!t.done && now >= t.deadline) {
      t.error = "timed out after " +
                std::to_string(static_cast<long>(options_.totalTimeoutSeconds * 1000.0)) + " milliseconds";
      t.body.clear();
      t.done = true;
    }
    if (t.done) {
      Detach(t);  // takes it out of active_; the same index now holds another
    } else {
      ++i;
    }
  }
}

void HttpClient::Detach(HttpTransferState& state) {
  auto& t = static_cast<HttpTransfer&>(state);  // every transfer of this client is one of these
  Close(t);
  t.client = nullptr;
  auto it = std::find_if(active_.begin(), active_.end(), [&](const auto& p) { return p.get() == &t; });
  if (it != active_.end()) {
    std::shared_ptr<HttpTransfer> keep = std::move(*it);  // `t` may be owned only by this entry
    *it = std::move(active_.back());
    active_.pop_back();
  }
}

}  // namespace platform
