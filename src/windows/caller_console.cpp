#include "windows/caller_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace brindlepot::windows {
namespace {

// A file, a pipe or a device the caller handed over; a console handle is not a redirection.
bool redirected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetFileType(handle) == FILE_TYPE_UNKNOWN) return false;
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) == 0;
}

// A GUI program's standard streams start without a descriptor; this one writes to the console
// from now on, unbuffered, so its lines and the log's keep their order. A stream the console
// cannot take writes nowhere, as before.
void point_at_console(std::FILE* stream) {
#if defined(_MSC_VER) || defined(_UCRT)
  if (std::freopen("CONOUT$", "w", stream) == nullptr) return;
#else
  // msvcrt (Wine's among them) will not reopen a stream that has no descriptor, so the stream
  // takes over the state of one opened on the console, as Microsoft's own advice for GUI programs
  // on this runtime does.
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(console), _O_TEXT);
  if (descriptor < 0) {
    CloseHandle(console);
    return;
  }
  std::FILE* opened = _fdopen(descriptor, "w");
  if (opened == nullptr) {
    _close(descriptor);
    return;
  }
  *stream = *opened;
#endif
  std::setvbuf(stream, nullptr, _IONBF, 0);
}

}  // namespace

void borrow_caller_console() {
  const bool output = redirected(STD_OUTPUT_HANDLE);
  const bool error = redirected(STD_ERROR_HANDLE);
  if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!output) point_at_console(stdout);
  if (!error) point_at_console(stderr);
}

}  // namespace brindlepot::windows
