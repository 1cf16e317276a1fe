#pragma once

// The main window: a GLFW window with an OpenGL 3 context running the toolkit's frames. Each
// frame runs the application's logic hook, then its drawing hook, renders over the panel
// colour and then waits until the earliest repaint that was asked for (or an event).
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/interface/kit/interface_fonts.h"
#include "app/interface/kit/texture_store.h"
#include "core/base/clock.h"
#include "platform/image/png_image.h"
#include "platform/tray_handle.h"

namespace brindlepot::app {

class Ui;

// The window system's failure to run the loop; message() is what the program prints.
class WindowError {
 public:
  enum class Kind : std::uint8_t {
    NoWindowSystem,    // GLFW could not start (no display)
    WindowNotCreated,  // no window or no OpenGL 3 context
    ScreenshotNotSaved,
  };

  WindowError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind() const { return kind_; }
  std::string message() const;

 private:
  Kind kind_;
  std::string detail_;
};

struct MainWindowOptions {
  std::string title;
  // The reverse-domain identity the desktop groups the window by.
  std::string app_id;
  platform::RgbaImage icon;
  int width = 820;
  int height = 720;
  int min_width = 480;
  int min_height = 360;
};

// Renders `frames` frames on a fixed clock, then saves the window's pixels as a PNG and ends.
struct ScreenshotRequest {
  std::filesystem::path file;
  int frames = 1;
};

// What the hooks may ask of the window during a frame.
struct ViewportCommand {
  enum class Kind : std::uint8_t {
    Visible,    // shows the window (`on`) or hides it
    Minimized,  // minimises the window (`on`) or restores it from the taskbar, as it was before
    Focus,
    Close,
    CancelClose,  // clears this frame's close request, so the window stays
    Size,         // the inside of the window to `width` × `height` points
  };
  Kind kind;
  bool on = true;
  int width = 0;
  int height = 0;

  static ViewportCommand visible(bool shown) { return {Kind::Visible, shown}; }
  static ViewportCommand minimized(bool minimised) { return {Kind::Minimized, minimised}; }
  static ViewportCommand focus() { return {Kind::Focus}; }
  static ViewportCommand close() { return {Kind::Close}; }
  static ViewportCommand cancel_close() { return {Kind::CancelClose}; }
  static ViewportCommand size(int width, int height) { return {Kind::Size, true, width, height}; }
};

using ScreenshotDone = std::function<void(std::expected<void, WindowError>)>;

class WindowFrame {
 public:
  virtual ~WindowFrame() = default;
  // True when the user asked to close the window this frame.
  virtual bool close_requested() const = 0;
  virtual void send(ViewportCommand command) = 0;
  // Runs another frame within `delay` (the earliest request of a frame wins).
  virtual void request_repaint_after(std::chrono::milliseconds delay) = 0;
  // Saves the window's pixels as a PNG once this frame is rendered, then calls `done` on this
  // thread. A frame without a window to read says so at once.
  virtual void save_screenshot(std::filesystem::path file, ScreenshotDone done) {
    (void)file;
    done(std::unexpected(WindowError(WindowError::Kind::ScreenshotNotSaved, "there is no window to read")));
  }
};

// The application object the window runs: built once the window and its context exist, dropped
// before they go.
class WindowApp {
 public:
  virtual ~WindowApp() = default;
  // Before the toolkit's frame begins, after the window system's input was read: input handed to
  // the toolkit here replaces the real mouse for this frame.
  virtual void before_toolkit_frame() {}
  virtual void logic(WindowFrame& frame) = 0;
  virtual void draw(WindowFrame& frame) = 0;
  // The facade the drawing step records its widgets in, as its last frame left it; none for an
  // application that draws without it.
  virtual const Ui* facade() const { return nullptr; }
};

// What the application is built with.
struct WindowContext {
  TextureStore& textures;
  // Thread-safe: wakes the loop for a frame.
  platform::RepaintHandle repaint;
  const InterfaceFonts& fonts;
};

using WindowAppCreator = std::function<std::unique_ptr<WindowApp>(WindowContext& context)>;

// Runs the window until a Close command or an uncancelled close request (or until the
// screenshot is saved). Fails before the first frame when there is no window system or context.
std::expected<void, WindowError> run_window(const MainWindowOptions& options, const WindowAppCreator& create_app,
                                            const std::optional<ScreenshotRequest>& screenshot,
                                            const core::Clock& clock);

}  // namespace brindlepot::app
