#include "app/http/http_client.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif
#include "support/file_util.h"
#include "support/https_test_server.h"
#include "support/wine.h"

namespace brindlepot::app {
namespace {

// The local HTTPS server the test run started (tests/support/https_test_server.py).
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = test::find_https_test_server();
    ASSERT_TRUE(server) << server.error();
    folder_ = server->folder;
    port_ = server->port;
    owner_ = server->owner;
  }

  HttpClient client(HttpClientOptions options = {}) {
    if (!options.ca_file) options.ca_file = folder_ / "ca.pem";
    auto made = HttpClient::create(options);
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }
  HttpClient client_without_test_ca() {
    auto made = HttpClient::create();
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }

  // An address on the server for this test: https://127.0.0.1:<port>/<test name>/<rest>.
  std::string url(std::string_view rest) const { return "https://127.0.0.1:" + port_ + "/" + owner_ + "/" + std::string(rest); }

  // Stores `body` on the server under a key of this test and returns the key.
  std::string upload(std::string_view name, std::string_view body) {
    const std::string key = owner_ + "-" + std::string(name);
    auto stored = client().post("https://127.0.0.1:" + port_ + "/_upload/" + key, body, {});
    EXPECT_TRUE(stored) << stored.error();
    return key;
  }

  nlohmann::json requests() {
    auto log = client().get_body("https://127.0.0.1:" + port_ + "/_log/" + owner_, 1 << 20);
    EXPECT_TRUE(log) << log.error();
    return nlohmann::json::parse(log ? log->body : "[]");
  }

  std::filesystem::path folder_;
  std::string port_;
  std::string owner_;
};

// Collects what a GET hands its writer.
struct Received {
  std::string body;
  std::vector<std::size_t> pieces;
  std::optional<HttpBodyStart> start;

  HttpGetOptions options(std::uint64_t max_bytes, std::size_t read_size = 256 * 1024) {
    HttpGetOptions o;
    o.max_bytes = max_bytes;
    o.read_size = read_size;
    o.on_start = [this](const HttpBodyStart& s) {
      start = s;
      return true;
    };
    o.write = [this](std::span<const std::uint8_t> piece) {
      body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
      pieces.push_back(piece.size());
      return true;
    };
    return o;
  }
};

std::string pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
  return text;
}

TEST_F(HttpClientTest, BodyArrivesInCallerSizedPiecesWithItsLength) {
  const std::string body = pattern(600'000);
  const std::string key = upload("big", body);
  Received got;
  auto http = client();
  const auto result = http.get(url("body/" + key), got.options(body.size(), 256 * 1024));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->content_length, body.size());
  EXPECT_EQ(result->bytes, body.size());
  ASSERT_TRUE(got.start);
  EXPECT_EQ(got.start->content_length, body.size());
  EXPECT_EQ(got.body, body);
  EXPECT_EQ(got.pieces, (std::vector<std::size_t>{256 * 1024, 256 * 1024, 600'000 - 512 * 1024}));
}

TEST_F(HttpClientTest, WithoutTheTestCaVerificationFails) {
  Received got;
  auto http = client_without_test_ca();
  const auto result = http.get(url("status/200"), got.options(1024));
  if (result && test::running_under_wine()) {
    GTEST_SKIP() << "Wine's Schannel accepts any server certificate when no CA file is given; Windows checks "
                    "it against its store";
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), HttpError::Kind::Transport) << result.error();
  EXPECT_FALSE(result.error().message().empty());
  EXPECT_FALSE(got.start);
  EXPECT_TRUE(requests().empty());
}

TEST_F(HttpClientTest, TheByteLimitIsCheckedBeforeEachWrite) {
  const std::string key = upload("thousand", pattern(1000));
  auto http = client();
  for (const bool chunked : {false, true}) {
    const std::string path = std::string(chunked ? "chunked/" : "body/") + key;
    Received exact;
    EXPECT_TRUE(http.get(url(path), exact.options(1000, 100))) << path;
    EXPECT_EQ(exact.body, pattern(1000)) << path;

    Received over;
    const auto refused = http.get(url(path), over.options(999, 100));
    ASSERT_FALSE(refused) << path;
    EXPECT_EQ(refused.error(), HttpError::too_large(999)) << path;
    EXPECT_LE(over.body.size(), 999u) << path;
    EXPECT_EQ(over.body, pattern(1000).substr(0, over.body.size())) << path;
  }
}

TEST_F(HttpClientTest, AMissingContentLengthReadsAsUnknown) {
  const std::string key = upload("chunks", pattern(5000));
  Received got;
  auto http = client();
  const auto result = http.get(url("chunked/" + key), got.options(1 << 20));
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->content_length, std::nullopt);
  ASSERT_TRUE(got.start);
  EXPECT_EQ(got.start->content_length, std::nullopt);
  EXPECT_EQ(got.body, pattern(5000));
}

TEST_F(HttpClientTest, ErrorStatusesComeBackWithTheirCodes) {
  auto http = client();
  for (const long code : {413L, 500L, 404L}) {
    Received got;
    const auto result = http.get(url("status/" + std::to_string(code)), got.options(1024));
    ASSERT_FALSE(result) << code;
    EXPECT_EQ(result.error(), HttpError::status(code));
    EXPECT_EQ(result.error().status_code(), code);
    EXPECT_EQ(got.body, "") << code;
    const std::vector<std::string> none;
    const auto posted = http.post(url("status/" + std::to_string(code)), "x", none);
    ASSERT_FALSE(posted) << code;
    EXPECT_EQ(posted.error().status_code(), code);
  }
}

TEST_F(HttpClientTest, ARefusedConnectionGivesCurlsText) {
  auto http = client();
  Received got;
  // Port 1 on loopback: nothing listens there.
  const auto result = http.get("https://127.0.0.1:1/refused", got.options(1024));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), HttpError::Kind::Transport);
  EXPECT_NE(result.error().message().find("onnect"), std::string::npos) << result.error();
}

