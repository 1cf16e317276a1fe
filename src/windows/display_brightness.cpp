#include "windows/display_brightness.h"

#include <windows.h>

#include "windows/hud_window.h"

namespace brindlepot::windows {
namespace {

constexpr DWORD kQuerySupportedBrightness = 0x230494;
constexpr DWORD kQueryDisplayBrightness = 0x230498;
constexpr DWORD kSetDisplayBrightness = 0x23049C;

class Win32LcdDevice final : public platform::LcdDevice {
 public:
  explicit Win32LcdDevice(HANDLE device) : device_(device) {}
  ~Win32LcdDevice() override { CloseHandle(device_); }
  Win32LcdDevice(const Win32LcdDevice&) = delete;
  Win32LcdDevice& operator=(const Win32LcdDevice&) = delete;

  std::optional<std::uint32_t> query_supported_levels(std::span<std::uint8_t> levels) override {
    return query(kQuerySupportedBrightness, levels);
  }
  std::optional<std::uint32_t> query_display_brightness(std::span<std::uint8_t> record) override {
    return query(kQueryDisplayBrightness, record);
  }
  bool set_display_brightness(const platform::DisplayBrightnessRecord& record) override {
    std::uint8_t bytes[3] = {record.policy, record.ac, record.dc};
    DWORD returned = 0;
    return DeviceIoControl(device_, kSetDisplayBrightness, bytes, sizeof bytes, nullptr, 0, &returned, nullptr) !=
           FALSE;
  }

 private:
  std::optional<std::uint32_t> query(DWORD code, std::span<std::uint8_t> out) {
    DWORD returned = 0;
    if (DeviceIoControl(device_, code, nullptr, 0, out.data(), static_cast<DWORD>(out.size()), &returned, nullptr) ==
        FALSE) {
      return std::nullopt;
    }
    return returned;
  }

  HANDLE device_;
};

platform::BrightnessStepper& process_stepper() {
  static platform::BrightnessStepper stepper(
      open_lcd_device, [] { return spawn_hud_window("velnor-level-hud"); },
      [] { return platform::hud_display_scale(system_dpi()); }, core::system_clock());
  return stepper;
}

}  // namespace

std::unique_ptr<platform::LcdDevice> open_lcd_device() {
  HANDLE device = CreateFileW(L"\\\\.\\LCD", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32LcdDevice>(device);
}

platform::PlatformResult<> step_display_brightness(bool up) { return process_stepper().step(up); }

}  // namespace brindlepot::windows
