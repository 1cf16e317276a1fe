#pragma once

// The one thin layer the program's widgets are drawn through. Each call draws with the toolkit
// and records the widget (kind, label or id, enabled flag, value, rectangle, window), so tests
// find widgets by window and label and act on them through the toolkit's input on later frames.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/interface/paint.h"

namespace brindlepot::app {

enum class WidgetKind : std::uint8_t {
  Button,
  Label,
  Checkbox,
  TextField,
  Combo,
  Selectable,
  Collapsing,
  Window,
  DragSource,
  DropTarget,
  ProgressBar,
  Hyperlink,
  Image,
  Area,
};

struct WidgetRecord {
  WidgetKind kind = WidgetKind::Label;
  std::string label;  // the visible label, or the id of a widget without one
  bool enabled = true;
  std::string value;  // checkbox "true"/"false", field text, chosen item, progress fraction, …
  Rect rect;
  std::string window;  // the title of the window it is in; "" outside any
};

class Ui {
 public:
  // Starts a frame's record; the toolkit's own frame is begun by the caller.
  void begin_frame();
  const std::vector<WidgetRecord>& widgets() const { return widgets_; }

  // Seconds since the interface started: the toolkit's clock.
  double time() const;

  // Widgets after this call and before end_disabled are drawn and recorded as disabled.
  void begin_disabled(bool disabled);
  void end_disabled();

  bool begin_window(std::string_view title);
  void end_window();

  bool button(std::string_view label);
  void label(std::string_view text);
  bool checkbox(std::string_view label, bool& value);
  bool text_field(std::string_view id, std::string& text);
  bool combo(std::string_view label, std::size_t& selected, std::span<const std::string_view> items);
  bool selectable(std::string_view label, bool selected);
  bool collapsing(std::string_view label);
  void progress_bar(std::string_view id, float fraction);
  bool hyperlink(std::string_view text);
  // A selectable item that can be dragged, carrying `payload` to a drop target of the same type.
  void drag_source(std::string_view label, std::string_view type, std::string_view payload);
  // A selectable item that takes a dragged payload of `type`; the payload when one was dropped.
  std::optional<std::string> drop_target(std::string_view label, std::string_view type);

  void image(std::string_view label, TextureHandle texture, Point size, PremultipliedRgba tint);
  // Claims a painting surface of `size` points and returns where it is.
  Rect allocate(std::string_view id, Point size);
  void paint(std::span<const FilledRect> rects);
  void paint(const TexturedQuad& quad);
  void paint(std::span<const Shape> shapes);

  // A window with a close button bound to `open`; the toolkit knows it by `id` whatever its title.
  bool begin_closable_window(std::string_view title, std::string_view id, bool& open);
  bool radio(std::string_view label, bool active);
  // A combo box whose closed text is `preview`; `selected` may be past the items (none chosen).
  // While its list is open, each item is recorded as a selectable.
  bool combo(std::string_view label, std::string_view preview, std::size_t& selected,
             std::span<const std::string_view> items);
  // The last widget's hover text.
  void hover_text(std::string_view text);

  // An invisible widget of `size` that senses the pointer (a release ending a drag is no click);
  // recorded as an area under `id`.
  struct AreaResponse {
    Rect rect;
    bool hovered = false;
    bool clicked = false;
  };
  AreaResponse sense_area(std::string_view id, Point size);
  // Paints above every window (a dragged item's preview); recorded as an area named `layer`.
  void paint_foreground(std::string_view layer, std::span<const Shape> shapes);

  // Asks for the next frame within `seconds`; the earliest request of the frame holds.
  void request_repaint(double seconds);
  std::optional<double> repaint_within() const { return repaint_within_; }

 private:
  void record(WidgetKind kind, std::string_view label, std::string value = {});
  void record_window(std::string_view title, bool shown);

  std::vector<WidgetRecord> widgets_;
  std::vector<std::string> windows_;
  std::vector<bool> disabled_;
  std::optional<double> repaint_within_;
};

}  // namespace brindlepot::app
