// Arbitrary bytes as the two small records of the desktop application, desktop-preferences.json
// and legal-acceptance.json, read from their files as the interface reads them.
// Properties: a record the reader accepts is written in its fixed form and read back equal, and
// that form is stable; loading the preferences never fails and holds the step to the last one
// (and to 0 without settings); the agreement counts as accepted exactly when the record reads and
// names the current version.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "app/paths/config_folder.h"
#include "app/paths/desktop_preferences.h"
#include "app/paths/legal_acceptance.h"
#include "fuzz_support.h"

namespace {

using namespace brindlepot;
using app::DesktopPreferences;
using app::LegalAcceptance;

template <class Record>
void check_round_trip(std::string_view text) {
  const auto record = Record::from_json(text);
  if (!record) {
    (void)record.error().message();
    return;
  }
  const std::string written = record->to_json();
  const auto again = Record::from_json(written);
  if (!again || !(*again == *record) || again->to_json() != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_round_trip<DesktopPreferences>(text);
  check_round_trip<LegalAcceptance>(text);

  fuzz::write_scratch_file(fuzz::scratch_folder() / app::kDesktopPreferencesFileName, text);
  const auto parsed = DesktopPreferences::from_json(text);
  for (const bool settings_loaded : {false, true}) {
    const DesktopPreferences loaded = DesktopPreferences::load_from_dir(fuzz::scratch_folder(), settings_loaded);
    if (loaded.setup_step > DesktopPreferences::kLastSetupStep) std::abort();
    if (!settings_loaded && (loaded.setup_complete || loaded.setup_step != 0)) std::abort();
    if (settings_loaded && parsed && (loaded.setup_complete != parsed->setup_complete ||
                                      loaded.tray_explained != parsed->tray_explained)) {
      std::abort();
    }
    if (!parsed && !(loaded == DesktopPreferences{})) std::abort();
  }

  const std::filesystem::path acceptance = fuzz::scratch_folder() / app::kLegalAcceptanceFileName;
  fuzz::write_scratch_file(acceptance, text);
  const auto record = LegalAcceptance::from_json(text);
  const bool current = record && record->eula_version == app::kCurrentEulaVersion;
  if (LegalAcceptance::is_current_file(acceptance) != current) std::abort();
  return 0;
}
