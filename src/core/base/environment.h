#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brindlepot::core {

// The value of the environment variable `name` (plain ASCII) when it is set, even empty, as a
// path; on Windows read in its wide form, so a folder name outside the ANSI code page survives.
std::optional<std::filesystem::path> environment_path(std::string_view name);

// The value of `name` as UTF-8 text when it is set (even empty) and valid Unicode; none when it is
// unset or is not (unpaired surrogates on Windows, ill-formed UTF-8 elsewhere).
std::optional<std::string> environment_text(std::string_view name);

}  // namespace brindlepot::core
