// The HTTP client against loopback servers: replies, the body cap, redirects and their limits,
// cancellation by the owner's end, and the waits of a sequence.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/net/HttpClient.h"
#include "tests/core/EngineFixture.h"
#include "tests/net/StubServer.h"

namespace {

using platform::HttpClient;
using platform::HttpOptions;
using platform::HttpRequest;

// Polls until the request is done or `seconds` of real time pass; returns the time it took.
double PollUntilDone(HttpClient& client, const HttpRequest& r, double seconds = 10) {
  // The steady clock keeps a change of the system time from cutting the wait short or stretching
  // it.
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  // Running out of time is not reported as a failure here, so the caller's own expectations have
  // to catch a request that is still open. The sleep leaves the server's threads time to answer.
  while (!r.IsDone() && elapsed() < seconds) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return elapsed();
}

TEST(HttpClientDefaults, AreTheSafeOnes) {
  const HttpOptions o;
  EXPECT_EQ(o.connectTimeoutSeconds, 5.0);
  EXPECT_EQ(o.totalTimeoutSeconds, 15.0);
  EXPECT_EQ(o.maxBodyBytes, 64u * 1024u);
  EXPECT_EQ(o.maxRedirects, 3);
  EXPECT_TRUE(HttpClient::ResolvesWithoutBlocking()) << "this libcurl would look names up on the main loop";
}

TEST(HttpClient, GetsABodyAndItsStatus) {
  // Locals end in reverse order: the request first, then the client, and the server last, once
  // nothing is connected to it.
  stub::Server server([](stub::Exchange& x) { stub::Reply(x, 200, "ada|12\nbo|7\n"); });
  HttpClient client;
  HttpRequest r = client.Get(server.Url("/lb/abc/pipe/"));
  EXPECT_FALSE(r.IsDone()) << "a request never completes inside Get";
  PollUntilDone(client, r);
  ASSERT_TRUE(r.IsDone());
  EXPECT_EQ(r.Error(), "");
  EXPECT_EQ(r.Status(), 200);
  EXPECT_EQ(r.Text(), "ada|12\nbo|7\n");
  EXPECT_EQ(server.Targets(), std::vector<std::string>{"/lb/abc/pipe/"});
  // The handle is still held here, so it is completion that takes the request out of the count.
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, BodyCapCountsExactly) {
  const std::size_t cap = 1000;
  // The sizes sit on both sides of the limit, 1000 and 1001 bytes. Without a Content-Length the
  // client can't refuse from the head and has to count the bytes as they come.
  struct Case {
    std::size_t size;
    bool announced;
    std::string error;
  } cases[] = {{cap, true, ""},
               {cap, false, ""},
               {cap + 1, true, "reply too large"},
               {cap + 1, false, "reply too large"}};
  for (const Case& c : cases) {
    stub::Server server([&](stub::Exchange& x) {
      const std::string body(c.size, 'b');
      // Head leaves the header block open, so the extra text must end with the blank line in both
      // forms.
      stub::SendAll(
          x.fd, stub::Head(200, "OK",
                           c.announced ? "Content-Length: " + std::to_string(c.size) + "\r\n\r\n" : "\r\n") +
                    body);
    });
    HttpClient client({.maxBodyBytes = cap});
    HttpRequest r = client.Get(server.Url());
    PollUntilDone(client, r);
    EXPECT_EQ(r.Error(), c.error) << c.size << (c.announced ? " announced" : " unannounced");
    // A reply over the cap yields no text at all, not its first 1000 bytes.
    EXPECT_EQ(r.Text().size(), c.error.empty() ? c.size : 0u);
  }
}

TEST(HttpClient, AddressesOtherThanHttpFailAtOnce) {
  HttpClient client;
  for (const char* url :
       {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not an address", ""}) {
    HttpRequest r = client.Get(url);
    // No Poll has run yet, so the refusal comes from Get itself.
    EXPECT_TRUE(r.IsDone()) << url;
    EXPECT_EQ(r.Error(), "not an http or https address") << url;
  }
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpClient, FollowsUpToThreeRedirectsOnTheSameOrigin) {
  // /hop/N answers with a redirect to /hop/N-1 ... /hop/0 answers 200.
  stub::Server server([](stub::Exchange& x) {
    // Skips the five characters of "/hop/", so "/hop/3" gives 3. A target without a number there
    // would make stoi throw.
    const int n = std::stoi(x.target.substr(5));
    if (n == 0) return stub::Reply(x, 200, "arrived");
    stub::Redirect(x, "/hop/" + std::to_string(n - 1), n % 2 == 0 ? 301 : 307);
  });
  HttpClient client;
  // The path 3, 2, 1, 0 takes exactly three redirects, the default limit, and mixes statuses 307
  // and 301.
  HttpRequest three = client.Get(server.Url("/hop/3"));
  PollUntilDone(client, three);
  EXPECT_EQ(three.Error(), "");
  EXPECT_EQ(three.Text(), "arrived");

  // The fourth redirect, from /hop/1 to /hop/0, is the one over the limit.
  HttpRequest four = client.Get(server.Url("/hop/4"));
  PollUntilDone(client, four);
  EXPECT_EQ(four.Error(), "too many redirects");
  EXPECT_EQ(four.Text(), "");
}

TEST(HttpClient, RefusesRedirectsOffTheOrigin) {
  stub::Server elsewhere([](stub::Exchange& x) { stub::Reply(x, 200, "taken"); }, "127.0.0.2");
  // Without a listener on this address the count of zero connections below would hold for the
  // wrong reason.
  ASSERT_TRUE(elsewhere.Listening());
  stub::Server samePortOtherAddress([](stub::Exchange& x) { stub::Reply(x, 200, "taken"); });
  struct Case {
    std::string location;
    std::string error;
  } cases[] = {
      {"file:///etc/passwd", "redirect to another scheme refused"},
      {"https://127.0.0.1:1/", "redirect to another scheme refused"},
      {elsewhere.Url("/"), "redirect to another host refused"},
      {samePortOtherAddress.Url("/"), "redirect to another host refused"},  // another port
  };
  for (const Case& c : cases) {
    stub::Server server([&](stub::Exchange& x) { stub::Redirect(x, c.location); });
    HttpClient client;
    HttpRequest r = client.Get(server.Url("/start"));
    PollUntilDone(client, r);
    EXPECT_EQ(r.Error(), c.error) << c.location;
  }
  // The error text alone would not show that the other servers were never contacted.
  EXPECT_EQ(elsewhere.Connections(), 0);
  EXPECT_EQ(samePortOtherAddress.Connections(), 0);
}

TEST(HttpClient, StatusOutsideTwoHundredsIsAnErrorNamingIt) {
  // 204 and 299 must pass without an error. The 302 is sent without a Location, so there is
  // nothing to follow and it ends as "HTTP 302".
  for (int status : {204, 299, 404, 500, 503, 302}) {
    stub::Server server(
        [&](stub::Exchange& x) { stub::Reply(x, status, status == 204 ? "" : "body", "Whatever"); });
    HttpClient client;
    HttpRequest r = client.Get(server.Url());
    PollUntilDone(client, r);
    const bool ok = status >= 200 && status <= 299;
    EXPECT_EQ(r.Error(), ok ? "" : "HTTP " + std::to_string(status)) << status;
    // The status stays readable when the request ends in an error.
    EXPECT_EQ(r.Status(), status);
  }
}

TEST(HttpClient, DroppingTheHandleCancelsTheTransfer) {
  stub::Server server(stub::faults::NeverAnswers);
  HttpClient client;
  {
    HttpRequest r = client.Get(server.Url());
    // Waits up to 400 × 5 ms = 2 seconds for the server to read the request. Only a behaviour
    // already waiting on the connection counts a hang-up, so dropping the handle earlier could
    // leave the count at 0.
    for (int i = 0; i < 400 && server.Targets().empty(); ++i) {
      client.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(client.InFlight(), 1u);
  }
  // No Poll has run since the handle went out of scope, so dropping it cancels at once.
  EXPECT_EQ(client.InFlight(), 0u);
  for (int i = 0; i < 200 && server.PeerHangups() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server.PeerHangups(), 1) << "the connection is closed, not left hanging";
}

// A script whose sequence waits for a request and keeps what it saw.
class Fetcher : public platform::GameScript {
 public:
  std::string url;
  // Counts the passes beyond the wait, so 0 means never resumed and 2 would mean resumed twice.
  int resumed = 0;
  std::string seen;
  // Activation starts the fetch, so the url must be set before it. The tests therefore create the
  // object inactive, fill in the component and only then activate it.
  void OnActivated() override { StartSequence(Fetch()); }
  platform::TimedSequence Fetch() {
    // The handle is a local of the sequence, so ending the sequence drops it and cancels the
    // transfer.
    HttpRequest r = engine().Service<HttpClient>()->Get(url);
    co_await platform::WaitUntilDone(r);
    ++resumed;
    seen = r.Error().empty() ? r.Text() : r.Error();
  }
};

TEST(HttpClientInEngine, ASequenceResumesWhenItsRequestEnds) {
  sparkbot::test::EngineFixture f;
  HttpClient* client = HttpClient::Install(f.engine);
  stub::Server server([](stub::Exchange& x) { stub::Reply(x, 200, "hello"); });
  auto* object = f.engine.CreateObject("fetcher");
  object->SetActive(false);
  auto* fetcher = object->AddComponent<Fetcher>();
  fetcher->url = server.Url();
  object->SetActive(true);
  // Nothing here calls Poll: the engine's frames have to drive the client. The real sleep matters
  // because the server answers in real time.
  for (int i = 0; i < 2000 && fetcher->resumed == 0; ++i) {
    f.Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(fetcher->resumed, 1);
  EXPECT_EQ(fetcher->seen, "hello");
  EXPECT_EQ(client->InFlight(), 0u);
}

TEST(HttpClientInEngine, DeactivatingOrRemovingTheOwnerCancelsWithoutACall) {
  for (bool remove : {false, true}) {
    sparkbot::test::EngineFixture f;
    HttpClient* client = HttpClient::Install(f.engine);
    stub::Server server(stub::faults::NeverAnswers);
    auto* object = f.engine.CreateObject("fetcher");
    object->SetActive(false);
    auto* fetcher = object->AddComponent<Fetcher>();
    fetcher->url = server.Url();
    object->SetActive(true);
    for (int i = 0; i < 500 && server.Connections() == 0; ++i) {
      f.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Without a request in flight the cancellation below would have nothing to cancel.
    ASSERT_EQ(client->InFlight(), 1u);
    if (remove) {
      f.engine.Remove(object);
    } else {
      object->SetActive(false);
    }
    f.Frames(3);
    EXPECT_EQ(client->InFlight(), 0u) << (remove ? "removed" : "deactivated");
    // After the removal the fetcher pointer may no longer be valid, so it is read only in the
    // deactivated case.
    if (!remove) {
      EXPECT_EQ(fetcher->resumed, 0);
    }
    server.Stop();
  }
}

TEST(HttpClientInEngine, TheEngineCanEndWithARequestInFlight) {
  // Declared before the engine's fixture so that it outlives the engine and can see the connection
  // close.
  stub::Server server(stub::faults::NeverAnswers);
  // Held by pointer so that the engine can be ended in the middle of the test.
  auto f = std::make_unique<sparkbot::test::EngineFixture>();
  HttpClient::Install(f->engine);
  auto* object = f->engine.CreateObject("fetcher");
  object->SetActive(false);
  auto* fetcher = object->AddComponent<Fetcher>();
  fetcher->url = server.Url();
  object->SetActive(true);
  for (int i = 0; i < 400 && server.Targets().empty(); ++i) {
    f->Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(server.Targets().size(), 1u) << "the request reached the server";
  f.reset();  // sequences, then the client: no use of a freed transfer (the sanitizers watch)
  // The engine's end closes the transfer: the server sees the hang-up long before the request's
  // own timeout.
  for (int i = 0; i < 500 && server.PeerHangups() == 0; ++i) {
    // The wait is at most about 500 × 2 ms = 1 second, well under the default total timeout of 15,
    // so a hang-up seen here can't come from the timeout.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(server.PeerHangups(), 1);
}

}  // namespace
