#pragma once

// The one thin layer the program's widgets are drawn through. Each call draws with the toolkit
// and records the widget (kind, label or id, enabled flag, value, rectangle, window), so tests
// find widgets by window and label and act on them through the toolkit's input on later frames.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/interface/kit/interface_fonts.h"
#include "app/interface/kit/paint.h"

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

// "button", "label", "checkbox", "text_field", …
std::string_view widget_kind_name(WidgetKind kind);

// How a piece of text is drawn: size in points, colour, whether it may wrap (at spaces only, so a
// name or an address with dots in it stays whole), and whether it is strong (the bold face).
struct TextStyle {
  constexpr TextStyle(float size = kDefaultFontSize, Rgb colour = {240, 245, 250}, bool wrap = true,
                      FontFamily family = FontFamily::Proportional, bool strong = false)
      : size(size), colour(colour), wrap(wrap), family(family), strong(strong) {}
  float size;
  Rgb colour;
  bool wrap;
  FontFamily family;
  bool strong;
};

// Strong text: the proportional bold face.
constexpr TextStyle strong_text(float size, Rgb colour, bool wrap = true) {
  return {size, colour, wrap, FontFamily::Proportional, true};
}

// A framed block: background and outline drawn behind contents laid out inside the margins.
struct FrameStyle {
  constexpr FrameStyle(float margin_x, float margin_y, float radius, PremultipliedRgba fill, float stroke_width = 0,
                       PremultipliedRgba stroke = {})
      : margin_x(margin_x), margin_y(margin_y), radius(radius), fill(fill), stroke_width(stroke_width), stroke(stroke) {}
  float margin_x;
  float margin_y;
  float radius;
  PremultipliedRgba fill;
  float stroke_width;
  PremultipliedRgba stroke;
};

struct ButtonStyle {
  constexpr ButtonStyle(TextStyle text, PremultipliedRgba fill, float radius, float stroke_width = 0,
                        PremultipliedRgba stroke = {}, Point min_size = {}, float align_x = 0.5f)
      : text(text), fill(fill), radius(radius), stroke_width(stroke_width), stroke(stroke), min_size(min_size),
        align_x(align_x) {}
  TextStyle text;
  PremultipliedRgba fill;
  float radius;
  float stroke_width;
  PremultipliedRgba stroke;
  Point min_size;
  // Where the label sits across the button: 0 at the left, 0.5 centred.
  float align_x;
};

class Ui;

// One row of a two-column grid: a name and the widget drawn as its value.
struct GridRow {
  std::string_view name;
  std::function<void(Ui&)> value;
};

// What the pointer did to an area this frame.
struct Interaction {
  bool hovered = false;
  bool clicked = false;
};

struct WidgetRecord {
  WidgetKind kind = WidgetKind::Label;
  std::string label;  // the visible label, or the id of a widget without one
  bool enabled = true;
  // checkbox "true"/"false", field text, chosen item, progress fraction, a styled button's fill
  // ("#rrggbbaa", premultiplied), …
  std::string value;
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
  bool resizable = true;
  // Borderless and fixed where it was placed, always behind the other windows: the main
  // window's central panel.
  bool backdrop = false;
  // A dialog that needs an answer: it dims everything behind it and takes all input until the
  // caller stops drawing it and calls close_modal.
  bool modal = false;
  // Set when Escape is pressed while the window has the keyboard focus (and no field is being
  // edited), as a desktop window's Escape dismisses it. A window with `open` is closed instead.
  bool* dismissed = nullptr;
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
  // Takes down a modal window that is no longer drawn, so it stops dimming and blocking the rest.
  void close_modal(std::string_view title);

  // In the secondary look of the palette: dark fill, muted outline, rounded corners.
  bool button(std::string_view label);
  void label(std::string_view text);
  bool checkbox(std::string_view label, bool& value);
  // The text fields refuse a character the toolkit cannot hold (its characters are 16 bits, so
  // emoji and the rest beyond them would otherwise be kept as U+FFFD): the text never holds a
  // character other than the one typed. An edit that would bring one in is not applied.
  bool text_field(std::string_view id, std::string& text);
  // A text box `width` points wide showing `hint` while empty: one line, or `rows` lines that
  // scroll. No length limit.
  bool text_box(std::string_view id, std::string& text, std::string_view hint, float width, int rows = 1);
  // Whether the field refused a character since it was last taken up (clicked into or focused).
  bool refused_character(std::string_view id) const { return refused_fields_.contains(id); }
  // True when the last one-line text box was left with Enter this frame.
  bool field_submitted() const { return field_submitted_; }
  bool combo(std::string_view label, std::size_t& selected, std::span<const std::string_view> items);
  bool selectable(std::string_view label, bool selected);
  bool collapsing(std::string_view label);
  // With an overlay text, the record's label is that text.
  void progress_bar(std::string_view id, float fraction, std::string_view overlay = {});
  // A bar `height` points high filled in `fill`, without text.
  void progress_bar(std::string_view id, float fraction, float height, Rgb fill);
  bool hyperlink(std::string_view text);
  bool radio_button(std::string_view label, bool active);
  // A combo box showing `preview` closed; while it returns true the caller draws the open list,
  // then calls end_combo.
  bool begin_combo(std::string_view id, std::string_view preview, float width);
  void end_combo();
  // A turning arc `size` points across on the interface clock; asks for repaints while shown.
  void spinner(std::string_view id, float size);
  // Names in the first column (at least `min_column_width` wide, in `name_style`) and the rows'
  // values beside them, `spacing` apart; recorded as an Area under `id`.
  void grid(std::string_view id, std::span<const GridRow> rows, float min_column_width, Point spacing,
            const TextStyle& name_style);
  // A scrolling region of `size` points (0 takes the available extent); what is drawn inside is
  // recorded in the enclosing window.
  void begin_scroll_area(std::string_view id, Point size);
  // A scrolling region `width` points wide and as high as its contents were last frame, but at
  // most `max_height`.
  void begin_fitted_scroll_area(std::string_view id, float width, float max_height);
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
  void paint(std::span<const Shape> shapes);
  // Paints only inside `clip` (and the current clip rectangle).
  void paint_within(Rect clip, std::span<const Shape> shapes);

