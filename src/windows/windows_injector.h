#pragma once

#include <memory>

#include "platform/capture_stats.h"
#include "platform/hooks/send_input_injector.h"

namespace brindlepot::windows {

// SendInput, the cursor, the primary display's size, the desktop queries and the display
// brightness, as the injector asks for them. Every record goes out with time 0 and the
// injection marker, so both hooks let it through.
platform::InjectionSystem win32_injection_system();

// The Windows injector over the process's capture state and counters and the system clock.
std::shared_ptr<platform::SendInputInjector> make_windows_injector();

}  // namespace brindlepot::windows
