#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace brindlepot::core {

// The file's bytes, or the system's reason it could not be read (no_such_file_or_directory for
// a missing file, is_a_directory for a folder, …).
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

}  // namespace brindlepot::core
