#include "app/interface/dictation_window/dictation_window_state.h"

#include <algorithm>

#include <fmt/format.h>

namespace brindlepot::app {

void open_dictation_settings(DictationWindowState& state, const core::DictationConfig& saved) {
  state.edited = saved;
  state.pending_computer.reset();
  state.open = true;
}

std::string_view model_display_name(core::DictationQuality model) {
  return model == core::DictationQuality::Accurate ? "More accurate" : "Balanced";
}

int model_size_mb(core::DictationQuality model) {
  return model == core::DictationQuality::Accurate ? 488 : 148;
}

core::MicrophoneComputer model_target(const DictationWindowState& state) {
  const bool other = state.edited.microphone && state.edited.microphone->computer == core::MicrophoneComputer::Other;
  return other ? core::MicrophoneComputer::Other : core::MicrophoneComputer::This;
}

std::string computer_label(const DictationSnapshot& snapshot, core::MicrophoneComputer computer) {
  if (computer == core::MicrophoneComputer::This) return snapshot.this_label;
  return snapshot.peer_label.value_or("other computer");
}

std::string computer_heading(const DictationSnapshot& snapshot, core::MicrophoneComputer computer) {
  if (computer == core::MicrophoneComputer::This) return snapshot.this_label;
  return snapshot.peer_label.value_or("Other computer");
}

const std::vector<std::string>& microphones_of(const DictationSnapshot& snapshot, core::MicrophoneComputer computer) {
  return computer == core::MicrophoneComputer::This ? snapshot.microphones : snapshot.peer_microphones;
}

std::optional<core::ModelState> model_state_on(const DictationSnapshot& snapshot, core::MicrophoneComputer computer,
                                               core::DictationQuality model) {
  const auto& states = computer == core::MicrophoneComputer::This ? snapshot.models : snapshot.peer_models;
  const auto entry = std::ranges::find(states, model, &core::ModelStateEntry::first);
  if (entry == states.end()) return std::nullopt;
  return entry->second;
}

std::string microphone_box_text(const DictationSnapshot& snapshot,
                                const std::optional<core::MicrophoneChoice>& choice) {
  if (!choice) return "Choose a microphone";
  const auto& listed = microphones_of(snapshot, choice->computer);
  const bool connected = std::ranges::find(listed, choice->name) != listed.end();
  return fmt::format("{} · {}{}", computer_heading(snapshot, choice->computer), choice->name,
                     connected ? "" : " (not connected)");
}

std::string last_attempt_text(std::string_view failure) {
  constexpr std::string_view kDash = " — ";
  std::string text = "Last attempt: ";
  for (std::size_t at = failure.find(kDash); at != std::string_view::npos; at = failure.find(kDash)) {
    text.append(failure.substr(0, at)).append(": ");
    failure.remove_prefix(at + kDash.size());
  }
  return text.append(failure);
}

std::string download_confirmation_text(const DictationSnapshot& snapshot, core::MicrophoneComputer computer,
                                       core::DictationQuality model, std::string_view host) {
  return fmt::format(
      "Velnor will download the Whisper {} model ({} MB) from {} to the {}. It's checked against the official file, "
      "downloaded once, and then dictation works offline.",
      model_display_name(model), model_size_mb(model), host, computer_label(snapshot, computer));
}

}  // namespace brindlepot::app
