/*
 * Fetches an installer over HTTPS into a fresh private folder, checks its SHA-256 and starts it,
 * reporting through the service's status. run_update_install drives the sequence: download_update
 * hashes the bytes as they arrive and returns a path only when they match, then launch_installer
 * hashes the file on disk again while holding it and starts it. Errors travel up as UpdateError
 * values and become a Failed status at the end.
 */
#include "app/support/update_install.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/support/update_service.h"
#include "core/base/c_file.h"
#include "core/base/hex.h"
#include "core/base/log.h"
#include "core/base/process_id.h"
#include "core/base/sha256.h"
#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

// Takes an errno value, so callers must read errno straight after the failing call, before another
// call can overwrite it.
UpdateError system_error(int error) {
  return UpdateError(UpdateError::Kind::System, std::error_code(error, std::generic_category()).message());
}

UpdateError platform_failure(const platform::PlatformError& error) {
  return UpdateError(UpdateError::Kind::System, error.text());
}

// Explicit ASCII ranges keep the result independent of the locale and ensure that each accepted
// code point fits in one char; U+00E9, for example, is refused.
bool is_name_character(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// CON, PRN, AUX, NUL, COM1–COM9 and LPT1–LPT9 name devices in every folder, whatever follows
// the first dot.
bool is_device_name(std::string_view name) {
  // Without a dot, find gives npos and substr takes the whole name. For "com1.tar.gz" the stem is
  // "com1", upper-cased to "COM1", which counts as a device.
  std::string stem(name.substr(0, name.find('.')));
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return lower;
}

// Each byte gives two digits, so 8 bytes make the 16 digits of the folder's suffix. RAND_bytes
// reports success only as 1; any other result becomes an error.
std::expected<std::string, UpdateError> random_hex(std::size_t bytes) {
  std::vector<std::uint8_t> random(bytes);
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) {
    return std::unexpected(UpdateError(UpdateError::Kind::System, "the system's random source failed"));
  }
  return core::to_hex(random);
}

// The open installer while it is written: the file, its digest and the bytes so far.
struct Download {
  std::filesystem::path path;
  core::CFile file;
  core::Sha256 digest;
  std::uint64_t received = 0;
  // Set by a callback before it returns false, so that download_update can report the cause
  // itself.
  std::optional<UpdateError> failure;
};

std::expected<void, UpdateError> create_installer_file(Download& download, std::string_view url,
                                                       const platform::PrivateFiles& files) {
  auto temporary = files.temporary_folder();
  if (!temporary) return std::unexpected(platform_failure(temporary.error()));
  auto suffix = random_hex(8);
  if (!suffix) return std::unexpected(suffix.error());
  // The path is made absolute here because download_update returns it to its caller. The process
  // id and the random suffix keep two downloads from sharing a folder.
  const std::filesystem::path folder = std::filesystem::absolute(*temporary) /
                                       fmt::format("velnor-update-{}-{}", core::current_process_id(), *suffix);
  if (auto made = files.create_private_folder(folder); !made) return std::unexpected(platform_failure(made.error()));
  download.path = folder / installer_file_name(url);
  download.file = core::open_c_file(download.path, "wb");
  if (!download.file) return std::unexpected(system_error(errno));
  return {};
}

// SHA-256 of what `file` holds from its current position to its end.
std::expected<core::Sha256Digest, UpdateError> digest_of(platform::HeldFile& file) {
  core::Sha256 digest;
  std::vector<std::uint8_t> buffer(kUpdateReadSize);
  for (;;) {
    auto got = file.read(buffer);
    if (!got) return std::unexpected(platform_failure(got.error()));
    if (*got == 0) return digest.finish();
    // Only the first *got bytes are fresh; after a short read the rest of the buffer still holds
    // older data.
    digest.update(std::span(buffer).first(*got));
  }
}

// The comparison is exact, so it relies on to_hex writing lower-case digits. A published text of
// another length, or with a space in it, does not match.
bool matches(const core::Sha256Digest& digest, std::string_view published) {
  return core::to_hex(digest) == ascii_lower(published);
}

}  // namespace

std::string installer_file_name(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? url : url.substr(slash + 1);
  std::string name;
  // Each decoding step adds one character, however many bytes it covers. "setup.exe?v=2" becomes
  // "setup.exe_v_2".
  for (std::size_t at = 0; at < last.size();) {
    const core::Utf8Step step = core::decode_utf8_step(last.substr(at));
    at += step.length;
    name += step.valid && is_name_character(step.code_point) ? static_cast<char>(step.code_point) : '_';
  }
  // A name of dots alone makes find_first_not_of return npos, so erase empties it and the fallback
  // applies. The dots must go before the device test: ".nul" has an empty stem and would pass,
  // while "nul" is caught.
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty() || is_device_name(name)) return std::string(kFallbackInstallerName);
  return name;
}

