/*
 * Checks the records the engine hands to the rest of the program, from their identity to the text
 * printed for them and the queue that carries them. The kinds have a fixed order and fixed names,
 * and some of them become a line for standard error while others stay silent. The queue tests push
 * records, drain them through a callback and compare what arrives with what went in, by value and
 * position. A sample handoff milestone serves as the record with many fields, and the last test
 * covers the names and the elapsed time such milestones use.
 */
#include "app/engine/engine_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/engine_output_queue.h"
#include "app/engine/handoff_diagnostic.h"

namespace brindlepot::app {
namespace {

using core::ControlState;
using core::ScreenEdge;

// Returns a fresh but equal record on each call, so a test can store one and compare it with
// another. The optional fields motion and suppressing_after are left unset on purpose of the check
// that they come back empty.
HandoffDiagnostic warp_milestone() {
  HandoffDiagnostic d;
  d.operation_duration_us = 850;
  d.entry_y_ratio = 0.25;
  // The height follows from the ratio above on a screen of 1080 rows: 0.25 * 1079 = 269.75. The
  // observed position differs slightly, so swapping the two fields would show.
  d.expected_position = HandoffPoint{4.0, 269.75};
  d.observed_position = HandoffPoint{5.0, 270.0};
  d.recorded_at_unix_us = 1'700'000'000'000'123;
  d.sequence = 7;
  d.elapsed_us = 1'200;
  d.direction = HandoffDirection::Inbound;
  d.edge = ScreenEdge::Left;
  d.success = true;
  d.phase = HandoffPhase::EntryWarpCompleted;
  return d;
}

TEST(EngineOutput, VariantsKeepTheirDeclaredOrderAndPayloads) {
  // Listed in the order of the kinds, because the loop below compares each record's kind with its
  // index; a kind inserted in the middle would shift all those after it.
  const std::vector<EngineOutput> outputs{
      EngineOutput::ControlChanged{ControlState::Local, ControlState::TransitioningToRemote},
      EngineOutput::EmergencyReleaseNotice{},
      EngineOutput::EmergencyCleared{},
      EngineOutput::ClipboardSent{12},
      EngineOutput::ClipboardReceived{34},
      EngineOutput::ErrorNotice{"injection_failed", "SendInput failed"},
      warp_milestone(),
      EngineOutput::DictateKey{true, true},
      EngineOutput::DictationCancel{},
  };
  const std::vector<std::string> names{
      "ControlChanged", "EmergencyReleaseNotice", "EmergencyCleared", "ClipboardSent",  "ClipboardReceived",
      "ErrorNotice",    "HandoffDiagnostic",      "DictateKey",       "DictationCancel"};
  // Stops the test before the loop could read past the end of the shorter list.
  ASSERT_EQ(outputs.size(), names.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(outputs[i].kind()), i);
    EXPECT_EQ(outputs[i].name(), names[i]);
  }

  const auto* notice = outputs[5].get_if<EngineOutput::ErrorNotice>();
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->code, "injection_failed");
  EXPECT_EQ(notice->message, "SendInput failed");
  const auto* diagnostic = outputs[6].get_if<HandoffDiagnostic>();
  ASSERT_NE(diagnostic, nullptr);
  EXPECT_EQ(*diagnostic, warp_milestone());
  EXPECT_EQ(diagnostic->motion, std::nullopt);
  EXPECT_EQ(diagnostic->suppressing_after, std::nullopt);
}

