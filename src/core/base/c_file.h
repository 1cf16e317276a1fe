#pragma once

#include <cstdint>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace brindlepot::core {

struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A C stream that closes itself.
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// std::fopen for a path; on Windows through the wide name, so a file name outside the ANSI code
// page opens too. Null on failure, with errno set. `mode` is plain ASCII ("rb", "wb", …).
CFile open_c_file(const std::filesystem::path& path, const char* mode);

// The end of an open file: its length comes from the file's metadata; a file longer than `limit`
// is read from length − limit. At most `limit` bytes are read, so a file that grows meanwhile
// (a live log) cannot make the result longer; bytes appended during the read may be missed.
// Failures of the metadata, the seek or the read are the system's own.
std::expected<std::string, std::error_code> read_c_file_tail(std::FILE* file, std::uint64_t limit);

// Hands the stream's buffer to the system and waits until the system has written the file to the
// disk, so a file moved into place afterwards survives a power cut.
std::expected<void, std::error_code> flush_c_file_to_disk(std::FILE* file);

}  // namespace brindlepot::core
