#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

#include "core/base/c_file.h"

// Files that other programs may read, write, rename and delete while this process holds them
// open (the log file): on Windows the share mode read | write | delete, which the C library's own
// opening never grants; elsewhere that is how files behave anyway.
namespace brindlepot::core {

enum class LastComponentLink { Follow, Refuse };

// Opens `path` for appending, creating it when missing. With Refuse, a symbolic link (or on
// Windows any reparse point) as the path's last component is refused with
// too_many_symbolic_link_levels and nothing is written through it. The stream is binary and
// not inherited by child processes.
std::expected<CFile, std::error_code> open_shared_append(const std::filesystem::path& path,
                                                         LastComponentLink link = LastComponentLink::Follow);

// Opens an existing `path` for reading with the same sharing.
std::expected<CFile, std::error_code> open_shared_read(const std::filesystem::path& path);

// Whether an opening failed because the file is not there: the system's "not found" kinds,
// including a folder on the path that is missing.
bool is_not_found(const std::error_code& error);

}  // namespace brindlepot::core
