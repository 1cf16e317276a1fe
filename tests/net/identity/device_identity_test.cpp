/*
 * Covers the identity file from its bytes to its life cycle: writing it, refusing malformed
 * content with exact texts, and load_or_create_identity, which reads the file, creates it on first
 * start or rewrites it when the name or the protection changes. Every test works in its own
 * temporary folder. The protector passed in decides how the private key is stored: the owner-only
 * one keeps plain hex, while FakeProtector wraps the key and so exercises the protected path on
 * every platform. The last test covers atomic_write_file by itself.
 */
#include "net/identity/device_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/hex.h"
#include "core/base/log.h"
#include "net/identity/state_file.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::net {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// RFC 7748 section 6.1.
constexpr const char* kAlicePrivate = "77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a";
// Belongs to the private key above; the parser checks that the two match.
constexpr const char* kAlicePublic = "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a";
// A well-formed public key that does not belong to the private key above, used for the mismatch
// case.
constexpr const char* kBobPublic = "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f";

// Expects exactly 64 hex digits. Fewer would leave zeros at the end of the key, more would write
// past it, and text that is not hex throws from value().
X25519Key key_from_hex(std::string_view hex) {
  const auto bytes = core::decode_hex(hex).value();
  X25519Key key{};
  std::copy(bytes.begin(), bytes.end(), key.begin());
  return key;
}

noise::SecretKey secret_from_hex(std::string_view hex) { return noise::SecretKey(key_from_hex(hex)); }

// Must match the layout of write_identity to the byte, with two spaces of indent and no newline at
// the end, because tests compare whole files with it. The version goes in as raw text, so "256",
// "-1" and "1.0" can be tried. Nothing is escaped.
std::string identity_file(std::string_view version, std::string_view public_key, std::string_view private_key,
                          std::string_view name = "Desk") {
  return "{\n  \"version\": " + std::string(version) + ",\n  \"public_key\": \"" + std::string(public_key) +
         "\",\n  \"private_key\": \"" + std::string(private_key) + "\",\n  \"device_name\": \"" + std::string(name) +
         "\"\n}";
}

// Stands in for the Windows data protection: its header, then a recognisable wrapping.
class FakeProtector final : public SecretProtector {
 public:
  // Returning true is what makes loading replace a bare key in the file with a wrapped one.
  bool protects() const override { return true; }
  std::expected<std::vector<std::uint8_t>, NetError> protect(std::span<const std::uint8_t> secret) const override {
    std::vector<std::uint8_t> out(kDataProtectionHeader.begin(), kDataProtectionHeader.end());
    // XOR with the same value twice gives the byte back, so unprotect can use the same operation.
    // The result does not contain the bare key.
    for (const auto b : secret) out.push_back(static_cast<std::uint8_t>(b ^ 0x5a));
    return out;
  }
  std::expected<std::vector<std::uint8_t>, NetError> unprotect(std::span<const std::uint8_t> stored) const override {
    // A wrapped key is the 20-byte header plus 32 key bytes, 52 in all. Any other size, or another
    // beginning, is refused.
    if (stored.size() != 52 || !has_data_protection_header(stored)) {
      return std::unexpected(NetError(std::make_error_code(std::errc::invalid_argument)));
    }
    std::vector<std::uint8_t> out;
    for (const auto b : stored.subspan(20)) out.push_back(static_cast<std::uint8_t>(b ^ 0x5a));
    return out;
  }
};

// The expected ids are written out rather than computed, so a change in how an id is derived fails
// here instead of quietly giving existing keys new ids. An id is 16 characters whatever the length
// of the input.
TEST(DeviceId, PinnedValuesOfBothCopies) {
  EXPECT_EQ(device_id_from_public_key(key_from_hex(kAlicePublic)), "d815785153748896");
  EXPECT_EQ(device_id_from_public_key(X25519Key{}), "5b39967fb8b7c8e9");
  const std::vector<std::uint8_t> odd = {1, 2, 3};  // other lengths are hashed whole
  EXPECT_EQ(device_id_from_public_key(odd).size(), 16u);
}

