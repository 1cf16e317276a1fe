/*
 * Checks how stored trust turns into a pairing decision. A store lookup first says whether the
 * peer needs pairing or fails on a changed key; the greeting reply then tells whether the trust is
 * mutual; and two user answers decide whether the peer is filed. Each test works on prepared
 * stores and, where time matters, on a fake clock, so the recorded pairing time can be predicted
 * exactly.
 */
#include "net/identity/trust_verdict.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/base/hex.h"
#include "net/identity/device_identity.h"
#include "support/fake_clock.h"

namespace brindlepot::net {
namespace {

namespace msg = core::msg;

std::vector<std::uint8_t> key_of(std::uint8_t fill) {
  return std::vector<std::uint8_t>(32, fill);
}

// A store that trusts the peer of key 0xab, and one whose entry under that peer's id pins
// another key, as after the peer's program was reinstalled.
struct Stores {
  // Must stay declared before peer_id, whose initializer reads it; members are initialized in
  // declaration order.
  std::vector<std::uint8_t> peer_key = key_of(0xab);
  std::string peer_id = device_id_from_public_key(peer_key);
  TrustStore empty;
  TrustStore trusting;
  TrustStore pinned_other;
  TrustStore others_only;

  Stores() {
    add_trusted_peer(trusting, peer_key, "Studio Mac", 1'700'000'000);
    add_trusted_peer(trusting, key_of(1), "Laptop", 1'600'000'000);
    // Inserted by hand because add_trusted_peer would file key 0xcd under that key's own id, and
    // the lookup would then see an unknown peer instead of a mismatch.
    pinned_other.insert(peer_id, TrustedPeer{peer_id, core::to_hex(key_of(0xcd)), "Studio Mac", 1'700'000'000});
    add_trusted_peer(others_only, key_of(1), "Laptop", 1'600'000'000);
  }
};

// A successful verdict of true means pairing is needed, false that the peer is already trusted. A
// changed key is neither: it comes back as an error, so it cannot slip into the ordinary pairing
// path.
TEST(TrustVerdict, StoreLookupBecomesNeedsPairingOrMismatch) {
  const Stores stores;
  struct Case {
    const char* what;
    const TrustStore& store;
    std::optional<bool> needs_pairing;  // none: PinnedKeyMismatch
  };
  const Case cases[] = {
      {"empty store", stores.empty, true},
      {"only other peers", stores.others_only, true},
      {"peer pinned with this key", stores.trusting, false},
      {"peer's id pins another key", stores.pinned_other, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto verdict = check_trusted_peer(c.store, stores.peer_key);
    if (c.needs_pairing) {
      ASSERT_TRUE(verdict) << verdict.error().message();
      EXPECT_EQ(*verdict, *c.needs_pairing);
      continue;
    }
    ASSERT_FALSE(verdict);
    EXPECT_EQ(verdict.error().kind(), NetErrorKind::PinnedKeyMismatch);
    EXPECT_EQ(verdict.error().device_id(), stores.peer_id);
    // Trying again would meet the same pinned key, so the error must not invite a retry.
    EXPECT_FALSE(verdict.error().is_retryable());
  }
}

TEST(TrustVerdict, PairingIsSkippedOnlyWhenBothSidesTrust) {
  // The final true is already_paired, the peer's own statement that it trusts this side; the copy
  // below differs only in that flag.
  const msg::HelloAck trusted{10, "3f2a9c01d4e5b6a7", "Studio Mac", core::Platform::Macos, "0.1.49", true};
  msg::HelloAck untrusted = trusted;
  untrusted.already_paired = false;
  // A Hello carries no already_paired flag, so it can never prove that the peer trusts us, even
  // when this side trusts it.
  const msg::Hello hello{10, 10, "3f2a9c01d4e5b6a7", "Studio Mac", core::Platform::Macos, "0.1.49"};
  struct Case {
    const char* what;
    bool this_side_trusts;
    core::Message reply;
    bool mutual;
  };
  const Case cases[] = {
      {"both trust", true, trusted, true},
      {"only this side trusts (the peer forgot us)", true, untrusted, false},
      {"only the peer trusts (we forgot it)", false, trusted, false},
      {"neither trusts", false, untrusted, false},
      {"second greeting was a Hello", true, hello, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(trust_is_mutual(c.this_side_trusts, c.reply), c.mutual);
  }
}

TEST(PairingDecision, OnlyTwoYesesFileThePeer) {
  struct Case {
    bool local;
    bool peer;
  };
  const Case declined[] = {{true, false}, {false, true}, {false, false}};
  for (const Case& c : declined) {
    SCOPED_TRACE(::testing::Message() << "local " << c.local << ", peer " << c.peer);
    const Stores stores;
    // A copy, because decide_pairing changes the store it is given and the original is needed for
    // comparison afterwards.
    TrustStore store = stores.others_only;
    const brindlepot::test::FakeClock clock;
    const auto decision = decide_pairing(store, stores.peer_key, "Studio Mac", c.local, c.peer, clock);
    ASSERT_FALSE(decision);
    EXPECT_EQ(decision.error().kind(), NetErrorKind::PairingDeclined);
    EXPECT_EQ(decision.error().message(), "pairing was declined");
    // A refusal by either side must leave the store as it was, not just return an error.
    EXPECT_EQ(store.peers(), stores.others_only.peers());
  }

  const Stores stores;
  TrustStore store = stores.others_only;
  // The clock counts microseconds and the entry whole seconds. The fraction .999999 is dropped
  // rather than rounded, so the expected time ends in 123, not 124.
  const brindlepot::test::FakeClock clock(1'700'000'123'999'999);
  const auto decision = decide_pairing(store, stores.peer_key, "Studio Mac", true, true, clock);
  ASSERT_TRUE(decision) << decision.error().message();
  const TrustedPeer expected{stores.peer_id, core::to_hex(stores.peer_key), "Studio Mac", 1'700'000'123};
  EXPECT_EQ(*decision, expected);
  // The laptop that was there before plus the new peer.
  EXPECT_EQ(store.size(), 2u);
  EXPECT_EQ(store.get(stores.peer_id), expected);
}

// The side that still trusted the peer pairs again and ends with one entry: the new one.
TEST(PairingDecision, OneSidedTrustReplacesTheOldEntry) {
  const Stores stores;
  // This store already holds the peer under the same key, so filing it again overwrites that
  // entry. The size stays at two while the name and the time change.
  TrustStore store = stores.trusting;
  const brindlepot::test::FakeClock clock(1'800'000'000'000'000);
  const auto decision = decide_pairing(store, stores.peer_key, "Renamed Mac", true, true, clock);
  ASSERT_TRUE(decision) << decision.error().message();
  EXPECT_EQ(store.size(), stores.trusting.size());
  const auto entry = store.get(stores.peer_id);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->device_name, "Renamed Mac");
  EXPECT_EQ(entry->paired_at, 1'800'000'000u);
  EXPECT_EQ(entry->public_key, core::to_hex(stores.peer_key));
}

TEST(PairingDecision, ClockBeforeTheEpochGivesPairedAtZero) {
  const Stores stores;
  // Minus five seconds would become a huge number if converted straight to unsigned, so times
  // before the epoch are held at zero. Zero itself and 999'999 microseconds, just short of one
  // second, also give 0.
  for (const std::int64_t micros : {std::int64_t{-5'000'000}, std::int64_t{0}, std::int64_t{999'999}}) {
    SCOPED_TRACE(micros);
    TrustStore store;
    const brindlepot::test::FakeClock clock(micros);
    const auto decision = decide_pairing(store, stores.peer_key, "Studio Mac", true, true, clock);
    ASSERT_TRUE(decision) << decision.error().message();
    EXPECT_EQ(decision->paired_at, 0u);
  }
}

}  // namespace
}  // namespace brindlepot::net
