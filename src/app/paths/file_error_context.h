#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "app/base/app_error.h"

// Turns a failed file operation into an error whose text names the file: the context line is
// the error's own text, the system's (or the JSON reader's) failure its cause.
namespace brindlepot::app {

// `words` followed by the path's display form (core::path_display), with `cause` kept.
AppError file_error(std::string_view words, const std::filesystem::path& path, AppError::Cause cause);

namespace detail {

template <class T, class E>
std::expected<T, AppError> with_file_context(std::string_view words, std::expected<T, E>&& result,
                                              const std::filesystem::path& path) {
  if (result) {
    if constexpr (std::is_void_v<T>) {
      return {};
    } else {
      return std::move(*result);
    }
  }
  return std::unexpected(file_error(words, path, AppError::Cause(std::move(result).error())));
}

}  // namespace detail

inline constexpr std::string_view kCouldNotRead = "could not read ";
inline constexpr std::string_view kCouldNotParse = "could not parse ";
inline constexpr std::string_view kCouldNotCreate = "could not create ";
inline constexpr std::string_view kCouldNotWrite = "could not write ";
inline constexpr std::string_view kCouldNotOpenLogFile = "could not open the log file ";

// Each passes a success through unchanged and gives a failure its context line.
template <class T, class E>
std::expected<T, AppError> read_error_context(std::expected<T, E> result, const std::filesystem::path& path) {
  return detail::with_file_context(kCouldNotRead, std::move(result), path);
}
template <class T, class E>
std::expected<T, AppError> parse_error_context(std::expected<T, E> result, const std::filesystem::path& path) {
  return detail::with_file_context(kCouldNotParse, std::move(result), path);
}
template <class T, class E>
std::expected<T, AppError> create_error_context(std::expected<T, E> result, const std::filesystem::path& path) {
  return detail::with_file_context(kCouldNotCreate, std::move(result), path);
}
// The same for a folder that could not be created.
template <class T, class E>
std::expected<T, AppError> create_error_context_path(std::expected<T, E> result,
                                                     const std::filesystem::path& folder) {
  return detail::with_file_context(kCouldNotCreate, std::move(result), folder);
}
template <class T, class E>
std::expected<T, AppError> write_error_context(std::expected<T, E> result, const std::filesystem::path& path) {
  return detail::with_file_context(kCouldNotWrite, std::move(result), path);
}
template <class T, class E>
std::expected<T, AppError> log_file_error_context(std::expected<T, E> result, const std::filesystem::path& path) {
  return detail::with_file_context(kCouldNotOpenLogFile, std::move(result), path);
}

}  // namespace brindlepot::app
