#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace brindlepot::core {

struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// A C stream that closes itself.
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// std::fopen for a path; on Windows through the wide name, so a file name outside the ANSI code
// page opens too. Null on failure, with errno set. `mode` is plain ASCII ("rb", "wb", …).
CFile open_c_file(const std::filesystem::path& path, const char* mode);

}  // namespace brindlepot::core
