#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brindlepot::core {

// The path as text for people: UTF-8, with anything that is not valid text shown as U+FFFD.
std::string path_display(const std::filesystem::path& path);

// The path as UTF-8 when all of it is valid text; none otherwise.
std::optional<std::string> path_text(const std::filesystem::path& path);

}  // namespace brindlepot::core