TEST(DeviceIdentity, IsWrittenByteExactlyAndOwnerOnly) {
  TempDir dir;
  // The folder "sub" does not exist yet; writing has to create it.
  const fs::path path = dir / "sub" / "identity.json";
  const auto identity =
      DeviceIdentity::from_keys(key_from_hex(kAlicePublic), secret_from_hex(kAlicePrivate), "Q\"\\\t\xC3\xA9\x01/\x7f");
  ASSERT_TRUE(write_identity(path, identity, owner_only_file_protector()));
  EXPECT_EQ(read_file(path), std::string("{\n  \"version\": 1,\n  \"public_key\": \"") + kAlicePublic +
                                 "\",\n  \"private_key\": \"" + kAlicePrivate +
                                 "\",\n  \"device_name\": \"Q\\\"\\\\\\t\xC3\xA9\\u0001/\x7f\"\n}");
#ifndef _WIN32
  // Windows has no owner-only permission bits; there the key is kept by data protection instead.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
  // One entry in the folder means that no temporary file was left beside the identity.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "sub"), fs::directory_iterator()), 1);

  const auto back = parse_identity(path, owner_only_file_protector());
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(back->device_name, identity.device_name);
  EXPECT_EQ(back->private_key, identity.private_key);
  // The file has no field for the id; it is worked out from the public key after reading.
  EXPECT_EQ(back->device_id, "d815785153748896");
}

TEST(DeviceIdentity, MalformedFilesAreRefusedWithTheirTexts) {
  struct Case {
    std::string content;
    NetErrorKind kind;
    std::string text;
  };
  // Tested apart from the table below, because its error text contains the path of the file.
  const std::string bob_as_alice = identity_file("1", kBobPublic, kAlicePrivate);
  const Case cases[] = {
      {"", NetErrorKind::Serialization, "serialization failed: EOF while parsing a value at line 1 column 0"},
      {"{}", NetErrorKind::Serialization, "serialization failed: missing field `version` at line 1 column 2"},
      {identity_file("2", kAlicePublic, kAlicePrivate), NetErrorKind::Config,
       "configuration error: identity file version 2 is not supported"},
      {identity_file("256", kAlicePublic, kAlicePrivate), NetErrorKind::Serialization,
       "serialization failed: invalid value: integer, expected u8 at line 2 column 16"},
      {identity_file("-1", kAlicePublic, kAlicePrivate), NetErrorKind::Serialization,
       "serialization failed: invalid value: integer, expected u8 at line 2 column 15"},
      {identity_file("1.0", kAlicePublic, kAlicePrivate), NetErrorKind::Serialization,
       "serialization failed: invalid type: floating point, expected u8 at line 2 column 16"},
      {identity_file("1", std::string(kAlicePublic).substr(1), kAlicePrivate), NetErrorKind::Config,
       "configuration error: identity public key is not hex: Odd number of digits"},
      {identity_file("1", kAlicePublic, std::string(kAlicePrivate).replace(5, 1, "x")), NetErrorKind::Config,
       "configuration error: identity private key is not hex: Invalid character at position 5"},
      {identity_file("1", std::string(kAlicePublic, 62), std::string(kAlicePrivate, 62)), NetErrorKind::Config,
       "configuration error: identity keys must be 32 bytes; the private key has 31 bytes"},
      {identity_file("1", kAlicePublic, ""), NetErrorKind::Config,
       "configuration error: identity keys must be 32 bytes; the private key has 0 bytes"},
      {"{\"version\": 1, \"version\": 1}", NetErrorKind::Serialization,
       "serialization failed: duplicate field `version` at line 1 column 25"},
      {"[1, \"00\", \"00\"]", NetErrorKind::Serialization,
       "serialization failed: invalid length 3, expected struct StoredIdentity with 4 elements at line 1 column 15"},
      {"[1, \"00\", \"00\", \"n\", 5]", NetErrorKind::Serialization,
       "serialization failed: trailing characters at line 1 column 22"},
      {"\"identity\"", NetErrorKind::Serialization,
       "serialization failed: invalid type: string, expected struct StoredIdentity at line 1 column 10"},
      {identity_file("1", kAlicePublic, kAlicePrivate) + " x", NetErrorKind::Serialization,
       "serialization failed: trailing characters at line 6 column 3"},
      {"\xEF\xBB\xBF{}", NetErrorKind::Serialization, "serialization failed: expected value at line 1 column 1"},
      {"{\"device_name\": \"a\xff\"}", NetErrorKind::Io, "i/o error: stream did not contain valid UTF-8"},
      {"{\"device_name\": \"a\x01\"}", NetErrorKind::Serialization,
       "serialization failed: control character (\\u0000-\\u001F) found while parsing a string at line 1 column 19"},
      {"{\"extra\": " + std::string(200, '[') + std::string(200, ']') + "}", NetErrorKind::Serialization,
       "serialization failed: recursion limit exceeded at line 1 column 138"},
      {"{\"version\": 1,}", NetErrorKind::Serialization, "serialization failed: trailing comma at line 1 column 15"},
      {"{\"version\" 1}", NetErrorKind::Serialization, "serialization failed: expected `:` at line 1 column 12"},
      {"{\"version\": 1", NetErrorKind::Serialization,
       "serialization failed: EOF while parsing an object at line 1 column 13"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // Each case overwrites the same file, so nothing carries over from the case before.
    const fs::path path = dir / "identity.json";
    write_file(path, c.content);
    const auto parsed = parse_identity(path, owner_only_file_protector());
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().kind(), c.kind);
    EXPECT_EQ(parsed.error().message(), c.text);
  }

  // A public key that belongs to another private key would fail every handshake.
  const fs::path path = dir / "identity.json";
  write_file(path, bob_as_alice);
  const auto mismatch = parse_identity(path, owner_only_file_protector());
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(mismatch.error().message(),
            "configuration error: identity public key does not match its private key: " + path.string());
}

