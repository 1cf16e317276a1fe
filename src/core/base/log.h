#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The structured logging facade. Events carry a target naming their module
// ("brindlepot_app::engine"), a level, a message and named fields; sinks decide where they go.
// Core holds only this facade and plain sinks, so it builds wherever core builds.
namespace brindlepot::core::log {

enum class Level : std::uint8_t { Trace, Debug, Info, Warn, Error };

std::string_view level_name(Level level);  // "TRACE" … "ERROR"
std::optional<Level> parse_level(std::string_view text);  // "trace" … "error", any case

using FieldValue = std::variant<std::string, std::int64_t, std::uint64_t, double, bool>;

struct Field {
  std::string name;
  FieldValue value;

  Field(std::string_view n, std::string_view v) : name(n), value(std::string(v)) {}
  Field(std::string_view n, const char* v) : name(n), value(std::string(v)) {}
  Field(std::string_view n, const std::string& v) : name(n), value(v) {}
  Field(std::string_view n, bool v) : name(n), value(v) {}
  Field(std::string_view n, double v) : name(n), value(v) {}
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
  Field(std::string_view n, I v)
      : name(n),
        value(std::is_signed_v<I> ? FieldValue(static_cast<std::int64_t>(v))
                                  : FieldValue(static_cast<std::uint64_t>(v))) {}
};

struct Event {
  std::int64_t unix_us = 0;
  Level level = Level::Info;
  std::string target;
  std::string message;
  std::vector<Field> fields;
  std::string thread;  // logical thread name, "" when unnamed

  const FieldValue* field(std::string_view name) const;
};

// "2026-12-17T04:02:06.123456Z  INFO brindlepot_app::engine: message key=value key2=\"two words\""
std::string format_text(const Event& event, bool colour = false);
// {"timestamp":"…","level":"INFO","fields":{"message":"…",…},"target":"…"}
std::string format_json(const Event& event);

class Sink {
 public:
  virtual ~Sink() = default;
  virtual void write(const Event& event) = 0;
  virtual void flush() {}
};

// Writes text lines to standard error; the default until the application installs its own.
class StderrSink final : public Sink {
 public:
  void write(const Event& event) override;
};

// Keeps every event for tests to inspect.
class CaptureSink final : public Sink {
 public:
  void write(const Event& event) override;
  std::vector<Event> events() const;
  bool contains(std::string_view message) const;
  std::size_t count(std::string_view message) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

class LogFilter;

// Installs the sink that receives every event the filter lets through; returns the previous sink.
std::shared_ptr<Sink> set_sink(std::shared_ptr<Sink> sink);
// Lets every target through at `level` and above (log_filter.h has the per-target form).
void set_min_level(Level level);
// The most verbose level any target may log at.
Level min_level();
// False when no target logs at `level`: a cheap check before building an event.
bool enabled(Level level);

void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields = {});

inline void trace(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Trace, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message, std::initializer_list<Field> fields = {}) {
  emit(Level::Error, target, message, fields);
}

// Routes events to a CaptureSink for the lifetime of the guard (tests).
class ScopedCapture {
 public:
  explicit ScopedCapture(Level level = Level::Trace);
  ~ScopedCapture();
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;
  CaptureSink& sink() { return *sink_; }

 private:
  std::shared_ptr<CaptureSink> sink_;
  std::shared_ptr<Sink> previous_;
  std::shared_ptr<const LogFilter> previous_filter_;
};

}  // namespace brindlepot::core::log
