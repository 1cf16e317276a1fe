/*
 * Decides from path text alone whether one path lies below another, by comparing their normalised
 * components.
 */
#include "core/base/path_containment.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace brindlepot::core {
namespace {

using Native = std::filesystem::path::string_type;

std::vector<Native> components(const std::filesystem::path& path) {
  std::vector<Native> parts;
  for (const auto& part : path) {
    if (!part.empty()) parts.push_back(part.native());  // a trailing separator gives an empty part
  }
  return parts;
}

bool same_component(const Native& a, const Native& b) {
#ifdef _WIN32
  return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) {
    const auto lower = [](wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return lower(x) == lower(y);
  });
#else
  return a == b;
#endif
}

}  // namespace

bool lies_inside(const std::filesystem::path& folder, const std::filesystem::path& candidate) {
  for (const auto& part : candidate) {
    // This must look at the raw candidate, since normalising would fold "a/../b" into "b" and hide
    // the "..".
    if (part == "..") return false;
  }
  std::error_code ignored;
  const auto base = components(std::filesystem::absolute(folder, ignored).lexically_normal());
  const auto inner = components(std::filesystem::absolute(candidate, ignored).lexically_normal());
  // Equal length means the folder itself at best, which is not inside. It also keeps std::equal
  // within inner, and refuses the empty path that a failed absolute returns.
  if (base.empty() || inner.size() <= base.size()) return false;
  return std::equal(base.begin(), base.end(), inner.begin(), same_component);
}

}  // namespace brindlepot::core
