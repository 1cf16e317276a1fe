#pragma once

// The bodies of the two yes-or-no windows: "Pair your computers" and "Forget paired computer?".
// The window code sets the answer byte to kNoAnswer before drawing; a button sets it to
// kAnswerRefuse or kAnswerAccept. The bodies keep no state.
#include <cstdint>
#include <string_view>

namespace brindlepot::app {

class Ui;

inline constexpr std::uint8_t kAnswerRefuse = 0;
inline constexpr std::uint8_t kAnswerAccept = 1;
inline constexpr std::uint8_t kNoAnswer = 2;

inline constexpr std::string_view kPairingWindowTitle = "Pair your computers";
inline constexpr std::string_view kForgetWindowTitle = "Forget paired computer?";

// Fixed from the main window's content width, so a long name wraps instead of widening the window.
float pairing_body_width(float main_content_width);
float forget_body_width(float main_content_width);

void draw_pairing_prompt(Ui& ui, std::string_view code, float main_content_width, std::string_view peer_name,
                         std::string_view device_id, std::uint8_t& answer);
void draw_pairing_answer_row(Ui& ui, std::uint8_t& answer);

void draw_forget_prompt(Ui& ui, float main_content_width, std::string_view computer_name, std::uint8_t& answer);
void draw_forget_answer_row(Ui& ui, std::uint8_t& answer);

}  // namespace brindlepot::app
