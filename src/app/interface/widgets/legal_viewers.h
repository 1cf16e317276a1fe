#pragma once

// The privacy notice and the end-user agreement as the program carries them, and the places they
// are shown: the two cards of the agreement page and the scroll boxes of the settings page's
// About section. Both are shown as stored, raw Markdown in plain labels.
#include <string_view>

namespace brindlepot::app {

class Ui;

// The documents compiled into the program.
std::string_view privacy_notice_text();
std::string_view agreement_text();

// The agreement page's privacy card: title, summary sentence and the whole notice behind
// "Read the complete privacy notice".
void draw_privacy_summary(Ui& ui);
// The scroll area of the complete privacy notice inside that card.
void draw_privacy_text_box(Ui& ui);
// The agreement page's agreement card: title, version line and the agreement in a scroll area.
void draw_agreement_viewer(Ui& ui);
// The documents as the agreement page shows them: 12.5-point monospace in the title colour.
void draw_privacy_notice_text(Ui& ui);
void draw_agreement_text(Ui& ui);

// One document of the About section in a scroll area whose identity includes the entry's title,
// so the two entries keep their own scroll positions.
void draw_legal_scroll_box(Ui& ui, std::string_view text, std::string_view title);
// A document as the settings page shows it: 13-point proportional in the body colour.
void draw_legal_text(Ui& ui, std::string_view text);

}  // namespace brindlepot::app
