/*
 * Maps a section to its title and to its shared-settings mark, and turns a stored byte back into a
 * section.
 */
#include "app/interface/state/settings_section.h"

#include "core/base/named_choice.h"

namespace brindlepot::app {

std::string_view settings_section_title(SettingsSection section) {
  // In the enum's order; section_field also compares a command's text with these titles exactly,
  // so rewording one changes what it accepts.
  static constexpr std::array<std::string_view, 9> kTitles{
      "Screens",    "Mouse & keyboard", "Keyboard shortcuts", "Dictation", "Clipboard",
      "Connection", "General",          "Send feedback",      "About"};
  return core::name_in(kTitles, section);
}

bool applies_to_both_computers(SettingsSection section) {
  return section == SettingsSection::Screens || section == SettingsSection::MouseAndKeyboard ||
         section == SettingsSection::Dictation || section == SettingsSection::Clipboard;
}

std::optional<SettingsSection> settings_section_of(std::uint8_t stored) {
  // Bytes 0 to 8 pass and 9 is the first refused, so the cast yields only named sections.
  if (stored >= kSettingsSections.size()) return std::nullopt;
  return static_cast<SettingsSection>(stored);
}

}  // namespace brindlepot::app
