#pragma once

#include <functional>

namespace brindlepot::platform {

// Points the standard output and standard error that the caller left unredirected at the console
// of the process that started this one, when that process has one. A program without a console
// of its own (a Windows GUI program) calls it before writing what a caller in a command window
// asked for; streams the caller redirected to a file or a pipe stay as they are. Empty where every
// program keeps its caller's streams.
using CallerConsole = std::function<void()>;

}  // namespace brindlepot::platform
