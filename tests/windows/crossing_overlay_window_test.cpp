#include "windows/crossing_overlay_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/base/log.h"
#include "overlay_test_support.h"
#include "support/eventually.h"

namespace brindlepot::windows {
namespace {

using namespace std::chrono_literals;
using test::WindowRect;
using test::WindowThreadProbe;

// A frame of one premultiplied BGRA colour.
platform::OverlayFrame solid_frame(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height,
                                   std::array<std::uint8_t, 4> bgra) {
  platform::OverlayFrame frame;
  frame.x = x;
  frame.y = y;
  frame.width = width;
  frame.height = height;
  for (std::uint32_t i = 0; i < width * height; ++i) frame.pixels.insert(frame.pixels.end(), bgra.begin(), bgra.end());
  return frame;
}

struct RunningOverlay {
  std::unique_ptr<WindowThreadProbe> probe;
  std::shared_ptr<WindowsCrossingOverlay> overlay;
};

RunningOverlay start_overlay(bool held = false, bool refuse_windows = false) {
  RunningOverlay running{std::make_unique<WindowThreadProbe>(held, refuse_windows), nullptr};
  auto sender = spawn_crossing_overlay(running.probe->spawner());
  EXPECT_TRUE(sender) << sender.error().message();
  if (sender) running.overlay = std::make_shared<WindowsCrossingOverlay>(std::move(*sender));
  return running;
}

// Drops the overlay and waits for its thread to take its window away, so nothing of one test
// outlives it.
void stop_overlay(RunningOverlay& running) {
  running.overlay.reset();
  EXPECT_TRUE(brindlepot::test::eventually([&] { return running.probe->ended(); }, 10s));
}

TEST(CrossingOverlayWindow, PaintedFrameAppearsAtItsOriginAndSizeBlendedOverWhatIsBeneath) {
  if (!test::can_read_screen()) GTEST_SKIP() << "reads the screen through Wine's view of the X display";
  // Reading the screen starts a process: slow on a busy machine, so the waits are long.
  constexpr auto kScreenWait = 60s;
  // An opaque white backdrop, then the frame under test over part of it.
  RunningOverlay backdrop = start_overlay();
  backdrop.overlay->show_frame(solid_frame(200, 150, 60, 60, {255, 255, 255, 255}));
  ASSERT_TRUE(brindlepot::test::eventually(
      [&] {
        const auto region = test::screen_region(205, 155, 1, 1);
        return region && test::pixel_near(region->at(205, 155), {255, 255, 255}, 0);
      },
      kScreenWait));

  RunningOverlay running = start_overlay();
  platform::OverlayFrame frame = solid_frame(210, 160, 20, 10, {0, 0, 200, 255});  // opaque red
  // The right half: red at alpha 128, premultiplied.
  for (std::uint32_t row = 0; row < 10; ++row) {
    for (std::uint32_t column = 10; column < 20; ++column) {
      const std::size_t index = (row * 20 + column) * 4;
      frame.pixels[index + 2] = 128;
      frame.pixels[index + 3] = 128;
    }
  }
  // Two frames back to back: both painted in order, the window ends at the second.
  running.overlay->show_frame(solid_frame(0, 0, 5, 5, {0, 0, 0, 255}));
  running.overlay->show_frame(frame);
  ASSERT_TRUE(brindlepot::test::eventually(
      [&] { return test::window_rect(running.probe->window()) == WindowRect{210, 160, 20, 10}; }));
  EXPECT_TRUE(IsWindowVisible(running.probe->window()));
  std::optional<test::ScreenRegion> seen;
  const bool shown = brindlepot::test::eventually(
      [&] {
        seen = test::screen_region(210, 160, 20, 10);
        return seen && test::pixel_near(seen->at(212, 162), {200, 0, 0}, 0) &&
               test::pixel_near(seen->at(225, 165), {255, 127, 127}, 2);
      },
      kScreenWait);
  ASSERT_TRUE(seen);
  const auto opaque = seen->at(212, 162).value_or(test::Rgb{-1, -1, -1});
  const auto half = seen->at(225, 165).value_or(test::Rgb{-1, -1, -1});
  // Opaque: exactly the frame's colour. Half: 128 + 255 × (1 − 128/255) = 255 red, and 127 green
  // and blue from the white beneath.
  EXPECT_TRUE(shown) << "opaque " << opaque[0] << "," << opaque[1] << "," << opaque[2] << " half " << half[0] << ","
                     << half[1] << "," << half[2];

  stop_overlay(running);
  stop_overlay(backdrop);
}

TEST(CrossingOverlayWindow, HideBeforeAnyFrameAndAnEmptyFrameLeaveTheWindowAsItWas) {
  core::log::ScopedCapture capture(core::log::Level::Debug);
  RunningOverlay running = start_overlay();
  running.overlay->hide();
  running.overlay->show_frame(solid_frame(10, 10, 0, 5, {}));
  ASSERT_TRUE(brindlepot::test::eventually(
      [&] { return capture.sink().contains("UpdateLayeredWindow rejected a crossing frame"); }));
  ASSERT_NE(running.probe->window(), nullptr);
  EXPECT_FALSE(IsWindowVisible(running.probe->window()));
  stop_overlay(running);
}

TEST(CrossingOverlayWindow, ShortBufferShowsATransparentWindowOfTheFrameSize) {
  const bool read_screen = test::can_read_screen();
  std::optional<test::ScreenRegion> before;
  if (read_screen) {
    ASSERT_TRUE(brindlepot::test::eventually([&] { return (before = test::screen_region(310, 210, 1, 1)).has_value(); }, 60s));
  }
  RunningOverlay running = start_overlay();
  platform::OverlayFrame frame = solid_frame(300, 200, 30, 30, {0, 0, 255, 255});
  frame.pixels.resize(30 * 30 * 4 - 1);
  running.overlay->show_frame(frame);
  ASSERT_TRUE(brindlepot::test::eventually(
      [&] { return test::window_rect(running.probe->window()) == WindowRect{300, 200, 30, 30}; }));
  EXPECT_TRUE(IsWindowVisible(running.probe->window()));
  if (read_screen) {
    // Nothing of the frame's red shows: the screen beneath is seen unchanged.
    std::optional<test::ScreenRegion> after;
    ASSERT_TRUE(brindlepot::test::eventually([&] { return (after = test::screen_region(310, 210, 1, 1)).has_value(); }, 60s));
    EXPECT_EQ(after->at(310, 210), before->at(310, 210));
  }
  stop_overlay(running);
}

TEST(CrossingOverlayWindow, WindowGoesWhenTheLastSenderIsDropped) {
  RunningOverlay running = start_overlay();
  ASSERT_TRUE(brindlepot::test::eventually([&] { return running.probe->window() != nullptr; }));
  const HWND window = running.probe->window();
  std::shared_ptr<WindowsCrossingOverlay> second_holder = running.overlay;
  running.overlay.reset();
  EXPECT_TRUE(IsWindow(window)) << "another holder still feeds it";
  second_holder.reset();
  EXPECT_TRUE(brindlepot::test::eventually([&] { return IsWindow(window) == FALSE; }, 5s));
}

TEST(CrossingOverlayWindow, FailedCreationWarnsOnceAndSendersNeverNotice) {
  core::log::ScopedCapture capture(core::log::Level::Debug);
  RunningOverlay running = start_overlay(false, true);
  ASSERT_TRUE(brindlepot::test::eventually([&] {
    return capture.sink().contains("the Windows crossing overlay could not be created; effect disabled");
  }));
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    running.overlay->show_frame(solid_frame(i, i, 4, 4, {1, 2, 3, 255}));
    running.overlay->hide();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "sends never wait for the window thread";
  stop_overlay(running);
  EXPECT_EQ(capture.sink().count("the Windows crossing overlay could not be created; effect disabled"), 1U);
  EXPECT_EQ(running.probe->window(), nullptr);
}

TEST(CrossingOverlayWindow, RefusedThreadStartIsTheError) {
  const auto refused = std::make_error_code(std::errc::resource_unavailable_try_again);
  bool asked = false;
  const core::ThreadSpawner refuse = [&](std::string name, std::move_only_function<void()>)
      -> std::expected<core::NamedThread, std::error_code> {
    asked = name == "velnor-crossing-overlay";
    return std::unexpected(refused);
  };
  const auto sender = spawn_crossing_overlay(refuse);
  EXPECT_TRUE(asked);
  ASSERT_FALSE(sender);
  EXPECT_EQ(sender.error(), refused);
}

TEST(CrossingOverlayWindow, NinthWaitingFrameIsDroppedAndCountedWhileALaterHideArrives) {
  core::log::ScopedCapture capture(core::log::Level::Debug);
  RunningOverlay running = start_overlay(true);
  for (int i = 0; i < 7; ++i) running.overlay->show_frame(solid_frame(20 + i, 20, 8, 8, {0, 0, 255, 255}));
  // The eighth waits too; its rejection marks that the first eight have been handled.
  running.overlay->show_frame(solid_frame(0, 0, 0, 0, {}));
  running.overlay->show_frame(solid_frame(500, 500, 8, 8, {0, 0, 255, 255}));
  const auto dropped = capture.sink().events();
  ASSERT_EQ(capture.sink().count("an overlay window is behind; a frame was dropped"), 1U);
  for (const auto& event : dropped) {
    if (event.message != "an overlay window is behind; a frame was dropped") continue;
    EXPECT_EQ(event.target, "brindlepot_windows::overlay");
    const auto* count = event.field("dropped_frames");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(std::get<std::uint64_t>(*count), 1U);
  }
  running.overlay->hide();

  running.probe->release();
  ASSERT_TRUE(brindlepot::test::eventually(
      [&] { return capture.sink().contains("UpdateLayeredWindow rejected a crossing frame"); }));
  EXPECT_TRUE(brindlepot::test::eventually([&] { return IsWindowVisible(running.probe->window()) == FALSE; }));
  EXPECT_EQ(test::window_rect(running.probe->window()), (WindowRect{26, 20, 8, 8})) << "the dropped frame never painted";
  stop_overlay(running);
}

}  // namespace
}  // namespace brindlepot::windows
