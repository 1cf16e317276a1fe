/*
 * Builds Windows adapters in the test process and checks what they hand out: their name and
 * permission, the shared injector, the crossing overlay and the dictation window. The spawner
 * given to an adapter is the lever for the window tests. One kind notes the thread names and
 * passes each body on to the system, the other refuses every thread, so the type of the returned
 * object shows which way the adapter went. Pointer moves are checked against the real cursor of
 * the session.
 */
#include "windows/windows_adapter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/crossing_overlay.h"
#include "platform/dictation_hud.h"
#include "windows/capture_backend.h"
#include "windows/crossing_overlay_window.h"
#include "windows/hud_window.h"

namespace brindlepot::windows {
namespace {

// Notes the names of the threads an adapter starts.
struct ThreadNames {
  // The spawner's lambda becomes a second owner of this list, so names noted through it show up
  // here wherever the spawner has been moved to.
  std::shared_ptr<std::vector<std::string>> names = std::make_shared<std::vector<std::string>>();
  core::ThreadSpawner spawner() const {
    return [names = names](std::string name, std::move_only_function<void()> body) {
      // Noted before the next line moves the name away, and so also when the system then fails to
      // start the thread.
      names->push_back(name);
      return core::system_thread_spawner()(std::move(name), std::move(body));
    };
  }
};

core::ThreadSpawner refusing_spawner() {
  return [](std::string, std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
}

POINT cursor() {
  POINT point{};
  GetCursorPos(&point);
  return point;
}

TEST(WindowsAdapter, AnswersAsTheWindowsBackEndOverTheProcessWideState) {
  WindowsAdapter adapter(true);
  EXPECT_EQ(adapter.name(), "windows");
  EXPECT_FALSE(adapter.is_macos());
  const auto permissions = adapter.permissions();
  ASSERT_EQ(permissions.size(), 1U);
  EXPECT_EQ(permissions[0].kind, platform::PermissionKind::LowLevelHooks);
  EXPECT_EQ(adapter.capture_stats(), process_capture_stats());
  // Same address on both sides: the reference and the shared pointer lead to one injector.
  EXPECT_EQ(&adapter.injector(), adapter.shared_injector().get());
  EXPECT_FALSE(adapter.capture().is_capturing());
}

// Wine refuses the DPI awareness outright, and Windows refuses it to a second adapter.
TEST(WindowsAdapter, ASecondAdapterWorksToo) {
  WindowsAdapter first(false);
  WindowsAdapter second(false);
  ASSERT_TRUE(second.injector().move_pointer_to(321, 123));
  EXPECT_EQ(cursor().x, 321);
  EXPECT_EQ(cursor().y, 123);
  EXPECT_EQ(second.permissions().size(), 1U);
}

TEST(WindowsAdapter, TheCrossingEffectDecidesWhetherARibbonWindowStarts) {
  ThreadNames off_threads;
  WindowsAdapter off(false, off_threads.spawner());
  const auto nothing = off.create_crossing_overlay();
  EXPECT_NE(dynamic_cast<platform::NullCrossingOverlay*>(nothing.get()), nullptr);
  nothing->show_frame(platform::OverlayFrame{});
  EXPECT_TRUE(off_threads.names->empty());

  ThreadNames on_threads;
  WindowsAdapter on(true, on_threads.spawner());
  const auto ribbon = on.create_crossing_overlay();
  EXPECT_NE(dynamic_cast<WindowsCrossingOverlay*>(ribbon.get()), nullptr);
  // The whole list is compared, so this also shows that building the adapter started no thread
  // through the spawner.
  EXPECT_EQ(*on_threads.names, (std::vector<std::string>{"velnor-crossing-overlay"}));
  const auto hud = on.create_dictation_hud();
  EXPECT_NE(dynamic_cast<WindowsDictationHud*>(hud.get()), nullptr);
  EXPECT_EQ(on_threads.names->back(), "velnor-dictation-hud");
}

TEST(WindowsAdapter, WindowsThatCannotStartFallBackToTheirStandIns) {
  // The effect is switched on here, so a null overlay can come only from the refused thread and
  // not from the setting.
  WindowsAdapter adapter(true, refusing_spawner());
  EXPECT_NE(dynamic_cast<platform::NullCrossingOverlay*>(adapter.create_crossing_overlay().get()), nullptr);
  const auto hud = adapter.create_dictation_hud();
  EXPECT_NE(dynamic_cast<platform::NullDictationHud*>(hud.get()), nullptr);
  EXPECT_EQ(hud->scale_factor(), 1.0F);
}

TEST(WindowsAdapter, ASharedInjectorOutlivesItsAdapter) {
  std::shared_ptr<platform::InputInjector> injector;
  {
    WindowsAdapter adapter(false);
    // Once the block ends, this pointer alone has to keep the injector usable.
    injector = adapter.shared_injector();
  }
  ASSERT_TRUE(injector->move_pointer_to(555, 444));
  EXPECT_EQ(cursor().x, 555);
  EXPECT_EQ(cursor().y, 444);
}

}  // namespace
}  // namespace brindlepot::windows
