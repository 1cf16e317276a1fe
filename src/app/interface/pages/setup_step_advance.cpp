/*
 * Moves the wizard's stored place forward by one and, when step 0 is left without settings, first
 * builds the settings and the identity from the setup form. The settings reach the application
 * state only after both calls have succeeded, so a failure leaves `app.settings` empty and the
 * stored step unchanged. Each completed move ends in a save of the setup progress.
 */
#include "app/interface/pages/setup_step_advance.h"

#include <expected>
#include <string>
#include <utility>

#include "app/interface/state/desktop_app.h"
#include "app/paths/config_folder.h"
#include "app/runtime/runtime_error_message.h"
#include "core/base/unix_time.h"
#include "core/base/utf8.h"
#include "net/identity/device_identity.h"

namespace brindlepot::app {
namespace {

// The settings the form describes, written with the identity that carries their name; the
// user's text for the first failure otherwise.
std::expected<core::Config, std::string> create_first_settings(DesktopApp& app) {
  const SetupForm& form = app.setup_form;
  core::Config settings =
      core::Config::create(std::string(core::trim_white_space(form.computer_name)),
                           form.this_is_source ? core::Role::Controller : core::Role::Receiver, form.arrangement);
  const std::uint64_t now_ms = core::unix_time_ms(*app.clock);
  // Role and arrangement carry separate revisions; one clock reading makes them start out equally
  // old.
  settings.source_revision = now_ms;
  settings.layout_revision = now_ms;
  settings.network.enable_discovery = true;
  // Values that validation refuses stop here, before the save below.
  if (auto valid = settings.validate(); !valid) return std::unexpected(valid.error().message());

  auto folder = app.config_folder();
  if (!folder) return std::unexpected(runtime_error_message(folder.error()));
  auto path = config_path(*folder);
  if (!path) return std::unexpected(runtime_error_message(path.error()));
  if (auto saved = settings.save(*path); !saved) return std::unexpected(runtime_error_message(saved.error().message()));
  // The identity carries the device name the other computer will show.
  if (auto identity =
          net::load_or_create_identity(*folder, settings.device_name, *app.runtime_parts().identity_protector);
      !identity) {
    return std::unexpected(runtime_error_message(identity.error().message()));
  }
  return settings;
}

}  // namespace

void advance_setup_step(DesktopApp& app, std::uint64_t step) {
  // Going back to step 0 once settings exist only moves on again; the existing settings are not
  // replaced.
  if (step == 0 && !app.settings) {
    auto created = create_first_settings(app);
    if (!created) {
      app.setup_form.name_error = std::move(created).error();
      return;
    }
    app.settings = std::move(*created);
    app.setup_form.name_error.reset();
    app.notice.reset();
  }
  // Finishing also puts the stored step back to 0, so a later run of the wizard begins at the
  // start.
  if (step + 1 > DesktopPreferences::kLastSetupStep) {
    app.preferences.setup_complete = true;
    app.preferences.setup_step = 0;
    app.setup_wizard_shown = false;
    app.settings_section = kNoSettingsSection;
  } else {
    app.preferences.setup_step = step + 1;
  }
  app.save_setup_progress();
}

}  // namespace brindlepot::app
