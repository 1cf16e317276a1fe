/*
 * Checks how a manifest is read from JSON, how the signing key is parsed, and how a signed
 * manifest is fetched and verified. The reading tests call parse_manifest on literal text. The
 * fetching tests publish a manifest and a signature on the run's server; fetch_signed_manifest
 * asks for the manifest, then for the signature, and verifies before it parses. The error shows at
 * which step the fetch stopped.
 */
#include "app/support/update_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/support/update_test_server.h"

namespace brindlepot::app {
namespace {

using Kind = UpdateError::Kind;

constexpr std::string_view kNewer =
    R"({"version":"0.1.50","notes":"Faster crossings.","windows":{"url":"https://u.example/Setup.exe","sha256":"ab"}})";

TEST(ManifestReading, ReadsTheFieldsAndSkipsWhatItDoesNotKnow) {
  // Unknown members are skipped at both levels, nested values included, and a null asset reads
  // like an absent one.
  const auto manifest = parse_manifest(
      R"({"version":"0.1.50","channel":{"x":[1,2]},"notes":"n","macos":null,"windows":{"url":"u","sha256":"s","size":3}})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "0.1.50");
  EXPECT_EQ(manifest->notes, "n");
  EXPECT_FALSE(manifest->macos);
  EXPECT_EQ(manifest->windows, (Asset{"u", "s"}));
  const auto without_assets = parse_manifest(R"({"version":"0.1.50","notes":"n"})");
  ASSERT_TRUE(without_assets) << without_assets.error();
  EXPECT_FALSE(without_assets->windows);
}

TEST(ManifestReading, RefusesWhatIsNotAWholeManifestWithTheReadersText) {
  const struct {
    std::string_view json;
    std::string_view fault;
  } cases[] = {
      {R"({"version":"0.1.50"})", "missing field `notes`"},
      {R"({"version":"0.1.50","notes":"a","notes":"b"})", "duplicate field `notes`"},
      {R"({"version":"0.1.50","notes":"n","windows":{"url":"u"}})", "missing field `sha256`"},
      {R"({"version":50,"notes":"n"})", "invalid type"},
      {R"({"version":"0.1.50","notes":"n","windows":"https://u"})", "invalid type"},
      {R"({"version":"0.1.50","notes":"n"} x)", "trailing characters"},
      {"", "EOF while parsing"},
  };
  for (const auto& c : cases) {
    const auto manifest = parse_manifest(c.json);
    ASSERT_FALSE(manifest) << c.json;
    EXPECT_EQ(manifest.error().kind(), Kind::ManifestUnreadable) << c.json;
    EXPECT_TRUE(manifest.error().message().starts_with("the update information is unreadable: ")) << c.json;
    EXPECT_NE(manifest.error().message().find(c.fault), std::string::npos) << manifest.error();
  }
}

// 64 digits make 32 bytes and 62 make 31. The last text has the right length but ends in a
// character that is not hexadecimal.
TEST(SigningKey, TakesExactly32BytesOfHex) {
  EXPECT_TRUE(parse_signing_key(std::string(64, 'A')));
  EXPECT_FALSE(parse_signing_key(""));
  EXPECT_FALSE(parse_signing_key(std::string(62, 'a')));
  EXPECT_FALSE(parse_signing_key(std::string(63, 'a') + "g"));
}

class SignedManifest : public test::UpdateServerTest {
 protected:
  std::expected<Manifest, UpdateError> fetch() {
    auto http = client();
    return fetch_signed_manifest(http, url("beta.json"), key());
  }
};

TEST_F(SignedManifest, AnUpperCaseSignatureWithALineBreakVerifies) {
  std::string signature = sign(kNewer);
  std::transform(signature.begin(), signature.end(), signature.begin(), [](char c) { return std::toupper(c); });
  publish(kNewer, " " + signature + "\r\n");
  // Counted after publish, so the two paths below belong to the fetch alone: the manifest, then
  // the same address with ".sig" added.
  const auto before = requested_paths().size();
  const auto manifest = fetch();
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "0.1.50");
  const auto paths = requested_paths();
  ASSERT_EQ(paths.size(), before + 2);
  EXPECT_TRUE(paths[before].ends_with("/tree/beta.json")) << paths[before];
  EXPECT_TRUE(paths[before + 1].ends_with("/tree/beta.json.sig")) << paths[before + 1];
}

TEST_F(SignedManifest, OneChangedByteIsNotSigned) {
  std::string changed(kNewer);
  // The added space leaves valid JSON with the same content, so only a signature over the raw
  // bytes can refuse it.
  changed += " ";  // even white space counts
  publish(changed, sign(kNewer));
  const auto manifest = fetch();
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().message(), "the update information is not signed by Velnor");
}

TEST_F(SignedManifest, ASignatureOfAnotherLengthIsNotSigned) {
  // Dropping two digits leaves 63 of the 64 signature bytes. The text is still readable
  // hexadecimal, hence NotSigned and not the unreadable error.
  publish(kNewer, sign(kNewer).substr(2));
  const auto manifest = fetch();
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().kind(), Kind::NotSigned);
}

TEST_F(SignedManifest, SignatureTextThatIsNotHexIsUnreadable) {
  const std::string good = sign(kNewer);
  // In turn: an odd number of digits, a full length with one wrong character, a wrong first byte,
  // and a line break that is not at the end and so is not trimmed away.
  for (const std::string& text : {good.substr(1), good.substr(1) + "x", "\xff" + good, good + "\n--"}) {
    publish(kNewer, text);
    const auto manifest = fetch();
    ASSERT_FALSE(manifest) << text;
    EXPECT_EQ(manifest.error().message(), "the update signature is unreadable") << text;
  }
}

TEST_F(SignedManifest, AnUnreadableSignedManifestIsReportedAfterVerification) {
  const std::string manifest_text = R"({"version":"0.1.50"})";
  publish(manifest_text);
  const auto manifest = fetch();
  ASSERT_FALSE(manifest);
  // Column 20 is the closing brace, where notes is found to be absent. Reaching this error shows
  // that the signature had passed.
  EXPECT_EQ(manifest.error().message(), "the update information is unreadable: missing field `notes` at line 1 column 20");
}

// A manifest padded with spaces inside its notes to exactly `size` bytes.
std::string manifest_of_size(std::size_t size) {
  // The fixed parts take 29 and 2 bytes, so a size of 65,536 leaves 65,505 spaces. A size below 31
  // would wrap the unsigned subtraction.
  const std::string head = R"({"version":"0.1.50","notes":")";
  const std::string tail = R"("})";
  return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

