#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

namespace brindlepot::test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Puts a symbolic link at `path` that points at itself: something is there, but it can never be
// looked at. Returns why not when this system cannot make symbolic links (Wine cannot, nor can
// mingw's standard library), so the caller can skip; any other failure is the test's to report.
inline std::optional<std::string> make_link_loop(const std::filesystem::path& path, std::error_code& error) {
  std::filesystem::create_symlink(path.filename(), path, error);
#ifdef _WIN32
  if (error == std::errc::function_not_supported) return "cannot make a symbolic link here: " + error.message();
#endif
  return std::nullopt;
}

}  // namespace brindlepot::test
