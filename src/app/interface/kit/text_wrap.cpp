#include "app/interface/kit/text_wrap.h"

#include <algorithm>

#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

using Measure = std::function<float(std::string_view)>;

// One paragraph's lines as they are appended to the output.
class Lines {
 public:
  Lines(std::string& out, float width, const Measure& width_of) : out_(out), width_(width), width_of_(width_of) {}

  void wrap(std::string_view paragraph) {
    std::size_t at = 0;
    while (at < paragraph.size()) {
      const std::size_t word_begin = paragraph.find_first_not_of(' ', at);
      if (word_begin == std::string_view::npos) {
        out_.append(paragraph.substr(at));  // trailing spaces
        return;
      }
      const std::string_view spaces = paragraph.substr(at, word_begin - at);
      const std::size_t word_end = std::min(paragraph.find(' ', word_begin), paragraph.size());
      const std::string_view word = paragraph.substr(word_begin, word_end - word_begin);
      at = word_end;
      add_word(spaces, word);
    }
  }

 private:
  void add_word(std::string_view spaces, std::string_view word) {
    const float spaces_width = width_of_(spaces);
    const float word_width = width_of_(word);
    if (has_word_ && line_width_ + spaces_width + word_width > width_) {
      // The word starts the next line, without the spaces that led to it.
      new_line();
    } else {
      // Indentation stays with the first word of a line.
      append(spaces, spaces_width);
    }
    has_word_ = true;
    if (line_width_ + word_width <= width_) {
      append(word, word_width);
    } else {
      cut(word);
    }
  }

  // A word wider than the line, cut between characters; each line takes at least one character.
  void cut(std::string_view word) {
    bool line_took_some = false;
    while (!word.empty()) {
      const std::size_t length = core::decode_utf8_step(word).length;
      const std::string_view character = word.substr(0, length);
      const float character_width = width_of_(character);
      if (line_took_some && line_width_ + character_width > width_) {
        new_line();
        line_took_some = false;
      }
      append(character, character_width);
      line_took_some = true;
      word.remove_prefix(length);
    }
  }

  void append(std::string_view piece, float piece_width) {
    out_.append(piece);
    line_width_ += piece_width;
  }

  void new_line() {
    out_.push_back('\n');
    line_width_ = 0;
  }

  std::string& out_;
  float width_;
  const Measure& width_of_;
  float line_width_ = 0;
  bool has_word_ = false;
};

}  // namespace

std::string wrap_at_spaces(std::string_view text, float width, const Measure& width_of) {
  std::string out;
  out.reserve(text.size() + 16);
  while (true) {
    const std::size_t end = text.find('\n');
    Lines(out, width, width_of).wrap(text.substr(0, end));
    if (end == std::string_view::npos) break;
    out.push_back('\n');
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace brindlepot::app
