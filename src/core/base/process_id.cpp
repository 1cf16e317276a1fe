/*
 * Asks the operating system for the process id and widens it to 64 bits.
 */
#include "core/base/process_id.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace brindlepot::core {

std::uint64_t current_process_id() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<std::uint64_t>(getpid());
#endif
}

}  // namespace brindlepot::core
