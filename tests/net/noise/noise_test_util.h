/*
 * Helpers for the Noise tests that turn hex text into bytes and load JSON reference files from the
 * test data directory. A bad digit or a missing file is recorded as a non-fatal gtest failure, so
 * the calling test has to check what it got before relying on it.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_util.h"

namespace brindlepot::net::test {

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    ADD_FAILURE() << "not a hex digit: " << c;
    return 0;
  };
  EXPECT_EQ(hex.size() % 2, 0u) << hex;
  std::vector<std::uint8_t> out;
  // Reads whole pairs only, so an odd last digit is reported above but left out. "7f" becomes 7 <<
  // 4 | 15, which is 127.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  }
  return out;
}

// A reference file shared with the peer program; the test fails loudly if it is missing.
inline nlohmann::json load_testdata(std::string_view name) {
  const std::filesystem::path path = std::filesystem::path(VELNOR_TESTDATA_DIR) / name;
  EXPECT_TRUE(std::filesystem::exists(path)) << "missing reference file " << path;
  // With exceptions off, malformed JSON gives a discarded value, which a caller can detect with
  // is_object().
  return nlohmann::json::parse(brindlepot::test::read_file(path), nullptr, /*allow_exceptions=*/false);
}

}  // namespace brindlepot::net::test
