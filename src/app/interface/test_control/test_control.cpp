/*
 * Carries out test-control commands at frame starts, by reading state, playing input or calling
 * the platform. before_toolkit_frame counts the frame and plays at most one queued step;
 * at_frame_start first settles the action in progress and then takes new lines until one starts
 * another. handle either answers directly or fills steps_ and pending_, which settle_pending later
 * turns into the answer. The steps, the pending action and the frame counters have no lock, so the
 * frame methods belong on one thread.
 */
#include "app/interface/test_control/test_control.h"

#include <fmt/format.h>

#include <utility>

#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/state/desktop_app.h"
#include "core/base/log.h"

namespace brindlepot::app {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kLogTarget = "brindlepot_app::test_control";

// None becomes a JSON null, so the key stays in the answer.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

Json frame_json(const Ui& facade, std::uint64_t frame_number) {
  Json windows = Json::array();
  Json widgets = Json::array();
  for (const WidgetRecord& widget : facade.widgets()) {
    // Each window is listed once, in the order its first widget appears; one with no recorded
    // widget is not listed.
    if (std::find(windows.begin(), windows.end(), widget.window) == windows.end()) windows.push_back(widget.window);
    widgets.push_back({{"kind", widget_kind_name(widget.kind)},
                       {"label", widget.label},
                       {"enabled", widget.enabled},
                       {"value", widget.value},
                       {"window", widget.window},
                       {"rect", {widget.rect.min.x, widget.rect.min.y, widget.rect.max.x, widget.rect.max.y}}});
  }
  return {{"frame", frame_number}, {"windows", std::move(windows)}, {"widgets", std::move(widgets)}};
}

Json state_json(const DesktopApp& app) {
  const net::LinkStatus& link = app.link_status;
  return {{"runtime_status", runtime_status_name(app.runtime_status)},
          {"link",
           {{"state", net::connection_state_name(link.state)},
            {"peer_device_id", optional_text(link.peer_device_id)},
            {"peer_device_name", optional_text(link.peer_device_name)},
            {"last_error", optional_text(link.last_error)}}},
          {"pointer_state", core::control_state_name(app.pointer_state)},
          {"notice", optional_text(app.notice)}};
}

// Lets an item be named without its label's indent: "  Left" matches "Left". Tabs stay.
std::string_view trim_leading_spaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// The widget the command names, or why it cannot be acted on.
std::expected<const WidgetRecord*, std::string> find_widget(const Ui* facade, const WidgetRef& ref) {
  if (facade == nullptr) return std::unexpected(std::string("the window records no widgets"));
  // A heading may share its text with the control a user would act on ("Connect" names a step
  // and a button): the control wins.
  const WidgetRecord* found = nullptr;
  // With a label "Connect" followed by a button "Connect", the label is held first, then the
  // button replaces it and ends the search. Among several labels the first stays.
  for (const WidgetRecord& widget : facade->widgets()) {
    if (widget.window != ref.window || widget.label != ref.label) continue;
    const bool plain_text = widget.kind == WidgetKind::Label;
    if (found == nullptr || (found->kind == WidgetKind::Label && !plain_text)) found = &widget;
    if (!plain_text) break;
  }
  if (found == nullptr) return std::unexpected(fmt::format("no widget \"{}\" in window \"{}\"", ref.label, ref.window));
  // Checked after the choice, so a disabled control is reported even if an enabled one of the same
  // name follows. The pointer returned below refers to the facade's own record and is meant for
  // use within the current command.
  if (!found->enabled) return std::unexpected(fmt::format("\"{}\" in \"{}\" is disabled", ref.label, ref.window));
  return found;
}

}  // namespace

// `platform` may be null; platform commands then get an error answer.
TestControl::TestControl(core::Receiver<std::string> requests, core::Sender<std::string> answers,
                         std::shared_ptr<platform::PlatformTestControl> platform)
    : requests_(std::move(requests)), answers_(std::move(answers)), platform_(std::move(platform)) {}

