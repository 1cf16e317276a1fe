/*
 * Exercises the file-backed store of paired peers from parsing through lookup to saving. Most
 * tests write JSON into a temporary folder, load it, and compare the resulting entries or the
 * exact error kind and text. Others fill a store in memory, where entries are filed under an id
 * derived from the public key, and look keys up again. Saving is checked byte for byte, and an
 * update is checked as one load, change and save step that must not lose the work of other
 * threads.
 */
#include "net/identity/trust_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "core/base/hex.h"
#include "net/identity/device_identity.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::net {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// A key of 32 equal bytes, which becomes 64 digits in hex, the length the store demands of a
// pinned key. Different fill values give different keys.
std::vector<std::uint8_t> key_of(std::uint8_t fill) { return std::vector<std::uint8_t>(32, fill); }

// Builds one peer record by pasting the arguments in unescaped. The time is text rather than a
// number so that a test can put in something that is not a valid unsigned integer, such as -5 or
// 1e3. The exact spacing matters, because the expected error columns are counted through this
// text.
std::string peer_json(std::string_view id, std::string_view key, std::string_view name, std::string_view paired_at) {
  return "{\"device_id\": \"" + std::string(id) + "\", \"public_key\": \"" + std::string(key) +
         "\", \"device_name\": \"" + std::string(name) + "\", \"paired_at\": " + std::string(paired_at) + "}";
}

// A first run has no file yet, so its absence must read as success with no peers. Loading must
// also stay free of side effects: the file appears only on a save.
TEST(TrustStore, MissingFileIsAnEmptyStoreAndNothingIsCreated) {
  TempDir dir;
  const auto store = load_trusted_peers(dir / "trusted_peers.json");
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->empty());
  EXPECT_FALSE(fs::exists(dir / "trusted_peers.json"));
}

TEST(TrustStore, FileIsWrittenByteExactlyInIdOrder) {
  TempDir dir;
  TrustStore store;
  // Inserted with the higher id first, so the order in the file can only come from sorting by id.
  store.insert("f000000000000000", {"f000000000000000", std::string(64, 'a'), "Studio \"Mac\"", 1700000000});
  store.insert("0000000000000001", {"0000000000000001", std::string(64, 'b'), "Caf\xC3\xA9\tPC", 0});
  // Nothing here creates the config folder, so the save has to make it.
  const fs::path path = dir / "config" / "trusted_peers.json";
  ASSERT_TRUE(save_trusted_peers(store, path));
  // The tab and the quotes are written as escapes while the two UTF-8 bytes of the accented letter
  // stay as they are. The file ends at the closing brace with no newline after it.
  EXPECT_EQ(read_file(path),
            "{\n"
            "  \"version\": 1,\n"
            "  \"peers\": {\n"
            "    \"0000000000000001\": {\n"
            "      \"device_id\": \"0000000000000001\",\n"
            "      \"public_key\": \"" + std::string(64, 'b') + "\",\n"
            "      \"device_name\": \"Caf\xC3\xA9\\tPC\",\n"
            "      \"paired_at\": 0\n"
            "    },\n"
            "    \"f000000000000000\": {\n"
            "      \"device_id\": \"f000000000000000\",\n"
            "      \"public_key\": \"" + std::string(64, 'a') + "\",\n"
            "      \"device_name\": \"Studio \\\"Mac\\\"\",\n"
            "      \"paired_at\": 1700000000\n"
            "    }\n"
            "  }\n"
            "}");
  // Reading the file back must undo the escaping exactly, so the reloaded entries equal the ones
  // saved.
  const auto back = load_trusted_peers(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->peers(), store.peers());
}

