#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/serialization_error.h"

// A strict JSON reader (RFC 8259) that parses a whole value into one flat, compact tree before
// anything interprets it. Built for input from the peer: every failure is an error value with
// the line and column where the reader stood, nesting is bounded, integers keep their exact kind
// (unsigned up to 2^64-1, negative down to -2^63, everything else a double), repeated object keys
// stay as separate entries, and no number decodes to a non-finite double.
//
// The tree is an array of 16-byte nodes in document order plus one buffer of unescaped text, so
// a value costs one node however deep it sits, and a payload of n bytes never needs more than
// about 8n bytes of tree.
namespace brindlepot::core {

// Arrays and objects may nest this deep on the wire; one more level is "recursion limit exceeded".
inline constexpr std::size_t kMaxJsonDepth = 127;

enum class JsonKind : std::uint8_t { Null, Boolean, Unsigned, Negative, Float, String, Array, Object };

class JsonDocument;

// One value inside a JsonDocument; valid while the document lives. Cheap to copy.
class JsonRef {
 public:
  JsonKind kind() const;
  bool is(JsonKind kind) const { return this->kind() == kind; }

  bool boolean() const;
  std::uint64_t unsigned_value() const;
  std::int64_t negative_value() const;
  double float_value() const;
  std::string_view text() const;
  // Elements of an array, entries of an object.
  std::size_t size() const;

  class ElementIterator;
  class MemberIterator;
  struct Member;
  template <class Iterator>
  struct Range {
    Iterator first;
    Iterator last;
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
  };
  // The elements of an array in order.
  Range<ElementIterator> elements() const;
  // The entries of an object in document order, repeated keys included.
  Range<MemberIterator> members() const;

 private:
  friend class JsonDocument;
  friend class JsonParser;
  JsonRef(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
  // The index of the value that follows this one's subtree.
  std::uint32_t after() const;

  const JsonDocument* document_;
  std::uint32_t index_;
};

struct JsonRef::Member {
  std::string_view key;
  JsonRef value;
};

class JsonRef::ElementIterator {
 public:
  JsonRef operator*() const { return {document_, index_}; }
  ElementIterator& operator++() {
    index_ = JsonRef{document_, index_}.after();
    return *this;
  }
  bool operator==(const ElementIterator& other) const { return index_ == other.index_; }

 private:
  friend class JsonRef;
  ElementIterator(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
  const JsonDocument* document_;
  std::uint32_t index_;
};

// Objects store each entry as a String node (the key) followed by the value's subtree.
class JsonRef::MemberIterator {
 public:
  Member operator*() const { return {JsonRef{document_, index_}.text(), JsonRef{document_, index_ + 1}}; }
  MemberIterator& operator++() {
    index_ = JsonRef{document_, index_ + 1}.after();
    return *this;
  }
  bool operator==(const MemberIterator& other) const { return index_ == other.index_; }

 private:
  friend class JsonRef;
  MemberIterator(const JsonDocument* document, std::uint32_t index) : document_(document), index_(index) {}
  const JsonDocument* document_;
  std::uint32_t index_;
};

class JsonDocument {
 public:
  JsonDocument() = default;
  // The document holds references into itself; moving is fine, copying is not needed.
  JsonDocument(JsonDocument&&) = default;
  JsonDocument& operator=(JsonDocument&&) = default;
  JsonDocument(const JsonDocument&) = delete;
  JsonDocument& operator=(const JsonDocument&) = delete;

  bool empty() const { return nodes_.empty(); }
  // The first value; the document must not be empty.
  JsonRef root() const { return {this, 0}; }

 private:
  friend class JsonRef;
  friend class JsonParser;

  struct Node {
    JsonKind kind = JsonKind::Null;
    // Nodes in this value's subtree, itself included.
    std::uint32_t extent = 1;
    // Boolean: 0/1. Unsigned, Negative, Float: the value's bits. String: offset << 32 | length
    // in text_. Array, Object: the number of elements or entries.
    std::uint64_t payload = 0;
  };
  static_assert(sizeof(Node) == 16);

