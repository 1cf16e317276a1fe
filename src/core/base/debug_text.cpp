#include "core/base/debug_text.h"

#include <fmt/core.h>

#include "core/base/utf8.h"

namespace brindlepot::core {

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const Utf8Step step = decode_utf8_step(text);
    const char32_t cp = step.valid ? step.code_point : char32_t{0xFFFD};
    switch (cp) {
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(cp));
        } else {
          append_utf8(out, cp);
        }
    }
    text.remove_prefix(step.length);
  }
  out += '"';
  return out;
}

}  // namespace brindlepot::core
