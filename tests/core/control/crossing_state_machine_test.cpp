#include "core/control/crossing_state_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace brindlepot::core {
namespace {

using Effect = ControlEffect;
using Event = ControlEvent;
using State = ControlState;
using Effects = std::vector<ControlEffect>;

constexpr State kLocal = State::Local;
constexpr State kToRemote = State::TransitioningToRemote;
constexpr State kRemote = State::Remote;
constexpr State kToLocal = State::TransitioningToLocal;
constexpr State kDisconnected = State::Disconnected;
constexpr State kEmergency = State::EmergencyReleased;

// The peer left through its left edge at 0.75, so the machine in TransitioningToLocal waits to
// enter at this screen's right edge.
constexpr Event::RemoteReportedExit kSetupExit{ScreenEdge::Left, 0.75};

// Reaches each state the way the engine would, from a fresh machine.
CrossingStateMachine machine_in(State state) {
  CrossingStateMachine machine;
  std::vector<ControlEvent> road;
  switch (state) {
    case kLocal:
      road = {Event::Connected{true}};
      break;
    case kToRemote:
      road = {Event::Connected{true}, Event::EdgeCrossedOutbound{ScreenEdge::Left, 0.5}};
      break;
    case kRemote:
      road = {Event::Connected{false}};
      break;
    case kToLocal:
      road = {Event::Connected{false}, kSetupExit};
      break;
    case kDisconnected:
      break;
    case kEmergency:
      road = {Event::EmergencyRelease{}};
      break;
  }
  for (const ControlEvent& event : road) EXPECT_TRUE(machine.apply(event).has_value()) << event;
  EXPECT_EQ(machine.state(), state);
  return machine;
}

std::string describe(const Effects& effects) {
  std::ostringstream out;
  for (const ControlEffect& effect : effects) out << effect << "; ";
  return out.str();
}

struct Expected {
  enum class How { To, Unchanged, Refused } how;
  State to = kLocal;
};
Expected to(State state) {
  return {Expected::How::To, state};
}
Expected unchanged() {
  return {Expected::How::Unchanged};
}
Expected refused() {
  return {Expected::How::Refused};
}

struct Row {
  std::vector<State> from;
  ControlEvent event;
  Expected expected;
  Effects effects;
};

const std::vector<ControlEvent> kEveryEvent{
    Event::Connected{true},
    Event::Connected{false},
    Event::ConnectionLost{},
    Event::EdgeCrossedOutbound{ScreenEdge::Right, 0.25},
    Event::RemoteAcceptedEntry{},
    Event::RemoteRejectedEntry{},
    Event::RemoteReportedExit{ScreenEdge::Right, 0.25},
    Event::LocalEntryApplied{},
    Event::EmergencyRelease{},
    Event::ClearEmergency{},
    Event::PeerReclaimedPointer{},
    Event::PeerHandedBackPointer{},
};

// Every state against every event: each pair is named by exactly one row.
const std::vector<Row> kTable{
    {{kDisconnected},
     Event::Connected{true},
     to(kLocal),
     {Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}},
    {{kDisconnected},
     Event::Connected{false},
     to(kRemote),
     {Effect::ReleaseInjectedInputs{}, Effect::SuppressLocalInput{}, Effect::ResetEdgePush{}}},
    {{kLocal, kRemote, kEmergency}, Event::Connected{true}, unchanged(), {}},
    {{kLocal, kRemote, kEmergency}, Event::Connected{false}, unchanged(), {}},
    {{kToRemote, kToLocal}, Event::Connected{true}, refused(), {}},
    {{kToRemote, kToLocal}, Event::Connected{false}, refused(), {}},

    {{kToRemote, kRemote},
     Event::ConnectionLost{},
     to(kDisconnected),
     {Effect::ParkPointer{}, Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}},
    {{kLocal, kToLocal, kDisconnected},
     Event::ConnectionLost{},
     to(kDisconnected),
     {Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}},
    {{kEmergency}, Event::ConnectionLost{}, to(kDisconnected), {}},

    {{kLocal},
     Event::EdgeCrossedOutbound{ScreenEdge::Right, 0.25},
     to(kToRemote),
     {Effect::SuppressLocalInput{}, Effect::SendLeaveScreen{ScreenEdge::Right, 0.25}}},
    {{kToRemote, kRemote, kToLocal, kDisconnected, kEmergency},
     Event::EdgeCrossedOutbound{ScreenEdge::Right, 0.25},
     refused(),
     {}},

    {{kToRemote}, Event::RemoteAcceptedEntry{}, to(kRemote), {}},
    {{kLocal, kRemote, kToLocal, kDisconnected, kEmergency}, Event::RemoteAcceptedEntry{}, refused(), {}},

    {{kToRemote}, Event::RemoteRejectedEntry{}, to(kLocal), {Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}},
    {{kLocal, kRemote, kToLocal, kDisconnected, kEmergency}, Event::RemoteRejectedEntry{}, refused(), {}},

    {{kRemote},
     Event::RemoteReportedExit{ScreenEdge::Right, 0.25},
     to(kToLocal),
     {Effect::ReleaseForwardedInputs{}, Effect::WarpToEntry{ScreenEdge::Left, 0.25}}},
    {{kLocal, kToRemote, kToLocal, kDisconnected, kEmergency},
     Event::RemoteReportedExit{ScreenEdge::Right, 0.25},
     refused(),
     {}},

    {{kToLocal},
     Event::LocalEntryApplied{},
     to(kLocal),
     {Effect::SendEnterScreen{ScreenEdge::Right, 0.75}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}},
    {{kLocal, kToRemote, kRemote, kDisconnected, kEmergency}, Event::LocalEntryApplied{}, refused(), {}},

    {{kToRemote, kRemote},
     Event::EmergencyRelease{},
     to(kEmergency),
     {Effect::ReleaseForwardedInputs{}, Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{},
      Effect::ResetEdgePush{}, Effect::ParkPointer{}}},
    {{kLocal, kToLocal, kDisconnected, kEmergency},
     Event::EmergencyRelease{},
     to(kEmergency),
     {Effect::ReleaseForwardedInputs{}, Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{},
      Effect::ResetEdgePush{}}},

    {{kEmergency}, Event::ClearEmergency{}, to(kLocal), {Effect::ResetEdgePush{}}},
    {{kLocal, kToRemote, kRemote, kToLocal, kDisconnected}, Event::ClearEmergency{}, refused(), {}},

    {{kLocal, kToRemote, kRemote, kToLocal},
     Event::PeerReclaimedPointer{},
     to(kRemote),
     {Effect::ReleaseInjectedInputs{}, Effect::SuppressLocalInput{}, Effect::ResetEdgePush{}}},
    {{kEmergency}, Event::PeerReclaimedPointer{}, unchanged(), {Effect::ReleaseInjectedInputs{}}},
    {{kDisconnected}, Event::PeerReclaimedPointer{}, unchanged(), {}},

    {{kLocal, kToRemote, kRemote, kToLocal},
     Event::PeerHandedBackPointer{},
     to(kLocal),
     {Effect::ReleaseInjectedInputs{}, Effect::ResumeLocalInput{}, Effect::ResetEdgePush{}}},
    {{kEmergency}, Event::PeerHandedBackPointer{}, unchanged(), {Effect::ReleaseInjectedInputs{}}},
    {{kDisconnected}, Event::PeerHandedBackPointer{}, unchanged(), {}},
};

TEST(CrossingStateMachine, EveryStateAgainstEveryEventFollowsTheTable) {
  for (const State from : kControlStates) {
    for (const ControlEvent& event : kEveryEvent) {
      const Row* row = nullptr;
      for (const Row& candidate : kTable) {
        if (candidate.event != event) continue;
        if (std::find(candidate.from.begin(), candidate.from.end(), from) == candidate.from.end()) continue;
        ASSERT_EQ(row, nullptr) << "two rows for " << from << " / " << event;
        row = &candidate;
      }
      ASSERT_NE(row, nullptr) << "no row for " << from << " / " << event;
      SCOPED_TRACE(testing::Message() << from << " / " << event);

      CrossingStateMachine machine = machine_in(from);
      const std::uint64_t generation = machine.generation();
      const std::optional<EntryPoint> pending = machine.pending_entry();
      const auto result = machine.apply(event);

      if (row->expected.how == Expected::How::Refused) {
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), CoreError(CoreError::InvalidTransition{from, std::string(event.name())}));
        EXPECT_EQ(machine.state(), from);
        EXPECT_EQ(machine.generation(), generation);
        EXPECT_EQ(machine.pending_entry(), pending);
        continue;
      }

      ASSERT_TRUE(result.has_value()) << result.error().message();
      const State expected_to = row->expected.how == Expected::How::Unchanged ? from : row->expected.to;
      EXPECT_EQ(result->from, from);
      EXPECT_EQ(result->to, expected_to);
      EXPECT_EQ(result->effects, row->effects) << "got " << describe(result->effects);
      EXPECT_LE(result->effects.size(), 5u);
      EXPECT_EQ(machine.state(), expected_to);

      const bool crossed = event.kind() == Event::Kind::EdgeCrossedOutbound;
      EXPECT_EQ(machine.generation(), generation + (crossed ? 1 : 0));
      // Only a reported exit leaves an entry behind; every other accepted event drops it.
      if (event.kind() == Event::Kind::RemoteReportedExit) {
        EXPECT_EQ(machine.pending_entry(), (EntryPoint{ScreenEdge::Left, 0.25}));
      } else {
        EXPECT_EQ(machine.pending_entry(), std::nullopt);
      }
    }
  }
}

