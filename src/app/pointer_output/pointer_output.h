#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/pointer_output/playout_buffer.h"
#include "app/pointer_output/pointer_command.h"
#include "app/pointer_output/pointer_output_event.h"
#include "app/pointer_output/pointer_output_shared.h"
#include "core/base/channel.h"
#include "core/base/clock.h"
#include "core/input/mouse_button.h"
#include "core/wire/message_variants.h"
#include "platform/display_metrics.h"
#include "platform/input_injector.h"

namespace brindlepot::app {

inline constexpr std::string_view kPointerOutputThreadName = "velnor-pointer-output";

// The state and steps of the pointer-output thread. It plays the peer's motion out as absolute
// pointer moves on a fixed pace behind the playout buffer, injects buttons at their own sample's
// position and wheel turns at once, retries refused button releases, and stops playout (telling
// the engine) when the platform stops accepting moves.
//
// At rest (nothing to play out, nothing owed) the thread does not tick: it waits on its command
// queue alone, and the handle wakes it with the next sample; playout then restarts in phase with
// that sample's arrival, its first tick one playout delay later.
//
// While playing, the ticks stay in phase with the arrivals: a tick that finds new samples moves
// the next one (by less than half an interval, never adding a tick) when it has drifted from
// just after the newest arrival. The pace is fixed; its phase is not, and a phase left to chance
// (by a handoff or a late tick) would make every sample wait up to a whole interval longer.
//
// The thread's loop is `run_pointer_output`; tests drive the steps directly with a fake clock:
// `handle` for a command, `run_due` when the deadline has passed, `rest` where the loop would
// ask whether it may wait without a deadline.
class PointerOutput {
 public:
  static constexpr std::chrono::microseconds kTickInterval{8333};
  static constexpr std::chrono::milliseconds kRetryInterval{50};
  static constexpr std::chrono::milliseconds kGiveUpAfter{750};
  // Where a tick should fall after the arrival it plays, and how far it may drift from there
  // before it is moved back: the lead covers the jitter of arrivals, so a sample does not just
  // miss its tick.
  static constexpr std::chrono::microseconds kArrivalLead{1500};
  static constexpr std::chrono::microseconds kPhaseTolerance{1000};

  // "Start" is now: the first tick is due one interval later.
  PointerOutput(std::shared_ptr<platform::InputInjector> injector, std::shared_ptr<PointerOutputShared> shared,
                core::Sender<PointerOutputEvent> events);

  // Handles one command and sends its reply; false for Stop.
  bool handle(PointerCommand command);
  // When the loop must wake up without a command: the next tick or the next release retry.
  core::Instant deadline() const;
  // The work whose time has come at `now`: the release retry, then the tick.
  void run_due(core::Instant now);
  // Whether the loop may wait for commands alone. Entering rest tells the handle to wake the
  // thread with the next sample; leaving it for any other reason resumes the pace from now.
  bool rest();
  // The thread is ending: one last attempt at every release the platform refused, so no button
  // stays down on this computer after sharing stops.
  void finish();

  // The steps behind the commands, answered directly.
  void configure(double x, double y, const platform::DisplayMetrics& metrics, double motion_scale, bool activate);
  ButtonOutcome button(const std::optional<core::msg::MouseMotion>& motion, core::MouseButton button, bool pressed);
  platform::PlatformResult<> scroll(double dx, double dy);

  // Inspection.
  platform::ScreenPoint position() const { return {x_, y_}; }
  bool playing() const { return playing_; }
  std::optional<std::uint64_t> newest_applied() const { return newest_applied_; }
  std::uint64_t failures() const { return failures_; }
  std::vector<core::MouseButton> pending_releases() const {
    return {pending_releases_.begin(), pending_releases_.end()};
  }
  core::Instant next_tick() const { return next_tick_; }
  std::optional<core::Instant> release_deadline() const { return release_deadline_; }
  const PlayoutBuffer& playout() const { return playout_; }

 private:
  void tick();
  // Moves the shared buffer's samples into the playout, skipping those already applied; when the
  // newest of them arrived, if any were there.
  std::optional<core::Instant> take_buffered_samples();
  // Moves the next tick into phase with `arrival` when it has drifted out of it.
  void keep_phase(core::Instant arrival);
  // Nothing to play out and nothing owed: ticks would change nothing.
  bool idle() const;
  void leave_rest(core::Instant next_tick);
  ButtonOutcome inject_button(const std::optional<core::msg::MouseMotion>& motion, core::MouseButton button,
                              bool pressed);
  void catch_up();
  void retry_releases(core::Instant now);
  void on_playout_failure(const platform::PlatformError& error);
  // One absolute move by a delta in the peer's units; the position changes only on success.
  platform::PlatformResult<> inject_move(std::uint64_t captured_at_us, double dx, double dy);
  InjectedMove injected_move(std::uint64_t sequence, double dx, double dy, std::uint64_t captured_at_us) const;
  void publish_figures();
  void send(PointerOutputEvent event);

  const core::Clock& clock_;
  std::shared_ptr<platform::InputInjector> injector_;
  std::shared_ptr<PointerOutputShared> shared_;
  core::Sender<PointerOutputEvent> events_;

  double x_ = 0.0;
  double y_ = 0.0;
  platform::DisplayMetrics metrics_{1920.0, 1080.0, 1.0};
  double motion_scale_ = 1.0;
  bool playing_ = false;
  // The running-sum position (peer units) already turned into pointer moves.
  double applied_dx_ = 0.0;
  double applied_dy_ = 0.0;
  std::optional<std::uint64_t> newest_applied_;
  PlayoutBuffer playout_;
  std::uint64_t failures_ = 0;
  std::optional<core::Instant> first_failure_;
  std::set<core::MouseButton> pending_releases_;
  std::optional<core::Instant> release_deadline_;
  core::Instant next_tick_;
  core::Instant last_tick_;
  bool resting_ = false;
  // Samples taken from the shared buffer, handed to the playout outside the lock.
  std::vector<core::msg::MouseMotion> drained_;
};

// The body of the `velnor-pointer-output` thread: runs until Stop or until every command sender
// is gone. The shared state's clock paces it.
void run_pointer_output(std::shared_ptr<platform::InputInjector> injector, std::shared_ptr<PointerOutputShared> shared,
                        core::Receiver<PointerCommand> commands, core::Sender<PointerOutputEvent> events);

}  // namespace brindlepot::app