TEST(DeviceIdentity, ErrorsNeverRepeatTheFileContent) {
  const std::string secret = kAlicePrivate;
  // The secret, or a number too large for 64 bits, is placed where a parser would like to quote
  // it: as the value of the version, as an unquoted public key, or as the first array element. The
  // last two have one bad character at position 40 of the private key, in the middle of digits
  // that must not be shown.
  const std::string files[] = {
      "{\"version\": \"" + secret + "\"}",
      "{\"version\": 1, \"public_key\": " + std::string("12345678901234567890123") + "}",
      "[\"" + secret + "\"]",
      identity_file("1", kAlicePublic, secret.substr(0, 40) + "\xC3\xA9" + secret.substr(40)),
      identity_file("1", kAlicePublic, secret.substr(0, 40) + "z" + secret.substr(41)),
  };
  TempDir dir;
  for (const std::string& content : files) {
    write_file(dir / "identity.json", content);
    const auto parsed = parse_identity(dir / "identity.json", owner_only_file_protector());
    ASSERT_FALSE(parsed) << content;
    // Both the message and the debug text are searched, since either may end up in a log.
    const std::string text = parsed.error().message() + parsed.error().debug();
    // The first eight digits are enough to catch a partial quotation. The last check makes sure
    // that even the offending character is not shown, only its position.
    EXPECT_EQ(text.find(secret.substr(0, 8)), std::string::npos) << text;
    EXPECT_EQ(text.find("12345678"), std::string::npos) << text;
    EXPECT_EQ(text.find("'z'"), std::string::npos) << text;
  }
}

TEST(DeviceIdentity, UnknownKeysAndArrayFormAndUpperCaseHexAreAccepted) {
  TempDir dir;
  std::string upper_public = kAlicePublic;
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : upper_public) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string files[] = {
      "{\"comment\": {\"nested\": [1, 2.5, null, true]}, \"device_name\": \"Desk\", \"private_key\": \"" +
          std::string(kAlicePrivate) + "\", \"public_key\": \"" + upper_public + "\", \"version\": 1}",
      "[1, \"" + std::string(kAlicePublic) + "\", \"" + kAlicePrivate + "\", \"Desk\"]",
      " \t\r\n" + identity_file("1", kAlicePublic, kAlicePrivate) + "\r\n",
  };
  for (const std::string& content : files) {
    write_file(dir / "identity.json", content);
    // The name equals the one in the files, so loading has no reason to write. Unknown keys, the
    // array form and upper-case digits therefore stay in the file as they were.
    const auto loaded = load_or_create_identity(dir.path(), "Desk", owner_only_file_protector());
    ASSERT_TRUE(loaded) << loaded.error().message();
    EXPECT_EQ(loaded->device_id, "d815785153748896");
    EXPECT_EQ(read_file(dir / "identity.json"), content) << "same name: the file is left as it is";
  }
}

TEST(LoadOrCreateIdentity, CreatesOnceThenReadsTheSameKeys) {
  TempDir dir;
  const auto first = load_or_create_identity(dir / "config", "Desk", owner_only_file_protector());
  ASSERT_TRUE(first) << first.error().message();
  const std::string written = read_file(dir / "config" / "identity.json");
  EXPECT_TRUE(written.starts_with("{\n  \"version\": 1,\n  \"public_key\": \"" + core::to_hex(first->public_key)));
  // Works the public key out again from the private one, which shows that the new pair belongs
  // together.
  EXPECT_EQ(x25519_public_key(first->private_key).value(), first->public_key);
  EXPECT_EQ(first->device_id, device_id_from_public_key(first->public_key));

  const auto second = load_or_create_identity(dir / "config", "Desk", owner_only_file_protector());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->public_key, first->public_key);
  EXPECT_EQ(second->private_key, first->private_key);
  EXPECT_EQ(second->device_id, first->device_id);
  // The second call must read the file, not make new keys: a new pair would change the device id.
  EXPECT_EQ(read_file(dir / "config" / "identity.json"), written);
}

