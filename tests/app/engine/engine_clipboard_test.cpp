// Clipboard sharing: offers once per text, the checks on received text in their order, the size
// limit, and the notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/clipboard_tracker.h"
#include "app/engine/engine.h"
#include "core/base/log.h"
#include "app/engine/engine_harness.h"
#include "platform/clipboard_failure.h"

namespace brindlepot::app {
namespace {

using test_engine::EngineBench;
using Messages = std::vector<core::Message>;

constexpr std::string_view kPeerId = "fedcba9876543210";

// The digest is taken in a statement of its own before the text is moved into the message. The
// change id is the same for each message, so tests that tell new text from repeated text rely on
// origin and digest alone.
core::msg::ClipboardText from_peer(std::string text, std::string origin = std::string(kPeerId)) {
  std::string digest = sha256_hex(text);
  return core::msg::ClipboardText{
      .change_id = 5, .origin = std::move(origin), .sha256 = digest, .text = std::move(text)};
}

TEST(ClipboardTracker, OffersANewTextOnceWithMatchingOfferAndText) {
  ClipboardTracker tracker("0123456789abcdef");
  auto first = tracker.offer_local("héllo");
  ASSERT_TRUE(first && *first);
  const std::string digest = sha256_hex("héllo");
  // The length counts UTF-8 bytes, not characters: é takes two, so "héllo" is 1 + 2 + 3 = 6.
  EXPECT_EQ((*first)->offer, (core::msg::ClipboardOffer{.change_id = 1,
                                                        .origin = "0123456789abcdef",
                                                        .kind = core::ClipboardKind::TextPlain,
                                                        .sha256 = digest,
                                                        .len = 6}));
  EXPECT_EQ((*first)->text, (core::msg::ClipboardText{
                                .change_id = 1, .origin = "0123456789abcdef", .sha256 = digest, .text = "héllo"}));
  auto again = tracker.offer_local("héllo");
  // Two layers are checked: the call succeeds, yet the optional inside is empty. A repeated text
  // is no error, there is just nothing to send.
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
  auto next = tracker.offer_local("other");
  ASSERT_TRUE(next && *next);
  // The repetition used up no change id: the first text had 1 and the next new one gets 2.
  EXPECT_EQ((*next)->offer.change_id, 2U);
}

TEST(ClipboardTracker, TheLimitIsInclusive) {
  ClipboardTracker tracker("me");
  // Exactly 1048576 bytes pass and one byte more is refused. The accepted text took change id 1,
  // so a next id of 2 after the refusal shows that the refused text consumed none.
  EXPECT_TRUE(tracker.offer_local(std::string(1048576, 'x')));
  auto refused = tracker.offer_local(std::string(1048577, 'x'));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "clipboard payload too large: 1048577 bytes exceeds the 1048576 byte limit");
  EXPECT_EQ(tracker.next_change_id, 2U) << "nothing recorded for the refused text";
}

TEST(ClipboardTracker, ReceivedTextIsCheckedForOriginThenDigestThenRepetition) {
  struct Case {
    const char* name;
    std::string origin;
    std::string sha256;
    // Each row must name a reason, because the loop dereferences it. The accepted case is checked
    // separately after the loop.
    std::optional<ClipboardIgnoreReason> reason;
  };
  const std::string right = sha256_hex("seen");
  std::string upper = right;
  // The digest is compared as text, so the right hash written in upper case still counts as a
  // mismatch.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Rows fail more than one check on purpose, and the reason returned shows which check ran first.
  // The first row has the tracker's own origin, a wrong digest and a repeated text, and must give
  // OwnEcho; the third has a wrong digest and a repeated text, and must give HashMismatch.
  const std::vector<Case> cases{
      {"OwnEchoWinsOverABadDigest", "me", "bad", ClipboardIgnoreReason::OwnEcho},
      {"UpperCaseDigest", std::string(kPeerId), upper, ClipboardIgnoreReason::HashMismatch},
      {"BadDigestOfARepeatedText", std::string(kPeerId), "00", ClipboardIgnoreReason::HashMismatch},
      {"Repeated", std::string(kPeerId), right, ClipboardIgnoreReason::Duplicate},
  };
  for (const Case& c : cases) {
    ClipboardTracker tracker("me");
    // The text counts as already seen in each row, so Duplicate is what remains once origin and
    // digest pass.
    tracker.last_fingerprint = right;
    auto accepted = tracker.accept_remote(c.origin, c.sha256, "seen");
    ASSERT_FALSE(accepted) << c.name;
    EXPECT_EQ(accepted.error(), *c.reason) << c.name;
  }
  ClipboardTracker tracker("me");
  // The same arguments as in the last row are accepted by a tracker that has not seen the text,
  // and accepting them records the fingerprint.
  EXPECT_TRUE(tracker.accept_remote(kPeerId, right, "seen"));
  EXPECT_EQ(tracker.last_fingerprint, right);
}

TEST(ClipboardTracker, AnOversizedContentIsReportedOnceUntilTheClipboardChanges) {
  ClipboardTracker tracker("me");
  std::string big(2'000'000, 'a');
  EXPECT_TRUE(tracker.first_rejection(big));
  EXPECT_FALSE(tracker.first_rejection(big));
  std::string other = big;
  // Only the last byte differs, so comparing the length or the beginning of the text would not be
  // enough to tell the two apart.
  other.back() = 'b';
  EXPECT_TRUE(tracker.first_rejection(other)) << "another text of the same length";
  EXPECT_TRUE(tracker.first_rejection(big + "!")) << "another length";
  // A successful offer clears the remembered rejection, which is why the same large text counts as
  // new again below.
  ASSERT_TRUE(tracker.offer_local("small"));
  EXPECT_TRUE(tracker.first_rejection(big + "!")) << "copied again after something else";
}

TEST(EngineClipboard, ANewLocalTextIsOfferedOnceAndReportedToTheRuntime) {
  EngineBench bench;
  // Set before connecting, so that connect takes its fingerprint and the first poll finds nothing
  // new.
  bench.mock->mock_clipboard().set_text("on the clipboard before");
  bench.connect(core::Role::Controller);
  bench.engine->poll_local_clipboard();
  EXPECT_TRUE(bench.sent->take().empty()) << "what was there at connect is not sent";

  bench.mock->mock_clipboard().set_text("copied");
  bench.engine->poll_local_clipboard();
  bench.engine->poll_local_clipboard();
  // Two polls of one text give a single pair, with the offer ahead of the text it announces.
  EXPECT_EQ(test_engine::kinds(bench.sent->take()), (std::vector<std::string>{"clipboard_offer", "clipboard_text"}));
  // The 6 is the byte length of "copied".
  EXPECT_EQ(bench.outputs(), (std::vector<EngineOutput>{EngineOutput::ClipboardSent{6}}));
  EXPECT_TRUE(bench.engine->test_drive().clipboard_shared);

  // Empty, unreadable or not text: nothing to offer.
  bench.mock->mock_clipboard().set_text(std::nullopt);
  bench.engine->poll_local_clipboard();
  bench.mock->mock_clipboard().fail_reads(
      platform::ClipboardFailure{.kind = platform::ClipboardFailure::Kind::Occupied, .description = {}});
  // An occupied clipboard leaves a log line, but no notice for the runtime and no message for the
  // peer.
  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->poll_local_clipboard();
  EXPECT_TRUE(log.sink().contains("could not read the clipboard"));
  EXPECT_TRUE(bench.sent->take().empty());
  EXPECT_TRUE(bench.outputs().empty());
}

TEST(EngineClipboard, ATooLargeTextIsReportedOnceWhileItStays) {
  EngineBench bench;
  bench.connect(core::Role::Controller);
  bench.mock->mock_clipboard().set_text(std::string(1048577, 'z'));
  core::log::ScopedCapture log;
  // The text is refused on each poll, yet five polls give one log line and one notice. Without the
  // memory of the last rejection the user would be told again on each poll.
  for (int poll = 0; poll < 5; ++poll) bench.engine->poll_local_clipboard();
  EXPECT_EQ(log.sink().count("local clipboard content was not synchronised"), 1U);
  EXPECT_EQ(bench.outputs(),
            (std::vector<EngineOutput>{EngineOutput::ErrorNotice{
                "clipboard_rejected", "clipboard payload too large: 1048577 bytes exceeds the 1048576 byte limit"}}));
  EXPECT_TRUE(bench.sent->take().empty());
}

TEST(EngineClipboard, ReceivedTextIsWrittenOnceAndNeverSentBack) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  bench.engine->handle_peer_message(from_peer("from the Mac"));
  EXPECT_EQ(bench.mock->mock_clipboard().text(), "from the Mac");
  // The 12 is the byte length of "from the Mac".
  EXPECT_EQ(bench.outputs(), (std::vector<EngineOutput>{EngineOutput::ClipboardReceived{12}}));
  EXPECT_TRUE(bench.engine->test_drive().clipboard_shared);

