#include "app/paths/legal_acceptance.h"

#include <array>

#include "app/paths/config_folder.h"
#include "app/paths/file_error_context.h"
#include "core/base/atomic_file.h"
#include "core/base/read_whole_file.h"
#include "core/base/unix_time.h"
#include "net/identity/state_json.h"

namespace brindlepot::app {

std::string LegalAcceptance::to_json() const {
  net::StateJsonWriter writer;
  writer.begin_object();
  writer.key("eula_version");
  writer.value(eula_version);
  writer.key("accepted_at_unix_ms");
  writer.value(accepted_at_unix_ms);
  writer.end_object();
  // The writer's only fault is a version that is not UTF-8, which this program never records.
  auto text = std::move(writer).finish();
  return text ? std::move(*text) : std::string();
}

std::expected<LegalAcceptance, core::SerializationError> LegalAcceptance::from_json(std::string_view text) {
  LegalAcceptance read;
  net::StateJsonReader reader(text, /*quote_values=*/true);
  const std::array<net::StateJsonReader::Field, 2> fields = {{
      {"eula_version", true, [&](net::StateJsonReader& r) { return r.read_string(read.eula_version); }},
      {"accepted_at_unix_ms", true, [&](net::StateJsonReader& r) { return r.read_u64(read.accepted_at_unix_ms); }},
  }};
  auto parsed = reader.read_record("struct LegalAcceptance", fields);
  if (parsed) parsed = reader.finish();
  if (!parsed) return std::unexpected(core::SerializationError(std::move(parsed.error().description)));
  return read;
}

bool LegalAcceptance::is_current() {
  const auto file = legal_acceptance_path();
  return file && is_current_file(*file);
}

bool LegalAcceptance::is_current_in(const std::filesystem::path& folder) {
  const auto file = legal_acceptance_path(folder);
  return file && is_current_file(*file);
}

bool LegalAcceptance::is_current_file(const std::filesystem::path& file) {
  // Every failure means "not accepted"; the contexts are built for the record only.
  const auto bytes = read_error_context(core::read_whole_file(file), file);
  if (!bytes) return false;
  const auto record = parse_error_context(from_json(*bytes), file);
  return record && record->eula_version == kCurrentEulaVersion;
}

std::expected<LegalAcceptance, AppError> LegalAcceptance::record_now(const core::Clock& clock) {
  const auto file = legal_acceptance_path();
  if (!file) return std::unexpected(file.error());
  return record_now_file(*file, clock);
}

std::expected<LegalAcceptance, AppError> LegalAcceptance::record_now_in(const std::filesystem::path& folder,
                                                                        const core::Clock& clock) {
  const auto file = legal_acceptance_path(folder);
  if (!file) return std::unexpected(file.error());
  return record_now_file(*file, clock);
}

std::expected<LegalAcceptance, AppError> LegalAcceptance::record_now_file(const std::filesystem::path& file,
                                                                          const core::Clock& clock) {
  LegalAcceptance record{
      .eula_version = std::string(kCurrentEulaVersion),
      .accepted_at_unix_ms = core::unix_time_ms(clock),
  };
  if (auto parent = ensure_dir(file.parent_path()); !parent) return std::unexpected(parent.error());
  // Replaced through a temporary file so a failed write never leaves a half-written record.
  auto written = write_error_context(core::atomic_replace_file(file, record.to_json()), file);
  if (!written) return std::unexpected(written.error());
  return record;
}

}  // namespace brindlepot::app
