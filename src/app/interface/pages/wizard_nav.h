#pragma once

// The setup wizard's navigation row: "Back", the step's main button and, on the middle steps,
// "Finish later".
#include <cstdint>
#include <string_view>

namespace brindlepot::app {

class Ui;
struct DesktopApp;

inline constexpr std::string_view kBackLabel = "Back";
inline constexpr std::string_view kLetsGoLabel = "Let’s go";
inline constexpr std::string_view kContinueLabel = "Continue";
inline constexpr std::string_view kSkipLabel = "Skip";
inline constexpr std::string_view kFinishLabel = "Finish";
inline constexpr std::string_view kFinishLaterLabel = "Finish later";

// `step_ready`: the step's goal was reached, so the middle steps offer "Continue" instead of
// "Skip" (which moves on all the same). The buttons act after the row is drawn.
void draw_wizard_nav(Ui& ui, std::uint64_t step, DesktopApp& app, bool step_ready);

}  // namespace brindlepot::app
