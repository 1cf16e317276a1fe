#include "windows/instance_guard_ops.h"

#include <sddl.h>

#include <vector>

#include "windows/owned_handle.h"
#include "windows/utf16.h"

namespace brindlepot::windows {

namespace {

using platform::CopyLookup;
using platform::GuardMutex;
using platform::SidResult;
namespace text = platform::guard_text;

constexpr DWORD kMaxTokenInformation = 65536;
constexpr DWORD kImagePathUnits = 32768;
constexpr UINT kVersionQueryTimeoutMs = 1000;

SidResult sid_error(std::string_view message) {
  return {.sid = std::nullopt, .error = std::string(message)};
}

HWND to_hwnd(std::uintptr_t window) {
  return reinterpret_cast<HWND>(window);
}

class Win32Mutex final : public GuardMutex {
 public:
  explicit Win32Mutex(HANDLE handle) : handle_(handle) {}
  ~Win32Mutex() override {
    if (owned_) ReleaseMutex(handle_.value);
  }

  Wait wait(std::chrono::milliseconds limit) override {
    switch (WaitForSingleObject(handle_.value, static_cast<DWORD>(limit.count()))) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED:
        owned_ = true;
        return Wait::Owned;
      case WAIT_TIMEOUT:
        return Wait::Busy;
      default:
        return Wait::Failed;
    }
  }

 private:
  Handle handle_;
  bool owned_ = false;
};

class Win32CopyProcess final : public platform::CopyProcess {
 public:
  explicit Win32CopyProcess(HANDLE process) : process_(process) {}
  bool ended() override { return WaitForSingleObject(process_.value, 0) == WAIT_OBJECT_0; }
  bool wait_for_end(std::chrono::milliseconds limit) override {
    return WaitForSingleObject(process_.value, static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
  }
  bool terminate() override { return TerminateProcess(process_.value, 0) != FALSE; }

 private:
  Handle process_;
};

int message_box(UINT flags, std::string_view caption, std::string_view body) {
  const std::wstring wide_caption = to_wide(caption);
  const std::wstring wide_body = to_wide(body);
  return MessageBoxW(nullptr, wide_body.c_str(), wide_caption.c_str(), flags);
}

}  // namespace

SidResult process_user_sid(HANDLE process) {
  HANDLE raw_token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw_token)) return sid_error(text::kNoToken);
  const Handle token(raw_token);

  DWORD size = 0;
  GetTokenInformation(token.value, TokenUser, nullptr, 0, &size);
  if (size == 0 || size > kMaxTokenInformation) return sid_error(text::kUserUnverified);
  // TOKEN_USER holds pointers, so the buffer is 8-byte aligned: whole 64-bit words, zeroed.
  std::vector<std::uint64_t> buffer((size + 7) / 8, 0);
  DWORD written = 0;
  if (!GetTokenInformation(token.value, TokenUser, buffer.data(), static_cast<DWORD>(buffer.size() * 8), &written)) {
    return sid_error(text::kUserUnverified);
  }
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  LPWSTR sid_text = nullptr;
  if (!ConvertSidToStringSidW(user->User.Sid, &sid_text) || sid_text == nullptr) {
    return sid_error(text::kUserUnreadable);
  }
  std::string sid = to_utf8(sid_text);
  LocalFree(sid_text);
  return {.sid = std::move(sid), .error = {}};
}

CopyLookup find_running_copy(const std::string& own_sid) {
  const std::wstring class_name = to_wide(platform::kTrayWindowClass);
  HWND window = FindWindowW(class_name.c_str(), nullptr);
  if (window == nullptr) return platform::NoRunningCopy{};

  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  if (process_id == 0 || process_id == GetCurrentProcessId()) {
    return platform::RefusedCopy{std::string(text::kUnidentified)};
  }
  HANDLE raw = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, process_id);
  if (raw == nullptr) return platform::RefusedCopy{std::string(text::kNoAccess)};
  auto process = std::make_unique<Win32CopyProcess>(raw);

  const SidResult sid = process_user_sid(raw);
  if (!sid.sid) return platform::RefusedCopy{sid.error};
  if (*sid.sid != own_sid) return platform::RefusedCopy{std::string(text::kOtherUser)};

  std::vector<wchar_t> path(kImagePathUnits, L'\0');
  DWORD units = kImagePathUnits;
  if (!QueryFullProcessImageNameW(raw, 0, path.data(), &units)) {
    return platform::RefusedCopy{std::string(text::kUnverifiedProgram)};
  }
  std::string image_path = to_utf8(std::wstring_view(path.data(), units));
  if (!platform::is_velnor_executable(image_path)) {
    return platform::RefusedCopy{std::string(text::kUnrecognisedProgram)};
  }

  platform::RunningCopy copy;
  DWORD_PTR reply = 0;
  if (SendMessageTimeoutW(window, platform::kQueryVersionMessage, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                          kVersionQueryTimeoutMs, &reply) != 0) {
    const auto code = static_cast<std::uint32_t>(reply & 0xFFFFFFFFu);
    if (reply >= 1 && reply <= 0xFFFFFFFFu) copy.version = code;
  }
  copy.image_path = std::move(image_path);
  copy.window = reinterpret_cast<std::uintptr_t>(window);
  copy.process_id = process_id;
  copy.process = std::move(process);
  return copy;
}

SidResult Win32ProcessOps::own_user_sid() {
  return process_user_sid(GetCurrentProcess());
}

std::unique_ptr<GuardMutex> Win32ProcessOps::create_mutex(const std::string& name) {
  const std::wstring wide = to_wide(name);
  HANDLE handle = CreateMutexW(nullptr, FALSE, wide.c_str());
  if (handle == nullptr) return nullptr;
  return std::make_unique<Win32Mutex>(handle);
}

platform::CopyLookup Win32ProcessOps::find_running_copy(const std::string& own_sid) {
  return windows::find_running_copy(own_sid);
}

std::uint32_t Win32ProcessOps::window_owner(std::uintptr_t window) {
  DWORD process_id = 0;
  if (GetWindowThreadProcessId(to_hwnd(window), &process_id) == 0) return 0;
  return process_id;
}

bool Win32ProcessOps::post_message(std::uintptr_t window, std::uint32_t message) {
  return PostMessageW(to_hwnd(window), message, 0, 0) != FALSE;
}

void Win32ProcessOps::allow_set_foreground(std::uint32_t process_id) {
  AllowSetForegroundWindow(process_id);
}

void Win32GuardUi::show_notice(std::string_view body) {
  message_box(MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND, "Velnor", body);
}

bool Win32GuardUi::ask_yes_no(std::string_view title, std::string_view body) {
  return message_box(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND, title, body) == IDYES;
}

}  // namespace brindlepot::windows
