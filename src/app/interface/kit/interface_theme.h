#pragma once

struct ImGuiStyle;

namespace brindlepot::app {

// The toolkit's dark visuals with the interface's own text, panel, window, field, widget and
// selection colours.
void apply_interface_theme(ImGuiStyle& style);

}  // namespace brindlepot::app
