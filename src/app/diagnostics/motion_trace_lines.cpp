#include "app/diagnostics/motion_trace_lines.h"

#include "core/wire/json_writer.h"

namespace brindlepot::app {
namespace {

// Appends `"key":` preceded by a comma unless it opens the object. Keys are fixed identifiers that
// need no escaping.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  std::string& key(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += name;
    out_ += "\":";
    return out_;
  }

  void u64(std::string_view name, std::uint64_t value) { core::append_json_u64(key(name), value); }
  void f64(std::string_view name, double value) { core::append_json_f64(key(name), value); }
  void boolean(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
  void text(std::string_view name, std::string_view value) { core::append_json_string(key(name), value); }

  void optional_u64(std::string_view name, const std::optional<std::uint64_t>& value) {
    if (value) {
      u64(name, *value);
    } else {
      key(name) += "null";
    }
  }
  void optional_f64(std::string_view name, const std::optional<double>& value) {
    if (value) {
      f64(name, *value);
    } else {
      key(name) += "null";
    }
  }

 private:
  std::string& out_;
  bool first_ = true;
};

void write_summary(ObjectWriter& object, std::string_view name, const std::optional<core::LatencySummary>& summary) {
  std::string& out = object.key(name);
  if (!summary) {
    out += "null";
    return;
  }
  ObjectWriter inner(out);
  inner.u64("samples", summary->samples);
  inner.f64("p50_ms", summary->p50_ms);
  inner.f64("p95_ms", summary->p95_ms);
}

void write_motion(std::string& out, const core::MotionStats& m) {
  ObjectWriter object(out);
  object.u64("captured", m.captured);
  object.u64("sent", m.sent);
  object.u64("arrived", m.arrived);
  object.u64("injected", m.injected);
  object.u64("coalesced", m.coalesced);
  object.u64("stale_events", m.stale_events);
  object.f64("capture_hz", m.capture_hz);
  object.f64("send_hz", m.send_hz);
  object.f64("arrival_hz", m.arrival_hz);
  object.f64("injection_hz", m.injection_hz);
  object.f64("coalescing_percent", m.coalescing_percent);
  object.optional_f64("clock_offset_ms", m.clock_offset_ms);
  object.optional_f64("clock_rtt_ms", m.clock_rtt_ms);
  write_summary(object, "queue_delay", m.queue_delay);
  write_summary(object, "latency", m.latency);
  write_summary(object, "arrival_jitter", m.arrival_jitter);
  write_summary(object, "injection_interval", m.injection_interval);
  write_summary(object, "injection_duration", m.injection_duration);
  ObjectWriter age(object.key("age"));
  age.optional_f64("since_capture_ms", m.age.since_capture_ms);
  age.optional_f64("since_send_ms", m.age.since_send_ms);
  age.optional_f64("since_arrival_ms", m.age.since_arrival_ms);
  age.optional_f64("since_injection_ms", m.age.since_injection_ms);
}

void write_capture(std::string& out, const platform::CaptureStatsSnapshot& capture) {
  ObjectWriter object(out);
  for (const auto& [name, value] : capture.counters()) object.u64(name, value);
  object.boolean("suppressing", capture.suppressing);
}

void write_playout(std::string& out, const MotionTracePlayout& playout) {
  ObjectWriter object(out);
  object.f64("desired_delay_ms", playout.desired_delay_ms);
  object.f64("effective_delay_ms", playout.effective_delay_ms);
  object.u64("underruns", playout.underruns);
  object.u64("resyncs", playout.resyncs);
}

}  // namespace

MotionTraceEvent MotionTraceEvent::from_handoff(const HandoffDiagnostic& d) {
  MotionTraceEvent event;
  event.recorded_at_unix_us = d.recorded_at_unix_us;
  event.direction = d.direction;
  event.phase = d.phase;
  event.sequence = d.sequence;
  event.elapsed_us = d.elapsed_us;
  event.operation_duration_us = d.operation_duration_us;
  event.edge = d.edge;
  event.entry_y_ratio = d.entry_y_ratio;
  if (d.expected_position) {
    event.expected_x_px = d.expected_position->x;
    event.expected_y_px = d.expected_position->y;
  }
  if (d.observed_position) {
    event.observed_x_px = d.observed_position->x;
    event.observed_y_px = d.observed_position->y;
  }
  if (d.motion) {
    event.motion_dx = d.motion->dx;
    event.motion_dy = d.motion->dy;
  }
  event.success = d.success;
  event.suppressing_after = d.suppressing_after;
  return event;
}

std::string motion_trace_sample_line(const MotionTraceSample& sample) {
  std::string line;
  line.reserve(1536);
  {
    ObjectWriter object(line);
    object.u64("schema", kMotionTraceSchema);
    object.u64("recorded_at_unix_us", sample.recorded_at_unix_us);
    object.text("app_version", kMotionTraceAppVersion);
    object.text("platform", kMotionTracePlatform);
    object.text("connection", sample.connection);
    object.text("pointer_state", core::control_state_log_name(sample.pointer_state));
    object.optional_u64("network_rtt_ms", sample.network_rtt_ms);
    object.u64("outbound_queue_depth", sample.outbound_queue_depth);
    object.boolean("realtime_motion", sample.realtime_motion);
    write_motion(object.key("motion"), sample.motion);
    write_capture(object.key("capture"), sample.capture);
    write_playout(object.key("playout"), sample.playout);
  }
  return line;
}

std::string motion_trace_event_line(const MotionTraceEvent& event) {
  std::string line;
  line.reserve(512);
  {
    ObjectWriter object(line);
    object.u64("schema", kMotionTraceSchema);
    object.text("record_type", "handoff");
    object.u64("recorded_at_unix_us", event.recorded_at_unix_us);
    object.text("app_version", kMotionTraceAppVersion);
    object.text("platform", kMotionTracePlatform);
    object.text("direction", handoff_direction_name(event.direction));
    object.text("phase", handoff_phase_name(event.phase));
    object.u64("sequence", event.sequence);
    object.u64("elapsed_us", event.elapsed_us);
    if (event.operation_duration_us) object.u64("operation_duration_us", *event.operation_duration_us);
    if (event.edge) object.text("edge", core::variant_name(*event.edge));
    if (event.entry_y_ratio) object.f64("entry_y_ratio", *event.entry_y_ratio);
    if (event.expected_x_px && event.expected_y_px) {
      object.f64("expected_x_px", *event.expected_x_px);
      object.f64("expected_y_px", *event.expected_y_px);
    }
    if (event.observed_x_px && event.observed_y_px) {
      object.f64("observed_x_px", *event.observed_x_px);
      object.f64("observed_y_px", *event.observed_y_px);
    }
    if (event.motion_dx && event.motion_dy) {
      object.f64("motion_dx", *event.motion_dx);
      object.f64("motion_dy", *event.motion_dy);
    }
    if (event.success) object.boolean("success", *event.success);
    if (event.suppressing_after) object.boolean("suppressing_after", *event.suppressing_after);
  }
  return line;
}

}  // namespace brindlepot::app
