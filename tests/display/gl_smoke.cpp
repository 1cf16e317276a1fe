// Opens a hidden GLFW window with an OpenGL 3 context, clears it to a known colour and reads one
// pixel back: the window shell's whole stack (GLFW, the GL driver, the display) in one check.
// Natively it runs on a private Xvfb (scripts/xvfb-run.sh); the Windows lane runs it under Wine.
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#endif

namespace {

void report(int code, const char* text) { std::fprintf(stderr, "glfw error %d: %s\n", code, text); }

bool close_to(int got, int want) { return std::abs(got - want) <= 2; }

}  // namespace

int main() {
  glfwSetErrorCallback(report);
  if (glfwInit() != GLFW_TRUE) return 1;
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(64, 48, "velnor gl smoke", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glViewport(0, 0, 64, 48);
  glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  unsigned char pixel[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  const GLenum error = glGetError();
  const bool ok = error == GL_NO_ERROR && close_to(pixel[0], 51) && close_to(pixel[1], 102) && close_to(pixel[2], 153);
  std::printf("GL %s: pixel %d %d %d %d, error 0x%x\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              pixel[0], pixel[1], pixel[2], pixel[3], static_cast<unsigned>(error));
  std::fflush(stdout);
  // The verdict is in, so the process ends here without tearing the window and GLFW down: under
  // Wine on a busy machine a run failed after a correct read-back, and teardown is not what this
  // checks. The GL error is printed, so a fault of the stack itself still shows.
#ifdef _WIN32
  // ExitProcess would still detach the GL and window DLLs, and under Wine on a busy machine that
  // detach has turned a passed check into a failed exit code.
  TerminateProcess(GetCurrentProcess(), ok ? 0 : 1);
#endif
  std::_Exit(ok ? 0 : 1);
}
