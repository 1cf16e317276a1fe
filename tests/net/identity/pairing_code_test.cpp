#include "net/identity/pairing_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "net/noise/noise_test_util.h"

namespace brindlepot::net {
namespace {

std::array<std::uint8_t, 32> hash_from_hex(const std::string& hex) {
  const auto bytes = test::from_hex(hex);
  std::array<std::uint8_t, 32> hash{};
  EXPECT_EQ(bytes.size(), hash.size());
  std::copy_n(bytes.begin(), std::min(bytes.size(), hash.size()), hash.begin());
  return hash;
}

// The peer program computes the same codes; the reference file pins them, including one whose
// value needs leading zeros.
TEST(PairingCode, MatchesSharedReferenceCodes) {
  const nlohmann::json file = test::load_testdata("protocol-constants.json");
  ASSERT_TRUE(file.is_object());
  for (const char* entry : {"pairing_code", "pairing_code_leading_zeros"}) {
    SCOPED_TRACE(entry);
    const nlohmann::json& reference = file.at(entry);
    const std::string code = sas_code(hash_from_hex(reference.at("handshake_hash_hex")));
    EXPECT_EQ(code, reference.at("code").get<std::string>());
    EXPECT_EQ(code.size(), 6u);
  }
}

}  // namespace
}  // namespace brindlepot::net