TEST(TrustStore, EmptyObjectLoadsEmptyAndSavesVersionAndEmptyPeers) {
  TempDir dir;
  // The unknown key holds a nested array, object and null, so skipping it means stepping over a
  // whole value of any shape, not just a scalar.
  write_file(dir / "trusted_peers.json", "{\"note\": [1, {\"x\": null}], \"peers\": {}}");
  const auto store = load_trusted_peers(dir / "trusted_peers.json");
  ASSERT_TRUE(store) << store.error().message();
  // Neither version nor peers is required: a bare object loads too. The store saved below is still
  // the one read from the first content.
  write_file(dir / "trusted_peers.json", "{}");
  ASSERT_TRUE(load_trusted_peers(dir / "trusted_peers.json"));
  ASSERT_TRUE(save_trusted_peers(*store, dir / "trusted_peers.json"));
  EXPECT_EQ(read_file(dir / "trusted_peers.json"), "{\n  \"version\": 1,\n  \"peers\": {}\n}");
}

// A repeated peer id is treated differently from a repeated field such as version, which is
// refused as a duplicate. Here the second record replaces the first, leaving one entry.
TEST(TrustStore, LaterEntryOfARepeatedPeerIdWins) {
  const std::string key(64, 'c');
  const auto stored = parse_stored_trust("{\"peers\": {\"aa\": " + peer_json("aa", key, "first", "1") +
                                         ", \"aa\": " + peer_json("aa", key, "second", "2") + "}}");
  ASSERT_TRUE(stored) << stored.error().message();
  ASSERT_EQ(stored->peers.size(), 1u);
  EXPECT_EQ(stored->peers.get("aa")->device_name, "second");
}

TEST(TrustStore, EntriesAreFiledUnderTheirKeyInTheFile) {
  // The two-digit key gets through because parsing alone does not check key length; loading a file
  // does, and would refuse this record with a Config error.
  const auto stored = parse_stored_trust("{\"peers\": {\"k\": " + peer_json("other", "00", "n", "5") + "}}");
  ASSERT_TRUE(stored);
  // The record says its device_id is "other", yet it is found under "k". The two are not
  // reconciled while parsing.
  ASSERT_TRUE(stored->peers.get("k"));
  EXPECT_EQ(stored->peers.get("k")->device_id, "other");
  // The array form of records is read too.
  const auto arrays = parse_stored_trust("[1, {\"k\": [\"k\", \"00\", \"n\", 5]}]");
  // In the array form position replaces the field name: version then peers outside, and device_id,
  // public_key, device_name, paired_at inside, so the 5 is the pairing time.
  ASSERT_TRUE(arrays) << arrays.error().message();
  EXPECT_EQ(arrays->peers.get("k")->paired_at, 5u);
}

