#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/log.h"

namespace brindlepot::core::log {

// Which events pass, by target and level, in the directive syntax of the log-filter variable:
// "target=level,…,level". A directive's target matches every target that begins with it, the
// longest matching one decides, and a bare level sets the default for targets no directive
// names. A bare target enables all of its levels; "off" enables none. Without a default,
// unnamed targets are off.
class LogFilter {
 public:
  // Everything at `level` and above, whatever the target.
  explicit LogFilter(Level level);

  // Strict: any directive that does not parse, or a text without directives, refuses the text.
  static std::optional<LogFilter> parse(std::string_view text);
  // Lenient: directives that do not parse are skipped; with none left only errors pass.
  static LogFilter parse_lenient(std::string_view text);

  bool allows(std::string_view target, Level level) const;
  // The most verbose level any directive lets through; none when everything is off.
  std::optional<Level> most_verbose() const;

 private:
  struct Directive {
    std::string target;           // "" for the default
    std::optional<Level> level;   // none: off
  };

  LogFilter() = default;
  static std::optional<Directive> parse_directive(std::string_view text);
  void add(Directive directive);

  std::vector<Directive> directives_;
};

// Replaces what emit lets through (set_min_level is the same for one level everywhere).
void set_filter(LogFilter filter);

}  // namespace brindlepot::core::log
