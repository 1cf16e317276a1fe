/*
 * Works out what the tray icon shows for a status: its menu, tooltip and picture. All three take
 * their wording or colour from one table, so they agree with each other. The functions keep no
 * state and make no system calls; a menu id is turned back into a command by tray_menu_command().
 */
#include "platform/tray.h"

#include "core/base/utf8.h"

namespace brindlepot::platform {

namespace {

// Rows are picked by the status's numeric value, so their order must match the statuses. The last
// row also serves values outside the table.
constexpr std::array<TrayStatusLook, kTrayStatusCount> kLooks{{
    {"Connected", {0x54, 0xE7, 0xB5}, "Pause sharing"},
    {"Looking for your other computer", {0xF6, 0xC4, 0x3B}, "Pause sharing"},
    {"Sharing paused", {0xF6, 0xC4, 0x3B}, "Resume sharing"},
    {"Sharing off", {0x9F, 0xAE, 0xC3}, "Resume sharing"},
    {"Needs attention", {0xF5, 0x65, 0x65}, "Resume sharing"},
}};

// The disc: (r − 25)² + (c − 25)² < 37.
constexpr int kDiscCentre = 25;
// The comparison is strict: an offset of (6, 0) gives 36 and is inside, while (6, 1) gives 37 and
// is outside.
constexpr int kDiscRadiusSquared = 37;

// Both sides non-zero and exactly width × height × 4 bytes, compared by division so no product
// overflows.
bool well_formed(const RgbaImage& image) {
  // The zero test must come first, as the width is a divisor below. A 2 × 3 image needs 24 bytes:
  // 6 pixels, no remainder by 2, and 6 / 2 = 3.
  if (image.width == 0 || image.height == 0 || image.pixels.size() % 4 != 0) return false;
  const std::size_t count = image.pixels.size() / 4;
  return count % image.width == 0 && count / image.width == image.height;
}

void append_utf16(std::u16string& out, char32_t code_point) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
    return;
  }
  // Code points above 0xFFFF need a surrogate pair: 0x1F600 leaves 0xF600, which gives 0xD83D and
  // 0xDE00.
  const char32_t v = code_point - 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
}

}  // namespace

std::string_view tray_command_name(TrayCommand command) {
  switch (command) {
    case TrayCommand::Open:
      return "Open";
    case TrayCommand::TogglePause:
      return "TogglePause";
    case TrayCommand::SendFeedback:
      return "SendFeedback";
    case TrayCommand::Quit:
      return "Quit";
  }
  // Reached only by a value that is none of the enumerators.
  return "Unknown";
}

const TrayStatusLook& tray_status_look(TrayStatus status) {
  // The bound is checked before indexing, so an unknown status shows the last look and does not
  // read past the table.
  return kLooks[status < kTrayStatusCount ? status : kTrayStatusCount - 1];
}

std::vector<TrayMenuItem> tray_menu(TrayStatus status) {
  using Kind = TrayMenuItem::Kind;
  const TrayStatusLook& look = tray_status_look(status);
  return {
      {Kind::Label, look.label, 0},
      {Kind::Separator, {}, 0},
      {Kind::Command, "Open Velnor", kMenuOpen},
      {Kind::Command, look.toggle_label, kMenuTogglePause},
      {Kind::Command, "Send feedback…", kMenuSendFeedback},
      {Kind::Separator, {}, 0},
      {Kind::Command, "Quit Velnor", kMenuQuit},
  };
}

std::optional<TrayCommand> tray_menu_command(unsigned id) {
  switch (id) {
    case kMenuOpen:
      return TrayCommand::Open;
    case kMenuTogglePause:
      return TrayCommand::TogglePause;
    case kMenuSendFeedback:
      return TrayCommand::SendFeedback;
    case kMenuQuit:
      return TrayCommand::Quit;
    default:
      return std::nullopt;
  }
}

std::u16string tray_tooltip(TrayStatus status) {
  std::string text = "Velnor — ";
  text += tray_status_look(status).label;
  std::u16string wide;
  std::string_view rest = text;
  while (!rest.empty()) {
    const core::Utf8Step step = core::decode_utf8_step(rest);
    append_utf16(wide, step.valid ? step.code_point : U'\uFFFD');
    rest.remove_prefix(step.length);
  }
  // The limit counts UTF-16 units, not characters or UTF-8 bytes, so the cut comes after the
  // conversion.
  if (wide.size() > kTrayTooltipUnits) wide.resize(kTrayTooltipUnits);
  return wide;
}

std::optional<std::array<std::uint8_t, kTrayIconBytes>> compose_tray_icon(const RgbaImage& source, TrayStatus status) {
  if (!well_formed(source)) return std::nullopt;
  const auto& disc = tray_status_look(status).disc_rgb;
  std::array<std::uint8_t, kTrayIconBytes> out{};
  for (int r = 0; r < static_cast<int>(kTrayIconSide); ++r) {
    for (int c = 0; c < static_cast<int>(kTrayIconSide); ++c) {
      std::uint8_t* px = out.data() + (static_cast<std::size_t>(r) * kTrayIconSide + static_cast<std::size_t>(c)) * 4;
      const int dr = r - kDiscCentre;
      const int dc = c - kDiscCentre;
      // Disc pixels replace the picture completely and are opaque, so the status colour does not
      // depend on what lies beneath.
      if (dr * dr + dc * dc < kDiscRadiusSquared) {
        px[0] = disc[2];
        px[1] = disc[1];
        px[2] = disc[0];
        px[3] = 255;
        continue;
      }
      // Picks the nearest source pixel at or before the scaled position: with a source twice the
      // icon's side, row 3 reads row 6. The product is 64 bits wide so that large sources do not
      // overflow, and r below the side keeps the result below the height.
      const std::uint64_t sr = std::uint64_t{static_cast<std::uint32_t>(r)} * source.height / kTrayIconSide;
      const std::uint64_t sc = std::uint64_t{static_cast<std::uint32_t>(c)} * source.width / kTrayIconSide;
      const std::uint8_t* in = source.pixels.data() + (sr * source.width + sc) * 4;
      // The output order is blue, green, red, alpha, so red and blue change places. Alpha is
      // copied as it is, without multiplying the colours by it.
      px[0] = in[2];
      px[1] = in[1];
      px[2] = in[0];
      px[3] = in[3];
    }
  }
  return out;
}

}  // namespace brindlepot::platform