TEST(CrossingStateMachine, FreshMachineIsDisconnectedAndItsFirstCrossingIsOne) {
  CrossingStateMachine machine;
  EXPECT_EQ(machine.state(), kDisconnected);
  EXPECT_EQ(machine.generation(), 0u);
  EXPECT_EQ(machine.pending_entry(), std::nullopt);

  ASSERT_TRUE(machine.apply(Event::Connected{true}));
  ASSERT_TRUE(machine.apply(Event::EdgeCrossedOutbound{ScreenEdge::Right, 0.4}));
  EXPECT_EQ(machine.generation(), 1u);
}

TEST(CrossingStateMachine, RefusalNamesTheStateAndTheEvent) {
  CrossingStateMachine machine = machine_in(kToRemote);
  const auto result = machine.apply(Event::Connected{true});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "invalid state transition: TransitioningToRemote cannot handle connected");
}

TEST(CrossingStateMachine, ReportedExitEntersAtTheOppositeEdgeAndEchoesItBack) {
  CrossingStateMachine machine = machine_in(kRemote);
  const auto exit = machine.apply(Event::RemoteReportedExit{ScreenEdge::Right, 0.25});
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->effects.back(), Effect(Effect::WarpToEntry{ScreenEdge::Left, 0.25}));
  EXPECT_EQ(machine.pending_entry(), (EntryPoint{ScreenEdge::Left, 0.25}));

  const auto entry = machine.apply(Event::LocalEntryApplied{});
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->effects.front(), Effect(Effect::SendEnterScreen{ScreenEdge::Left, 0.25}));
  EXPECT_EQ(machine.pending_entry(), std::nullopt);
  // The entry was taken: a second application is refused rather than echoing a stale point.
  EXPECT_FALSE(machine.apply(Event::LocalEntryApplied{}).has_value());
}

