/*
 * Parses comma-separated directives into a list and decides from it whether an event may pass.
 * Both parsers split the text alike and share parse_directive, differing in what they do with a
 * piece it refuses. add keeps at most one directive per target, so the longest match in allows is
 * never a tie.
 */
#include "core/base/log_filter.h"

#include <algorithm>

namespace brindlepot::core::log {
namespace {

// Two flags are needed because "off" and unreadable text both leave the level empty; valid tells
// them apart.
struct FilterLevel {
  bool valid = false;
  std::optional<Level> level;  // none: off
};

// A level name of the directive syntax, or "off".
FilterLevel filter_level(std::string_view text) {
  std::string lower;
  for (const char c : text) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (lower == "off") return {true, std::nullopt};
  if (lower == "warning") return {};  // parse_level knows it; the directive syntax does not
  if (const auto level = parse_level(lower)) return {true, *level};
  return {};
}

bool valid_target(std::string_view target) {
  return !target.empty() && std::none_of(target.begin(), target.end(), [](char c) {
    return c == '=' || c == '[' || c == ']' || c == '{' || c == '}' || c == ' ' || c == '"';
  });
}

}  // namespace

LogFilter::LogFilter(Level level) { directives_.push_back({"", level}); }

std::optional<LogFilter::Directive> LogFilter::parse_directive(std::string_view text) {
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    // Level names win over targets, so "debug" sets the default. "warning" is no level here and
    // becomes a target with all levels on, while "net=warning" is refused.
    if (const FilterLevel level = filter_level(text); level.valid) return Directive{"", level.level};
    if (valid_target(text)) return Directive{std::string(text), Level::Trace};
    return std::nullopt;
  }
  const std::string_view target = text.substr(0, equals);
  const FilterLevel level = filter_level(text.substr(equals + 1));
  if (!valid_target(target) || !level.valid) return std::nullopt;
  return Directive{std::string(target), level.level};
}

void LogFilter::add(Directive directive) {
  // A later directive for the same target replaces the earlier one.
  std::erase_if(directives_, [&](const Directive& d) { return d.target == directive.target; });
  directives_.push_back(std::move(directive));
}

std::optional<LogFilter> LogFilter::parse(std::string_view text) {
  LogFilter filter;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view piece = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    // Empty pieces are skipped, so "info,,net=debug" parses, but "," alone ends with no directives
    // and is refused.
    if (!piece.empty()) {
      auto directive = parse_directive(piece);
      if (!directive) return std::nullopt;
      filter.add(std::move(*directive));
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (filter.directives_.empty()) return std::nullopt;
  return filter;
}

LogFilter LogFilter::parse_lenient(std::string_view text) {
  LogFilter filter;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view piece = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    // An empty piece is neither a level nor a valid target, so it is skipped like any other
    // unreadable one.
    if (auto directive = parse_directive(piece)) filter.add(std::move(*directive));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (filter.directives_.empty()) filter.add({"", Level::Error});
  return filter;
}

// With "net=debug,net::http=off", the target "net::http::client" matches both and the longer one
// blocks it. The prefix is plain text, so "net" also matches "network"; the empty default target
// matches everything but loses to any other match.
bool LogFilter::allows(std::string_view target, Level level) const {
  const Directive* best = nullptr;
  for (const Directive& d : directives_) {
    if (!target.starts_with(d.target)) continue;
    if (best == nullptr || d.target.size() > best->target.size()) best = &d;
  }
  return best != nullptr && best->level && level >= *best->level;
}

std::optional<Level> LogFilter::most_verbose() const {
  std::optional<Level> result;
  for (const Directive& d : directives_) {
    // Lower values are more verbose: "info,net=trace" gives Trace. Directives that are off do not
    // count.
    if (d.level && (!result || *d.level < *result)) result = d.level;
  }
  return result;
}

}  // namespace brindlepot::core::log
