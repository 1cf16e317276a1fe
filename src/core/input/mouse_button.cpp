#include "core/input/mouse_button.h"

#include <ostream>

namespace brindlepot::core {

void serialize_json(std::string& out, MouseButton button) {
  out += '"';
  out += variant_name(button);
  out += '"';
}

std::ostream& operator<<(std::ostream& out, MouseButton button) { return out << variant_name(button); }

}  // namespace brindlepot::core
