#pragma once

#include <expected>
#include <functional>
#include <string>
#include <system_error>

#include "core/base/named_thread.h"

namespace brindlepot::core {

// Starts a named thread. Whatever starts a thread, joined or detached, takes one of these, so a
// test can make the system's refusal happen. The body may own move-only state (channel ends).
using ThreadSpawner = std::function<std::expected<NamedThread, std::error_code>(
    std::string name, std::move_only_function<void()> body)>;

// NamedThread::spawn.
ThreadSpawner system_thread_spawner();

}  // namespace brindlepot::core
