#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/http/http_client.h"
#include "core/base/environment.h"
#include "support/file_util.h"

namespace brindlepot::test {

// The local HTTPS server of the test run (tests/support/https_test_server.py), as one test sees
// it: addresses under the test's own name, and bodies stored under keys of that name, so tests
// running at once never see each other's files. Needs VELNOR_TEST_HTTPS_DIR (set by CTest).
class HttpsTestSite {
 public:
  HttpsTestSite() : owner_(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
    if (const auto dir = core::environment_path("VELNOR_TEST_HTTPS_DIR")) {
      folder_ = *dir;
      port_ = read_file(folder_ / "port");
    }
  }

  // False outside CTest, where no server runs.
  bool running() const { return !port_.empty(); }
  std::filesystem::path ca_file() const { return folder_ / "ca.pem"; }
  app::HttpClientOptions client_options() const { return app::HttpClientOptions{.ca_file = ca_file()}; }

  // https://127.0.0.1:<port>/<test name>/<rest>
  std::string url(std::string_view rest) const { return root() + owner_ + "/" + std::string(rest); }

  // The server's key for this test's `name`, for the modes that take a key.
  std::string key(std::string_view name) const { return owner_ + "-" + std::string(name); }

  // Keeps `body` on the server under key(name); "/<test name>/tree/…/<name>" also serves it.
  void store(std::string_view name, std::string_view body) const {
    auto client = app::HttpClient::create(client_options());
    ASSERT_TRUE(client) << client.error();
    auto stored = client->post(root() + "_upload/" + key(name), body, {});
    ASSERT_TRUE(stored) << stored.error();
  }

 private:
  std::string root() const { return "https://127.0.0.1:" + port_ + "/"; }

  std::string owner_;
  std::filesystem::path folder_;
  std::string port_;
};

}  // namespace brindlepot::test
