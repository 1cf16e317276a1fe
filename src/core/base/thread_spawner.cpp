#include "core/base/thread_spawner.h"

#include <utility>

namespace brindlepot::core {

ThreadSpawner system_thread_spawner() {
  return [](std::string name, std::move_only_function<void()> body) {
    return NamedThread::spawn(std::move(name), std::move(body));
  };
}

}  // namespace brindlepot::core
