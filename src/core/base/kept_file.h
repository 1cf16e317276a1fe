#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace brindlepot::core {

// ".<why>-<YYYYMMDD>T<HHMMSS>Z" for the UTC second of `unix_seconds`: what a kept file's name
// adds to its old one, saying why and when.
std::string kept_file_suffix(std::string_view why, std::int64_t unix_seconds);

// Moves the file (or folder) at `path` beside itself, its name followed by kept_file_suffix,
// never replacing anything there: when that name is taken, "-2", "-3", … follow it. Returns the
// new path; a missing `path` is the system's error.
std::expected<std::filesystem::path, std::error_code> keep_file_aside(const std::filesystem::path& path,
                                                                      std::string_view why,
                                                                      std::int64_t unix_seconds);

}  // namespace brindlepot::core
