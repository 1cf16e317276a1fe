/*
 * Wraps preview text into lines and keeps the newest ones. The text is trimmed, split into pieces
 * that may not be broken further, and each piece is shaped and added to the current line or a new
 * one. Slices stay views into the caller's text, which must live until shaping is done.
 */
#include "platform/text/preview_wrap.h"

#include <cstddef>

#include "core/base/utf8.h"
#include "platform/text/char_classes.h"

namespace brindlepot::platform {
namespace {

constexpr float kPreviewSize = 15.0F;
constexpr float kLineLimit = 376.0F;
constexpr std::size_t kKeptLines = 3;

// The offset counts bytes in the UTF-8 text, so slices can be cut at character borders.
struct Char {
  char32_t code_point;
  std::size_t offset;
  std::size_t length;
};

std::vector<Char> characters(std::string_view text) {
  std::vector<Char> out;
  for (std::size_t offset = 0; offset < text.size();) {
    const core::Utf8Step step = core::decode_utf8_step(text.substr(offset));
    // An invalid sequence is classified as U+FFFD but keeps its place and length, so slices still
    // contain the original bytes.
    out.push_back({step.valid ? step.code_point : U'\uFFFD', offset, step.length});
    offset += step.length;
  }
  return out;
}

std::string_view trim_end(std::string_view text) {
  const std::vector<Char> chars = characters(text);
  std::size_t end = text.size();
  for (auto it = chars.rbegin(); it != chars.rend() && is_hud_whitespace(it->code_point); ++it) end = it->offset;
  return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
  const std::vector<Char> chars = characters(text);
  // Stays at the end when all characters are whitespace, which makes the result empty.
  std::size_t begin = text.size();
  for (const Char& c : chars) {
    if (!is_hud_whitespace(c.code_point)) {
      begin = c.offset;
      break;
    }
  }
  return trim_end(text.substr(begin));
}

}  // namespace

std::vector<std::string_view> split_preview_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  const std::vector<Char> chars = characters(text);
  std::size_t start = 0;
  for (std::size_t i = 1; i < chars.size(); ++i) {
    const char32_t previous = chars[i - 1].code_point;
    const char32_t current = chars[i].code_point;
    // A word after whitespace always starts a piece, even if it begins with closing punctuation.
    // "go 日本。" splits into "go ", "日" and "本。".
    const bool breaks = is_hud_whitespace(previous) && !is_hud_whitespace(current)
                            ? true
                            : (is_cjk_char(current) || is_cjk_char(previous)) && !may_not_start_line(current);
    if (breaks) {
      pieces.push_back(text.substr(start, chars[i].offset - start));
      start = chars[i].offset;
    }
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::vector<ShapedLine> wrap_preview(HudFonts& fonts, std::string_view preview, float scale) {
  const std::string_view text = trim(preview);
  if (text.empty()) return {};
  const float size = kPreviewSize * scale;
  const float limit = kLineLimit * scale;

  // One open line is there from the start; the trimmed text is not empty, so it receives at least
  // one piece.
  std::vector<std::vector<ShapedPiece>> lines(1);
  float line_width = 0.0F;
  for (const std::string_view piece : split_preview_pieces(text)) {
    ShapedPiece shaped = shape_text_piece(fonts, piece, size);
    const float w = shaped.width;
    const std::string_view bare = trim_end(piece);
    // The trailing whitespace may hang past the limit; only the piece's ink must fit.
    const float e = bare.size() == piece.size() ? w : shape_text_piece(fonts, bare, size).width;
    // The test for an empty line lets an overwide piece in without leaving a blank line before it.
    // At scale 1, a line of 370 takes a piece with 5 of ink and 9 in total (375 fits in 376); the
    // line is then 379 wide, so further ink goes to a new line.
    if (!lines.back().empty() && line_width + e > limit) {
      lines.emplace_back();
      line_width = w;
    } else {
      line_width += w;
    }
    lines.back().push_back(std::move(shaped));
  }

  // Five lines give 2, so the last three remain. Wrapping runs over the whole text first, because
  // earlier breaks decide where the last lines begin.
  const std::size_t first = lines.size() > kKeptLines ? lines.size() - kKeptLines : 0;
  std::vector<ShapedLine> kept;
  for (std::size_t i = first; i < lines.size(); ++i) kept.push_back(assemble_line(std::move(lines[i])));
  return kept;
}

}  // namespace brindlepot::platform
