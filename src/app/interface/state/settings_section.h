#pragma once

// The settings page's sections in the order of its list. `DesktopApp::settings_section` stores
// one as its byte, or kNoSettingsSection while the home page shows.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace brindlepot::app {

enum class SettingsSection : std::uint8_t {
  Screens,
  MouseAndKeyboard,
  KeyboardShortcuts,
  Dictation,
  Clipboard,
  Connection,
  General,
  SendFeedback,
  About,
};

inline constexpr std::array<SettingsSection, 9> kSettingsSections = {
    SettingsSection::Screens,   SettingsSection::MouseAndKeyboard, SettingsSection::KeyboardShortcuts,
    SettingsSection::Dictation, SettingsSection::Clipboard,        SettingsSection::Connection,
    SettingsSection::General,   SettingsSection::SendFeedback,     SettingsSection::About};

// The list label, which is also the section's heading.
std::string_view settings_section_title(SettingsSection section);

// Sections whose settings the two computers share carry the "Applies to both computers" badge.
bool applies_to_both_computers(SettingsSection section);

// The section a stored byte names; none for kNoSettingsSection and any other byte.
std::optional<SettingsSection> settings_section_of(std::uint8_t stored);

constexpr std::uint8_t stored_byte(SettingsSection section) { return static_cast<std::uint8_t>(section); }

}  // namespace brindlepot::app
