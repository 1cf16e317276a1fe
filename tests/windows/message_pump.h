#pragma once

#include <windows.h>

namespace brindlepot::test {

// Handles every message waiting for this thread: its windows, and the low-level hooks it installed,
// are served only while it does.
inline void pump_messages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace brindlepot::test
