#include "core/input/keyboard_action.h"

#include <ostream>

namespace brindlepot::core {

void serialize_json(std::string& out, KeyboardAction action) {
  out += '"';
  out += variant_name(action);
  out += '"';
}

std::ostream& operator<<(std::ostream& out, KeyboardAction action) { return out << variant_name(action); }

}  // namespace brindlepot::core