// The caller's name wins over the stored one. The whole file is compared, so the rewrite may
// change the name and nothing else; the id stays because it depends on the public key alone.
TEST(LoadOrCreateIdentity, NewDeviceNameIsWrittenBackWithTheSameKeys) {
  TempDir dir;
  write_file(dir / "identity.json", identity_file("1", kAlicePublic, kAlicePrivate, "Old"));
  const auto loaded = load_or_create_identity(dir.path(), "New name", owner_only_file_protector());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->device_name, "New name");
  EXPECT_EQ(loaded->device_id, "d815785153748896");
  EXPECT_EQ(read_file(dir / "identity.json"), identity_file("1", kAlicePublic, kAlicePrivate, "New name"));
}

TEST(LoadOrCreateIdentity, DamagedFileIsNeverReplaced) {
  TempDir dir;
  // "00" is valid hex for a single byte, so the file can be read as JSON but has no usable key.
  // Making a new pair in its place would give the device another id, so loading has to fail
  // instead.
  const std::string damaged = identity_file("1", kAlicePublic, "00");
  write_file(dir / "identity.json", damaged);
  const auto loaded = load_or_create_identity(dir.path(), "Desk", owner_only_file_protector());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), NetErrorKind::Config);
  EXPECT_EQ(read_file(dir / "identity.json"), damaged);
  // No second file may appear either, neither a copy nor a temporary one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(LoadOrCreateIdentity, FileThatCannotBeLookedAtIsNotTakenForMissing) {
  TempDir dir;
  std::error_code link_error;
  // A loop: looking at the file fails, but something is there.
  if (auto unsupported = test::make_link_loop(dir / "identity.json", link_error)) GTEST_SKIP() << *unsupported;
  ASSERT_FALSE(link_error) << link_error.message();
  // If a failed lookup counted as "no file", this call would create new keys and report success.
  const auto loaded = load_or_create_identity(dir.path(), "Desk", owner_only_file_protector());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), NetErrorKind::Io);
  // The link still being there shows that no new identity was put in its place.
  EXPECT_TRUE(fs::is_symlink(dir / "identity.json"));
}

TEST(LoadOrCreateIdentity, TwoThreadsOnFirstStartEndWithOneKeyPair) {
  // Each round starts with an empty folder, so the race to create the file is run five times, with
  // four threads each.
  for (int round = 0; round < 5; ++round) {
    TempDir dir;
    // Starts out as an error, so a thread that stored nothing would be noticed below.
    std::vector<std::expected<DeviceIdentity, NetError>> results(4, std::unexpected(NetError::not_paired()));
    {
      // The jthreads join when this block ends, so all results are complete before they are read.
      std::vector<std::jthread> threads;
      for (auto& result : results) {
        // The reference captured here leads to the element of results itself, so each thread
        // writes its own slot. The vector must not grow while they run.
        threads.emplace_back([&] { result = load_or_create_identity(dir.path(), "Desk", owner_only_file_protector()); });
      }
    }
    const auto on_disk = parse_identity(dir / "identity.json", owner_only_file_protector());
    ASSERT_TRUE(on_disk);
    for (const auto& result : results) {
      ASSERT_TRUE(result) << result.error().message();
      // A thread that lost the race must return the keys that are on disk, not a pair it generated
      // itself.
      EXPECT_EQ(result->public_key, on_disk->public_key);
      EXPECT_EQ(result->private_key, on_disk->private_key);
    }
  }
}

TEST(LoadOrCreateIdentity, BareKeyIsStoredProtectedAtOnceWhenTheProtectorProtects) {
  TempDir dir;
  FakeProtector protector;
  write_file(dir / "identity.json", identity_file("1", kAlicePublic, kAlicePrivate));
  // Must be set up before loading, as the warning is logged during the load.
  core::log::ScopedCapture capture;
  const auto loaded = load_or_create_identity(dir.path(), "Desk", protector);
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->private_key, secret_from_hex(kAlicePrivate));
  // The caller gets the bare key back even though the file now holds the wrapped one.
  EXPECT_EQ(capture.sink().count("identity private key was stored unprotected; storing it protected"), 1u);

  const std::string wrapped = core::to_hex(protector.protect(key_from_hex(kAlicePrivate)).value());
  // Only the private key differs from the file written above: 104 hex digits in place of 64.
  EXPECT_EQ(read_file(dir / "identity.json"), identity_file("1", kAlicePublic, wrapped));

  capture.sink().clear();
  // Now the file holds a key with the header, so it is opened with unprotect. The message does not
  // appear again, so the key is not taken for a bare one twice.
  const auto again = load_or_create_identity(dir.path(), "Desk", protector);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->private_key, secret_from_hex(kAlicePrivate));
  EXPECT_EQ(capture.sink().count("identity private key was stored unprotected; storing it protected"), 0u);
}

