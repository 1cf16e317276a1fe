#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/platform_error.h"

namespace brindlepot::platform {

// A file opened for reading that nobody else may change or delete while this handle lives.
class HeldFile {
 public:
  virtual ~HeldFile() = default;
  // Up to buffer.size() bytes from the current position; 0 at the end.
  virtual PlatformResult<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
};

// Files the program runs elevated from must not be reachable by the user's unelevated programs:
// folders only the current user (and on Windows SYSTEM and Administrators) may open, and a hold
// that keeps a checked file unchanged until it has been used.
class PrivateFiles {
 public:
  virtual ~PrivateFiles() = default;

  // The user's temporary folder as the system reports it.
  virtual PlatformResult<std::filesystem::path> temporary_folder() const = 0;

  // Creates the folder `path`, whose parent must exist; anything already there of that name
  // fails, so a folder someone else prepared is never used.
  virtual PlatformResult<> create_private_folder(const std::filesystem::path& path) const = 0;

  // Opens `file` for reading, sharing it with readers only (no writer, no deletion) where the
  // system can refuse them; elsewhere the private folder keeps others out.
  virtual PlatformResult<std::unique_ptr<HeldFile>> hold_for_reading(const std::filesystem::path& file) const = 0;
};

}  // namespace brindlepot::platform
