#include "windows/clipboard_text.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// Another program may hold the clipboard for a moment; try a few times before giving up.
bool open_clipboard() {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

struct ClipboardSession {
  ~ClipboardSession() { CloseClipboard(); }
};

}  // namespace

std::expected<std::optional<std::string>, std::error_code> read_clipboard_text() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::optional<std::string>{};
  if (!open_clipboard()) return std::unexpected(last_error());
  ClipboardSession session;
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return std::optional<std::string>{};
  const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
  if (wide == nullptr) return std::unexpected(last_error());
  const std::size_t chars = GlobalSize(data) / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < chars && wide[length] != L'\0') ++length;
  std::string text = to_utf8(std::wstring_view(wide, length));
  GlobalUnlock(data);
  return std::optional<std::string>(std::move(text));
}

std::expected<void, std::error_code> write_clipboard_text(std::string_view text) {
  const std::wstring wide = to_wide(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return std::unexpected(last_error());
  void* target = GlobalLock(memory);
  std::memcpy(target, wide.c_str(), bytes);
  GlobalUnlock(memory);
  if (!open_clipboard()) {
    const auto error = last_error();
    GlobalFree(memory);
    return std::unexpected(error);
  }
  ClipboardSession session;
  EmptyClipboard();
  if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    const auto error = last_error();
    GlobalFree(memory);  // ownership passes to the system only on success
    return std::unexpected(error);
  }
  return {};
}

}  // namespace brindlepot::windows
