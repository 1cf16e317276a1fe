#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/http/http_client.h"
#include "app/support/update_manifest.h"
#include "core/base/log.h"
#include "support/file_util.h"
#include "support/https_test_server.h"

namespace brindlepot::test {

// The local HTTPS server of the test run (tests/support/https_test_server.py) seen as an update
// host: each test has its own site under its name, and manifests are signed by the run's
// Ed25519 key through openssl on the host.
class UpdateServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = find_https_test_server();
    ASSERT_TRUE(server) << server.error();
    folder_ = server->folder;
    port_ = server->port;
    const auto key = app::parse_signing_key(read_file(folder_ / "update-signing-key.hex"));
    ASSERT_TRUE(key) << "no update-signing key in " << folder_;
    key_ = *key;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    owner_ = std::string(test->test_suite_name()) + "-" + test->name();
    std::replace(owner_.begin(), owner_.end(), '/', '_');
  }

  app::HttpClient client() const {
    auto made = app::HttpClient::create({.ca_file = ca_file()});
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }
  std::filesystem::path ca_file() const { return folder_ / "ca.pem"; }
  const app::UpdateSigningKey& key() const { return key_; }
  // This test's prefix on the server: its log, and the names its uploads are kept under.
  const std::string& owner() const { return owner_; }

  // The update host of this test: its files are put there with `put`.
  std::string host() const { return "127.0.0.1:" + port_ + "/" + owner_ + "/tree"; }
  std::string url(std::string_view name) const { return "https://" + host() + "/" + std::string(name); }

  void put(std::string_view name, std::string_view body) {
    auto stored = client().post(base() + "/_upload/" + owner_ + "-" + std::string(name), body, {});
    ASSERT_TRUE(stored) << stored.error();
  }
  // The run key's signature of `body`, in lower-case hexadecimal.
  std::string sign(std::string_view body) {
    auto signature = client().post(base() + "/_sign", body, {});
    EXPECT_TRUE(signature) << signature.error();
    return signature ? signature->body : std::string();
  }
  // Puts `manifest` as "beta.json" and its signature, as `signature_text` makes it from the hex.
  void publish(std::string_view manifest, std::string signature_text = {}) {
    put("beta.json", manifest);
    put("beta.json.sig", signature_text.empty() ? sign(manifest) : signature_text);
  }

  // The paths this test's site was asked for, in order.
  std::vector<std::string> requested_paths() {
    auto log = client().get_body(base() + "/_log/" + owner_, 1 << 20);
    EXPECT_TRUE(log) << log.error();
    std::vector<std::string> paths;
    for (const auto& entry : nlohmann::json::parse(log ? log->body : "[]")) paths.push_back(entry["path"]);
    return paths;
  }

 private:
  std::string base() const { return "https://127.0.0.1:" + port_; }

  std::filesystem::path folder_;
  std::string port_;
  std::string owner_;
  app::UpdateSigningKey key_{};
};

// The first captured event with `message`, or null.
inline const core::log::Event* find_event(const std::vector<core::log::Event>& events, std::string_view message) {
  const auto found =
      std::find_if(events.begin(), events.end(), [&](const core::log::Event& e) { return e.message == message; });
  return found == events.end() ? nullptr : &*found;
}

}  // namespace brindlepot::test
