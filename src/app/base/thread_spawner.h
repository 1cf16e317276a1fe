#pragma once

#include <expected>
#include <functional>
#include <string>
#include <system_error>

#include "core/base/named_thread.h"

namespace brindlepot::app {

// Starts a named thread. Companions that must carry on without their thread, and the pointer
// output, take one of these, so a test can make the system's refusal happen. The body may own
// move-only state (channel ends).
using ThreadSpawner = std::function<std::expected<core::NamedThread, std::error_code>(
    std::string name, std::move_only_function<void()> body)>;

// core::NamedThread::spawn.
ThreadSpawner system_thread_spawner();

}  // namespace brindlepot::app
