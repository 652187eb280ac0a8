// The browser build served beside the table: types, precompressed copies, validators and cache
// rules, isolation headers, paths that must not leave the folder, and CORS on the table's replies.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/server/ServerFixture.h"

namespace scores_test {
namespace {

// Builds a small site in a scratch folder, with files beside it and links out of it that must
// never be served, and runs one server over it for each test.
class WebFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sparkbot-web-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    const auto site = folder_ / "site";
    std::filesystem::create_directories(site / "sub");
    Write(site / "index.html", "<!doctype html>page");
    // The explicit length keeps the NUL bytes. Taken as a C string, this text would end before its
    // first character.
    Write(site / "game.wasm", std::string("\0asm\1\0\0\0", 8));
    Write(site / "game.js", "plain js");
    // The two copies hold different texts rather than compressed data, so a reply's body shows
    // which of the three files was sent.
    Write(site / "game.js.br", "brotli js");
    Write(site / "game.js.gz", "gzip js");
    Write(site / "data.0a1b2c3d.pack", "packed");
    Write(site / "sub" / "index.html", "sub page");
    Write(site / ".hidden", "hidden");
    Write(folder_ / "secret.txt", "secret");
    // Leads back to the folder above the site, so /out/secret.txt names a file that does exist and
    // only the check on links keeps it from being served.
    std::filesystem::create_directory_symlink(folder_, site / "out");
    std::filesystem::create_symlink(folder_ / "secret.txt", site / "secret.txt");
    std::filesystem::create_symlink("game.js", site / "alias.js");  // stays inside

    scores::ServerOptions o = TestOptions();
    // The store lies beside the site and not in it, so no path within the web folder names it.
    o.sqlitePath = (folder_ / "scores.sqlite").string();
    o.webFolder = site.string();
    o.allowOrigins = {"https://game.example", "http://localhost:8000"};
    server_ = std::make_unique<scores::ScoreServer>(o);
    std::string error;
    ASSERT_TRUE(server_->Start(error)) << error;
  }
  void TearDown() override {
    // The server goes first, since its store and the files it serves lie in the folder removed
    // next.
    server_.reset();
    std::filesystem::remove_all(folder_);
  }
  static void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  httplib::Result Fetch(const std::string& target, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", server_->Port());
    // Targets such as "/%2e%2e/secret.txt" must reach the server as written; encoding them again
    // would turn "%" into "%25" and test something else.
    client.set_url_encode(false);
    client.set_decompress(false);  // the bytes as sent
    client.set_read_timeout(10);
    return client.Get(target.c_str(), headers);
  }

  std::filesystem::path folder_;
  std::unique_ptr<scores::ScoreServer> server_;
};

TEST_F(WebFolder, FilesComeWithTheirTypesCacheRulesAndIsolationHeaders) {
  // Only the pack file, with eight hex digits in its name, may be cached for a year as immutable.
  // The others keep their names from one build to the next, so a browser has to ask again each
  // time.
  const struct {
    const char* target;
    const char* body;
    const char* type;
    const char* cache;
  } cases[] = {
      {"/", "<!doctype html>page", "text/html; charset=utf-8", "no-cache"},
      {"/index.html?autoplay&seconds=20", "<!doctype html>page", "text/html; charset=utf-8", "no-cache"},
      {"/game.wasm", "\0asm", "application/wasm", "no-cache"},
      {"/game.js", "plain js", "text/javascript; charset=utf-8", "no-cache"},
      {"/alias.js", "plain js", "text/javascript; charset=utf-8", "no-cache"},
      {"/data.0a1b2c3d.pack", "packed", "application/octet-stream", "public, max-age=31536000, immutable"},
      {"/sub/", "sub page", "text/html; charset=utf-8", "no-cache"},
  };
  for (const auto& c : cases) {
    const auto res = Fetch(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, 200) << c.target;
    // Compares four bytes, so the body of each case must have at least that many.
    EXPECT_EQ(res->body.substr(0, 4), std::string(c.body, 4)) << c.target;  // "\0asm" holds a NUL
    EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.target;
    EXPECT_EQ(res->get_header_value("Cache-Control"), c.cache) << c.target;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << c.target;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << c.target;
    EXPECT_FALSE(res->has_header("Content-Encoding")) << c.target;
  }
  const auto folder = Fetch("/sub");
  ASSERT_TRUE(folder);
  // Without the final slash a browser would resolve the page's relative links against "/" instead
  // of "/sub/", so the folder's bare name is redirected.
  EXPECT_EQ(folder->status, 301);
  EXPECT_EQ(folder->get_header_value("Location"), "/sub/");
}

TEST_F(WebFolder, APrecompressedCopyIsSentOnlyToAClientThatTakesIt) {
  // Brotli wins over gzip when both are taken, whatever their order, and "*" takes it too. A
  // weight of 0 refuses an encoding, so "br;q=0, gzip" gets the gzip copy. Without a usable
  // encoding the plain file is sent.
  const struct {
    const char* accept;
    const char* body;
    const char* encoding;
  } cases[] = {
      {"gzip, deflate, br", "brotli js", "br"},
      {"br;q=0, gzip", "gzip js", "gzip"},
      {"gzip;q=0.5", "gzip js", "gzip"},
      {"identity", "plain js", ""},
      {"", "plain js", ""},
      {"*", "brotli js", "br"},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    if (*c.accept) headers.emplace("Accept-Encoding", c.accept);
    const auto res = Fetch("/game.js", headers);
    ASSERT_TRUE(res) << c.accept;
    EXPECT_EQ(res->body, c.body) << c.accept;
    // A missing header reads as an empty string, so the empty encodings in the table also check
    // that the plain file carries no Content-Encoding.
    EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding) << c.accept;
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/javascript; charset=utf-8") << c.accept;
    // Expected on the plain reply as well. Without it a shared cache could keep one form and hand
    // it to a client that asked for another.
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding") << c.accept;
  }
}