// Pins kind, wording and position of each refusal. Three kinds occur: Config for well-formed JSON
// with an unsupported version, Serialization for bad syntax or types, and Io for bytes that are
// not UTF-8.
TEST(TrustStore, MalformedFilesAreRefusedWithTheirTexts) {
  struct Case {
    std::string content;
    NetErrorKind kind;
    std::string text;
  };
  const std::string key(64, 'd');
  // Columns count from 1 and point at where parsing stopped. In the "01" case the zero is column
  // 13 and the refused second digit column 14. The value 18446744073709551616 is one more than a
  // u64 can hold, so it is reported as a floating point number rather than as an integer out of
  // range.
  const Case cases[] = {
      {"{\"version\": 2}", NetErrorKind::Config, "configuration error: trust store version 2 is not supported"},
      {"{\"version\": 1, \"version\": 1}", NetErrorKind::Serialization,
       "serialization failed: duplicate field `version` at line 1 column 25"},
      {"{\"peers\": {\"a\": {\"device_id\": \"a\", \"public_key\": \"00\", \"device_name\": \"n\"}}}",
       NetErrorKind::Serialization, "serialization failed: missing field `paired_at` at line 1 column 74"},
      {"{\"peers\": {\"a\": " + peer_json("a", key, "n", "-5") + "}}", NetErrorKind::Serialization,
       "serialization failed: invalid value: integer `-5`, expected u64 at line 1 column 152"},
      {"{\"peers\": {\"a\": " + peer_json("a", key, "n", "18446744073709551616") + "}}",
       NetErrorKind::Serialization,
       "serialization failed: invalid type: floating point `18446744073709551616`, expected u64 at line 1 column 170"},
      {"{\"peers\": {\"a\": " + peer_json("a", key, "n", "1e3") + "}}", NetErrorKind::Serialization,
       "serialization failed: invalid type: floating point `1e3`, expected u64 at line 1 column 153"},
      {"{\"peers\": {\"a\": {\"device_id\": 7}}}", NetErrorKind::Serialization,
       "serialization failed: invalid type: integer `7`, expected a string at line 1 column 31"},
      {"{\"peers\": {\"a\": [\"a\", \"00\"]}}", NetErrorKind::Serialization,
       "serialization failed: invalid length 2, expected struct TrustedPeer with 4 elements at line 1 column 27"},
      {"{\"peers\": {\"a\": true}}", NetErrorKind::Serialization,
       "serialization failed: invalid type: boolean `true`, expected struct TrustedPeer at line 1 column 20"},
      {"{\"peers\": [] }", NetErrorKind::Serialization,
       "serialization failed: invalid type: sequence, expected a map at line 1 column 11"},
      {"{\"peers\": null}", NetErrorKind::Serialization,
       "serialization failed: invalid type: null, expected a map at line 1 column 14"},
      {"\"x\\u0041\"", NetErrorKind::Serialization,
       "serialization failed: invalid type: string \"xA\", expected struct StoredTrust at line 1 column 9"},
      {"{\"version\": 01}", NetErrorKind::Serialization, "serialization failed: invalid number at line 1 column 14"},
      {"{\"x\": \"\\ud800\"}", NetErrorKind::Serialization,
       "serialization failed: unexpected end of hex escape at line 1 column 13"},
      {"{\"x\": \"\\q\"}", NetErrorKind::Serialization, "serialization failed: invalid escape at line 1 column 9"},
      {"{\"x\": tru}", NetErrorKind::Serialization, "serialization failed: expected ident at line 1 column 10"},
      {"{} {}", NetErrorKind::Serialization, "serialization failed: trailing characters at line 1 column 4"},
      {"{\n  \"version\": 1\n  \"peers\": {}\n}", NetErrorKind::Serialization,
       "serialization failed: expected `,` or `}` at line 3 column 3"},
      {"\xC0\xAF{}", NetErrorKind::Io, "i/o error: stream did not contain valid UTF-8"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    write_file(dir / "trusted_peers.json", c.content);
    const auto store = load_trusted_peers(dir / "trusted_peers.json");
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), c.kind);
    EXPECT_EQ(store.error().message(), c.text);
  }
}

// A pinned key that could never match would load and later show as a changed key of that peer.
TEST(TrustStore, APinnedKeyThatIsNot64HexDigitsIsRefusedNamingItsEntry) {
  const std::string id = "0123456789abcdef";
  const std::string refused =
      "configuration error: trusted peer \"" + id + "\" has a public key that is not 64 hexadecimal digits";
  // The last case is 62 letters plus one accented letter, which takes two bytes in UTF-8. That
  // makes 64 bytes, so a length check alone would let it through; each character has to be a hex
  // digit as well.
  const struct {
    std::string key;
    std::string outcome;
  } cases[] = {
      {std::string(64, 'a'), "<loaded>"},
      {std::string(64, 'A'), "<loaded>"},  // never matches, but is a key
      {std::string(63, 'a'), refused},
      {std::string(65, 'a'), refused},
      {"", refused},
      {std::string(63, 'a') + "g", refused},
      {std::string(62, 'a') + "\u00e9", refused},
  };
  TempDir dir;
  const fs::path path = dir / "trusted_peers.json";
  for (const auto& c : cases) {
    write_file(path, "{\"peers\": {\"" + id + "\": " + peer_json(id, c.key, "Studio Mac", "1") + "}}");
    const auto store = load_trusted_peers(path);
    // Success and failure are folded into one string, so a single comparison covers both. The
    // error is read only when the load failed.
    EXPECT_EQ(store ? "<loaded>" : store.error().message(), c.outcome) << c.key;
    if (!store) {
      EXPECT_EQ(store.error().kind(), NetErrorKind::Config);
    }
  }

  // The entry's name in the file is quoted, escaped and cut.
  write_file(path, "{\"peers\": {\"\\t" + std::string(1000, 'x') + "\": " + peer_json(id, "00", "n", "1") + "}}");
  const auto store = load_trusted_peers(path);
  ASSERT_FALSE(store);
  // The cut counts characters before escaping: the tab and 199 of the 1000 letters make 200, and
  // then comes the ellipsis. The tab is shown as a two-character escape in the message.
  EXPECT_EQ(store.error().message(), "configuration error: trusted peer \"\\t" + std::string(199, 'x') +
                                         "\u2026\" has a public key that is not 64 hexadecimal digits");
}

