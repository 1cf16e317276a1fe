/*
 * Renders a Config as TOML text by appending to one Document, section by section, in an order the
 * result depends on. The bare top-level lines must come before the first header, since TOML gives
 * a key line to the latest header above it. config() drives the section writers, which share the
 * Document and its current path. Writers that can meet a value the file cannot hold return a
 * result, and config() gives back the first such error instead of partial text.
 */
#include "core/settings/settings_toml_writer.h"

#include "core/settings/keyboard_profile_toml.h"
#include "core/settings/toml_value_writer.h"

namespace brindlepot::core::toml_write {
namespace {

template <NamedChoice E>
std::string choice_of(E value) {
  return choice(variant_name(value));
}

}  // namespace

std::expected<void, CoreError> network_config(Document& document, const NetworkConfig& network) {
  document.table("network");
  document.line("listen_addr", ip_address(network.listen_addr));
  document.line("port", unsigned_integer(network.port));
  // An absent address has to be left out, as TOML has no null value; the reader then keeps the
  // optional empty.
  if (network.peer_addr) document.line("peer_addr", string(*network.peer_addr));
  document.line("enable_discovery", flag(network.enable_discovery));
  document.line("discovery_port", unsigned_integer(network.discovery_port));
  document.line("heartbeat_interval", duration_ms(network.heartbeat_interval));
  document.line("heartbeat_timeout", duration_ms(network.heartbeat_timeout));
  document.line("reconnect_initial_delay", duration_ms(network.reconnect_initial_delay));
  document.line("reconnect_max_delay", duration_ms(network.reconnect_max_delay));
  // The path set by the header above goes into the error: a capacity of 9223372036854775808 is
  // refused under the name network.outbound_queue_capacity.
  return document.unsigned_line("outbound_queue_capacity", network.outbound_queue_capacity);
}

// The header is written even when all three values are absent. The empty table reads back as the
// default record, because none of its keys is required.
void display_config(Document& document, const DisplayConfig& display) {
  document.table("display");
  if (display.width) document.line("width", f64(*display.width));
  if (display.height) document.line("height", f64(*display.height));
  if (display.scale) document.line("scale", f64(*display.scale));
}

void behaviour_config(Document& document, const BehaviourConfig& behaviour) {
  document.table("behaviour");
  document.line("edge_push_threshold_px", f64(behaviour.edge_push_threshold_px));
  document.line("entry_inset_px", f64(behaviour.entry_inset_px));
  document.line("emergency_hotkey", string(behaviour.emergency_hotkey));
  document.line("motion_scale", f64(behaviour.motion_scale));
}

std::expected<void, CoreError> clipboard_config(Document& document, const ClipboardConfig& clipboard) {
  document.table("clipboard");
  document.line("enabled", flag(clipboard.enabled));
  document.line("poll_interval", duration_ms(clipboard.poll_interval));
  return document.unsigned_line("max_bytes", clipboard.max_bytes);
}

std::expected<void, CoreError> logging_config(Document& document, const LoggingConfig& logging) {
  document.table("logging");
  document.line("level", string(logging.level));
  document.line("json", flag(logging.json));
  if (logging.file) {
    auto file = path(*logging.file);
    if (!file) return std::unexpected(CoreError(CoreError::Config{file.error().message()}));
    document.line("file", *file);
  }
  return {};
}

void dictation_config(Document& document, const DictationConfig& dictation) {
  document.table("dictation");
  document.line("model", choice_of(dictation.model));
  if (dictation.microphone) {
    // This opens a sub-table, so `model` has to be written above it: placed after this header, it
    // would be read as a key of dictation.microphone.
    document.table("dictation.microphone");
    document.line("computer", choice_of(dictation.microphone->computer));
    document.line("name", string(dictation.microphone->name));
  }
}

std::expected<std::string, CoreError> config(const Config& record) {
  Document document;
  document.line("device_name", string(record.device_name));
  document.line("role", choice_of(record.role));
  auto written = document.unsigned_line("source_revision", record.source_revision);
  if (written) {
    document.line("layout", choice_of(record.layout));
    written = document.unsigned_line("layout_revision", record.layout_revision);
  }
  // Once `written` holds an error, the remaining guarded steps are skipped, so the first failure
  // is the one returned.
  if (written) written = document.unsigned_line("shared_revision", record.shared_revision);
  if (written) written = network_config(document, record.network);
  if (written) {
    display_config(document, record.display);
    behaviour_config(document, record.behaviour);
    written = clipboard_config(document, record.clipboard);
  }
  if (written) written = logging_config(document, record.logging);
  if (!written) return std::unexpected(std::move(written).error());
  keyboard_profile(document, record.keyboard);
  dictation_config(document, record.dictation);
  // Moving the document selects the overload of text() that gives up its buffer, which avoids
  // copying the whole text.
  return std::move(document).text();
}

}  // namespace brindlepot::core::toml_write
