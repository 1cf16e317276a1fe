#pragma once

#include <filesystem>

namespace brindlepot::core {

// True when `candidate`, read lexically (no link is resolved, nothing is touched), names
// something strictly below `folder`. Both are made absolute against the working folder first;
// a ".." in `candidate` is never inside. Windows compares ASCII letters without case, as its
// file names do.
bool lies_inside(const std::filesystem::path& folder, const std::filesystem::path& candidate);

}  // namespace brindlepot::core
