/*
 * Hands structured events to one process-wide sink and renders them as text or JSON lines. emit
 * drops events below an atomic level without locking, then asks the per-target filter under the
 * registry lock, and calls the sink after releasing it. Filter changes go through exchange_filter,
 * which keeps that level in step with the filter. A scoped capture swaps in its own sink and
 * filter and puts the previous ones back when it ends.
 */
#include "core/base/log.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

#include <fmt/format.h>

#include "core/base/clock.h"
#include "core/base/log_filter.h"
#include "core/base/json_text.h"
#include "core/base/named_choice.h"
#include "core/base/named_thread.h"

namespace brindlepot::core::log {
namespace {

// The mutex guards the sink and filter pointers; min_level is written under it but read without
// it.
struct Registry {
  std::mutex mutex;
  std::shared_ptr<Sink> sink = std::make_shared<StderrSink>();
  std::shared_ptr<const LogFilter> filter = std::make_shared<const LogFilter>(Level::Info);
  // The filter's most verbose level, read without the lock; above Error when all is off.
  std::atomic<int> min_level{static_cast<int>(Level::Info)};
};



// Never destroyed: threads the program leaves running (the overlay windows' threads, for one)
// may still log while the process ends, after the static objects are gone.
Registry& registry() {
  static Registry& instance = *new Registry;
  return instance;
}

// One above Error (4 + 1 = 5), so the comparison in enabled fails for every level.
constexpr int kAllOff = static_cast<int>(Level::Error) + 1;

// Swaps the filter and its cached level under one lock, so concurrent swaps cannot leave a level
// that belongs to another filter. The filter must not be null; the previous one is returned so it
// can be restored.
std::shared_ptr<const LogFilter> exchange_filter(std::shared_ptr<const LogFilter> filter) {
  Registry& r = registry();
  const auto verbose = filter->most_verbose();
  std::lock_guard lock(r.mutex);
  // Relaxed order is enough because the level is only a first check: emit reads the filter itself
  // under the lock.
  r.min_level.store(verbose ? static_cast<int>(*verbose) : kAllOff, std::memory_order_relaxed);
  return std::exchange(r.filter, std::move(filter));
}

std::string timestamp(std::int64_t unix_us) {
  const std::time_t seconds = static_cast<std::time_t>(unix_us / 1'000'000);
  std::tm parts{};
#ifdef _WIN32
  gmtime_s(&parts, &seconds);
#else
  gmtime_r(&seconds, &parts);
#endif
  // tm counts years from 1900 and months from 0. For example, 1'500'000 gives
  // "1970-01-01T00:00:01.500000Z".
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, unix_us % 1'000'000);
}

// Finds values that would blur the key=value form. An empty one is quoted so that it stays
// visible.
bool needs_quotes(std::string_view text) {
  if (text.empty()) return true;
  for (const char c : text) {
    // Without the unsigned cast, UTF-8 bytes above 0x7F would be negative where char is signed and
    // would pass for control characters.
    if (c == ' ' || c == '"' || c == '=' || static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

void append_text_value(std::string& out, const FieldValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          if (needs_quotes(v)) {
            append_json_string(out, v);
          } else {
            out += v;
          }
        } else if constexpr (std::is_same_v<V, bool>) {
          out += v ? "true" : "false";
        } else {
          out += fmt::format("{}", v);
        }
      },
      value);
}

void append_json_value(std::string& out, const FieldValue& value) {
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::string>) {
          append_json_string(out, v);
        } else if constexpr (std::is_same_v<V, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<V, double>) {
          // fmt would print "nan" or "inf", which JSON does not allow as numbers, so doubles have
          // their own writer.
          append_json_f64(out, v);
        } else {
          out += fmt::format("{}", v);
        }
      },
      value);
}

std::string_view level_colour(Level level) {
  switch (level) {
    case Level::Trace: return "\x1b[35m";
    case Level::Debug: return "\x1b[34m";
    case Level::Info: return "\x1b[32m";
    case Level::Warn: return "\x1b[33m";
    case Level::Error: return "\x1b[31m";
  }
  return "";
}

}  // namespace

