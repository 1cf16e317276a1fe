#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "support/host_command.h"
#else
#include <unistd.h>
#endif

namespace brindlepot::test {

// Checks a ZIP archive with the host's own readers: `unzip -t`, and Python's zipfile (CRC-32 and
// sizes of every entry, the entry names in order, deflate and the 1980-01-01 date). Empty when
// both accept it, otherwise what went wrong. Under Wine the host tools run through the host's
// shell, and the archive goes to the host's /tmp through Wine's Z: drive.
inline std::string check_zip_on_host(std::string_view archive, const std::vector<std::string>& names) {
  static int count = 0;
#ifdef _WIN32
  const std::string host_path = "/tmp/velnor-zip-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count) + ".zip";
  const std::filesystem::path local_path = std::filesystem::path("Z:" + host_path);
#else
  const std::filesystem::path local_path =
      std::filesystem::temp_directory_path() / ("velnor-zip-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".zip");
  const std::string host_path = local_path.string();
#endif
  {
    std::ofstream out(local_path, std::ios::binary | std::ios::trunc);
    out.write(archive.data(), static_cast<std::streamsize>(archive.size()));
    if (!out) return "could not write " + local_path.string();
  }
  std::string command = "unzip -tq '" + host_path + "' >/dev/null && python3 '" VELNOR_CHECK_ZIP_SCRIPT "' '" + host_path + "'";
  for (const std::string& name : names) command += " '" + name + "'";
#ifdef _WIN32
  std::string failure = run_on_host(command);
#else
  std::string failure = std::system(command.c_str()) == 0 ? std::string() : "the host's readers refused it";
#endif
  std::error_code ignored;
  std::filesystem::remove(local_path, ignored);
  if (!failure.empty()) failure += " (" + command + ")";
  return failure;
}

}  // namespace brindlepot::test
