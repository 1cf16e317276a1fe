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
  RadioButton,
};

struct WidgetRecord {
  WidgetKind kind = WidgetKind::Label;
  std::string label;  // the visible label, or the id of a widget without one
  bool enabled = true;
  std::string value;  // checkbox "true"/"false", field text, chosen item, progress fraction, …
  Rect rect;
  std::string window;  // the title of the window it is in; "" outside any
};

// How a window is framed; the defaults are the toolkit's.
struct WindowOptions {
  // The toolkit's id when it differs from the title; the record keeps the title.
  std::string_view id;
  // A close button in the title bar, which clears it.
  bool* open = nullptr;
  bool collapsible = true;
  // Sized to its content every frame, within the size constraints set before it.
  bool fit_content = false;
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
  bool begin_window(std::string_view title, const WindowOptions& options);
  void end_window();

  bool button(std::string_view label);
  void label(std::string_view text);
  bool checkbox(std::string_view label, bool& value);
  bool text_field(std::string_view id, std::string& text);
  bool combo(std::string_view label, std::size_t& selected, std::span<const std::string_view> items);
  bool selectable(std::string_view label, bool selected);
  bool collapsing(std::string_view label);
  // With an overlay text, the record's label is that text.
  void progress_bar(std::string_view id, float fraction, std::string_view overlay = {});
  bool hyperlink(std::string_view text);
  bool radio_button(std::string_view label, bool active);
  // A combo box showing `preview` closed; while it returns true the caller draws the open list,
  // then calls end_combo.
  bool begin_combo(std::string_view id, std::string_view preview, float width);
  void end_combo();
  // A scrolling region of `size` points (0 takes the available extent); what is drawn inside is
  // recorded in the enclosing window.
  void begin_scroll_area(std::string_view id, Point size);
  void end_scroll_area();
  // A selectable item that can be dragged, carrying `payload` to a drop target of the same type.
  void drag_source(std::string_view label, std::string_view type, std::string_view payload);
  // A selectable item that takes a dragged payload of `type`; the payload when one was dropped.
  std::optional<std::string> drop_target(std::string_view label, std::string_view type);

  void image(std::string_view label, TextureHandle texture, Point size, PremultipliedRgba tint);
  // Claims a painting surface of `size` points and returns where it is.
  Rect allocate(std::string_view id, Point size);
  void paint(std::span<const FilledRect> rects);
  void paint(const TexturedQuad& quad);

 private:
  void record(WidgetKind kind, std::string_view label, std::string value = {});

  std::vector<WidgetRecord> widgets_;
  std::vector<std::string> windows_;
  std::vector<bool> disabled_;
};

}  // namespace brindlepot::app