std::string_view level_name(Level level) {
  // The order must match Level, whose value is the index into this list.
  static constexpr std::array<std::string_view, 5> kNames{"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
  return name_in(kNames, level, "INFO");
}

std::optional<Level> parse_level(std::string_view text) {
  std::string lower;
  for (const char c : text) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (lower == "trace") return Level::Trace;
  if (lower == "debug") return Level::Debug;
  if (lower == "info") return Level::Info;
  if (lower == "warn" || lower == "warning") return Level::Warn;
  if (lower == "error") return Level::Error;
  return std::nullopt;
}

// Returns the first field of that name, or null. The pointer refers into this event and lasts only
// while its fields are left unchanged.
const FieldValue* Event::field(std::string_view name) const {
  for (const Field& f : fields) {
    if (f.name == name) return &f.value;
  }
  return nullptr;
}

std::string format_text(const Event& event, bool colour) {
  std::string out = timestamp(event.unix_us);
  out.push_back(' ');
  const std::string_view name = level_name(event.level);
  if (colour) out += level_colour(event.level);
  // Padding to five characters lines up " INFO" with "ERROR"; the colour codes are added outside
  // it, so they do not count towards the width.
  out += fmt::format("{:>5}", name);
  if (colour) out += "\x1b[0m";
  out.push_back(' ');
  out += event.target;
  out += ": ";
  out += event.message;
  for (const Field& f : event.fields) {
    out.push_back(' ');
    out += f.name;
    out.push_back('=');
    append_text_value(out, f.value);
  }
  return out;
}

std::string format_json(const Event& event) {
  std::string out = "{\"timestamp\":";
  append_json_string(out, timestamp(event.unix_us));
  out += ",\"level\":";
  append_json_string(out, level_name(event.level));
  out += ",\"fields\":{\"message\":";
  append_json_string(out, event.message);
  for (const Field& f : event.fields) {
    out.push_back(',');
    append_json_string(out, f.name);
    out.push_back(':');
    append_json_value(out, f.value);
  }
  out += "},\"target\":";
  append_json_string(out, event.target);
  out.push_back('}');
  return out;
}

void StderrSink::write(const Event& event) {
  const std::string line = format_text(event) + "\n";
  // The line goes out in a single call, which stdio runs under the stream's lock, so lines from
  // several threads do not mix.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void CaptureSink::write(const Event& event) {
  // emit calls sinks without the registry lock, so several threads can arrive here at once.
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

std::vector<Event> CaptureSink::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

// Leaves the locking to count: the mutex is not recursive, so locking here as well would deadlock.
bool CaptureSink::contains(std::string_view message) const { return count(message) > 0; }

std::size_t CaptureSink::count(std::string_view message) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const Event& e : events_) n += e.message == message ? 1 : 0;
  return n;
}

void CaptureSink::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
}

// A null sink is allowed and makes emit drop its events. The previous sink may still receive an
// event from an emit that had already copied its pointer.
std::shared_ptr<Sink> set_sink(std::shared_ptr<Sink> sink) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return std::exchange(r.sink, std::move(sink));
}

void set_filter(LogFilter filter) { exchange_filter(std::make_shared<const LogFilter>(std::move(filter))); }

void set_min_level(Level level) { set_filter(LogFilter(level)); }

// Gives Error when everything is off too; only enabled tells the two cases apart.
Level min_level() {
  const int level = registry().min_level.load(std::memory_order_relaxed);
  return level >= kAllOff ? Level::Error : static_cast<Level>(level);
}

bool enabled(Level level) { return static_cast<int>(level) >= registry().min_level.load(std::memory_order_relaxed); }

void emit(Level level, std::string_view target, std::string_view message, std::initializer_list<Field> fields) {
  if (!enabled(level)) return;
  Registry& r = registry();
  std::shared_ptr<Sink> sink;
  {
    // The lock ends before the write, so a slow sink does not hold up other threads and a sink
    // that logs does not deadlock here. The copied pointer keeps the sink alive if it is replaced
    // meanwhile.
    std::lock_guard lock(r.mutex);
    if (!r.filter->allows(target, level)) return;
    sink = r.sink;
  }
  if (!sink) return;
  // The event owns copies of the texts, so a sink may keep it after the caller's views are gone.
  Event event{system_clock().unix_micros(), level, std::string(target), std::string(message),
              std::vector<Field>(fields), current_thread_name()};
  sink->write(event);
}

ScopedCapture::ScopedCapture(Level level)
    : sink_(std::make_shared<CaptureSink>()),
      previous_(set_sink(sink_)),
      previous_filter_(exchange_filter(std::make_shared<const LogFilter>(level))) {}

// Restores what was installed at construction, so nested captures must end in reverse order;
// otherwise an outer capture's sink could be put back after its guard is gone.
ScopedCapture::~ScopedCapture() {
  set_sink(previous_);
  exchange_filter(previous_filter_);
}

}  // namespace brindlepot::core::log
