// A stand-in for a running copy of another version: it owns a "VelnorTray037" window, answers
// the version query with a given code (0: unknown), writes each open and quit request it gets to
// a file and quits on request unless told to ignore it.
// Usage: tray_stub <code> <record file> [ignore-quit]
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

LRESULT g_code = 0;
bool g_ignore_quit = false;
std::wstring g_record;

void record(const char* line) {
  if (FILE* file = _wfopen(g_record.c_str(), L"ab")) {
    std::fputs(line, file);
    std::fclose(file);
  }
}

LRESULT CALLBACK stub_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case 0x803D:
      return g_code;
    case 0x803E:
      record("open\n");
      return 0;
    case 0x803F:
      record("quit\n");
      if (!g_ignore_quit) PostQuitMessage(0);
      return 0;
    case WM_TIMER:
      PostQuitMessage(0);
      return 0;  // never outlives a test
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc < 3) return 2;
  g_code = static_cast<LRESULT>(std::wcstoul(argv[1], nullptr, 10));
  g_record = argv[2];
  g_ignore_quit = argc > 3 && std::wstring(argv[3]) == L"ignore-quit";
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = stub_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"VelnorTray037";
  if (RegisterClassExW(&window_class) == 0) return 3;
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"VelnorTray037", L"Velnor tray", 0, 0, 0, 0, 0, nullptr, nullptr,
                                window_class.hInstance, nullptr);
  if (window == nullptr) return 4;
  SetTimer(window, 1, 90'000, nullptr);
  record("ready\n");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
