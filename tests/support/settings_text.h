#pragma once

#include <string>
#include <string_view>

#include "core/settings/config.h"

namespace brindlepot::test {

// The three required top-level lines, to which a test appends the tables it is about.
inline constexpr std::string_view kRequiredLines =
    "device_name = \"Desk\"\nrole = \"controller\"\nlayout = \"mac-left\"\n";

// What reading a settings text ends with: "<loaded>", the text of a Config error, or the message
// of any other error.
inline std::string read_outcome(std::string_view text) {
  const auto config = core::Config::from_toml_str(text);
  if (config) return "<loaded>";
  if (const auto* error = config.error().get_if<core::CoreError::Config>()) return error->text;
  return config.error().message();
}

}  // namespace brindlepot::test
