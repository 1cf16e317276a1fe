// Temporary-file names are formed from whatever file name a caller passes; none may crash it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/atomic_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  const std::string temp = brindlepot::core::atomic_temp_name(std::filesystem::path("folder") / name);
  return temp.empty() ? 1 : 0;
}
