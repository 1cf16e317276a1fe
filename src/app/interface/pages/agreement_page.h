#pragma once

// The page that stands before everything else until the current end-user agreement is accepted:
// the animated hero, the agreement and privacy cards, the check box and the accept row.
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/config.h"

namespace brindlepot::app {

class Ui;
class WindowFrame;
struct DesktopApp;

inline constexpr std::string_view kAgreementHeading = "Before you use Velnor";
inline constexpr std::string_view kAgreementSubheading = "Review and accept the license agreement.";
inline constexpr std::string_view kAgreementCheckbox =
    "I have read and agree to the Velnor EULA and acknowledge the Privacy Notice.";
inline constexpr std::string_view kAcceptButton = "Accept and continue";
inline constexpr std::string_view kExitButton = "Exit";
inline constexpr std::string_view kAcceptanceErrorPrefix = "Velnor could not save your acceptance: ";

// The hero's two levels move towards these; a frame after a pause of this long lands on them.
inline constexpr float kHeroTargetA = 0.22F;
inline constexpr float kHeroTargetB = 0.5F;
inline constexpr double kHeroSettleSeconds = 0.18;
// The hero repaints at about 30 frames per second while it is shown.
inline constexpr double kHeroRepaintSeconds = 0.033;

// The share of the remaining gap a frame `dt` seconds after the previous one closes.
float hero_step(double dt);

// Moves the hero's two levels towards their targets by the step of the time since the previous
// call (none on the first), and remembers `now`. The page glows and the agreement hero share them.
void ease_hero_levels(DesktopApp& app, double now, float target_a, float target_b);

// Eases the hero's levels on the interface clock, then draws the emblem and the titles.
void draw_agreement_hero(Ui& ui, DesktopApp& app);

// "Accept and continue" (enabled only while ticked) and "Exit", in one row. Accepting records
// the acceptance in the configuration folder; "Exit" ends the program through a Close command.
void draw_acceptance_row(Ui& ui, DesktopApp& app, WindowFrame& frame);

struct AgreementPage {
  void show(DesktopApp& app, Ui& ui, WindowFrame& frame) const;
};

}  // namespace brindlepot::app
