// Feedback against the local HTTPS server that the test run starts (tests/support/https_test_server.py).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "app/support/feedback_form.h"
#include "core/base/app_version.h"
#include "core/base/hex.h"
#include "feedback_test_support.h"
#include "support/eventually.h"
#include "support/file_util.h"
#include "support/https_test_server.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

struct Part {
  std::string head;  // the header lines
  std::string value;
};

// Splits a multipart body at its boundary; checks the framing on the way.
std::vector<Part> split_parts(const std::string& body, const std::string& boundary) {
  std::vector<Part> parts;
  // The line break before a delimiter belongs to the delimiter and not to the value, so the
  // searches below put it in front of this string.
  const std::string delimiter = "--" + boundary;
  std::size_t at = 0;
  for (;;) {
    EXPECT_EQ(body.compare(at, delimiter.size(), delimiter), 0) << "a delimiter at " << at;
    at += delimiter.size();
    // Two more dashes mark the closing delimiter, after which the body must end.
    if (body.compare(at, 4, "--\r\n") == 0) {
      EXPECT_EQ(at + 4, body.size()) << "nothing after the closing delimiter";
      return parts;
    }
    EXPECT_EQ(body.compare(at, 2, "\r\n"), 0);
    at += 2;
    const std::size_t head_end = body.find("\r\n\r\n", at);
    // For an empty value the match lies right at `head_end + 4`, and the length `next - head_end -
    // 4` comes out as 0.
    const std::size_t next = body.find("\r\n" + delimiter, head_end);
    if (head_end == std::string::npos || next == std::string::npos) {
      ADD_FAILURE() << "unterminated part";
      return parts;
    }
    parts.push_back({body.substr(at, head_end - at), body.substr(head_end + 4, next - head_end - 4)});
    // Skips the line break, so the next round starts on the delimiter's dashes.
    at = next + 2;
  }
}

class FeedbackPostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = test::find_https_test_server();
    // A fatal failure in `SetUp` keeps the test body from running, so the tests can rely on the
    // fields set below.
    ASSERT_TRUE(server) << server.error();
    server_ = server->folder;
    port_ = server->port;
    owner_ = server->owner;
  }

  // The server answers every path below /<owner>/<mode>/…, so "/api/feedback" follows the mode.
  FeedbackEndpoint endpoint(std::string_view mode) const {
    FeedbackEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.base_url = "https://127.0.0.1:" + port_ + "/" + owner_ + "/" + std::string(mode);
    // The client needs the test run's own certificate authority to accept the local server's
    // certificate.
    endpoint.client.ca_file = server_ / "ca.pem";
    return endpoint;
  }

  // Fetches what the server recorded under this owner. Tests compare exact request counts, so
  // `owner_` has to keep their requests apart from those of other tests.
  nlohmann::json requests() const {
    auto client = HttpClient::create({.ca_file = server_ / "ca.pem"});
    EXPECT_TRUE(client);
    // The size limit is 64 << 20, that is 67,108,864 bytes.
    auto log = client->get_body("https://127.0.0.1:" + port_ + "/_log/" + owner_, 64 << 20);
    EXPECT_TRUE(log) << log.error();
    // Without a log this parses an empty array, so the callers' size check fails instead of the
    // parser throwing.
    return nlohmann::json::parse(log ? log->body : "[]");
  }

  static std::string body_of(const nlohmann::json& request) {
    // The log carries bodies as hex, since JSON text cannot hold arbitrary archive bytes.
    // Undecodable hex gives an empty string.
    const auto bytes = core::decode_hex(request["body"].get<std::string>());
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }

  std::filesystem::path server_;
  std::string port_;
  std::string owner_;
  test::TempDir config_;
};

TEST_F(FeedbackPostTest, TheServerReceivesThePartsInOrderWithBothHeaders) {
  test::write_file(config_ / "brindlepot.toml", "device_name = \"pc\"\n");
  FeedbackParts parts;
  parts.endpoint = endpoint("echo");
  parts.config_folder = [this]() -> std::expected<std::filesystem::path, AppError> { return config_.path(); };
  // No spawner is replaced here, so the send runs on a thread of its own and the test has to wait
  // for the status to leave sending.
  FeedbackForm form(std::move(parts));
  // The white space around the message and the email must be gone in the received parts.
  form.message = "  it works \n";
  form.email = " me@example.org ";
  std::atomic<int> repaints{0};
  form.send("Velnor 0.1.49\n", [&repaints] { ++repaints; });
  ASSERT_TRUE(test::eventually([&] { return form.status().kind() != FeedbackStatus::Kind::Sending; }, std::chrono::seconds(60)));
  EXPECT_EQ(form.status(), FeedbackStatus::sent()) << form.status().text();
  EXPECT_EQ(repaints, 1);

  const auto log = requests();
  ASSERT_EQ(log.size(), 1u);
  const auto& request = log[0];
  EXPECT_EQ(request["method"], "POST");
  EXPECT_TRUE(request["path"].get<std::string>().ends_with("/api/feedback")) << request["path"];
  const std::string content_type = request["headers"]["content-type"];
  ASSERT_TRUE(content_type.starts_with("multipart/form-data; boundary=velnor-")) << content_type;
  const std::string boundary = content_type.substr(content_type.find('=') + 1);
  // "velnor-" has 7 characters and the hex number 16.
  EXPECT_EQ(boundary.size(), 23u);
  EXPECT_EQ(request["headers"]["x-velnor-version"], std::string(core::kAppVersion));

  const auto received = split_parts(body_of(request), boundary);
  ASSERT_EQ(received.size(), 6u);
  const char* names[] = {"message", "email", "version", "platform", "summary", "diagnostics"};
  // Stops at five, because the sixth part has a file name and a second header line and is compared
  // separately.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(received[i].head, "Content-Disposition: form-data; name=\"" + std::string(names[i]) + "\"");
  }
  EXPECT_EQ(received[0].value, "it works");
  EXPECT_EQ(received[1].value, "me@example.org");
  EXPECT_EQ(received[2].value, std::string(core::kAppVersion));
  EXPECT_EQ(received[3].value, "windows");
  EXPECT_EQ(received[4].value, "Velnor 0.1.49\n");
  EXPECT_EQ(received[5].head,
            "Content-Disposition: form-data; name=\"diagnostics\"; filename=\"diagnostics.zip\"\r\n"
            "Content-Type: application/zip");
  EXPECT_TRUE(received[5].value.starts_with("PK\x03\x04"));
  EXPECT_NE(received[5].value.find("brindlepot.toml"), std::string::npos);
}