// Values the file quotes in a refusal are cut short, however long they are.
TEST(TrustStore, ARefusalQuotesALongValueCutShort) {
  TempDir dir;
  const fs::path path = dir / "trusted_peers.json";
  // One value is a string where a number belongs, the other a number far beyond u64, so both kinds
  // of quoted value are covered.
  for (const std::string& value : {"\"" + std::string(100000, 'v') + "\"", std::string(100000, '7')}) {
    // The bad value is the record's first field, so it is refused before the absence of the other
    // fields can be noticed.
    write_file(path, "{\"peers\": {\"a\": {\"paired_at\": " + value + "}}}");
    const auto store = load_trusted_peers(path);
    ASSERT_FALSE(store);
    EXPECT_LT(store.error().message().size(), 600u) << store.error().message().substr(0, 300);
    EXPECT_NE(store.error().message().find("\u2026"), std::string::npos) << store.error().message().substr(0, 300);
  }
}

TEST(TrustStore, UnknownTopLevelKeyIsGoneAfterTheNextSave) {
  TempDir dir;
  const fs::path path = dir / "trusted_peers.json";
  write_file(path, "{\"version\": 1, \"extra\": {\"deep\": [1]}, \"peers\": {}}");
  // The callback changes nothing, yet the file is rewritten from the store, which has no place for
  // unknown keys.
  auto store = update_trusted_peers(path, [](TrustStore&) {});
  ASSERT_TRUE(store) << store.error().message();
  EXPECT_EQ(read_file(path), "{\n  \"version\": 1,\n  \"peers\": {}\n}");
}

TEST(TrustStore, FileThatCannotBeLookedAtIsAnErrorNotAnEmptyStore) {
  TempDir dir;
  std::error_code link_error;
  // A loop: looking at the file fails, but something is there.
  if (auto unsupported = test::make_link_loop(dir / "trusted_peers.json", link_error)) GTEST_SKIP() << *unsupported;
  ASSERT_FALSE(link_error) << link_error.message();
  // Only a file that is truly absent may count as empty. If this failure did too, the next save
  // could replace existing pins with an empty list.
  const auto store = load_trusted_peers(dir / "trusted_peers.json");
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().kind(), NetErrorKind::Io);
}

