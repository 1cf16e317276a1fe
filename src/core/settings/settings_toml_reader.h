#pragma once

// Reading the settings record from the parsed TOML tree, table by table. Each reader takes the
// value of its key and returns the record or a ReadFailure whose path runs from that value down
// to the failing key; the top-level reader gives paths from the top of the file.

#include <toml++/toml.h>

#include "core/settings/config.h"
#include "core/base/read_failure.h"

namespace brindlepot::core::toml_read {

ReadResult<NetworkConfig> network_config(const toml::node& node);
ReadResult<DisplayConfig> display_config(const toml::node& node);
ReadResult<BehaviourConfig> behaviour_config(const toml::node& node);
ReadResult<ClipboardConfig> clipboard_config(const toml::node& node);
ReadResult<LoggingConfig> logging_config(const toml::node& node);
ReadResult<MicrophoneChoice> microphone_choice(const toml::node& node);
ReadResult<DictationConfig> dictation_config(const toml::node& node);

// The whole record from the top-level table (after the legacy clean-up), without validation.
// Keys are visited in the tree's ascending byte order, so the first faulty key in that order is
// the one reported; missing required keys are reported afterwards, `device_name`, then `role`,
// then `layout`. A table missing altogether takes its record's default.
ReadResult<Config> config(const toml::table& top);

}  // namespace brindlepot::core::toml_read
