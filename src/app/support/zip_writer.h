#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "app/base/app_error.h"

// The ZIP form of the diagnostics archive: deflated entries with fixed times, no ZIP64, no data
// descriptors and no comment, built in memory.
namespace brindlepot::app {

// An archive under construction, owned by one call.
struct DiagnosticsBundle {
  // Local headers and compressed data, in entry order.
  std::string data;
  // The central-directory records of the entries so far, kept apart until the end.
  std::string central_directory;
  std::uint16_t entry_count = 0;
};

// Appends `bytes` as the entry `name`: raw deflate at level 6, CRC-32, a local header dated
// 1980-01-01 00:00 and its central-directory record. A compressor failure is zlib's text; an
// entry that would not fit the 32-bit fields of the format is refused.
std::expected<void, AppError> write_zip_entry(DiagnosticsBundle& bundle, std::string_view name,
                                              std::string_view bytes);

// The whole archive: the entries, the central directory and the end record.
std::string finish_zip(DiagnosticsBundle bundle);

}  // namespace brindlepot::app
