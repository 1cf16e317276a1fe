// identity.json through the whole load: the record's reader, the hex of both keys, their lengths,
// the protector's wrapped form and the check that the public key belongs to the private one. The
// input is either the file's bytes as they are, or a record built from genuine keys whose fields
// the input spoils one by one.
// Properties: what the record reader accepts is written and read back unchanged; a loaded
// identity's public key is the private key's, its device id that key's id, its name the file's;
// a loaded identity written again loads equal; a record of genuine keys (bare or wrapped) always
// loads, and one whose keys do not belong together, or are cut, never does; no refusal repeats
// the private key's digits.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/base/hex.h"
#include "fuzz_support.h"
#include "net/identity/device_identity.h"
#include "net/identity/secret_protector.h"
#include "net/noise/x25519_key.h"

namespace {

using namespace brindlepot;
using namespace brindlepot::net;
using Input = brindlepot::fuzz::FuzzInput;

// Wraps a key as "WRAP" followed by its bytes xor 0x5A; opens only that form, of any length.
class XorProtector final : public SecretProtector {
 public:
  bool protects() const override { return true; }
  std::expected<std::vector<std::uint8_t>, NetError> protect(std::span<const std::uint8_t> secret) const override {
    std::vector<std::uint8_t> out = {'W', 'R', 'A', 'P'};
    for (const std::uint8_t b : secret) out.push_back(b ^ 0x5A);
    return out;
  }
  std::expected<std::vector<std::uint8_t>, NetError> unprotect(std::span<const std::uint8_t> stored) const override {
    if (stored.size() < 4 || stored[0] != 'W' || stored[1] != 'R' || stored[2] != 'A' || stored[3] != 'P') {
      return std::unexpected(NetError::config("the key is wrapped by something else"));
    }
    std::vector<std::uint8_t> out;
    for (const std::uint8_t b : stored.subspan(4)) out.push_back(b ^ 0x5A);
    return out;
  }
};

// Two key pairs: the file's genuine one, and another whose halves must never pass for it.
const X25519KeyPair& key_pair(std::size_t which) {
  static const std::array<X25519KeyPair, 2> pairs = [] {
    auto first = generate_x25519_key_pair();
    auto second = generate_x25519_key_pair();
    if (!first || !second) std::abort();
    return std::array<X25519KeyPair, 2>{std::move(*first), std::move(*second)};
  }();
  return pairs[which];
}
const X25519KeyPair& genuine_keys() { return key_pair(0); }
const X25519KeyPair& other_keys() { return key_pair(1); }

struct Built {
  std::string text;
  bool genuine = true;  // keys that belong together, whole, in a form the protector opens
  bool mismatched = false;  // keys that cannot load: cut, or not a pair
};

struct Spoiled {
  bool other = false;  // the other key pair's key
  bool cut = false;
};

// A record of the genuine keys with each field kept or spoiled as the input says.
Built build_record(Input& input) {
  Built built;
  const XorProtector protector;
  const std::string genuine_public = core::to_hex(genuine_keys().public_key);
  const std::string genuine_private = core::to_hex(genuine_keys().private_key.bytes());
  Spoiled public_spoiled;
  Spoiled private_spoiled;
  std::string public_key = genuine_public;
  switch (input.byte() % 6) {
    case 3:
      public_key = core::to_hex(other_keys().public_key);
      public_spoiled.other = true;
      break;
    case 4:
      public_key.resize(input.byte() % public_key.size());
      public_spoiled.cut = true;
      break;
    case 5:
      for (auto& c : public_key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    default:
      break;
  }
  std::string private_key = genuine_private;
  switch (input.byte() % 7) {
    case 2:
    case 3:
      private_key = core::to_hex(*protector.protect(genuine_keys().private_key.bytes()));
      break;
    case 4:
      private_key = core::to_hex(other_keys().private_key.bytes());
      private_spoiled.other = true;
      break;
    case 5:
      private_key.resize(input.byte() % private_key.size());
      private_spoiled.cut = true;
      break;
    case 6:
      private_key[input.byte() % private_key.size()] = static_cast<char>(input.byte());
      built.genuine = false;
      break;
    default:
      break;
  }
  built.mismatched = public_spoiled.cut || private_spoiled.cut || public_spoiled.other != private_spoiled.other;
  built.genuine = built.genuine && !built.mismatched;
  unsigned version = 1;
  if (input.byte() % 8 == 7) {
    version = input.byte();
    built.genuine = built.genuine && version == 1;
  }
  std::string name;
  for (const char c : input.rest()) name += static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
  built.text = fmt::format(R"({{"version": {}, "public_key": "{}", "private_key": "{}", "device_name": "{}"}})",
                           version, public_key, private_key, name);
  return built;
}

void check_stored_round_trip(std::string_view text) {
  const auto stored = parse_stored_identity(text);
  if (!stored) return;
  const auto rendered = render_stored_identity(*stored);
  if (!rendered) std::abort();
  const auto again = parse_stored_identity(*rendered);
  if (!again || again->version != stored->version || again->public_key != stored->public_key ||
      again->private_key != stored->private_key || again->device_name != stored->device_name) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const bool structured = input.byte() % 2 == 1;
  Built built;
  if (structured) {
    built = build_record(input);
  } else {
    built.text = std::string(input.rest());
    built.genuine = false;
  }
  check_stored_round_trip(built.text);

  const std::filesystem::path path = fuzz::scratch_folder() / "identity.json";
  fuzz::write_scratch_file(path, built.text);
  const XorProtector protector;
  const auto loaded = parse_identity(path, protector);
  if (!loaded) {
    if (built.genuine) std::abort();
    // The refusal must not show the private key's digits.
    const auto stored = parse_stored_identity(built.text);
    if (stored && stored->private_key.size() >= 16 &&
        loaded.error().message().find(stored->private_key) != std::string::npos) {
      std::abort();
    }
    return 0;
  }
  if (built.mismatched) std::abort();

  const auto derived = x25519_public_key(loaded->private_key);
  if (!derived || *derived != loaded->public_key) std::abort();
  if (loaded->device_id != device_id_from_public_key(loaded->public_key)) std::abort();
  const auto stored = parse_stored_identity(built.text);
  if (!stored || stored->version != 1 || stored->device_name != loaded->device_name) std::abort();
  if (structured && loaded->public_key != genuine_keys().public_key &&
      loaded->public_key != other_keys().public_key) {
    std::abort();
  }

  const std::filesystem::path again_path = fuzz::scratch_folder() / "again.json";
  if (!write_identity(again_path, *loaded, protector)) std::abort();
  const auto again = parse_identity(again_path, protector);
  if (!again || again->public_key != loaded->public_key || again->private_key != loaded->private_key ||
      again->device_name != loaded->device_name || again->device_id != loaded->device_id) {
    std::abort();
  }
  return 0;
}
