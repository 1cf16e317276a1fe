/*
 * Checks when UpdateService starts a check or an install, which status each outcome leaves, and
 * when updates are disabled. The first tests use spawners that run no work, so the status stays
 * where check() or install() put it until the test plays the thread's part with set_status. The
 * UpdateCheck tests run whole checks on real threads against the run's server and wait for the
 * status to leave Checking. No install work runs here, so the launcher and private files are
 * passed as null.
 */
#include "app/support/update_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/support/update_test_server.h"
#include "core/base/log.h"
#include "core/deployment.h"
#include "support/eventually.h"
#include "support/fake_clock.h"
#include "support/joined_threads.h"

namespace brindlepot::app {
namespace {

using State = UpdateStatus::State;
using namespace std::chrono_literals;

// Starts nothing: counts the threads asked for, so a test sees whether a check began.
struct CountingSpawner {
  // Shared, because the spawner carries a copy of it into the function handed to the service; a
  // plain int would be counted there and the test would not see it.
  std::shared_ptr<int> started = std::make_shared<int>(0);
  core::ThreadSpawner spawner() const {
    return [started = started](std::string, std::move_only_function<void()>) {
      ++*started;
      return std::expected<core::NamedThread, std::error_code>(core::NamedThread{});
    };
  }
};

core::ThreadSpawner refusing_spawner() {
  return [](std::string, std::move_only_function<void()>) {
    return std::expected<core::NamedThread, std::error_code>(
        std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again)));
  };
}

UpdateSource enabled_source() {
  // A host and a key have to be present for updates to be enabled. Names under .invalid never
  // resolve, so a request made by mistake could not reach a server.
  return UpdateSource{"updates.invalid", UpdateSigningKey{}, std::nullopt};
}

Manifest newer_manifest() {
  return Manifest{"0.1.50", "notes", std::nullopt, Asset{"https://updates.invalid/Setup.exe", "ab"}};
}

