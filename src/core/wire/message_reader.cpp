/*
 * Turns JSON text into a Message in two passes. The first parses the outermost object or array,
 * takes out the tag and leaves the remaining values as the content of node 0; the second builds
 * the variant that the tag named from that content. This lets the tag stand anywhere in an object,
 * since no field is interpreted before the whole value is parsed. The parser is the state shared
 * by the steps, and its node list must keep the content at index 0 until the second pass is done.
 */
#include "core/wire/message_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "core/base/json_document.h"
#include "core/base/read_failure.h"
#include "core/wire/wire_value_reader.h"

namespace brindlepot::core {

namespace {

constexpr std::string_view kTag = "t";

// The value just read names the variant: a string equal to one of the wire names.
std::expected<std::size_t, SerializationError> match_tag(const JsonParser& parser, JsonRef tag) {
  if (!tag.is(JsonKind::String)) {
    return std::unexpected(parser.error(invalid_type_text(describe_json_value(tag), "variant identifier")));
  }
  if (const auto index = Message::index_of_wire_name(tag.text())) return *index;
  return std::unexpected(parser.error(unknown_variant_text(tag.text(), Message::kWireNames)));
}

// Reads the tag value at the parser's position and drops its nodes again.
std::expected<std::size_t, SerializationError> read_tag(JsonParser& parser) {
  const std::uint32_t mark = parser.node_count();
  if (auto value = parser.parse_value(); !value) return std::unexpected(std::move(value.error()));
  // The value's nodes start at the mark, so this is its root. Matching comes before the truncate
  // because both the comparison and the error text read the node.
  auto index = match_tag(parser, parser.node(mark));
  parser.truncate(mark);
  return index;
}

// The outermost object: "t" is matched as soon as it is read; every other entry is kept, in
// order, as the content of an object node at index 0.
std::expected<std::size_t, SerializationError> collect_object(JsonParser& parser) {
  // This is the first node made, which is why read_message finds the content at index 0. For
  // {"seq":7,"t":"ScreenAck","accepted":true} it ends up with two entries, seq and accepted, and
  // the result is 16.
  const std::uint32_t root = parser.begin_node(JsonKind::Object);
  if (auto opened = parser.open_container(); !opened) return std::unexpected(std::move(opened.error()));
  std::optional<std::size_t> variant;
  std::uint64_t count = 0;
  for (bool first = true;; first = false) {
    auto more = parser.next_member(first);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    const std::uint32_t key = parser.node_count();
    if (auto read = parser.parse_key(); !read) return std::unexpected(std::move(read.error()));
    if (parser.node(key).text() == kTag) {
      // A second tag is refused before its value is read, even if it would name the same variant.
      if (variant) return std::unexpected(parser.error(duplicate_field_text(kTag)));
      // Drops the key as well, so that no trace of the tag is left among the fields and count
      // matches what was kept.
      parser.truncate(key);
      auto index = read_tag(parser);
      if (!index) return std::unexpected(std::move(index.error()));
      variant = *index;
      continue;
    }
    if (auto value = parser.parse_value(); !value) return std::unexpected(std::move(value.error()));
    ++count;
  }
  parser.close_node(root, count);
  if (!variant) return std::unexpected(parser.error(missing_field_text(kTag)));
  return *variant;
}

// The outermost array: the first element names the variant, the others are kept in order as
// the content of an array node at index 0.
std::expected<std::size_t, SerializationError> collect_array(JsonParser& parser) {
  const std::uint32_t root = parser.begin_node(JsonKind::Array);
  if (auto opened = parser.open_container(); !opened) return std::unexpected(std::move(opened.error()));
  auto first = parser.next_element(true);
  if (!first) return std::unexpected(std::move(first.error()));
  // An empty array has no element to name the variant, so it fails as a missing "t".
  if (!*first) return std::unexpected(parser.error(missing_field_text(kTag)));
  auto variant = read_tag(parser);
  if (!variant) return variant;
  std::uint64_t count = 0;
  for (;;) {
    auto more = parser.next_element(false);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) break;
    if (auto value = parser.parse_value(); !value) return std::unexpected(std::move(value.error()));
    ++count;
  }
  parser.close_node(root, count);
  return variant;
}

// Goes from a runtime index to a compile-time type. The lambda names its return type because each
// table entry in visit_variant_type must return the same one.
WireRead<Message> read_variant(std::size_t index, JsonRef content) {
  return Message::visit_variant_type(index, [content](auto type) -> WireRead<Message> {
    using T = typename decltype(type)::type;
    auto variant = read_wire_record<T>(content, WireRecordName{"struct variant Message::", T::kWireName});
    if (!variant) return std::unexpected(std::move(variant.error()));
    return Message(std::move(*variant));
  });
}

}  // namespace

std::expected<Message, SerializationError> read_message(std::string_view json) {
  JsonParser parser(json);
  // Starts out holding 0, which would mean Hello; the two cases that go on both overwrite it.
  std::expected<std::size_t, SerializationError> variant;
  switch (parser.peek_after_blanks()) {
    case '{':
      variant = collect_object(parser);
      break;
    case '[':
      variant = collect_array(parser);
      break;
    default: {
      // The value is parsed in full first, so a syntax fault in it is reported rather than its
      // wrong type.
      if (auto value = parser.parse_value(); !value) return std::unexpected(std::move(value.error()));
      return std::unexpected(
          parser.error(invalid_type_text(describe_json_value(parser.node(0)), "internally tagged enum Message")));
    }
  }
  if (!variant) return std::unexpected(std::move(variant.error()));

  auto message = read_variant(*variant, parser.node(0));
  // Only the text is passed on: the parser already stands past the value, so its position would
  // not point at the field.
  if (!message) return std::unexpected(SerializationError(std::move(message.error().message)));
  // Comes after the fields are read, which puts a field problem ahead of trailing characters.
  if (auto end = parser.finish(); !end) return std::unexpected(std::move(end.error()));
  return std::move(*message);
}

}  // namespace brindlepot::core
