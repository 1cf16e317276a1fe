#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace brindlepot::core {

struct AtomicWriteOptions {
  // POSIX permission bits for the new file, applied when the temporary file is created so the
  // content is never readable by others, even briefly. Ignored on Windows.
  std::optional<unsigned> posix_mode;
};

// The temporary file's name for `target`: ".<name>.<pid>.<counter>.tmp", with "brindlepot-state"
// standing in for a missing or non-Unicode name. Each call takes the next value of one
// process-wide counter, so two calls never share a name.
std::string atomic_temp_name(const std::filesystem::path& target);

// Replaces `target` with exactly `bytes`: a new temporary file in the same folder (the working
// folder when the path has no folder), written, flushed to disk, then moved over the target, so
// the target is always either the old or the new content, also after a power cut: the move is
// flushed too (the folder on POSIX, a write-through move on Windows). An existing read-only
// target is refused with permission_denied by our own check, the same on every system. On
// failure the temporary file is removed and the error returned; a failure to flush the folder
// comes after the move, so the target then already holds the new content. The folder must exist.
std::expected<void, std::error_code> atomic_replace_file(const std::filesystem::path& target,
                                                         std::string_view bytes,
                                                         const AtomicWriteOptions& options = {});

}  // namespace brindlepot::core
