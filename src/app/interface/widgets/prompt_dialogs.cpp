#include "app/interface/widgets/prompt_dialogs.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/widgets/connection_status.h"
#include "app/interface/widgets/interface_elements.h"

namespace brindlepot::app {

float pairing_body_width(float main_content_width) {
  return std::clamp(main_content_width - 64.0F, 260.0F, 430.0F);
}

float forget_body_width(float main_content_width) {
  return std::clamp(main_content_width - 64.0F, 260.0F, 410.0F);
}

void draw_pairing_prompt(Ui& ui, std::string_view code, float main_content_width, std::string_view peer_name,
                         std::string_view device_id, std::uint8_t& answer) {
  ui.begin_column(pairing_body_width(main_content_width));
  ui.space(8);
  ui.styled_text(fmt::format("Connect with {}", peer_name), strong_text(22, palette::kTitleText));
  ui.styled_text(fmt::format("Device {}", device_id), {kDefaultFontSize, palette::kBodyText});
  ui.space(18);
  ui.styled_text("Check that this same code appears on both computers:", TextStyle());
  ui.space(10);
  pairing_code_label(ui, code);
  ui.space(18);
  draw_pairing_answer_row(ui, answer);
  ui.space(8);
  ui.end_column();
}

void draw_pairing_answer_row(Ui& ui, std::uint8_t& answer) {
  if (secondary_button(ui, "Cancel")) answer = kAnswerRefuse;
  ui.same_line();
  if (primary_button(ui, "Codes match — Pair")) answer = kAnswerAccept;
}

void draw_forget_prompt(Ui& ui, float main_content_width, std::string_view computer_name, std::uint8_t& answer) {
  ui.begin_column(forget_body_width(main_content_width));
  ui.styled_text(fmt::format("Forget {}?", computer_name), strong_text(21, palette::kTitleText));
  ui.styled_text("You can reconnect later by comparing a new pairing code.", {kDefaultFontSize, palette::kBodyText});
  ui.space(16);
  draw_forget_answer_row(ui, answer);
  ui.end_column();
}

void draw_forget_answer_row(Ui& ui, std::uint8_t& answer) {
  if (secondary_button(ui, "Cancel")) answer = kAnswerRefuse;
  ui.same_line();
  if (primary_button(ui, "Forget computer")) answer = kAnswerAccept;
}

}  // namespace brindlepot::app