TEST(LoadOrCreateIdentity, ProtectedKeyThatCannotBeOpenedIsAnIoError) {
  TempDir dir;
  const std::string wrapped = core::to_hex(FakeProtector().protect(key_from_hex(kAlicePrivate)).value());
  write_file(dir / "identity.json", identity_file("1", kAlicePublic, wrapped));
  // The owner-only protector recognises the header but cannot open what follows. The user gets
  // told about the protection instead of a wrong key length of 52 bytes.
  const auto loaded = load_or_create_identity(dir.path(), "Desk", owner_only_file_protector());
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().kind(), NetErrorKind::Io);
  EXPECT_EQ(loaded.error().message(), "i/o error: the private key is protected by another system's data protection");
}

// A stored private key of another length than 32 bytes is named by its length, unless it has the
// form of a key wrapped by data protection; so is a public key of another length.
TEST(LoadOrCreateIdentity, AKeyOfTheWrongSizeIsNamedByItsLength) {
  const std::string header = core::to_hex(kDataProtectionHeader);
  // Only the header gives a key the wrapped form. The 64-byte key is longer than a wrapped one but
  // lacks the header, so its length is reported.
  const struct {
    std::string public_key;
    std::string private_key;
    std::string text;
  } cases[] = {
      {kAlicePublic, std::string(kAlicePrivate) + "00",
       "configuration error: identity keys must be 32 bytes; the private key has 33 bytes"},
      {kAlicePublic, std::string(kAlicePrivate) + kAlicePrivate,
       "configuration error: identity keys must be 32 bytes; the private key has 64 bytes"},
      {kAlicePublic, std::string(kAlicePrivate, 62),
       "configuration error: identity keys must be 32 bytes; the private key has 31 bytes"},
      {std::string(kAlicePublic) + "ab", kAlicePrivate,
       "configuration error: identity keys must be 32 bytes; the public key has 33 bytes"},
      {std::string(kAlicePublic, 32), kAlicePrivate,
       "configuration error: identity keys must be 32 bytes; the public key has 16 bytes"},
      {kAlicePublic, header + kAlicePrivate,
       "i/o error: the private key is protected by another system's data protection"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    write_file(dir / "identity.json", identity_file("1", c.public_key, c.private_key));
    // Each case runs with both protectors; the null entry selects the fake below. The cast gives
    // the list one element type.
    for (const SecretProtector* protector :
         {&owner_only_file_protector(), static_cast<const SecretProtector*>(nullptr)}) {
      // The header followed by a bare key is 52 bytes, a form the fake does take. It would XOR
      // those bytes into some other key that does not belong to the public key, so parsing still
      // fails, but with another text.
      FakeProtector fake;
      const auto parsed = parse_identity(dir / "identity.json", protector ? *protector : fake);
      ASSERT_FALSE(parsed) << c.private_key;
      // The stand-in for data protection cannot open a form it did not make either.
      if (!protector && c.text.starts_with("i/o error")) continue;
      EXPECT_EQ(parsed.error().message(), c.text) << c.private_key;
    }
  }
}

TEST(AtomicWriteFile, NeedsAParentAndCreatesMissingFolders) {
  // A bare file name has no folder part, so it is refused rather than written to the working
  // directory.
  const auto no_parent = atomic_write_file("identity.json", "x");
  ASSERT_FALSE(no_parent);
  EXPECT_EQ(no_parent.error().message(), "configuration error: state file has no parent directory");
  EXPECT_FALSE(fs::exists("identity.json"));

  TempDir dir;
  ASSERT_TRUE(atomic_write_file(dir / "a" / "b" / "trusted_peers.json", "{}"));
  EXPECT_EQ(read_file(dir / "a" / "b" / "trusted_peers.json"), "{}");

  // A folder already sits at the target path, so the file cannot be put there. Afterwards only "a"
  // and "taken" are left, which makes the two entries counted below.
  fs::create_directory(dir / "taken");
  const auto onto_folder = atomic_write_file(dir / "taken", "x");
  ASSERT_FALSE(onto_folder);
  EXPECT_EQ(onto_folder.error().kind(), NetErrorKind::Io);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "temp file removed";
}

}  // namespace
}  // namespace brindlepot::net
