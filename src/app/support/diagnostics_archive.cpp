/*
 * Packs a text summary and the ends of a fixed set of configuration files into a ZIP held in
 * memory, and can save that ZIP in a folder of the user. The builder adds entries to one bundle
 * and returns the finished bytes, so a failure part way yields an error and no partial archive.
 * The export picks a folder, names the file from the clock, builds the bytes and only then touches
 * the target path. Nothing is kept between calls.
 */
#include "app/support/diagnostics_archive.h"

#include <fmt/format.h>

#include <array>

#include "app/paths/config_folder.h"
#include "app/paths/file_error_context.h"
#include "app/support/zip_writer.h"
#include "core/base/atomic_file.h"
#include "core/base/c_file.h"
#include "core/base/log.h"
#include "core/base/path_display.h"
#include "core/base/shared_file.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {
namespace {

// The files taken from the configuration folder, in archive order.
constexpr std::array<std::string_view, 6> kArchivedFiles = {
    kConfigFileName,          "brindlepot.log",           "brindlepot-debug.log", kMotionTraceFileName,
    kDesktopPreferencesFileName, kLegalAcceptanceFileName,
};

// Whatever the list says, the trust store and the device identity never leave the computer.
bool is_never_archived(std::string_view name) { return name == kTrustedPeersFileName || name == kIdentityFileName; }

}  // namespace

std::expected<std::string, AppError> build_diagnostics_zip(const std::filesystem::path& config_folder,
                                                           std::string_view summary, std::uint64_t tail_limit) {
  auto folder = ensure_dir(config_folder);
  if (!folder) return std::unexpected(std::move(folder).error());

  DiagnosticsBundle bundle;
  if (auto written = write_zip_entry(bundle, kSystemSummaryEntry, summary); !written) {
    return std::unexpected(std::move(written).error());
  }
  for (const std::string_view name : kArchivedFiles) {
    if (is_never_archived(name)) continue;
    const std::filesystem::path path = join_in_folder(*folder, name);
    auto file = core::open_shared_read(path);
    if (!file) {
      // A file that does not exist is skipped, while any other open error ends the whole build, so
      // an unreadable file is reported instead of silently missing from the archive.
      if (core::is_not_found(file.error())) continue;
      return std::unexpected(file_error(kCouldNotRead, path, file.error()));
    }
    // The limit counts per file, not for the archive: with 2,097,152 bytes, the six names add at
    // most 12,582,912 bytes before zipping, besides the summary.
    auto bytes = core::read_c_file_tail(file->get(), tail_limit);
    if (!bytes) return std::unexpected(AppError::io(bytes.error()));
    if (auto written = write_zip_entry(bundle, name, *bytes); !written) {
      return std::unexpected(std::move(written).error());
    }
  }
  return finish_zip(std::move(bundle));
}

std::string diagnostics_file_name(std::int64_t unix_seconds) {
  const core::UtcTime utc = core::utc_time(unix_seconds);
  // The zero padding keeps names equal in length. For example, 90,061 seconds is one day, one
  // hour, one minute and one second, which gives "Velnor-diagnostics-1970-01-02-0101.zip".
  return fmt::format("Velnor-diagnostics-{:04}-{:02}-{:02}-{:02}{:02}.zip", utc.year, utc.month, utc.day, utc.hour,
                     utc.minute);
}

std::expected<ExportedDiagnostics, AppError> export_diagnostics(std::string_view summary,
                                                                const std::filesystem::path& config_folder,
                                                                const platform::KnownFolders& folders,
                                                                const core::Clock& clock) {
  // `kind` must change together with `target_folder`, as the caller learns from it where the file
  // went. Only a failed lookup moves on to the next folder; a failed write does not.
  ExportFolder kind = ExportFolder::Desktop;
  auto target_folder = folders.desktop();
  if (!target_folder) {
    kind = ExportFolder::Downloads;
    target_folder = folders.downloads();
  }
  if (!target_folder) {
    kind = ExportFolder::Home;
    target_folder = folders.home();
  }
  if (!target_folder) return std::unexpected(AppError(std::string(kNoExportFolderText)));

  const std::int64_t unix_seconds = clock.unix_micros() / 1'000'000;
  // Seconds are not in the name, so a second export within the same UTC minute to the same folder
  // replaces the first.
  const std::filesystem::path path = *target_folder / diagnostics_file_name(unix_seconds);

  auto archive = build_diagnostics_zip(config_folder, summary, kExportTailLimit);
  if (!archive) return std::unexpected(std::move(archive).error());
  if (auto saved = core::atomic_replace_file(path, *archive); !saved) {
    return std::unexpected(file_error(kCouldNotWrite, path, saved.error()));
  }
  return ExportedDiagnostics{path, kind};
}

void reveal_in_explorer(const std::filesystem::path& file, platform::FileRevealer& revealer) {
  if (auto revealed = revealer.reveal(file); !revealed) {
    core::log::debug(kDiagnosticsLogTarget, kRevealFailedText, {{"error", revealed.error().message()}});
  }
}

}  // namespace brindlepot::app
