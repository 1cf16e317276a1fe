#include "core/base/path_display.h"

#include "core/base/utf8.h"

namespace brindlepot::core {
namespace {

// With `strict`, anything that is not valid text gives none instead of U+FFFD.
std::optional<std::string> path_utf8(const std::filesystem::path& path, bool strict) {
#ifdef _WIN32
  // Unpaired surrogates cannot be shown; each becomes U+FFFD.
  const std::wstring& wide = path.native();
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = static_cast<char32_t>(wide[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(wide[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (strict) return std::nullopt;
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
#else
  if (!strict) return utf8_lossy(path.native());
  if (!is_valid_utf8(path.native())) return std::nullopt;
  return path.native();
#endif
}

}  // namespace

std::string path_display(const std::filesystem::path& path) { return *path_utf8(path, false); }

std::optional<std::string> path_text(const std::filesystem::path& path) { return path_utf8(path, true); }

}  // namespace brindlepot::core