void TestControl::before_toolkit_frame() {
  // Counted even when no step is waiting, because settle_pending measures by this number whether a
  // frame has passed since the last step.
  ++frame_number_;
  if (steps_.empty()) return;
  play_input_step(steps_.front());
  steps_.pop_front();
  last_step_frame_ = frame_number_;
}

void TestControl::answer(std::string line) {
  // The server thread is gone only when the endpoint is being taken down; nobody waits then.
  (void)answers_.send(std::move(line));
}

// Replaces any queued steps and starts a fresh Pending, which also clears the item, window and
// rectangle of an earlier choice. Call it only when no action is pending, or that action's answer
// is lost.
void TestControl::start_steps(nlohmann::json id, std::vector<UiInputStep> steps) {
  steps_.assign(steps.begin(), steps.end());
  pending_ = Pending{.id = std::move(id)};
}

bool TestControl::settle_pending(const Ui* facade) {
  // The frame that played the last step has drawn only once the next one begins.
  if (!steps_.empty() || last_step_frame_ == frame_number_) return false;
  if (pending_->item) {
    if (facade != nullptr) {
      for (const WidgetRecord& widget : facade->widgets()) {
        if (widget.kind != WidgetKind::Selectable || !widget.enabled) continue;
        // The untrimmed comparison lets a command also give the label with its leading spaces.
        if (widget.label != *pending_->item && trim_leading_spaces(widget.label) != *pending_->item) continue;
        // A list is laid out on the frame it opens and may move on the next: the item is clicked
        // where two frames in a row put it.
        if (pending_->item_rect != widget.rect) {
          pending_->item_rect = widget.rect;
          break;
        }
        // With the item cleared, the next settled call takes the plain path below and answers
        // under the same id once the click has played.
        pending_->item.reset();
        const std::vector<UiInputStep> click = click_steps(centre_of(widget.rect));
        steps_.assign(click.begin(), click.end());
        return false;
      }
    }
    // From 30, the first 29 frames without a click keep waiting and the 30th gives the error. A
    // missing facade counts down as well.
    if (--pending_->frames_left > 0) return false;
    answer(control_error(pending_->id,
                         fmt::format("no item \"{}\" in the open box of \"{}\"", *pending_->item, pending_->window)));
    pending_.reset();
    return true;
  }
  // This says that the input was played; whether the widget reacted is not checked.
  answer(control_answer(pending_->id));
  pending_.reset();
  return true;
}

void TestControl::at_frame_start(DesktopApp& app, const Ui* facade, WindowFrame& frame) {
  // The steps and the item search advance only with frames, so a waiting action asks for the next
  // one itself.
  if (pending_ && !settle_pending(facade)) {
    frame.request_repaint_after(kStepInterval);
    return;
  }
  // Commands answered at once can follow each other within a frame. The first that sets pending_
  // ends the loop and leaves later lines in the queue.
  while (!pending_) {
    auto line = requests_.try_recv();
    if (!line) break;
    handle(*line, app, facade, frame);
  }
  // Needed again here, since a command handled just now may have started an action.
  if (pending_) frame.request_repaint_after(kStepInterval);
}