std::expected<std::filesystem::path, UpdateError> download_update(HttpClient& client, std::string_view url,
                                                                  std::string_view digest, const UpdateService& service,
                                                                  std::uint64_t limit) {
  if (!url.starts_with("https://")) return std::unexpected(UpdateError(UpdateError::Kind::NotHttps));
  Download download;
  HttpGetOptions reading;
  reading.max_bytes = limit;
  reading.read_size = kUpdateReadSize;
  // The folder and file are made only when the body starts, so a request that fails before this
  // callback leaves nothing on disk.
  reading.on_start = [&](const HttpBodyStart&) {
    auto created = create_installer_file(download, url, *service.system().files);
    if (!created) download.failure = created.error();
    return created.has_value();
  };
  reading.write = [&](std::span<const std::uint8_t> piece) {
    download.received += piece.size();
    download.digest.update(piece);
    if (std::fwrite(piece.data(), 1, piece.size(), download.file.get()) != piece.size()) {
      download.failure = system_error(errno);
      return false;
    }
    return true;
  };
  reading.progress = [&](std::uint64_t written, std::optional<std::uint64_t> total) {
    if (total && *total > 0) {
      // With 50,000,000 of 200,000,000 bytes written this publishes 25. The cap at 100 covers a
      // body longer than announced, and the test above keeps a zero total from being a divisor.
      service.set_status(UpdateStatus::downloading(static_cast<std::uint8_t>(std::min<std::uint64_t>(100, written * 100 / *total))));
    }
    return true;
  };
  auto got = client.get(url, reading);
  // Comes before the client's error because a callback that stopped the transfer has recorded the
  // actual cause, such as a failed write.
  if (download.failure) return std::unexpected(*download.failure);
  if (!got) {
    switch (got.error().kind()) {
      case HttpError::Kind::TooLarge: return std::unexpected(UpdateError(UpdateError::Kind::DownloadTooLarge));
      case HttpError::Kind::Interrupted:
        return std::unexpected(UpdateError(UpdateError::Kind::DownloadStopped, got.error().message()));
      default: return std::unexpected(UpdateError(UpdateError::Kind::DownloadFailed, got.error().message()));
    }
  }
  // Writes are buffered, so a full disk may show only at the flush or the close; both results
  // count. release() gives up ownership first, so the CFile does not close the same handle twice.
  if (std::fflush(download.file.get()) != 0) return std::unexpected(system_error(errno));
  const int closed = std::fclose(download.file.release());
  if (closed != 0) return std::unexpected(system_error(errno));
  // This digest covers the bytes as received, not as stored. The file is already closed by now,
  // since Windows does not remove a file that stdio still has open.
  if (!matches(download.digest.finish(), digest)) {
    std::error_code ignored;
    std::filesystem::remove(download.path, ignored);
    return std::unexpected(UpdateError(UpdateError::Kind::Mismatch));
  }
  return download.path;
}

std::expected<void, UpdateError> launch_installer(const UpdateService& service, const std::filesystem::path& installer,
                                                  std::string_view digest) {
  // The hold must begin before the hashing and last until start_detached has returned; otherwise
  // the file could change between the check and the start.
  auto held = service.system().files->hold_for_reading(installer);
  if (!held) return std::unexpected(platform_failure(held.error()));
  auto checked = digest_of(**held);
  if (!checked) return std::unexpected(checked.error());
  if (!matches(*checked, digest)) {
    held->reset();  // the hold refuses deletion
    std::error_code ignored;
    std::filesystem::remove(installer, ignored);
    return std::unexpected(UpdateError(UpdateError::Kind::Mismatch));
  }
  const std::array<std::string, 1> arguments{std::string(kInstallerArgument)};
  auto started = service.system().launcher->start_detached(installer, arguments);
  held->reset();
  if (!started) return std::unexpected(UpdateError(UpdateError::Kind::InstallerNotStarted, started.error().text()));
  return {};
}

void run_update_install(UpdateService service, std::string url, std::string digest) {
  // The lambda runs at once and gathers the failures of all steps in one outcome, so logging and
  // the status change happen in one place.
  const auto outcome = [&]() -> std::expected<void, UpdateError> {
    auto client = HttpClient::create(HttpClientOptions{.ca_file = service.source().ca_file});
    if (!client) return std::unexpected(UpdateError(UpdateError::Kind::DownloadFailed, client.error().message()));
    auto installer = download_update(*client, url, digest, service);
    if (!installer) return std::unexpected(installer.error());
    return launch_installer(service, *installer, digest);
  }();
  if (!outcome) {
    const std::string message = outcome.error().message();
    core::log::warn(kUpdateLogTarget, "update install failed", {{"error", message}});
    // Failed carries no manifest, so install() does nothing until another check has made the
    // status Available again.
    service.set_status(UpdateStatus::failed(message));
    return;
  }
  service.set_status(UpdateStatus::of(UpdateStatus::State::Installing));
}

}  // namespace brindlepot::app
