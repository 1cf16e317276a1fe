#pragma once

#include <filesystem>
#include <string>

namespace brindlepot::core {

// The path as text for people: UTF-8, with anything that is not valid text shown as U+FFFD.
std::string path_display(const std::filesystem::path& path);

}  // namespace brindlepot::core
