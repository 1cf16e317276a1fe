#pragma once

namespace brindlepot::windows {

// platform::CallerConsole on Windows: AttachConsole(ATTACH_PARENT_PROCESS), then the standard
// streams the caller did not redirect write to that console ("CONOUT$"). Does nothing when both
// are redirected or the caller has no console.
void borrow_caller_console();

}  // namespace brindlepot::windows