  // The clipboard now holds the peer's text, which a poll would take for a local copy if accepting
  // it had not recorded its fingerprint. Without that, the two machines could send one text back
  // and forth.
  bench.engine->poll_local_clipboard();
  EXPECT_TRUE(bench.sent->take().empty()) << "not echoed to the peer";

  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->handle_peer_message(from_peer("from the Mac"));
  // The text is new and its digest is right, so the origin, which is the engine's own id, is the
  // only ground for refusing it.
  bench.engine->handle_peer_message(from_peer("mine", "0123456789abcdef"));
  ASSERT_EQ(log.sink().count("ignored inbound clipboard content"), 2U);
  const auto events = log.sink().events();
  // Indexed from the end, so earlier lines captured at debug level do not matter. The reasons
  // follow the order of the two messages.
  EXPECT_EQ(std::get<std::string>(*events[events.size() - 2].field("reason")), "Duplicate");
  EXPECT_EQ(std::get<std::string>(*events.back().field("reason")), "OwnEcho");
  // Neither refused message reached the clipboard; the one write is that of the first message.
  EXPECT_EQ(bench.mock->mock_clipboard().writes(), 1U);
}

TEST(EngineClipboard, AFailedWriteIsReportedAndCountsAsHandled) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  bench.mock->mock_clipboard().fail_writes(
      platform::ClipboardFailure{.kind = platform::ClipboardFailure::Kind::Occupied, .description = {}});
  bench.engine->handle_peer_message(from_peer("text"));
  const auto outputs = bench.outputs();
  ASSERT_EQ(outputs.size(), 1U);
  const auto* notice = outputs[0].get_if<EngineOutput::ErrorNotice>();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->code, "clipboard_write_failed");
  EXPECT_TRUE(notice->message.starts_with("clipboard error: "));
  // Writing works again from here, so if the second copy were let through it would land on the
  // clipboard. That it stays empty shows the fingerprint was recorded although the first write
  // failed.
  bench.mock->mock_clipboard().fail_writes(std::nullopt);
  bench.engine->handle_peer_message(from_peer("text"));
  EXPECT_FALSE(bench.mock->mock_clipboard().text()) << "a second copy is a duplicate";
}

