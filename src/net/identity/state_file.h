#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/atomic_file.h"
#include "net/net_error.h"

namespace brindlepot::net {

// Replaces `target` with exactly `bytes` through a uniquely named temporary file in the same
// folder, creating the folder first, so the target always holds either its old or its new
// content. A path without a parent folder is refused with Config "state file has no parent
// directory"; system failures are Io. `options.posix_mode` sets the permissions of the new file
// from its creation (owner-only for secrets).
std::expected<void, NetError> atomic_write_file(const std::filesystem::path& target, std::string_view bytes,
                                                const core::AtomicWriteOptions& options = {});

// Whether a state file is present: false only when it does not exist; any other failure to look
// (a folder that may not be searched, for instance) is an Io error, so a file that is there but
// hidden is never taken for a missing one and overwritten.
std::expected<bool, NetError> state_file_exists(const std::filesystem::path& path);

// The whole file as UTF-8 text; a read failure or text that is not valid UTF-8 is Io.
std::expected<std::string, NetError> read_state_file(const std::filesystem::path& path);

}  // namespace brindlepot::net
