#pragma once

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <string>

#include "core/base/environment.h"
#include "support/file_util.h"

namespace brindlepot::test {

// The local HTTPS server the test run started (tests/support/https_test_server.py): its folder
// holds the port and the CA; paths on it belong to an owner, the running test's name.
struct HttpsTestServer {
  std::filesystem::path folder;
  std::string port;
  std::string owner;
};

// The server named by VELNOR_TEST_HTTPS_DIR, with the running test as owner; the reason when
// there is none.
inline std::expected<HttpsTestServer, std::string> find_https_test_server() {
  const auto dir = core::environment_path("VELNOR_TEST_HTTPS_DIR");
  if (!dir) return std::unexpected("VELNOR_TEST_HTTPS_DIR is not set: run the tests through CTest");
  HttpsTestServer server{*dir, read_file(*dir / "port"), ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  if (server.port.empty()) return std::unexpected("no test server in " + dir->string());
  return server;
}

}  // namespace brindlepot::test
