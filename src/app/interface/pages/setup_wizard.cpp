/*
 * Rebuilds the setup page each frame: `show` picks the step, applies its entry effects once per
 * visit, draws its body, then lets a button, the Enter key or a timer move on. Each body returns
 * whether its goal is reached, and that flag decides both the navigation row's main button and the
 * automatic advance. Marks that must outlive a frame sit in `app.wizard_progress`; `enter_step`
 * resets them, so it has to run before a body reads them. A click can change the stored step in
 * mid-frame, so it is compared with the step drawn before anything moves the wizard again.
 */
#include "app/interface/pages/setup_wizard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/interface/art/pixel_sprite.h"
#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/pages/setup_step_advance.h"
#include "app/interface/pages/setup_wizard_content.h"
#include "app/interface/pages/wizard_nav.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/interface/widgets/computers_card.h"
#include "app/interface/widgets/connection_card.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/page_widgets.h"
#include "app/interface/widgets/safety_pause_card.h"
#include "app/interface/widgets/status_chips.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {
namespace {

constexpr Rgb kRadarRing{50, 206, 247};
constexpr FrameStyle kStepCard{26, 24, 22, opaque(palette::kChipFill), 1, opaque(palette::kTileEdge)};
constexpr FrameStyle kChecklistCard{26, 20, 22, opaque(palette::kChipFill), 1, opaque(palette::kTileEdge)};

struct StepTexts {
  std::string_view name;
  std::string_view title;
  std::string_view subtitle;
};
// The index is the step number, so the order must match the constants below and the cases of
// `draw_step_body`. `show` indexes with a step capped at `kLastSetupStep`, which therefore has to
// name an entry of this table.
constexpr std::array<StepTexts, 7> kSteps{{
    {"Hello", "Let’s link your computers", "Open Velnor on both computers, on the same Wi-Fi. That’s all you need."},
    {"Permissions", "Let Velnor move the pointer",
     "Windows may ask about the firewall. Allow Velnor on the network you use."},
    {"Connect", "Find your other computer", "Pick it below. If a code appears, check it matches on both screens."},
    {"Mouse", "Wiggle the mouse you’ll use", "Velnor watches which mouse moves. You can also click a computer."},
    {"Screens", "Move the pointer to your other screen",
     "Push the pointer toward your other computer. Velnor learns which side it’s on."},
    {"Test drive", "Test drive", "Do these on the other screen, in any order. Each one ticks itself."},
    {"Done", "You’re all set", "Two extras, if you want them. Both live in Settings too."},
}};

constexpr std::uint64_t kPermissionsStep = 1;
constexpr std::uint64_t kConnectStep = 2;
constexpr std::uint64_t kMouseStep = 3;
constexpr std::uint64_t kScreensStep = 4;
constexpr std::uint64_t kTestDriveStep = 5;

bool connected(const DesktopApp& app) {
  return app.link_status.state == net::ConnectionState::Connected;
}

// Called every frame, but returns at once while the same step stays on screen. An empty
// `entered_at` means no step was entered yet and counts as moving forward.
void enter_step(DesktopApp& app, std::uint64_t step) {
  WizardProgress& visit = app.wizard_progress;
  if (visit.entered_at && visit.shown_step == step) return;
  const core::Instant now = app.clock->now();
  // Has to be read before `shown_step` is overwritten. Going from step 1 to 2 gives true; going
  // back from 4 to 2 gives false, which keeps an already connected Connect step from sending the
  // user forward again by itself.
  visit.entered_forward = !visit.entered_at || step > visit.shown_step;
  visit.advance_started_at.reset();
  visit.mouse_applied_at.reset();
  visit.shown_step = step;
  visit.entered_at = now;
  visit.flipped_sides = false;
  visit.mouse_seen = false;

  // A range and not a single step: a wizard resumed at step 4 never passes through Connect, yet
  // still gets discovery and the runtime here.
  if (step >= kConnectStep) {
    app.start_discovery();
    if (!runtime_active(app.runtime_status)) {
      app.refresh_permissions();
      app.start_runtime();
    }
  }
  // The Screens step reads the same progress record, so a crossing made there would already tick
  // the checklist. The runtime is told to reset too, because its snapshots refill the record.
  if (step == kTestDriveStep) {
    if (app.runtime) app.runtime->send(RuntimeCommand::TestDriveReset{});
    // The checklist starts empty before the runtime's next snapshot shows the reset.
    app.test_drive_progress = {};
  }
}

void draw_step_indicator(Ui& ui, std::uint64_t step) {
  for (std::uint64_t i = 0; i < kSteps.size(); ++i) {
    if (i > 0) ui.same_line(10);
    if (i < step) {
      ui.styled_text(glyph::kCheckCircle, {kDefaultFontSize, palette::kSuccess, false});
    } else if (i == step) {
      ui.styled_text(glyph::kCircleDashed, {kDefaultFontSize, palette::kAccent, false});
      ui.same_line(4);
      ui.styled_text(kSteps[i].name, {kDefaultFontSize, palette::kTitleText, false});
    } else {
      ui.styled_text(glyph::kEmptyCircle, {kDefaultFontSize, palette::kUpcomingStep, false});
    }
  }
}

bool draw_permissions_step(Ui& ui, DesktopApp& app) {
  // An empty permission list counts as granted, since there is no entry to object.
  const bool attention = std::ranges::any_of(app.permissions, [](const platform::PermissionStatus& entry) {
    return entry.state != platform::PermissionState::Granted;
  });
  if (!attention) {
    draw_done_item(ui, "All set");
    return true;
  }
  // The whole card, as the home page shows it; its "Open Settings" checks again too.
  draw_input_access_permission_card(ui, app);
  ui.space(8);
  if (secondary_button(ui, "Check again")) app.refresh_permissions();
  return false;
}

void draw_searching_radar(Ui& ui) {
  const Rect area = ui.allocate("searching-radar", {ui.available_width(), 120});
  const Point centre{(area.min.x + area.max.x) / 2, (area.min.y + area.max.y) / 2};
  const double t = ui.time() * 0.6;
  std::vector<Shape> shapes;
  for (const double phase : {0.0, 1.0 / 3, 2.0 / 3}) {
    // Keeping only the fraction makes each ring grow from 0 to 1 and start over, one cycle taking
    // 1 / 0.6, about 1.67 s. At t = 0.5 the three phases give 0.5, 0.83 and 0.17, so the radii are
    // about 49, 72 and 26 and the alphas about 90, 30 and 150: a ring fades as it widens.
    const double g = t + phase - std::floor(t + phase);
    const auto alpha = static_cast<std::uint8_t>(std::clamp((1 - g) * 180, 0.0, 255.0));
    shapes.emplace_back(CircleOutline{centre, static_cast<float>(14 + 70 * g), 2, premultiplied(kRadarRing, alpha)});
  }
  for (FilledRect& pixel : paint_pixel_sprite(centre.x - 16, centre.y - 16, PixelSprite::Cat, 1, 1)) {
    shapes.emplace_back(pixel);
  }
  ui.paint(shapes);
  // About 30 frames a second keeps the rings smooth; the page's own request of 0.25 s would make
  // them jump.
  ui.request_repaint_after(0.033);
}

bool draw_connect_step(Ui& ui, DesktopApp& app) {
  if (connected(app)) {
    const std::string name =
        app.link_status.peer_device_name.value_or(other_computer_label(app.link_status.peer_platform));
    draw_done_item(ui, "Connected to " + name);
    return true;
  }
  draw_searching_radar(ui);
  ui.space(10);
  draw_computers_card(ui, app);
  return false;
}

// Whichever computer's input moved last becomes the pair's input source, once the link is up.
void detect_mouse(DesktopApp& app) {
  WizardProgress& visit = app.wizard_progress;
  const core::Instant now = app.clock->now();
  // Input from before the step was entered does not count, so the movement that brought the user
  // here is not taken as the answer.
  const core::Instant since = visit.entered_at.value_or(now);
  const auto counts = [&](const std::optional<core::Instant>& at) {
    // Both bounds must hold. With the step entered at 10.0 s and the time now 12.0 s, a stamp of
    // 9.9 s is too early, one of 10.2 s is 1.8 s old and too stale, and one of 11.0 s counts.
    return at && *at >= since && now - *at < kMouseActivityWindow;
  };
  const auto& local = app.snapshot_times.local_activity_at;
  const auto& peer = app.snapshot_times.peer_activity_at;
  const bool local_counts = counts(local);
  const bool peer_counts = counts(peer);
  // Leaves `mouse_seen` as it was: once some input has counted, the goal stays reached for the
  // rest of the visit even when both mice rest.
  if (!local_counts && !peer_counts) return;
  // Equal stamps favour this computer.
  const bool local_is_latest = local_counts && (!peer_counts || !(*peer > *local));
  visit.mouse_seen = true;

  const bool this_is_receiver = !app.settings || app.settings->role == core::Role::Receiver;
  // A change is due only when the computer that moved is not the source yet: this one moved and is
  // the receiver, or the other moved and this one is the controller. Both flags are then equal.
  // Without settings this computer is taken as the receiver.
  if (local_is_latest != this_is_receiver) return;
  // Each change saves and restarts, so two mice moved in turn must not switch the role back and
  // forth. After a change at 5.0 s the next one has to come later than 7.5 s.
  if (visit.mouse_applied_at && now - *visit.mouse_applied_at <= kMouseChangeHoldOff) return;
  if (app.pause_reason || !connected(app)) return;
  visit.mouse_applied_at = now;
  if (app.settings) {
    // The new role gets a fresh revision before the save, so the two are stored together.
    app.settings->role = local_is_latest ? core::Role::Controller : core::Role::Receiver;
    app.settings->source_revision = core::unix_time_ms(*app.clock);
    app.save_settings_and_restart();
  }
}

bool draw_mouse_step(Ui& ui, DesktopApp& app) {
  // Detection comes before the drawing, so the line below already names the source it has just
  // chosen.
  detect_mouse(app);
  arrangement_card(app, ui, true);
  ui.space(12);
  const WizardProgress& visit = app.wizard_progress;
  if (visit.mouse_seen || visit.mouse_applied_at) {
    const bool this_is_source = app.settings && app.settings->role == core::Role::Controller;
    const std::string word = this_is_source ? std::string(kWindowsPcLabel) : other_computer_label(app.link_status.peer_platform);
    draw_done_item(ui, "Using the " + word + "’s mouse and keyboard");
    ui.styled_text("Wrong one? Click the other computer. You can change this later in Settings.",
                   {13, palette::kBodyText});
  }
  return visit.mouse_seen;
}

bool draw_screens_step(Ui& ui, DesktopApp& app) {
  const TestDriveProgress& drive = app.test_drive_progress;
  // One direction is enough here, while the checklist's first row asks for both.
  const bool done = drive.crossed_over || drive.came_back;
  // A push against the edge that is not shared means the sides are the wrong way round; flipping
  // them back and forth on every snapshot would never settle, so once per visit.
  if (!done && drive.pushed_opposite_edge && !app.wizard_progress.flipped_sides) {
    app.wizard_progress.flipped_sides = true;
    swap_screen_sides(app);
  }
  arrangement_card(app, ui, false);
  ui.space(12);
  draw_crossing_test(ui, done, app);
  return done;
}

bool draw_test_drive_step(Ui& ui, DesktopApp& app) {
  const std::array<TestDriveItem, 4> items = test_drive_items(app);
  const auto done = static_cast<int>(std::ranges::count_if(items, [](const TestDriveItem& item) { return item.done; }));
  ui.begin_frame_box("test-drive-card", kChecklistCard);
  draw_test_drive_checklist(ui, items, done);
  ui.end_frame_box();
  ui.styled_text("Skip any you can’t try right now. Avoid password boxes while testing.", {13, palette::kBodyText});
  // This step does not advance by itself; the result only turns "Skip" into "Continue".
  return done == 4;
}

// Draws the step's body; true when its goal is reached.
bool draw_step_body(Ui& ui, DesktopApp& app, std::uint64_t step) {
  // The first and last steps have no goal to wait for and always report true; the last is the
  // default case, so it also takes any larger number.
  switch (step) {
    case 0:
      ui.begin_frame_box("hello-card", kStepCard);
      draw_hello_banner(ui, app);
      ui.end_frame_box();
      return true;
    case kPermissionsStep:
      return draw_permissions_step(ui, app);
    case kConnectStep:
      return draw_connect_step(ui, app);
    case kMouseStep:
      return draw_mouse_step(ui, app);
    case kScreensStep:
      return draw_screens_step(ui, app);
    case kTestDriveStep:
      return draw_test_drive_step(ui, app);
    default:
      draw_done_extras(ui, app);
      return true;
  }
}

// `still_here`: no button of this frame moved the wizard or left it.
void advance_automatically(Ui& ui, DesktopApp& app, std::uint64_t step, bool can_continue, bool still_here) {
  WizardProgress& visit = app.wizard_progress;
  const bool advancing_step = step == kPermissionsStep || step == kConnectStep || step == kScreensStep;
  // Any failing condition clears the timer, so the goal must hold without a break for the whole
  // delay. Reached at 2.0 s, lost at 2.8 s and reached again at 3.0 s, it moves on at about 4.1 s.
  // A step entered by going back waits for a click.
  if (!advancing_step || !can_continue || !visit.entered_forward || !still_here) {
    visit.advance_started_at.reset();
    return;
  }
  const core::Instant now = app.clock->now();
  if (!visit.advance_started_at) visit.advance_started_at = now;
  if (now - *visit.advance_started_at >= kAutoAdvanceDelay) {
    advance_setup_step(app, step);
  } else {
    // Frames come only on request or input, so this asks for one soon enough to notice the end of
    // the delay without waiting for the page's slower repaint.
    ui.request_repaint_after(0.1);
  }
}

}  // namespace