  // Layout and styled drawing of the interface's own widgets.
  // Sizes text in the baked fonts; without them the default font is scaled.
  void set_fonts(const InterfaceFonts* fonts) { fonts_ = fonts; }
  void styled_text(std::string_view text, const TextStyle& style);
  // Paints one line of text with its top-left corner at `at`, outside the layout.
  void text_at(std::string_view text, Point at, const TextStyle& style);
  Point text_size(std::string_view text, float size, bool strong = false) const;
  // One line of `text` in `style`'s face and size.
  Point text_size(std::string_view text, const TextStyle& style) const;
  bool styled_button(std::string_view label, const ButtonStyle& style);
  // The size styled_button gives `label` in `style`, so a row can be laid out before it is drawn.
  Point button_size(std::string_view label, const ButtonStyle& style) const;
  // The next widget goes on the same line, `spacing` points after the last (the style's item
  // spacing when negative).
  void same_line(float spacing = -1);
  void new_line();
  // A vertical gap; after same_line a horizontal one.
  void space(float points);
  void space_x(float points);
  float available_width() const;
  Point item_spacing() const;
  float available_height() const;
  Point cursor() const;
  // Where the current line starts and the region ends, in screen coordinates.
  float line_left() const;
  float region_right() const;
  // A top-down column `width` points wide (its widgets wrap inside it); returns its rectangle.
  void begin_column(float width);
  Rect end_column();
  void begin_group();
  Rect end_group();
  void begin_frame_box(std::string_view id, const FrameStyle& style);
  Rect end_frame_box();
  // The pointer over `rect`; clicks count only when `clickable` (then Tab reaches it and Enter
  // clicks it too). Recorded as an Area under `id`.
  Interaction interact(std::string_view id, Rect rect, bool clickable);
  // Records `rect` as an Area under `id`, for tests and the test-control endpoint to find.
  void record_area(std::string_view id, Rect rect);
  bool last_item_hovered() const;
  bool last_item_clicked() const;
  // Shown while the last widget is hovered; recorded as a label in the window "tooltip".
  void tooltip_on_hover(std::string_view text);
  void hand_cursor_on_hover();
  // Widgets between these calls are told apart by `id` from same-labelled ones elsewhere.
  void push_id(std::string_view id);
  void pop_id();
  // Moves a value towards `target` over `duration_s` seconds of the interface clock.
  float animate(std::string_view id, float target, float duration_s);
  // The earliest repaint asked for during this frame, in seconds from now.
  void request_repaint_after(double seconds);
  std::optional<double> repaint_after() const { return repaint_after_; }

 private:
  void record(WidgetKind kind, std::string_view label, std::string value = {});
  // Undoes an edit that brought in a character the toolkit could not hold, and keeps the field's
  // refusal for refused_character; returns whether the text changed after all. Call it right
  // after the field's toolkit call.
  bool keep_typed_text(std::string_view id, const std::string& before, std::string& text, bool changed, bool refused);
  // The keyboard's share of a focusable widget just drawn: true when Enter activates it.
  bool keyboard_activated();
  void note_focusable();

  std::vector<WidgetRecord> widgets_;
  std::vector<std::string> windows_;
  // How each open window ends: a window always, a modal's pop-up only when its body was drawn.
  enum class WindowEnd : std::uint8_t { Window, Modal, Nothing };
  std::vector<WindowEnd> window_ends_;
  std::vector<bool> disabled_;
  // Tab: the toolkit's ids of the widgets Tab can reach, this frame and the last.
  std::vector<unsigned int> focusable_;
  std::vector<unsigned int> focusable_last_frame_;
  bool field_submitted_ = false;
  struct FittedArea {
    unsigned int storage_key;
  };
  std::vector<std::optional<FittedArea>> scroll_areas_;

  struct Column {
    float right;
    Point start;
  };
  struct FrameBox;
  struct Animation {
    float from;
    float to;
    double started;
    float duration;
  };
  const InterfaceFonts* fonts_ = nullptr;
  std::vector<Column> columns_;
  std::vector<std::shared_ptr<FrameBox>> frames_;
  std::map<std::string, Animation, std::less<>> animations_;
  std::optional<double> repaint_after_;
  std::set<std::string, std::less<>> refused_fields_;
};

}  // namespace brindlepot::app