void TestControl::handle(const std::string& line, DesktopApp& app, const Ui* facade, WindowFrame& frame) {
  auto request = read_control_request(line);
  if (!request) {
    core::log::warn(kLogTarget, "refused a test-control line", {{"error", request.error().error}});
    answer(control_error(request.error().id, request.error().error));
    return;
  }
  const Json& id = request->id;
  // Every branch must lead to one answer, given now, by a callback or through pending_, because
  // the server thread waits for it before it passes on another line. The last branch reads
  // PlatformCommand's fields, so a new command type needs a branch of its own before it.
  std::visit(
      [&](auto& command) {
        using Command = std::decay_t<decltype(command)>;
        if constexpr (std::is_same_v<Command, FrameQuery>) {
          // Without a facade the answer keeps its shape, with empty lists, while the widget
          // commands report an error.
          if (facade == nullptr) {
            answer(
                control_answer(id, {{"frame", frame_number_}, {"windows", Json::array()}, {"widgets", Json::array()}}));
          } else {
            answer(control_answer(id, frame_json(*facade, frame_number_)));
          }
        } else if constexpr (std::is_same_v<Command, StateQuery>) {
          answer(control_answer(id, state_json(app)));
        } else if constexpr (std::is_same_v<Command, ClickCommand>) {
          auto widget = find_widget(facade, command.widget);
          if (!widget) return answer(control_error(id, widget.error()));
          start_steps(id, click_steps(centre_of((*widget)->rect)));
        } else if constexpr (std::is_same_v<Command, TickCommand>) {
          auto widget = find_widget(facade, command.widget);
          if (!widget) return answer(control_error(id, widget.error()));
          if ((*widget)->kind != WidgetKind::Checkbox) {
            return answer(control_error(id, fmt::format("\"{}\" is not a checkbox", command.widget.label)));
          }
          // A click toggles the box, so it is played only when the state differs: "true" with `on`
          // true answers at once, "false" with `on` true clicks.
          if (((*widget)->value == "true") == command.on) return answer(control_answer(id));
          start_steps(id, click_steps(centre_of((*widget)->rect)));
        } else if constexpr (std::is_same_v<Command, TypeCommand>) {
          auto widget = find_widget(facade, command.widget);
          if (!widget) return answer(control_error(id, widget.error()));
          // Converted before any step is queued, so bad text is refused without touching the
          // field.
          auto typed = typing_steps(command.text);
          if (!typed) return answer(control_error(id, "\"text\" is not UTF-8"));
          // The field's whole text is replaced, as a user selecting it all before typing would.
          std::vector<UiInputStep> steps = click_steps(centre_of((*widget)->rect));
          for (const UiInputStep& step : select_all_steps()) steps.push_back(step);
          steps.insert(steps.end(), typed->begin(), typed->end());
          start_steps(id, std::move(steps));
        } else if constexpr (std::is_same_v<Command, ChooseCommand>) {
          auto widget = find_widget(facade, command.widget);
          if (!widget) return answer(control_error(id, widget.error()));
          start_steps(id, click_steps(centre_of((*widget)->rect)));
          // Set after start_steps, which replaces pending_ as a whole. The queued click only opens
          // the box; settle_pending finds the item and clicks it.
          pending_->item = command.item;
          pending_->window = command.widget.window;
          pending_->frames_left = kItemFrames;
        } else if constexpr (std::is_same_v<Command, SettingsCommand>) {
          app.settings_section = command.section ? stored_byte(*command.section) : kNoSettingsSection;
          answer(control_answer(id));
        } else if constexpr (std::is_same_v<Command, ScreenshotCommand>) {
          // The callback holds its own copies of the id and the path, as the references here end
          // with handle, and this object must still exist when it runs. pending_ stays empty
          // meanwhile.
          frame.save_screenshot(command.file, [this, id, file = command.file](std::expected<void, WindowError> saved) {
            answer(saved ? control_answer(id, {{"file", file.string()}}) : control_error(id, saved.error().message()));
          });
        } else if constexpr (std::is_same_v<Command, ResizeCommand>) {
          frame.send(ViewportCommand::size(command.width, command.height));
          // Sent as soon as the request is handed over, so it does not confirm the new size.
          answer(control_answer(id));
        } else if constexpr (std::is_same_v<Command, QuitCommand>) {
          core::log::info(kLogTarget, "quitting on the test driver's request");
          app.quit(frame);
          answer(control_answer(id));
        } else {
          if (!platform_) return answer(control_error(id, "this program has no platform test control"));
          platform::PlatformTestControl::Answer result;
          switch (command.kind) {
            case PlatformCommand::Kind::Input:
              result = platform_->input(command.request);
              break;
            case PlatformCommand::Kind::Injector:
              result = platform_->injector();
              break;
            case PlatformCommand::Kind::Clipboard:
              result = platform_->clipboard(command.request);
              break;
            case PlatformCommand::Kind::Permission:
              result = platform_->permission(command.request);
              break;
          }
          // Both outcomes become one answer line: the platform's fields are merged into the
          // success, its error text goes into the refusal.
          answer(result ? control_answer(id, std::move(*result)) : control_error(id, result.error()));
        }
      },
      request->command);
}

}  // namespace brindlepot::app
