#pragma once

#include <cstdint>

namespace brindlepot::core {

// The id the system gave this process.
std::uint64_t current_process_id();

}  // namespace brindlepot::core
