// The window library's start and end leave the game-controller library loaded once the program
// holds it, so Wine's XInput thread never runs on in unmapped code as the program quits.
#include "windows/window_system_libraries.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace brindlepot::windows {
namespace {

TEST(WindowSystemLibraries, TheGameControllerLibraryOutlivesTheWindowLibrarysEnd) {
  keep_game_controller_library();
  ASSERT_EQ(glfwInit(), GLFW_TRUE);
  glfwTerminate();
  EXPECT_NE(GetModuleHandleW(L"xinput1_4.dll"), nullptr);
}

}  // namespace
}  // namespace brindlepot::windows