std::array<TestDriveItem, 4> test_drive_items(const DesktopApp& app) {
  const TestDriveProgress& drive = app.test_drive_progress;
  const bool clipboard_on = app.settings && app.settings->clipboard.enabled;
  const auto title = [](std::string_view glyph_text, std::string_view text) {
    return std::string(glyph_text) + "  " + std::string(text);
  };
  // The row order is fixed and there are exactly four entries, which is the count
  // `draw_test_drive_step` compares with.
  return {{
      {title(glyph::kArrowsLeftRight, "Cross over and come back"), "", drive.crossed_over && drive.came_back},
      {title(glyph::kCursorClick, "Click something over there"), "", drive.clicked_across},
      {title(glyph::kBackspace, "Type a few letters, then hold Backspace"), "", drive.backspace_held},
      {title(glyph::kClipboardText,
             clipboard_on ? "Copy text on one, paste on the other" : "Clipboard sharing is off: nothing to test"),
       "", drive.clipboard_shared || !clipboard_on},
  }};
}

std::uint64_t current_setup_step(const DesktopApp& app) {
  if (!app.settings) return 0;
  // The cap keeps a stored number beyond the last step from indexing past the end of `kSteps`.
  return std::min(app.preferences.setup_step, DesktopPreferences::kLastSetupStep);
}

