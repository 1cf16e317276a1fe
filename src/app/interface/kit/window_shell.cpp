#include "app/interface/kit/window_shell.h"

#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "app/interface/kit/gl_texture_store.h"
#include "app/interface/kit/interface_palette.h"
#include "core/base/atomic_file.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

// The fixed step of a screenshot run, so the same frames give the same picture.
constexpr std::chrono::duration<double> kScreenshotFrameStep{1.0 / 60.0};

// GLFW reports failures through one process-wide callback; the latest text explains a failed
// call made on the interface thread.
std::string& last_glfw_error() {
  static std::string text;
  return text;
}

void remember_glfw_error(int code, const char* description) {
  last_glfw_error() = fmt::format("{} (GLFW error 0x{:x})", description != nullptr ? description : "", code);
}

// Ends GLFW and the toolkit's back-ends in reverse order of their start, whatever way the loop
// is left.
class WindowSystem {
 public:
  WindowSystem() = default;
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;
  ~WindowSystem() {
    if (renderer_) ImGui_ImplOpenGL3_Shutdown();
    if (platform_) ImGui_ImplGlfw_Shutdown();
    if (context_ != nullptr) ImGui::DestroyContext(context_);
    if (window_ != nullptr) glfwDestroyWindow(window_);
    if (glfw_) glfwTerminate();
  }

  bool glfw_ = false;
  GLFWwindow* window_ = nullptr;
  ImGuiContext* context_ = nullptr;
  bool platform_ = false;
  bool renderer_ = false;
};

class Frame final : public WindowFrame {
 public:
  explicit Frame(bool close_requested) : close_requested_(close_requested) {}

  bool close_requested() const override { return close_requested_; }
  void send(ViewportCommand command) override { commands_.push_back(command); }
  void request_repaint_after(std::chrono::milliseconds delay) override {
    repaint_after_ = repaint_after_ ? std::min(*repaint_after_, delay) : delay;
  }
  void save_screenshot(std::filesystem::path file, ScreenshotDone done) override {
    screenshots_.push_back({std::move(file), std::move(done)});
  }

  struct Screenshot {
    std::filesystem::path file;
    ScreenshotDone done;
  };
  const std::vector<ViewportCommand>& commands() const { return commands_; }
  std::vector<Screenshot>& screenshots() { return screenshots_; }
  std::optional<std::chrono::milliseconds> repaint_after() const { return repaint_after_; }

 private:
  bool close_requested_;
  std::vector<ViewportCommand> commands_;
  std::optional<std::chrono::milliseconds> repaint_after_;
  std::vector<Screenshot> screenshots_;
};

std::expected<void, WindowError> save_screenshot(GLFWwindow* window, const std::filesystem::path& file) {
  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  platform::RgbaImage image{.width = static_cast<std::uint32_t>(width),
                            .height = static_cast<std::uint32_t>(height),
                            .pixels = std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  // OpenGL's rows run bottom-up.
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height / 2; ++y) {
    std::swap_ranges(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * row),
                     image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     image.pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
  }
  auto png = platform::encode_png_rgba(image);
  if (!png) return std::unexpected(WindowError(WindowError::Kind::ScreenshotNotSaved, png.error().message()));
  const std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
  if (auto written = core::atomic_replace_file(file, bytes); !written) {
    return std::unexpected(WindowError(WindowError::Kind::ScreenshotNotSaved, written.error().message()));
  }
  return {};
}

void apply(GLFWwindow* window, ViewportCommand command) {
  switch (command.kind) {
    case ViewportCommand::Kind::Visible:
      command.on ? glfwShowWindow(window) : glfwHideWindow(window);
      break;
    case ViewportCommand::Kind::Minimized:
      if (command.on) {
        glfwIconifyWindow(window);
      } else if (glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE) {
        // Restoring a window that is not minimised would take a maximised one back to its
        // normal size.
        glfwRestoreWindow(window);
      }
      break;
    case ViewportCommand::Kind::Size:
      glfwSetWindowSize(window, command.width, command.height);
      break;
    case ViewportCommand::Kind::Focus:
      glfwFocusWindow(window);
      break;
    case ViewportCommand::Kind::Close:
    case ViewportCommand::Kind::CancelClose:
      break;  // the loop decides
  }
}

}  // namespace