TEST_F(HttpClientTest, ABodyThatBreaksOffOrStallsEndsWithCurlsText) {
  const std::string key = upload("cut", pattern(10'000));
  HttpClientOptions quick;
  quick.stall_time = std::chrono::seconds(1);
  auto http = client(quick);
  for (const std::string_view mode : {"close", "stall"}) {
    Received got;
    const auto result = http.get(url(std::string(mode) + "/100/" + key), got.options(1 << 20, 10));
    ASSERT_FALSE(result) << mode;
    EXPECT_EQ(result.error().kind(), HttpError::Kind::Interrupted) << result.error();
    EXPECT_FALSE(result.error().message().empty()) << mode;
    EXPECT_EQ(got.body, pattern(100)) << mode;
  }
}

TEST_F(HttpClientTest, PostSendsTheBodyAndHeaders) {
  auto http = client();
  const std::string body = "--b\r\nbinary \x01\x02\r\n--b--\r\n";
  const std::vector<std::string> headers{"content-type: multipart/form-data; boundary=b", "x-velnor-version: 0.1.49"};
  const auto response = http.post(url("echo"), body, headers);
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, body);
  const auto log = requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["method"], "POST");
  EXPECT_EQ(log[0]["headers"]["content-type"], "multipart/form-data; boundary=b");
  EXPECT_EQ(log[0]["headers"]["x-velnor-version"], "0.1.49");
  EXPECT_EQ(log[0]["headers"]["content-length"], std::to_string(body.size()));
  EXPECT_FALSE(log[0]["headers"].contains("expect"));
  std::string hex;
  for (const unsigned char c : body) hex += fmt::format("{:02x}", c);
  EXPECT_EQ(log[0]["body"], hex);
}

TEST_F(HttpClientTest, ProgressFollowsTheWritesAndCanStopTheTransfer) {
  const std::string key = upload("steps", pattern(3000));
  auto http = client();
  Received got;
  HttpGetOptions options = got.options(1 << 20, 1000);
  std::vector<std::uint64_t> seen;
  options.progress = [&](std::uint64_t written, std::optional<std::uint64_t> total) {
    EXPECT_EQ(total, 3000u);
    seen.push_back(written);
    return written < 2000;
  };
  const auto result = http.get(url("body/" + key), options);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), HttpError::stopped());
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1000, 2000}));
}

}  // namespace
}  // namespace brindlepot::app
