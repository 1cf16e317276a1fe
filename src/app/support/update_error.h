#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace brindlepot::app {

// Why an update check or installation failed. Each kind has one fixed text; most carry the text
// of the failure underneath (the HTTP client's, the reader's or the system's), appended to it.
class UpdateError {
 public:
  enum class Kind : std::uint8_t {
    NotHttps,             // "updates are only fetched over HTTPS"
    Unreachable,          // "could not reach the update server: " + detail
    FetchStopped,         // "the update download stopped: " + detail
    FetchTooLarge,        // "the update server sent more than expected"
    SignatureUnreadable,  // "the update signature is unreadable"
    NotSigned,            // "the update information is not signed by Velnor"
    ManifestUnreadable,   // "the update information is unreadable: " + detail
    CheckNotStarted,      // "could not start the update check: " + detail
    InstallNotStarted,    // "could not start the update: " + detail
    DownloadFailed,       // "could not download the update: " + detail
    DownloadStopped,      // "the download stopped: " + detail
    DownloadTooLarge,     // "the update is larger than expected"
    Mismatch,             // "the download did not match the published update"
    System,               // the system's own text, no prefix
    InstallerNotStarted,  // "could not start the installer: " + detail
  };

  UpdateError(Kind kind, std::string detail = {}) : kind_(kind), detail_(std::move(detail)) {}  // NOLINT

  Kind kind() const { return kind_; }
  const std::string& detail() const { return detail_; }
  std::string message() const;

  bool operator==(const UpdateError&) const = default;

 private:
  Kind kind_;
  std::string detail_;
};

std::ostream& operator<<(std::ostream& out, const UpdateError& error);

}  // namespace brindlepot::app