// Lookup has three outcomes: a matching entry, an empty optional for an unknown id, and an error
// when the id is known but its pinned key differs. The last must not look like an unknown peer,
// which would merely lead to pairing.
TEST(TrustStore, LookupFindsPinnedKeysAndRefusesOthers) {
  TrustStore store;
  const auto key = key_of(0xab);  // letters, so case matters
  const TrustedPeer added = add_trusted_peer(store, key, "Mac", 42);
  EXPECT_EQ(added.device_id, device_id_from_public_key(key));
  EXPECT_EQ(added.public_key, core::to_hex(key));

  const auto known = lookup_trusted_peer(store, key);
  ASSERT_TRUE(known);
  ASSERT_TRUE(known->has_value());
  EXPECT_EQ(**known, added);

  const auto unknown = lookup_trusted_peer(store, key_of(8));
  ASSERT_TRUE(unknown);
  EXPECT_FALSE(unknown->has_value());

  struct Case {
    const char* what;
    std::string pinned;
  };
  std::string upper = added.public_key;
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string last_differs = added.public_key;
  // Swaps the last digit for one that is sure to differ: 0 becomes 1, anything else becomes 0.
  last_differs.back() = last_differs.back() == '0' ? '1' : '0';
  // The shorter and longer keys agree with the real one as far as they go, so a comparison that
  // stopped at the common length would accept them.
  const Case mismatches[] = {
      {"upper-case stored key", upper},
      {"last digit differs", last_differs},
      {"shorter stored key", added.public_key.substr(0, 62)},
      {"longer stored key", added.public_key + "00"},
  };
  for (const Case& c : mismatches) {
    TrustStore altered;
    // Inserting directly skips deriving the text from a key, so any string can be pinned under the
    // id that the lookup will compute.
    altered.insert(added.device_id, TrustedPeer{added.device_id, c.pinned, "Mac", 42});
    const auto result = lookup_trusted_peer(altered, key);
    ASSERT_FALSE(result) << c.what;
    EXPECT_EQ(result.error().kind(), NetErrorKind::PinnedKeyMismatch) << c.what;
    EXPECT_EQ(result.error().device_id(), added.device_id) << c.what;
  }
}

// The id comes from the key, so adding the same key again lands on the same entry even under
// another name.
TEST(TrustStore, AddingTheSameKeyTwiceKeepsOneEntryWithTheLaterNameAndTime) {
  TrustStore store;
  add_trusted_peer(store, key_of(1), "Old", 10);
  add_trusted_peer(store, key_of(1), "New", 20);
  ASSERT_EQ(store.size(), 1u);
  const auto entry = store.get(device_id_from_public_key(key_of(1)));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->device_name, "New");
  EXPECT_EQ(entry->paired_at, 20u);
}

TEST(TrustStore, RemovingAnAbsentIdChangesNothing) {
  TrustStore store;
  add_trusted_peer(store, key_of(1), "A", 1);
  const auto before = store.peers();
  store.remove("0000000000000000");
  EXPECT_EQ(store.peers(), before);
  store.remove(device_id_from_public_key(key_of(1)));
  EXPECT_TRUE(store.empty());
}

TEST(TrustStore, ConcurrentUpdatesInOneProcessAllLast) {
  TempDir dir;
  const fs::path path = dir / "trusted_peers.json";
  {
    // The threads join when this vector leaves the inner block, so all the updates are finished
    // before the file is loaded below.
    std::vector<std::jthread> threads;
    for (std::uint8_t i = 1; i <= 8; ++i) {
      // The loop variable is captured by value, since it moves on while the thread runs.
      threads.emplace_back([&, i] {
        for (int round = 0; round < 5; ++round) {
          const auto saved = update_trusted_peers(path, [&](TrustStore& store) {
            // Keys are filled with 10 to 14 for the first thread and 80 to 84 for the eighth, so
            // none repeat and all fit in a byte. Eight threads times five rounds gives 40 entries;
            // two updates that read the same old file would leave fewer.
            add_trusted_peer(store, key_of(static_cast<std::uint8_t>(i * 10 + round)), "peer", 1);
          });
          ASSERT_TRUE(saved) << saved.error().message();
        }
      });
    }
  }
  const auto store = load_trusted_peers(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->size(), 40u);
}

TEST(TrustStore, SaveNeedsAParentFolder) {
  // A bare file name has an empty parent path, and the save refuses it instead of falling back to
  // the working directory.
  const auto saved = save_trusted_peers(TrustStore{}, "trusted_peers.json");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message(), "configuration error: state file has no parent directory");
}

}  // namespace
}  // namespace brindlepot::net