void SetupWizard::show(DesktopApp& app, Ui& ui) const {
  const std::uint64_t step = current_setup_step(app);
  enter_step(app, step);

  page_header(app, ui, kSetupPageLabel);
  ui.space(16);
  draw_step_indicator(ui, step);
  ui.space(18);
  if (app.pause_reason) {
    draw_safety_pause_card(ui, app);
    ui.space(12);
  }
  page_title(ui, kSteps[step].title, kSteps[step].subtitle);
  const bool can_continue = draw_step_body(ui, app, step);
  // Enter in the name field does what "Let’s go" does.
  const bool name_submitted = step == 0 && ui.field_submitted();
  if (app.setup_form.name_error) ui.styled_text(*app.setup_form.name_error, {kDefaultFontSize, palette::kError});
  if (app.notice) ui.styled_text(*app.notice, {kDefaultFontSize, palette::kBodyText});
  ui.space(18);
  // Taken before the buttons act: "Finish later" leaves the stored step alone, so this flag is the
  // only trace of that click.
  const bool shown_before = app.setup_wizard_shown;
  draw_wizard_nav(ui, step, app, can_continue);
  // If a click has already moved the wizard from 0 to 1 in this frame, the stored step no longer
  // equals `step` and Enter is ignored; otherwise one frame could advance twice.
  if (name_submitted && current_setup_step(app) == step && app.setup_wizard_shown == shown_before) {
    advance_setup_step(app, step);
  }
  // Worked out again rather than reused, since Enter may have moved the wizard after the first
  // comparison.
  const bool still_here = current_setup_step(app) == step && app.setup_wizard_shown == shown_before;
  ui.space(14);
  emergency_hint_row(ui);
  advance_automatically(ui, app, step, can_continue, still_here);
  // Keeps the page redrawn about four times a second without input, so a new link state, activity
  // stamp or tick in the application state shows up and is acted on.
  ui.request_repaint_after(0.25);
}

}  // namespace brindlepot::app
