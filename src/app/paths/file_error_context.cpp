#include "app/paths/file_error_context.h"

#include "core/base/path_display.h"

namespace brindlepot::app {

AppError file_error(std::string_view words, const std::filesystem::path& path, AppError::Cause cause) {
  std::string text(words);
  text += core::path_display(path);
  return AppError(std::move(text), std::move(cause));
}

}  // namespace brindlepot::app
