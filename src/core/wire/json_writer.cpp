#include "core/wire/json_writer.h"

namespace brindlepot::core {

void write_json_value(std::string& out, bool value) {
  out += value ? "true" : "false";
}
void write_json_value(std::string& out, std::uint8_t value) {
  append_json_u64(out, value);
}
void write_json_value(std::string& out, std::uint16_t value) {
  append_json_u64(out, value);
}
void write_json_value(std::string& out, std::uint64_t value) {
  append_json_u64(out, value);
}
void write_json_value(std::string& out, double value) {
  append_json_f64(out, value);
}
void write_json_value(std::string& out, const std::string& value) {
  append_json_string(out, value);
}
void write_json_value(std::string& out, KeyCode value) {
  serialize_json(out, value);
}
void write_json_value(std::string& out, const KeyboardProfile& value) {
  serialize_json(out, value);
}

}  // namespace brindlepot::core