TEST(EngineClipboard, WithSharingOffNothingIsPolledOrWrittenButConnectStillTakesTheFingerprint) {
  EngineConfig config = test_engine::default_config();
  config.clipboard_enabled = false;
  EngineBench bench(config);
  bench.connect(core::Role::Controller);  // empty clipboard: the empty text's fingerprint
  EXPECT_TRUE(test_engine::handled_last(bench, ""));
  bench.mock->mock_clipboard().set_text("x");
  // The count is compared with its value before the poll, not with zero, as connect may have read
  // the clipboard already.
  const std::uint64_t reads = bench.mock->mock_clipboard().reads();
  bench.engine->poll_local_clipboard();
  EXPECT_EQ(bench.mock->mock_clipboard().reads(), reads);
  core::log::ScopedCapture log(core::log::Level::Debug);
  bench.engine->handle_peer_message(from_peer("y"));
  // With sharing off a message is dropped without a log line even at debug level, unlike a
  // duplicate or an echo.
  EXPECT_TRUE(log.sink().events().empty());
  EXPECT_EQ(bench.mock->mock_clipboard().text(), "x");

  // Sharing can be switched on in the middle of a connection, which is why connect takes the
  // fingerprint even while it is off. Here the peer's empty text matches that fingerprint and does
  // not wipe "x".
  bench.engine->set_clipboard_enabled(true);
  bench.engine->handle_peer_message(from_peer(""));
  EXPECT_EQ(bench.mock->mock_clipboard().text(), "x") << "the empty text is a duplicate after connect";
}

}  // namespace
}  // namespace brindlepot::app
