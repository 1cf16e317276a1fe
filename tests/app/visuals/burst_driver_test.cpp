#include "app/visuals/burst_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <system_error>
#include <thread>

#include "core/base/log.h"
#include "platform/mock/recording_overlays.h"
#include "support/eventually.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

TEST(BurstSignal, NewerTriggerReplacesOneNotYetTaken) {
  BurstSignal signal;
  signal.post({1.0, 2.0});
  signal.post({3.0, 4.0});
  EXPECT_EQ(signal.wait_and_take(core::Duration::zero()), (BurstTrigger{3.0, 4.0}));
  EXPECT_EQ(signal.wait_and_take(core::Duration::zero()), std::nullopt);
}

TEST(BurstSignal, StopWakesAWaiterWithoutDeadline) {
  BurstSignal signal;
  std::optional<BurstTrigger> taken{BurstTrigger{}};
  std::thread waiter([&] { taken = signal.wait_and_take(std::nullopt); });
  signal.request_stop();
  waiter.join();
  EXPECT_TRUE(signal.stop_requested());
  EXPECT_EQ(taken, std::nullopt);
}

// A renderer that always has something to show, so every frame reaches the overlay.
std::optional<platform::OverlayFrame> dot(const platform::CrossingRibbon& ribbon) {
  const auto& head = ribbon.segments.front();
  return platform::OverlayFrame{
      {0, 0, 0, 255}, static_cast<std::int32_t>(head.x1), static_cast<std::int32_t>(head.y1), 1, 1};
}

using test::eventually;

TEST(BurstDriver, TriggerDrawsAtTheEntryPointAndStopLeavesNothingShown) {
  auto overlay = std::make_shared<platform::RecordingCrossingOverlay>();
  BurstDriver driver = BurstDriver::start(overlay, {.renderer = dot});
  ASSERT_TRUE(driver.running());
  driver.trigger(321.0, 123.0);
  ASSERT_TRUE(eventually([&] { return !overlay->frames().empty(); }));
  driver.stop();
  EXPECT_FALSE(driver.running());

  const auto calls = overlay->calls();
  ASSERT_TRUE(calls.front().frame.has_value());
  EXPECT_EQ(calls.front().frame->x, 321);
  EXPECT_EQ(calls.front().frame->y, 123);
  EXPECT_TRUE(calls.back().is_hide());

  driver.trigger(1.0, 1.0);
  driver.stop();
  EXPECT_EQ(overlay->calls().size(), calls.size());
}

TEST(BurstDriver, DisabledDriverIgnoresTriggersAndStopsAtOnce) {
  BurstDriver driver = BurstDriver::disabled();
  EXPECT_FALSE(driver.running());
  driver.trigger(1.0, 2.0);
  driver.stop();
  driver.stop();
}

TEST(BurstDriver, RefusedThreadDisablesTheEffectWithOneWarning) {
  core::log::ScopedCapture log;
  auto overlay = std::make_shared<platform::RecordingCrossingOverlay>();
  std::weak_ptr<platform::RecordingCrossingOverlay> watched = overlay;
  BurstDriver driver = BurstDriver::start(
      std::move(overlay), {.renderer = dot, .spawner = [](std::string, std::move_only_function<void()>) {
                             return std::expected<core::NamedThread, std::error_code>(
                                 std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again)));
                           }});

  EXPECT_FALSE(driver.running());
  EXPECT_TRUE(watched.expired());
  const auto events = log.sink().events();
  ASSERT_EQ(events.size(), 1U);
  EXPECT_EQ(events[0].level, core::log::Level::Warn);
  EXPECT_EQ(events[0].target, "brindlepot_app::visuals::driver");
  EXPECT_EQ(events[0].message, "the crossing burst thread could not start; the effect is disabled");
  driver.trigger(1.0, 2.0);
}

TEST(BurstDriver, ThreadCarriesItsName) {
  std::string seen;
  BurstDriver driver = BurstDriver::start(std::make_shared<platform::NullCrossingOverlay>(),
                                          {.spawner = [&](std::string name, std::move_only_function<void()> body) {
                                            seen = name;
                                            return core::system_thread_spawner()(std::move(name), std::move(body));
                                          }});
  EXPECT_EQ(seen, "velnor-crossing");
  EXPECT_TRUE(driver.running());
}

TEST(BurstDriver, MovedDriverKeepsItsThread) {
  auto overlay = std::make_shared<platform::RecordingCrossingOverlay>();
  BurstDriver first = BurstDriver::start(overlay, {.renderer = dot});
  BurstDriver second = std::move(first);
  first.trigger(9.0, 9.0);
  first.stop();
  EXPECT_TRUE(second.running());
  second.trigger(7.0, 8.0);
  ASSERT_TRUE(eventually([&] { return !overlay->frames().empty(); }));
  EXPECT_EQ(overlay->frames().front().x, 7);
}

}  // namespace
}  // namespace brindlepot::app
