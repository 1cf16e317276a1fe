/*
 * Turns an update failure into the one sentence that the log and the Failed status show. message()
 * picks the text by kind and, for kinds that carry an underlying cause, appends the stored detail;
 * the stream operator prints the same text.
 */
#include "app/support/update_error.h"

#include <ostream>

namespace brindlepot::app {

std::string UpdateError::message() const {
  switch (kind_) {
    case Kind::NotHttps: return "updates are only fetched over HTTPS";
    case Kind::Unreachable: return "could not reach the update server: " + detail_;
    case Kind::FetchStopped: return "the update download stopped: " + detail_;
    case Kind::FetchTooLarge: return "the update server sent more than expected";
    case Kind::SignatureUnreadable: return "the update signature is unreadable";
    case Kind::NotSigned: return "the update information is not signed by Velnor";
    case Kind::ManifestUnreadable: return "the update information is unreadable: " + detail_;
    case Kind::CheckNotStarted: return "could not start the update check: " + detail_;
    case Kind::InstallNotStarted: return "could not start the update: " + detail_;
    case Kind::DownloadFailed: return "could not download the update: " + detail_;
    case Kind::DownloadStopped: return "the download stopped: " + detail_;
    case Kind::DownloadTooLarge: return "the update is larger than expected";
    case Kind::Mismatch: return "the download did not match the published update";
    // The detail is the whole message here, so a System error built without one gives an empty
    // text.
    case Kind::System: return detail_;
    case Kind::InstallerNotStarted: return "could not start the installer: " + detail_;
  }
  // Reached only if kind_ holds a value outside the enumerators, since each of them returns above.
  return detail_;
}

std::ostream& operator<<(std::ostream& out, const UpdateError& error) { return out << error.message(); }

}  // namespace brindlepot::app