TEST(CrossingStateMachine, PendingEntryIsDroppedWhenTheCrossingIsInterrupted) {
  const std::vector<ControlEvent> interruptions{Event::ConnectionLost{}, Event::EmergencyRelease{},
                                                Event::PeerReclaimedPointer{}, Event::PeerHandedBackPointer{}};
  for (const ControlEvent& interruption : interruptions) {
    CrossingStateMachine machine = machine_in(kToLocal);
    ASSERT_TRUE(machine.pending_entry().has_value());
    ASSERT_TRUE(machine.apply(interruption).has_value()) << interruption;
    EXPECT_EQ(machine.pending_entry(), std::nullopt) << interruption;
  }
}

TEST(CrossingStateMachine, GenerationCountsAcrossReconnectionsAndIgnoresRefusedCrossings) {
  CrossingStateMachine machine;
  EXPECT_FALSE(machine.apply(Event::EdgeCrossedOutbound{ScreenEdge::Left, 0.5}).has_value());
  EXPECT_EQ(machine.generation(), 0u);

  const std::vector<ControlEvent> round{Event::Connected{true},       Event::EdgeCrossedOutbound{ScreenEdge::Left, 0.5},
                                        Event::RemoteRejectedEntry{}, Event::EdgeCrossedOutbound{ScreenEdge::Left, 0.5},
                                        Event::RemoteAcceptedEntry{}, Event::ConnectionLost{}};
  for (int session = 0; session < 3; ++session) {
    for (const ControlEvent& event : round) ASSERT_TRUE(machine.apply(event).has_value()) << event;
  }
  EXPECT_EQ(machine.state(), kDisconnected);
  EXPECT_EQ(machine.generation(), 6u);
}

