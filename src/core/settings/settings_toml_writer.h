#pragma once

// Writing the settings record in the settings file's fixed layout: the six top-level lines, then
// the sections network, display, behaviour, clipboard, logging, keyboard (with its twelve slots)
// and dictation (with dictation.microphone when a microphone is chosen), each key in declared
// order and an absent optional value left out.

#include <expected>
#include <string>

#include "core/settings/config.h"
#include "core/base/core_error.h"
#include "core/settings/toml_document_writer.h"

namespace brindlepot::core::toml_write {

std::expected<void, CoreError> network_config(Document& document, const NetworkConfig& network);
void display_config(Document& document, const DisplayConfig& display);
void behaviour_config(Document& document, const BehaviourConfig& behaviour);
std::expected<void, CoreError> clipboard_config(Document& document, const ClipboardConfig& clipboard);
// Fails for a log-file path that is not valid Unicode.
std::expected<void, CoreError> logging_config(Document& document, const LoggingConfig& logging);
void dictation_config(Document& document, const DictationConfig& dictation);

// The whole file's text.
std::expected<std::string, CoreError> config(const Config& config);

}  // namespace brindlepot::core::toml_write
