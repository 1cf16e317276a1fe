// Logs and reads the clock from an exit handler registered before either was first used, so it
// runs after the static objects made later have been destroyed: as a thread the program leaves
// running does while the process ends. Prints "logged at exit" and exits 0.
#include <cstdlib>

#include "core/base/clock.h"
#include "core/base/log.h"

namespace {

void log_at_exit() {
  (void)brindlepot::core::system_clock().now();
  brindlepot::core::log::info("log_at_exit_probe", "logged at exit");
}

}  // namespace

int main() {
  if (std::atexit(log_at_exit) != 0) return 1;
  (void)brindlepot::core::system_clock().now();
  brindlepot::core::log::info("log_at_exit_probe", "started");
  return 0;
}
