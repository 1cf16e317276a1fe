#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/base/environment.h"
#include "support/file_util.h"

namespace brindlepot::test {

// Finds the HTTPS server the test run started (https_test_server.py): its folder, which holds
// the CA and the run's keys, and its port on 127.0.0.1. Fails the calling test when it is not
// there; callers return on HasFatalFailure().
inline void find_https_test_server(std::filesystem::path& folder, std::string& port) {
  const auto dir = core::environment_path("VELNOR_TEST_HTTPS_DIR");
  ASSERT_TRUE(dir) << "VELNOR_TEST_HTTPS_DIR is not set: run the tests through CTest";
  folder = *dir;
  port = read_file(folder / "port");
  ASSERT_FALSE(port.empty()) << "no test server in " << folder;
}

}  // namespace brindlepot::test