TEST_F(SignedManifest, AManifestAtTheLimitIsReadAndOneByteMoreStopsBeforeTheSignature) {
  publish(manifest_of_size(65'536));
  EXPECT_TRUE(fetch());
  const auto paths_before = requested_paths().size();

  // Only the manifest is replaced. The single new request shows that the signature was not asked
  // for.
  put("beta.json", manifest_of_size(65'537));
  const auto manifest = fetch();
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().message(), "the update server sent more than expected");
  const auto paths = requested_paths();
  ASSERT_EQ(paths.size(), paths_before + 1);
  EXPECT_TRUE(paths.back().ends_with("/beta.json")) << paths.back();
}

TEST_F(SignedManifest, OnlyHttpsIsFetched) {
  publish(kNewer);
  auto http = client();
  for (const std::string& address : {"http://" + host() + "/beta.json", "HTTPS://" + host() + "/beta.json"}) {
    const auto manifest = fetch_signed_manifest(http, address, key());
    ASSERT_FALSE(manifest);
    EXPECT_EQ(manifest.error().message(), "updates are only fetched over HTTPS");
  }
  EXPECT_TRUE(requested_paths().empty());
}

TEST_F(SignedManifest, ServerFailuresCarryTheClientsText) {
  auto http = client();
  // Nothing is expected to listen on port 1, so the connection itself fails.
  const auto missing = https_get_limited(http, "https://127.0.0.1:1/beta.json", kManifestLimit);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), Kind::Unreachable);
  EXPECT_TRUE(missing.error().message().starts_with("could not reach the update server: ")) << missing.error();
}

}  // namespace
}  // namespace brindlepot::app
