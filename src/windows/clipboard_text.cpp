#include "windows/clipboard_text.h"

#include <windows.h>

#include <cstring>
#include <system_error>

#include "windows/utf16.h"

namespace brindlepot::windows {
namespace {

using platform::ClipboardFailure;

ClipboardFailure system_failure() {
  return {ClipboardFailure::Kind::Other, std::system_category().message(static_cast<int>(GetLastError()))};
}

ClipboardFailure failure(ClipboardFailure::Kind kind) { return {kind, {}}; }

struct ClipboardSession {
  ~ClipboardSession() { CloseClipboard(); }
};

struct GlobalMemory {
  HGLOBAL handle;
  // Ownership passes to the system only when SetClipboardData succeeds.
  ~GlobalMemory() {
    if (handle != nullptr) GlobalFree(handle);
  }
};

}  // namespace

std::expected<std::optional<std::string>, ClipboardFailure> read_clipboard_text() {
  if (!OpenClipboard(nullptr)) return std::unexpected(failure(ClipboardFailure::Kind::Occupied));
  ClipboardSession session;
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::optional<std::string>{};
  // Windows makes CF_UNICODETEXT from another text format on demand; this is where that fails.
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return std::unexpected(failure(ClipboardFailure::Kind::ConversionFailure));
  const auto* wide = static_cast<const wchar_t*>(GlobalLock(data));
  if (wide == nullptr) return std::unexpected(failure(ClipboardFailure::Kind::ConversionFailure));
  const std::size_t chars = GlobalSize(data) / sizeof(wchar_t);
  std::size_t length = 0;
  while (length < chars && wide[length] != L'\0') ++length;
  std::string text = to_utf8(std::wstring_view(wide, length));
  GlobalUnlock(data);
  return std::optional<std::string>(std::move(text));
}

std::expected<void, ClipboardFailure> write_clipboard_text(std::string_view text) {
  const std::wstring wide = to_wide(text);
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  GlobalMemory memory{GlobalAlloc(GMEM_MOVEABLE, bytes)};
  if (memory.handle == nullptr) return std::unexpected(system_failure());
  void* target = GlobalLock(memory.handle);
  if (target == nullptr) return std::unexpected(system_failure());
  std::memcpy(target, wide.c_str(), bytes);
  GlobalUnlock(memory.handle);
  if (!OpenClipboard(nullptr)) return std::unexpected(failure(ClipboardFailure::Kind::Occupied));
  ClipboardSession session;
  if (!EmptyClipboard()) return std::unexpected(system_failure());
  if (SetClipboardData(CF_UNICODETEXT, memory.handle) == nullptr) return std::unexpected(system_failure());
  memory.handle = nullptr;
  return {};
}

platform::PlatformResult<std::optional<std::string>> WindowsClipboard::read_text() {
  auto read = read_clipboard_text();
  if (!read) return platform::clipboard_read_result(read.error());
  return std::move(*read);
}

platform::PlatformResult<> WindowsClipboard::write_text(std::string_view text) {
  auto written = write_clipboard_text(text);
  if (!written) return std::unexpected(platform::clipboard_write_error(written.error()));
  return {};
}

}  // namespace brindlepot::windows