TEST_F(FeedbackPostTest, TheFirst5000CharactersGoAndAnEmptyEmailPartIsPresent) {
  test::HeldThreads threads;
  FeedbackParts parts;
  parts.endpoint = endpoint("echo");
  // `run_all` performs the whole request on the test's thread, so the outcome is settled when it
  // returns and no waiting is needed.
  parts.spawn_thread = threads.spawner();
  FeedbackForm form(std::move(parts));
  // The leading white space is trimmed before the cut: the 5000 characters are counted from the
  // first "é".
  std::string long_message = "\n ";
  // "é" takes two bytes in UTF-8, so 5000 characters are 7500 bytes; a cut that counted bytes
  // would give a shorter text.
  for (int i = 0; i < 6000; ++i) long_message += i % 2 == 0 ? "é" : "x";
  form.message = long_message;
  form.email = "   ";
  form.attach_diagnostics = false;
  // An empty repaint request is accepted.
  form.send("s", {});
  threads.run_all();
  EXPECT_EQ(form.status(), FeedbackStatus::sent()) << form.status().text();

  const auto log = requests();
  ASSERT_EQ(log.size(), 1u);
  const std::string content_type = log[0]["headers"]["content-type"];
  const auto received = split_parts(body_of(log[0]), content_type.substr(content_type.find('=') + 1));
  ASSERT_EQ(received.size(), 5u) << "no diagnostics part";
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += i % 2 == 0 ? "é" : "x";
  EXPECT_TRUE(received[0].value == expected) << received[0].value.size() << " bytes";
  EXPECT_EQ(received[1].head, "Content-Disposition: form-data; name=\"email\"");
  EXPECT_EQ(received[1].value, "");
}

TEST_F(FeedbackPostTest, EveryRequestDrawsAFreshBoundary) {
  const FeedbackSubmission submission{"m", "", "s", std::nullopt};
  // The generator keeps its position in shared state, so the second post gets the second number
  // even if the function is copied on the way.
  auto random = test::numbers({0x1, 0xfedcba9876543210ull});
  ASSERT_TRUE(post_feedback(endpoint("echo"), submission, random));
  ASSERT_TRUE(post_feedback(endpoint("echo"), submission, random));
  const auto log = requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["headers"]["content-type"], "multipart/form-data; boundary=velnor-0000000000000001");
  EXPECT_EQ(log[1]["headers"]["content-type"], "multipart/form-data; boundary=velnor-fedcba9876543210");
}

TEST_F(FeedbackPostTest, RefusalsGiveTheirTexts) {
  const FeedbackSubmission submission{"m", "", "s", std::nullopt};
  const auto random = test::numbers({1});
  struct Case {
    std::string mode;
    std::string text;
  };
  // 413 has a text of its own that points to the attachment; the other two statuses share one
  // sentence with the number filled in.
  const Case cases[] = {
      {"status/413", "the attachment is too large; try again without diagnostics"},
      {"status/500", "the feedback server answered 500; please try again later"},
      {"status/404", "the feedback server answered 404; please try again later"},
  };
  for (const Case& c : cases) {
    const auto posted = post_feedback(endpoint(c.mode), submission, random);
    ASSERT_FALSE(posted) << c.mode;
    EXPECT_EQ(posted.error().message(), c.text);
    // The HTTP error stays reachable as the cause behind the readable text.
    ASSERT_NE(posted.error().cause_if<HttpError>(), nullptr);
  }

  FeedbackEndpoint nobody = endpoint("echo");
  // Differs from the address in `base_url`, so the message proves that it names `host` and not the
  // URL.
  nobody.host = "feedback.test";
  nobody.base_url = "https://127.0.0.1:1";
  const auto refused = post_feedback(nobody, submission, random);
  ASSERT_FALSE(refused);
  const auto* cause = refused.error().cause_if<HttpError>();
  ASSERT_NE(cause, nullptr);
  EXPECT_EQ(cause->kind(), HttpError::Kind::Transport);
  EXPECT_EQ(refused.error().message(),
            "couldn’t reach feedback.test (" + cause->message() + "); check the internet connection");
}

}  // namespace
}  // namespace brindlepot::app
