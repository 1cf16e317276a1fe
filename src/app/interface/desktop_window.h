#pragma once

#include <memory>

#include "app/interface/desktop_app.h"
#include "app/interface/window_shell.h"

namespace brindlepot::app {

inline constexpr std::string_view kWindowAppId = "com.brindlepot.Velnor";
inline constexpr std::string_view kGuiMainLogTarget = "brindlepot_app::gui_main";

// The window's application object: the application state and its two per-frame hooks. Until
// the pages exist, the drawing hook shows the bare panel.
class DesktopWindow final : public WindowApp {
 public:
  explicit DesktopWindow(std::unique_ptr<DesktopApp> app) : app_(std::move(app)) {}

  void logic(WindowFrame& frame) override;
  void draw(WindowFrame& frame) override;

 private:
  std::unique_ptr<DesktopApp> app_;
};

// "Velnor " followed by the program's version.
std::string window_title();

}  // namespace brindlepot::app
