#include "windows/suspend_notice.h"

#include "core/base/log.h"
#include "windows/capture_backend.h"

// mingw-w64 10 lacks these declarations of powrprof.
extern "C" {
using VelnorDeviceNotifyCallback = ULONG(CALLBACK*)(PVOID context, ULONG type, PVOID setting);
struct VelnorDeviceNotifySubscribeParameters {
  VelnorDeviceNotifyCallback Callback;
  PVOID Context;
};
DWORD WINAPI PowerRegisterSuspendResumeNotification(DWORD flags, HANDLE recipient, PVOID* registration);
DWORD WINAPI PowerUnregisterSuspendResumeNotification(PVOID registration);
}

namespace brindlepot::windows {

namespace {

constexpr DWORD kDeviceNotifyCallback = 2;

}  // namespace

ULONG CALLBACK suspend_resume_callback(PVOID /*context*/, ULONG type, PVOID /*setting*/) {
  if (type == PBT_APMSUSPEND) push_capture_event(platform::SystemSuspending{});
  return 0;
}

HANDLE register_suspend_notification() {
  // Windows keeps the pointer to the parameters for the life of the registration.
  static VelnorDeviceNotifySubscribeParameters parameters{suspend_resume_callback, nullptr};
  PVOID registration = nullptr;
  const DWORD result = PowerRegisterSuspendResumeNotification(kDeviceNotifyCallback, &parameters, &registration);
  if (result != ERROR_SUCCESS) {
    core::log::warn(kImpLogTarget, "could not monitor sleep notifications", {{"windows_error", result}});
    return nullptr;
  }
  return registration;
}

void unregister_suspend_notification(HANDLE registration) {
  if (registration != nullptr) PowerUnregisterSuspendResumeNotification(registration);
}

}  // namespace brindlepot::windows