TEST(EngineOutput, RuntimeLinesForStandardError) {
  struct Case {
    EngineOutput output;
    // Empty means that this kind prints nothing, which is different from printing an empty line.
    // Lines that are present include their own newline.
    std::optional<std::string> line;
  };
  const std::vector<Case> cases{
      {EngineOutput::ControlChanged{ControlState::TransitioningToLocal, ControlState::EmergencyReleased},
       "[brindlepot] control: transitioning_to_local -> emergency_released\n"},
      {EngineOutput::EmergencyReleaseNotice{}, "[brindlepot] EMERGENCY RELEASE: control returned to this machine\n"},
      {EngineOutput::EmergencyCleared{}, "[brindlepot] emergency release cleared; switching is available again\n"},
      {EngineOutput::ClipboardSent{18446744073709551615u},
       "[brindlepot] clipboard sent (18446744073709551615 bytes)\n"},
      {EngineOutput::ClipboardReceived{0}, "[brindlepot] clipboard received (0 bytes)\n"},
      {EngineOutput::ErrorNotice{"input_safety_pause_v1", "peer input stalled"},
       "[brindlepot] error (input_safety_pause_v1): peer input stalled\n"},
      {warp_milestone(), std::nullopt},
      {EngineOutput::DictateKey{false, false}, std::nullopt},
      {EngineOutput::DictationCancel{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(engine_output_line(c.output), c.line) << c.output.name();
}

TEST(EngineOutputQueue, DrainsInAppendOrderAndMovesRecordsOut) {
  EngineOutputQueue queue;
  std::vector<EngineOutput> seen;
  // Draining an empty queue must not call the callback at all.
  queue.drain([&](EngineOutput output) { seen.push_back(std::move(output)); });
  EXPECT_TRUE(seen.empty());

  const std::vector<EngineOutput> appended{
      EngineOutput::ControlChanged{ControlState::Remote, ControlState::EmergencyReleased},
      EngineOutput::EmergencyReleaseNotice{},
      EngineOutput::ErrorNotice{"clipboard_write_failed", std::string(4096, 'x')},
      EngineOutput::DictateKey{true, false},
  };
  // Pushes copies, since the originals are needed for the comparison after the drain.
  for (const EngineOutput& output : appended) queue.push(output);
  // More than one growth of the buffer between drains loses nothing.
  for (std::uint64_t i = 0; i < 1000; ++i) queue.push(EngineOutput::ClipboardSent{i});
  EXPECT_EQ(queue.size(), appended.size() + 1000);

  queue.drain([&](EngineOutput output) { seen.push_back(std::move(output)); });
  EXPECT_TRUE(queue.empty());
  ASSERT_EQ(seen.size(), appended.size() + 1000);
  // The notice with 4096 characters shows that a long text arrives whole.
  for (std::size_t i = 0; i < appended.size(); ++i) EXPECT_EQ(seen[i], appended[i]);
  for (std::uint64_t i = 0; i < 1000; ++i) {
    // The numbered records follow the first four, so number i sits at index 4 + i; a lost, doubled
    // or swapped record would break the match.
    EXPECT_EQ(seen[appended.size() + i], EngineOutput(EngineOutput::ClipboardSent{i}));
  }

  // Popping from an empty queue gives no value, and the queue can still be used afterwards.
  EXPECT_EQ(queue.pop(), std::nullopt);
  queue.push(EngineOutput::DictationCancel{});
  EXPECT_EQ(queue.pop(), EngineOutput(EngineOutput::DictationCancel{}));
}

TEST(HandoffDiagnostic, NamesAndElapsedTime) {
  EXPECT_EQ(handoff_direction_name(HandoffDirection::Outbound), "outbound");
  EXPECT_EQ(handoff_direction_name(HandoffDirection::Inbound), "inbound");
  const std::vector<std::string> phases{"leave_sent",    "leave_received",         "entry_warp_completed",
                                        "enter_sent",    "resume_local_completed", "first_local_motion",
                                        "enter_received"};
  // The index is cast to the enum, so the list has to follow the declared order of the phases.
  for (std::size_t i = 0; i < phases.size(); ++i) {
    EXPECT_EQ(handoff_phase_name(static_cast<HandoffPhase>(i)), phases[i]);
  }

  EXPECT_EQ(handoff_elapsed_us(1'000, 1'250), 250u);
  EXPECT_EQ(handoff_elapsed_us(1'000, 1'000), 0u);
  // The wall clock was set back after the handoff began.
  EXPECT_EQ(handoff_elapsed_us(1'000, 400), 0u);
  // Plain unsigned subtraction would wrap round to 1 here, and to a huge number in the case above;
  // a start later than the end has to give 0.
  EXPECT_EQ(handoff_elapsed_us(UINT64_MAX, 0), 0u);
}

}  // namespace
}  // namespace brindlepot::app
