// What the HTTP client is whichever carries its transfers: the request's handle, installing the
// client, and cancelling a request.
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransfer.h"

namespace platform {

namespace {
// Gives Text() something lasting to refer to when the handle has no transfer.
const std::string kNothing;
}  // namespace

// --- HttpRequest ---

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    // The old request is stopped before its pointer is replaced; otherwise it would run on in the
    // client with no handle left to cancel it. The self-check keeps an assignment to itself from
    // cancelling the request.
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
  return transfer_ == nullptr ? kHttpCancelled : transfer_->error;
}

const std::string& HttpRequest::Text() const {
  return transfer_ == nullptr ? kNothing : transfer_->body;
}

long HttpRequest::Status() const {
  return transfer_ == nullptr ? 0 : transfer_->status;
}

void HttpRequest::Cancel() {
  // A finished request keeps its result, and a handle that was moved from has no transfer, so
  // destroying either cancels nothing.
  if (transfer_ != nullptr && !transfer_->done && transfer_->client != nullptr) {
    transfer_->client->Cancel(*transfer_);
  }
}

// --- HttpClient ---

HttpClient::HttpClient(HttpOptions options) : options_(options) {
  active_.reserve(16);
}

HttpClient* HttpClient::Install(Engine& engine, HttpOptions options) {
  auto client = std::make_shared<HttpClient>(options);
  // Lets the destructor take the client out of the engine's systems; a client made without Install
  // leaves this null and skips that.
  client->engine_ = &engine;
  engine.SetService<HttpClient>(client);
  engine.AddSystem(client.get());
  return client.get();
}

void HttpClient::Cancel(HttpTransferState& t) {
  t.done = true;
  t.error = kHttpCancelled;
  t.body.clear();
  Detach(t);
}

}  // namespace platform
