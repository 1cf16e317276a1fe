#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "core/base/channel.h"
#include "platform/image/png_image.h"
#include "platform/tray.h"

namespace brindlepot::platform {

// Asks the interface to repaint; callable from any thread.
using RepaintHandle = std::function<void()>;

// Why the tray did not start; message() is the text the interface shows.
class TrayStartError {
 public:
  enum class Kind : std::uint8_t {
    ThreadRefused,  // carries the system's text
    WindowNotCreated,
    IconNotLoaded,
    IconNotAdded,
    NoReport,
  };

  static TrayStartError thread_refused(std::string system_text) {
    return {Kind::ThreadRefused, std::move(system_text)};
  }
  static TrayStartError of(Kind kind) { return {kind, {}}; }

  Kind kind() const { return kind_; }
  std::string message() const;

  bool operator==(const TrayStartError&) const = default;

 private:
  TrayStartError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  Kind kind_;
  std::string detail_;
};

// The interface's handle of the running tray. Dropping it removes the icon, closes the tray
// window and waits for its thread.
class TrayHandle {
 public:
  virtual ~TrayHandle() = default;
  // Every frame; cheap when unchanged.
  virtual void set_status(TrayStatus status) = 0;
  // The tray's commands, for the interface to drain without blocking.
  virtual core::Receiver<TrayCommand>& commands() = 0;
  // True while the notification icon is shown.
  virtual bool icon_shown() const = 0;
};

// Starts the tray with `icon` (the application's picture) for its status icons; waits at most
// 3 s for the tray to report.
using TrayStarter = std::function<std::expected<std::unique_ptr<TrayHandle>, TrayStartError>(const RgbaImage& icon,
                                                                                             RepaintHandle repaint)>;

}  // namespace brindlepot::platform