TEST(UpdateThrottle, UnforcedChecksRunAtMostOncePerPeriodAndAForcedOneRestartsIt) {
  test::FakeClock clock;
  CountingSpawner threads;
  UpdateService service(enabled_source(), UpdateSystem{&clock, threads.spawner(), nullptr, nullptr});
  // The clock stands at 0, 10, 20, 21,610, 21,620, 21,621 and 43,220 s in these rows. The fifth is
  // exactly 21,600 s after the forced check at 20 s and starts, so the end of the period is
  // inclusive; the last is 21,599 s after the forced check at 21,621 s and does not.
  const struct {
    core::Duration wait;
    bool force;
    bool starts;
  } steps[] = {
      {0s, false, true},                  // the first check always runs
      {10s, false, false},                // the first one finished 10 s ago
      {10s, true, true},                  // forced: runs, and the period starts again here
      {21'590s, false, false},            // 6 h since the first check, but not since the forced one
      {10s, false, true},                 // 6 h since the forced one
      {1s, true, true},                   // forced checks are never throttled
      {21'599s, false, false},
  };
  int expected = 0;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    clock.advance(steps[i].wait);
    service.check(steps[i].force);
    expected += steps[i].starts ? 1 : 0;
    EXPECT_EQ(*threads.started, expected) << "step " << i;
    EXPECT_EQ(service.status().state, steps[i].starts ? State::Checking : State::UpToDate) << "step " << i;
    // Without this the status would stay Checking, and the next step would be refused for that
    // reason and not by the period.
    service.set_status(UpdateStatus::of(State::UpToDate));  // the check thread's result
  }
}

TEST(UpdateThrottle, ChecksChangeNothingWhileOneRunsOrAnUpdateIsUnderWay) {
  test::FakeClock clock;
  CountingSpawner threads;
  UpdateService service(enabled_source(), UpdateSystem{&clock, threads.spawner(), nullptr, nullptr});
  for (const UpdateStatus& busy :
       {UpdateStatus::of(State::Checking), UpdateStatus::downloading(42), UpdateStatus::of(State::Installing)}) {
    service.set_status(busy);
    service.check(false);
    service.check(true);
    EXPECT_EQ(service.status(), busy);
  }
  EXPECT_EQ(*threads.started, 0);
  // Refused checks did not start the period: the first unforced one still runs.
  service.set_status(UpdateStatus::failed("earlier"));
  service.check(false);
  EXPECT_EQ(*threads.started, 1);
}

TEST(UpdateThrottle, AStoredTimeInTheFutureHoldsUnforcedChecks) {
  // A clock that stepped back: the last check seems to lie ahead.
  struct BackwardsClock final : core::Clock {
    mutable core::Instant at = core::Instant(std::chrono::hours(10));
    core::Instant now() const override { return at; }
    std::int64_t unix_micros() const override { return 0; }
    void sleep_for(core::Duration) const override {}
  } clock;
  CountingSpawner threads;
  UpdateService service(enabled_source(), UpdateSystem{&clock, threads.spawner(), nullptr, nullptr});
  service.check(false);
  service.set_status(UpdateStatus::of(State::UpToDate));
  // The clock goes from hour 10 to hour 1, so the time since the last check is minus 9 hours. That
  // is below the 6-hour period, so the second check is held and the count stays 1.
  clock.at -= std::chrono::hours(9);
  service.check(false);
  EXPECT_EQ(*threads.started, 1);
}

TEST(UpdateService, ARefusedCheckThreadLeavesFailedNotChecking) {
  test::FakeClock clock;
  UpdateService service(enabled_source(), UpdateSystem{&clock, refusing_spawner(), nullptr, nullptr});
  // A status left at Checking would block every later check, forced ones too, so a thread that
  // cannot start has to end in Failed.
  service.check(false);
  const auto status = service.status();
  EXPECT_EQ(status.state, State::Failed);
  EXPECT_EQ(status.message, "could not start the update check: " +
                                std::make_error_code(std::errc::resource_unavailable_try_again).message());
}

TEST(UpdateService, InstallNeedsAnAvailableWindowsBuild) {
  test::FakeClock clock;
  CountingSpawner threads;
  UpdateService service(enabled_source(), UpdateSystem{&clock, threads.spawner(), nullptr, nullptr});
  Manifest mac_only = newer_manifest();
  mac_only.windows.reset();
  for (const UpdateStatus& status : {UpdateStatus::of(State::Idle), UpdateStatus::of(State::UpToDate),
                                     UpdateStatus::failed("x"), UpdateStatus::available(mac_only)}) {
    service.set_status(status);
    service.install();
    EXPECT_EQ(service.status(), status) << debug_text(status);
  }
  EXPECT_EQ(*threads.started, 0);
  service.set_status(UpdateStatus::available(newer_manifest()));
  service.install();
  // The spawner ran no work, so this status was set by install() itself and not by the thread.
  EXPECT_EQ(service.status(), UpdateStatus::downloading(0));
  EXPECT_EQ(*threads.started, 1);
}

TEST(UpdateService, ARefusedInstallThreadLeavesFailed) {
  test::FakeClock clock;
  UpdateService service(enabled_source(), UpdateSystem{&clock, refusing_spawner(), nullptr, nullptr});
  service.set_status(UpdateStatus::available(newer_manifest()));
  service.install();
  EXPECT_TRUE(service.status().message.starts_with("could not start the update: ")) << debug_text(service.status());
  EXPECT_EQ(service.status().state, State::Failed);
}

TEST(UpdateDecision, OnlyANewerVersionWithAWindowsBuildIsAvailable) {
  Manifest mac_only = newer_manifest();
  mac_only.windows.reset();
  mac_only.macos = Asset{"https://updates.invalid/Velnor.dmg", "cd"};
  // The rows for 0.1.49 and 0.1.50 hold only while the build's own version lies between them,
  // 0.1.49 included, so they have to move along with it. "0.2" and "v0.2.0" are not plain
  // three-number versions and count as not newer, although they look higher.
  const struct {
    Manifest manifest;
    State state;
  } cases[] = {
      {newer_manifest(), State::Available},
      {Manifest{"1.0.0", "", std::nullopt, Asset{"u", "s"}}, State::Available},
      {Manifest{"0.1.49", "", std::nullopt, Asset{"u", "s"}}, State::UpToDate},
      {Manifest{"0.1.48", "", std::nullopt, Asset{"u", "s"}}, State::UpToDate},
      {Manifest{"0.2", "", std::nullopt, Asset{"u", "s"}}, State::UpToDate},
      {Manifest{"v0.2.0", "", std::nullopt, Asset{"u", "s"}}, State::UpToDate},
      {mac_only, State::UpToDate},
  };
  for (const auto& c : cases) {
    const auto status = decide_update(c.manifest);
    EXPECT_EQ(status.state, c.state) << c.manifest.version;
    if (c.state == State::Available) {
      // install() later needs the address and digest of the Windows build, so the status has to
      // carry the whole manifest.
      EXPECT_EQ(status.manifest, c.manifest);
    }
  }
}

// Whole checks against the test run's HTTPS server, on real threads.
class UpdateCheck : public test::UpdateServerTest {
 protected:
  UpdateService service(UpdateSource source) {
    return UpdateService(std::move(source), UpdateSystem{&core::system_clock(), threads_.spawner(), nullptr, nullptr});
  }
  UpdateSource source() const { return UpdateSource{host(), key(), ca_file()}; }

  UpdateStatus finished_check(const UpdateService& updates) {
    // Forced, so that several checks in one test are not held by the period. check() sets Checking
    // before it returns, so the wait below cannot end on an older status.
    updates.check(true);
    EXPECT_TRUE(test::eventually([&] { return updates.status().state != State::Checking; }, 60s));
    return updates.status();
  }

 private:
  test::JoinedThreads threads_;
};

TEST_F(UpdateCheck, ANewerSignedManifestIsAvailable) {
  const std::string manifest =
      R"({"version":"0.1.50","notes":"Smoother","macos":null,"windows":{"url":"https://x/S.exe","sha256":"AB"}})";
  publish(manifest);
  const auto status = finished_check(service(source()));
  ASSERT_EQ(status.state, State::Available) << debug_text(status);
  EXPECT_EQ(status.manifest->notes, "Smoother");
  EXPECT_EQ(status.manifest->windows, (Asset{"https://x/S.exe", "AB"}));
}

TEST_F(UpdateCheck, OlderOrUncomparableOrMacOnlyIsUpToDate) {
  const auto updates = service(source());
  // Each manifest replaces the one before and is validly signed, so UpToDate comes from the
  // decision and not from a failed fetch.
  for (const std::string manifest : {
           R"({"version":"0.2","notes":"","windows":{"url":"u","sha256":"s"}})",
           R"({"version":"0.1.49","notes":"","windows":{"url":"u","sha256":"s"}})",
           R"({"version":"0.1.50","notes":"","macos":{"url":"u","sha256":"s"}})",
       }) {
    publish(manifest);
    EXPECT_EQ(finished_check(updates), UpdateStatus::of(State::UpToDate)) << manifest;
  }
}

TEST_F(UpdateCheck, AFailedCheckIsLoggedAndShown) {
  core::log::ScopedCapture capture;
  // 128 digits give the 64 bytes of a signature, so the text is readable and is refused only when
  // it is verified.
  publish(R"({"version":"0.1.50","notes":""})", std::string(128, '0'));
  const auto status = finished_check(service(source()));
  EXPECT_EQ(status, UpdateStatus::failed("the update information is not signed by Velnor"));
  const auto events = capture.sink().events();
  const auto* logged = test::find_event(events, "update check failed");
  ASSERT_NE(logged, nullptr);
  EXPECT_EQ(logged->level, core::log::Level::Info);
  EXPECT_EQ(logged->target, "brindlepot_app::update");
  ASSERT_NE(logged->field("error"), nullptr);
  EXPECT_EQ(std::get<std::string>(*logged->field("error")), "the update information is not signed by Velnor");
}

TEST_F(UpdateCheck, WithoutHostOrKeyUpdatesAreDisabledAndNothingIsRequested) {
  publish(R"({"version":"0.1.50","notes":"","windows":{"url":"u","sha256":"s"}})");
  // One missing value is enough to disable updates, and a forced check does not get round it.
  for (UpdateSource disabled : {UpdateSource{"", key(), ca_file()}, UpdateSource{host(), std::nullopt, ca_file()}}) {
    const auto updates = service(disabled);
    EXPECT_EQ(updates.status().state, State::Disabled);
    updates.check(true);
    updates.check(false);
    EXPECT_EQ(updates.status().state, State::Disabled);
  }
  // publish uploaded two files just before, so this relies on the log leaving uploads out.
  EXPECT_TRUE(requested_paths().empty());
}

TEST(UpdateDeployment, ABuildWithoutHostOrKeyIsDisabled) {
  // The default service depends on the build's deployment values. Disabled is expected only when
  // one of them is empty, so a build with both skips the test.
  if (!core::kUpdateHost.empty() && !core::kUpdateSigningKey.empty()) GTEST_SKIP() << "a build with update values";
  EXPECT_EQ(UpdateService().status().state, State::Disabled);
}

}  // namespace
}  // namespace brindlepot::app
