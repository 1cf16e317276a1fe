#include "core/base/secret_bytes.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <string.h>
#endif

namespace brindlepot::core {

void wipe_secret(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
#ifdef _WIN32
  SecureZeroMemory(data, size);
#else
  explicit_bzero(data, size);
#endif
}

}  // namespace brindlepot::core
