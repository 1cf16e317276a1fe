#pragma once

// What the Dictation settings window edits and what a frame of it asks the application to do.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/dictation/dictation_service.h"
#include "app/dictation/dictation_snapshot.h"
#include "core/settings/dictation_quality.h"
#include "core/settings/microphone_computer.h"
#include "core/settings/settings_records.h"
#include "core/wire/message_values.h"

namespace brindlepot::app {

struct DictationWindowState {
  // The microphone and model being edited; kept while the window is closed, replaced on opening.
  core::DictationConfig edited;
  // The download waiting for confirmation: the computer it is for (none when nothing waits) and
  // the model.
  std::optional<core::MicrophoneComputer> pending_computer;
  core::DictationQuality pending_model = core::DictationQuality::Balanced;
  bool open = false;
};

// One thing the user asked for in a frame of the window.
struct DictationUiAction {
  // Store the edited choice in the settings and share it with the other computer.
  struct Save {
    core::DictationConfig dictation;
    bool operator==(const Save&) const = default;
  };
  struct OpenKeyboardShortcuts {
    bool operator==(const OpenKeyboardShortcuts&) const = default;
  };

  // A request is a DownloadModel or RefreshMicrophones, for the runtime to pass on unchanged.
  std::variant<Save, DictationRequest, OpenKeyboardShortcuts> value;

  bool operator==(const DictationUiAction&) const = default;
};

// Opens the window on the saved dictation choice, with no download waiting.
void open_dictation_settings(DictationWindowState& state, const core::DictationConfig& saved);

// The two models as the window names them.
std::string_view model_display_name(core::DictationQuality model);
int model_size_mb(core::DictationQuality model);

// The computer whose speech model the window is about: the one with the edited microphone.
core::MicrophoneComputer model_target(const DictationWindowState& state);

// A computer's name in running text ("other computer" for an unnamed peer) and as the head of a
// microphone group or choice ("Other computer").
std::string computer_label(const DictationSnapshot& snapshot, core::MicrophoneComputer computer);
std::string computer_heading(const DictationSnapshot& snapshot, core::MicrophoneComputer computer);

const std::vector<std::string>& microphones_of(const DictationSnapshot& snapshot, core::MicrophoneComputer computer);

// The state of `model` on that computer; none when the snapshot has no entry for it.
std::optional<core::ModelState> model_state_on(const DictationSnapshot& snapshot, core::MicrophoneComputer computer,
                                               core::DictationQuality model);

// What the closed microphone box reads.
std::string microphone_box_text(const DictationSnapshot& snapshot, const std::optional<core::MicrophoneChoice>& choice);

// A failure text as the window shows it, its title and advice joined by ": ".
std::string last_attempt_text(std::string_view failure);

// The confirmation sentence naming the model, its size, the download host and the computer.
std::string download_confirmation_text(const DictationSnapshot& snapshot, core::MicrophoneComputer computer,
                                       core::DictationQuality model, std::string_view host);

}  // namespace brindlepot::app
