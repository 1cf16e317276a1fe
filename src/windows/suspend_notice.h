#pragma once

#include <windows.h>

// Suspend notices for capture: when Windows is about to sleep, a SystemSuspending event goes to
// the sink (from the system's power-notification thread).
namespace brindlepot::windows {

// PBT_APMSUSPEND pushes SystemSuspending; every type answers 0.
ULONG CALLBACK suspend_resume_callback(PVOID context, ULONG type, PVOID setting);

// Subscribes the callback; a refusal is logged ("could not monitor sleep notifications") and
// capture goes on without suspend notices. None when refused.
HANDLE register_suspend_notification();
void unregister_suspend_notification(HANDLE registration);

}  // namespace brindlepot::windows