  std::vector<Node> nodes_;
  std::string text_;
};

// How strict a JsonParser is where formats differ. The defaults are the wire's.
struct JsonReadOptions {
  // Arrays and objects may nest this deep.
  std::size_t max_depth = kMaxJsonDepth;
  // Off, ill-formed UTF-8 inside strings is kept as it is for the caller to judge where the
  // string is used (the state files refuse it only in the values they read).
  bool refuse_ill_formed_utf8 = true;
};

// Builds a JsonDocument from text. parse_document reads one whole value; the step functions let
// a caller read the outermost container entry by entry and decide about each as it is read (the
// message reader matches the variant tag the moment it meets it).
class JsonParser {
 public:
  using Status = std::expected<void, SerializationError>;

  explicit JsonParser(std::string_view text, JsonReadOptions options = {});

  // One value, then only blanks (spaces, tabs, line feeds, carriage returns).
  static std::expected<JsonDocument, SerializationError> parse_document(std::string_view text);

  // The next byte after blanks, or -1 at the end of the text.
  int peek_after_blanks();
  // Consumes the '{' or '[' at the position (see peek_after_blanks), one level deeper.
  Status open_container();
  // Inside an object after open_container: true when an entry follows (its key is next), false
  // when the object ended (its '}' consumed). `first` is true before the first entry.
  std::expected<bool, SerializationError> next_member(bool first);
  // Reads an entry's key and its ':' and appends the key as a String node.
  Status parse_key();
  // The same for an array: true when an element follows.
  std::expected<bool, SerializationError> next_element(bool first);
  // Reads one whole value and appends its subtree.
  Status parse_value();
  // Only blanks may remain: "trailing characters" otherwise.
  Status finish();

  // Building nodes directly (for the caller that drives the outermost container).
  std::uint32_t node_count() const { return static_cast<std::uint32_t>(document_.nodes_.size()); }
  JsonRef node(std::uint32_t index) const { return {&document_, index}; }
  // Appends an empty container whose children the caller appends next; close_node fixes its
  // size once they are all there.
  std::uint32_t begin_node(JsonKind kind);
  void close_node(std::uint32_t index, std::uint64_t count);
  // Drops every node from `count` on (a value that was read only to be looked at).
  void truncate(std::uint32_t count);

  // A failure at the reader's position: " at line L column C", the column counting the bytes
  // read on that line.
  SerializationError error(std::string text) const;
  // The same one byte further on (a failure that names the byte it stands on).
  SerializationError error_after_next(std::string text);
  // The byte offset of the reader: what a value read last spans ends here.
  std::size_t position() const { return pos_; }

  JsonDocument take_document() && { return std::move(document_); }

 private:
  Status parse_string_into_text(std::uint32_t& offset, std::uint32_t& length);
  Status parse_number();
  Status parse_literal(std::string_view word, JsonKind kind, bool value);
  Status parse_container(bool object);
  void leave_container();
  void skip_blanks();
  void push(JsonKind kind, std::uint64_t payload);

  std::string_view input_;
  std::size_t pos_ = 0;
  std::size_t depth_ = 0;
  JsonReadOptions options_;
  JsonDocument document_;
};

inline JsonKind JsonRef::kind() const {
  return document_->nodes_[index_].kind;
}
inline bool JsonRef::boolean() const {
  return document_->nodes_[index_].payload != 0;
}
inline std::uint64_t JsonRef::unsigned_value() const {
  return document_->nodes_[index_].payload;
}
inline std::int64_t JsonRef::negative_value() const {
  return std::bit_cast<std::int64_t>(document_->nodes_[index_].payload);
}
inline double JsonRef::float_value() const {
  return std::bit_cast<double>(document_->nodes_[index_].payload);
}
inline std::string_view JsonRef::text() const {
  const std::uint64_t payload = document_->nodes_[index_].payload;
  return std::string_view(document_->text_).substr(payload >> 32, payload & 0xFFFFFFFFu);
}
inline std::size_t JsonRef::size() const {
  return document_->nodes_[index_].payload;
}
inline std::uint32_t JsonRef::after() const {
  return index_ + document_->nodes_[index_].extent;
}
inline JsonRef::Range<JsonRef::ElementIterator> JsonRef::elements() const {
  return {ElementIterator{document_, index_ + 1}, ElementIterator{document_, after()}};
}
inline JsonRef::Range<JsonRef::MemberIterator> JsonRef::members() const {
  return {MemberIterator{document_, index_ + 1}, MemberIterator{document_, after()}};
}

}  // namespace brindlepot::core
