#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/base/app_error.h"
#include "core/base/clock.h"
#include "core/base/serialization_error.h"

namespace brindlepot::app {

// The agreement version built into this program; an acceptance of any other version is void.
inline constexpr std::string_view kCurrentEulaVersion = "2026-08-14";

// Proof that the user accepted the end-user agreement: which version and when. Kept in
// legal-acceptance.json in the configuration folder.
struct LegalAcceptance {
  std::string eula_version;
  std::uint64_t accepted_at_unix_ms = 0;

  // Whether a readable record for kCurrentEulaVersion exists. Never fails: every failure counts
  // as not accepted. Asking creates the configuration folder.
  static bool is_current();
  static bool is_current_in(const std::filesystem::path& folder);
  static bool is_current_file(const std::filesystem::path& file);

  // Writes a record for kCurrentEulaVersion at the clock's present time (whole milliseconds, 0
  // before 1970) and returns it. Failures: the folder's texts, "could not create <parent>",
  // "could not write <file>" with the system's reason; an existing read-only record is refused
  // and kept.
  static std::expected<LegalAcceptance, AppError> record_now(const core::Clock& clock);
  static std::expected<LegalAcceptance, AppError> record_now_in(const std::filesystem::path& folder,
                                                                const core::Clock& clock);
  static std::expected<LegalAcceptance, AppError> record_now_file(const std::filesystem::path& file,
                                                                  const core::Clock& clock);

  // The file's exact bytes: two-space indent, keys in declared order, no final line break.
  std::string to_json() const;
  // Strict reading: both keys required, no repeats, unknown keys skipped; also an array in
  // field order.
  static std::expected<LegalAcceptance, core::SerializationError> from_json(std::string_view text);

  bool operator==(const LegalAcceptance&) const = default;
};

}  // namespace brindlepot::app
