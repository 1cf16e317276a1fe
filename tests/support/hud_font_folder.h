#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace brindlepot::test {

// A host file by its Linux path; the Windows lane's tests under Wine reach it through Z:.
inline std::filesystem::path host_file(const std::string& unix_path) {
#ifdef _WIN32
  return std::filesystem::path("Z:" + unix_path);
#else
  return std::filesystem::path(unix_path);
#endif
}

// Debian's fonts standing in for the Windows fonts of the HUD's fallback chain.
inline const std::vector<std::pair<std::string, std::string>>& debian_stand_in_fonts() {
  static const std::vector<std::pair<std::string, std::string>> fonts = {
      {"msyh.ttc", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"},                      // fonts-wqy-microhei
      {"Nirmala.ttf", "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf"},  // fonts-lohit-deva
      {"segoeui.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},                  // fonts-dejavu-core
  };
  return fonts;
}

// A stand-in Windows folder (for WINDIR) whose Fonts holds copies of some fonts under the names
// the chain looks for.
class WindowsFontFolder {
 public:
  WindowsFontFolder() { std::filesystem::create_directories(fonts()); }

  std::filesystem::path windir() const { return dir_.path(); }
  std::filesystem::path fonts() const { return dir_ / "Fonts"; }

  // False when the host file is missing (its Debian package is not installed).
  bool copy_in(const std::string& name, const std::string& unix_path) {
    std::error_code error;
    std::filesystem::copy_file(host_file(unix_path), fonts() / name,
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
  }
  bool copy_debian_stand_ins() {
    for (const auto& [name, path] : debian_stand_in_fonts()) {
      if (!copy_in(name, path)) return false;
    }
    return true;
  }

 private:
  TempDir dir_;
};

// One folder of the Debian stand-ins for the whole test run (copying them is not free); null when
// one of their packages is missing. Tests read it through fresh HudFonts of their own.
inline const WindowsFontFolder* stand_in_font_folder() {
  static WindowsFontFolder folder;
  static const bool complete = folder.copy_debian_stand_ins();
  return complete ? &folder : nullptr;
}

inline constexpr const char* kStandInFontsMissing =
    "the HUD font tests need fonts-dejavu-core, fonts-wqy-microhei and fonts-lohit-deva (scripts/install-deps.sh)";

}  // namespace brindlepot::test
