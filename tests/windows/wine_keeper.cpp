// Keeps Wine's desktop process (explorer.exe /desktop) alive between test processes: without a
// GUI process it exits, and the next test starts with an empty cursor clip rectangle.
#include <windows.h>

int main() {
  CreateWindowExW(0, L"STATIC", L"keeper", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
