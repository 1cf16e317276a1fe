// Keeps Wine's desktop process (explorer.exe /desktop) alive between test processes: without a
// GUI process it exits, and the next test starts with an empty cursor clip rectangle.
// With a path argument it creates that file once its window exists, so the test script can wait
// for the desktop instead of racing the first tests against its start.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  CreateWindowExW(0, L"STATIC", L"keeper", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (argc > 1) {
    const HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE) CloseHandle(ready);
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
