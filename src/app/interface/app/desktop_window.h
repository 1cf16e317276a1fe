#pragma once

#include <memory>

#include "app/interface/kit/interface_fonts.h"
#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/state/desktop_app.h"

namespace brindlepot::app {

inline constexpr std::string_view kWindowAppId = "com.brindlepot.Velnor";
inline constexpr std::string_view kGuiMainLogTarget = "brindlepot_app::gui_main";

// The window's application object: the application state and its two per-frame hooks. The
// drawing hook builds the window through the widget facade, whose repaint wishes reach the loop.
class DesktopWindow final : public WindowApp {
 public:
  // `fonts` must outlive the window's application.
  DesktopWindow(std::unique_ptr<DesktopApp> app, const InterfaceFonts& fonts) : app_(std::move(app)) {
    ui_.set_fonts(&fonts);
  }

  void logic(WindowFrame& frame) override;
  void draw(WindowFrame& frame) override;
  const Ui* facade() const override { return &ui_; }

 private:
  std::unique_ptr<DesktopApp> app_;
  Ui ui_;
};

// "Velnor " followed by the program's version.
std::string window_title();

}  // namespace brindlepot::app