TEST_F(WebFolder, AnUnchangedFileIsAnswered304AndAChangedOneAnew) {
  const auto first = Fetch("/game.wasm");
  ASSERT_TRUE(first);
  const std::string etag = first->get_header_value("ETag");
  const std::string modified = first->get_header_value("Last-Modified");
  ASSERT_FALSE(etag.empty());
  ASSERT_FALSE(modified.empty());
  const auto again = Fetch("/game.wasm", {{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_EQ(again->body, "");
  // The date alone is enough for a 304 when the client sends no tag.
  EXPECT_EQ(Fetch("/game.wasm", {{"If-Modified-Since", modified}})->status, 304);
  // The brotli copy has a tag of its own, so a cache never mixes the two.
  const auto br = Fetch("/game.js", {{"Accept-Encoding", "br"}});
  const auto plain = Fetch("/game.js");
  EXPECT_NE(br->get_header_value("ETag"), plain->get_header_value("ETag"));
  // The brotli copy's tag must not vouch for the plain file. A 304 here would leave the client
  // with bytes in an encoding it did not ask for.
  EXPECT_EQ(Fetch("/game.js", {{"If-None-Match", br->get_header_value("ETag")}})->status, 200);

  // The file grows from 8 to 23 bytes, so the two builds differ in more than their modification
  // time, which may be the same for two writes close together.
  Write(folder_ / "site" / "game.wasm", "new build, another size");
  const auto changed = Fetch("/game.wasm", {{"If-None-Match", etag}});
  EXPECT_EQ(changed->status, 200);
  EXPECT_EQ(changed->body, "new build, another size");
}

TEST_F(WebFolder, NothingOutsideTheFolderOrHiddenInItIsServed) {
  // Targets that are malformed, absolute or contain dot segments, escaped slashes, backslashes or
  // NULs are refused with 400. Well-formed ones that lead out through a link, name a hidden file
  // or name nothing all get the same 404, so the status does not reveal that a file is there.
  const struct {
    const char* target;
    int status;
  } cases[] = {
      {"/../secret.txt", 400},
      {"/sub/../../secret.txt", 400},
      {"/%2e%2e/secret.txt", 400},
      {"/sub/%2E%2E/%2e%2e/secret.txt", 400},
      {"/.%2e/secret.txt", 400},
      {"/sub%2f..%2f..%2fsecret.txt", 400},
      {"/sub%5c..%5csecret.txt", 400},
      {"/game.js%00.html", 400},
      {"//etc/passwd", 400},
      {"/./index.html", 400},
      {"http://127.0.0.1/index.html", 400},
      {"/%zz", 400},
      {"/out/secret.txt", 404},  // a link to a folder outside
      {"/secret.txt", 404},      // a link to a file outside
      {"/.hidden", 404},
      {"/missing.js", 404},
  };
  for (const auto& c : cases) {
    const auto res = Fetch(c.target);
    ASSERT_TRUE(res) << c.target;
    EXPECT_EQ(res->status, c.status) << c.target;
    // These are the contents of the two files, but also words in the targets, so an error body
    // that repeats the target fails here too.
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.target;
    EXPECT_EQ(res->body.find("hidden"), std::string::npos) << c.target;
  }
}

TEST_F(WebFolder, HeadSendsTheLengthWithoutTheBody) {
  // Read from a raw socket, so that any byte sent after the headers shows. "Connection: close" has
  // the server end the exchange, which spares RawExchange its 15 s wait for more.
  const std::string reply =
      RawExchange(server_->Port(), "HEAD /game.js HTTP/1.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 200");
  // The 8 bytes of "plain js", the length a GET would send.
  EXPECT_NE(reply.find("Content-Length: 8\r\n"), std::string::npos) << reply;
  EXPECT_EQ(reply.substr(reply.size() - 4), "\r\n\r\n") << reply;
}

TEST_F(WebFolder, TheTableAnswersBesideTheFilesAndOnlyAllowedOriginsMayReadIt) {
  EXPECT_EQ(Fetch("/lb/" + kPrivate + "/add/ann/5")->status, 200);
  const std::string list = "/lb/" + kPublic + "/pipe/";
  // An origin has to match in full: a longer host that begins with an allowed one and the same
  // host under another scheme are both left out.
  const struct {
    const char* origin;
    const char* allowed;
  } cases[] = {
      {"https://game.example", "https://game.example"},
      {"http://localhost:8000", "http://localhost:8000"},
      {"https://game.example.evil", ""},
      {"http://game.example", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    if (*c.origin) headers.emplace("Origin", c.origin);
    const auto res = Fetch(list, headers);
    ASSERT_TRUE(res) << c.origin;
    // The list is sent whatever the origin. It is the browser that keeps a page from reading a
    // reply without the allowing header, so only that header differs between the cases.
    EXPECT_EQ(res->body, "ann|5\n") << c.origin;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), c.allowed) << c.origin;
  }
  httplib::Client client("127.0.0.1", server_->Port());
  // The question a browser asks before some cross-origin requests. The reply names the one origin
  // that asked, not the whole list of allowed ones.
  const auto preflight = client.Options(
      list.c_str(), {{"Origin", "https://game.example"}, {"Access-Control-Request-Method", "GET"}});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "https://game.example");
  EXPECT_EQ(client.Options(list.c_str(), {{"Origin", "https://other.example"}})->status, 405);
}

}  // namespace
}  // namespace scores_test
