/*
 * Writes the value types of message fields as text, for the wire form and for streams. Records and
 * the enums with data go through serialize_json, so a stream shows the same JSON as a message,
 * while the name-only enums print their bare name without quotes.
 */
#include "core/wire/message_values.h"

#include <ostream>

#include "core/wire/json_writer.h"

namespace brindlepot::core {

void serialize_json(std::string& out, const EntryPoint& entry) {
  write_json_value(out, entry);
}
void serialize_json(std::string& out, const SharedMicrophone& microphone) {
  write_json_value(out, microphone);
}
void serialize_json(std::string& out, const ModelState& state) {
  write_json_value(out, state);
}
void serialize_json(std::string& out, const DictationPhase& phase) {
  write_json_value(out, phase);
}

namespace {

// Picks the serialize_json overload by type, so a new record needs one before it can be printed. A
// downloading state at 40 percent prints {"Downloading":{"percent":40}}.
template <class T>
std::ostream& print_json(std::ostream& out, const T& value) {
  std::string json;
  serialize_json(json, value);
  return out << json;
}

}  // namespace

// Prints the name alone, so ScreenEdge::Right gives right.
std::ostream& operator<<(std::ostream& out, ScreenEdge edge) {
  return out << variant_name(edge);
}
std::ostream& operator<<(std::ostream& out, Platform platform) {
  return out << variant_name(platform);
}
std::ostream& operator<<(std::ostream& out, StatusLevel level) {
  return out << variant_name(level);
}
std::ostream& operator<<(std::ostream& out, ClipboardKind kind) {
  return out << variant_name(kind);
}
std::ostream& operator<<(std::ostream& out, const EntryPoint& entry) {
  return print_json(out, entry);
}
std::ostream& operator<<(std::ostream& out, const SharedMicrophone& microphone) {
  return print_json(out, microphone);
}
std::ostream& operator<<(std::ostream& out, const ModelState& state) {
  return print_json(out, state);
}
std::ostream& operator<<(std::ostream& out, const DictationPhase& phase) {
  return print_json(out, phase);
}

}  // namespace brindlepot::core