std::string WindowError::message() const {
  switch (kind_) {
    case Kind::NoWindowSystem:
      return "could not start the window system: " + detail_;
    case Kind::WindowNotCreated:
      return "could not open the main window: " + detail_;
    case Kind::ScreenshotNotSaved:
      return "could not save the screenshot: " + detail_;
  }
  return detail_;
}

std::expected<void, WindowError> run_window(const MainWindowOptions& options, const WindowAppCreator& create_app,
                                            const std::optional<ScreenshotRequest>& screenshot,
                                            const core::Clock& clock) {
  glfwSetErrorCallback(remember_glfw_error);
  WindowSystem system;
  if (glfwInit() != GLFW_TRUE) return std::unexpected(WindowError(WindowError::Kind::NoWindowSystem, last_glfw_error()));
  system.glfw_ = true;

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());
  system.window_ = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (system.window_ == nullptr) {
    return std::unexpected(WindowError(WindowError::Kind::WindowNotCreated, last_glfw_error()));
  }
  GLFWwindow* window = system.window_;
  glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (!options.icon.pixels.empty()) {
    GLFWimage icon{static_cast<int>(options.icon.width), static_cast<int>(options.icon.height),
                   const_cast<unsigned char*>(options.icon.pixels.data())};
    glfwSetWindowIcon(window, 1, &icon);
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  system.context_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window's layout is remembered
  // Tab, Enter, Space and Escape work as in any desktop window; the mouse works as before.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  float scale_x = 1;
  float scale_y = 1;
  glfwGetWindowContentScale(window, &scale_x, &scale_y);
  const InterfaceFonts fonts = InterfaceFonts::bake(*io.Fonts, std::max(scale_x, scale_y));
  system.platform_ = ImGui_ImplGlfw_InitForOpenGL(window, true);
  system.renderer_ = ImGui_ImplOpenGL3_Init("#version 150");
  if (!system.platform_ || !system.renderer_) {
    return std::unexpected(WindowError(WindowError::Kind::WindowNotCreated, "the toolkit's back-ends did not start"));
  }

  auto textures = std::make_unique<GlTextureStore>();
  WindowContext context{.textures = *textures, .repaint = [] { glfwPostEmptyEvent(); }, .fonts = fonts};
  std::unique_ptr<WindowApp> app = create_app(context);

  core::Instant last_frame = clock.now();
  std::optional<core::Instant> repaint_at = last_frame;
  int frames = 0;
  std::expected<void, WindowError> result;
  for (bool running = true; running;) {
    if (!screenshot) {
      const core::Instant now = clock.now();
      if (!repaint_at) {
        glfwWaitEvents();
      } else if (*repaint_at > now) {
        glfwWaitEventsTimeout(std::chrono::duration<double>(*repaint_at - now).count());
      } else {
        glfwPollEvents();
      }
    } else {
      glfwPollEvents();
    }

    const core::Instant now = clock.now();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    app->before_toolkit_frame();
    const double step = screenshot ? kScreenshotFrameStep.count() : std::chrono::duration<double>(now - last_frame).count();
    io.DeltaTime = static_cast<float>(std::max(step, 1e-4));
    last_frame = now;
    ImGui::NewFrame();

    Frame frame(glfwWindowShouldClose(window) == GLFW_TRUE);
    app->logic(frame);
    app->draw(frame);
    ImGui::Render();

    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(palette::kPanelFill.r / 255.0F, palette::kPanelFill.g / 255.0F, palette::kPanelFill.b / 255.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    for (Frame::Screenshot& asked : frame.screenshots()) asked.done(save_screenshot(window, asked.file));
    if (screenshot && ++frames >= screenshot->frames) {
      result = save_screenshot(window, screenshot->file);
      running = false;
    }
    glfwSwapBuffers(window);

    bool close = frame.close_requested();
    for (const ViewportCommand& command : frame.commands()) {
      if (command.kind == ViewportCommand::Kind::Close) close = true;
      if (command.kind == ViewportCommand::Kind::CancelClose) {
        close = false;
        glfwSetWindowShouldClose(window, GLFW_FALSE);
      }
      apply(window, command);
    }
    if (close) running = false;
    repaint_at = frame.repaint_after() ? std::optional(clock.now() + *frame.repaint_after()) : std::nullopt;
  }

  // The application's textures and state go while the context still exists.
  app.reset();
  textures.reset();
  return result;
}

}  // namespace brindlepot::app