// A gives the pointer to B and B gives it back, each machine seeing only its own side.
TEST(CrossingStateMachine, TwoMachinesHandThePointerBackAndForth) {
  CrossingStateMachine a;
  CrossingStateMachine b;
  ASSERT_TRUE(a.apply(Event::Connected{true}));
  ASSERT_TRUE(b.apply(Event::Connected{false}));

  const auto leave = a.apply(Event::EdgeCrossedOutbound{ScreenEdge::Right, 0.6});
  ASSERT_TRUE(leave.has_value());
  const auto* sent = leave->effects.back().get_if<Effect::SendLeaveScreen>();
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(a.generation(), 1u);

  ASSERT_TRUE(b.apply(Event::RemoteReportedExit{sent->edge, sent->y_ratio}));
  const auto entered = b.apply(Event::LocalEntryApplied{});
  ASSERT_TRUE(entered.has_value());
  EXPECT_EQ(entered->effects.front(), Effect(Effect::SendEnterScreen{ScreenEdge::Left, 0.6}));
  ASSERT_TRUE(a.apply(Event::RemoteAcceptedEntry{}));
  EXPECT_EQ(a.state(), kRemote);
  EXPECT_EQ(b.state(), kLocal);

  ASSERT_TRUE(b.apply(Event::EdgeCrossedOutbound{ScreenEdge::Left, 0.1}));
  ASSERT_TRUE(a.apply(Event::RemoteReportedExit{ScreenEdge::Left, 0.1}));
  ASSERT_TRUE(a.apply(Event::LocalEntryApplied{}));
  ASSERT_TRUE(b.apply(Event::RemoteAcceptedEntry{}));
  EXPECT_EQ(a.state(), kLocal);
  EXPECT_EQ(b.state(), kRemote);
  EXPECT_EQ(a.generation(), 1u);
  EXPECT_EQ(b.generation(), 1u);
}

TEST(CrossingStateMachine, EventsAndEffectsPrintTheirNamesAndData) {
  std::ostringstream out;
  out << ControlEvent(Event::EdgeCrossedOutbound{ScreenEdge::Right, 0.5}) << "|"
      << ControlEvent(Event::Connected{false}) << "|" << ControlEffect(Effect::WarpToEntry{ScreenEdge::Left, 0.25})
      << "|" << ControlEffect(Effect::ParkPointer{});
  EXPECT_EQ(out.str(),
            "EdgeCrossedOutbound { edge: right, y_ratio: 0.5 }|Connected { starts_local: false }|"
            "WarpToEntry { edge: left, y_ratio: 0.25 }|ParkPointer");
  EXPECT_EQ(ControlEvent(Event::PeerHandedBackPointer{}).name(), "peer_handed_back_pointer");
}

}  // namespace
}  // namespace brindlepot::core
